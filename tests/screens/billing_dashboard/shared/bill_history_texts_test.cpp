/*
 * Checks, word for word, the texts shown or shared for bills, borrower collections, sales returns
 * and exchanges. Small builders make records with fixed dates, numbers and lines, so a test sets
 * just the fields it is about and compares finished strings. Payment and settlement labels are
 * checked through tables first, and the same labels then turn up inside rows, details and share
 * text. Totals, dues and money received are handed in separately and nothing here forces them to
 * agree, which lets a test show which value a text is taken from.
 */
#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"
#include "screens/billing_dashboard/bills/logic/sales_return_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bill_history_texts_test {

using namespace billing_bills;

namespace {

// Quantity and its change history are set independently, so it is up to the caller that they
// agree, as {2, 1, -1} does for a quantity of 2. With no changes given the history stays empty.
BillingBillItem line(std::string name, double quantity, double rate, std::vector<std::int64_t> changes = {})
{
    BillingBillItem item;
    // The id takes a copy of the name and must do so before the next line moves the name away.
    item.productId = name;
    item.productName = std::move(name);
    item.quantity = quantity;
    item.rate = rate;
    for (std::int64_t amount : changes)
        item.quantityChanges.push_back({amount, "manual"});
    return item;
}

// The bill number, slot and date reappear in the expected strings, so changing them here breaks
// several tests. The two lines come to 2 x 100 + 3 x 100 = 500, which is the subtotal; the total
// is a separate argument so that a test can put a discount between the two.
BillingBill bill(std::string status, double total, double cash, double upi, double tip = 0)
{
    BillingBill b;
    b.id = "b1";
    b.billNumber = 12;
    b.slotNumber = 3;
    b.createdAt = BillingDateTime::local(2025, 3, 12, 14, 5);
    b.items = {line("Tea", 2, 100), line("Cake", 3, 100)};
    b.subtotal = 500;
    b.total = total;
    b.status = std::move(status);
    b.cashPaid = cash;
    b.upiPaid = upi;
    b.waiterTip = tip;
    return b;
}

TEST(BillHistoryTexts, ShareMoneyForm)
{
    // Rounding to two decimals comes before the choice of sign and of decimals. 99.999 becomes
    // 100.00 and so loses its decimals, and -0.001 becomes zero and so loses its minus. As
    // doubles, 1.005 is held just below the half and goes down to 1.00, while 12.345 is held just
    // above it and goes up to 12.35.
    const struct
    {
        const char* name;
        double amount;
        const char* text;
    } cases[] = {
        {"whole amount has no decimals", 150, "Rs 150"},
        {"a part rupee shows two decimals", 150.5, "Rs 150.50"},
        {"negative amounts lead with a minus", -20, "-Rs 20"},
        {"zero", 0, "Rs 0"},
        {"rounds up to a whole rupee", 99.999, "Rs 100"},
        {"negative part rupee", -7.5, "-Rs 7.50"},
        {"a negative that rounds to nothing is plain", -0.001, "Rs 0"},
        {"halves go away from zero", 1.005, "Rs 1"},
        {"two decimals kept", 12.345, "Rs 12.35"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatShareMoney(c.amount), c.text) << c.name;
}

TEST(BillHistoryTexts, PaymentAndCollectionLabels)
{
    // A paid or unpaid bill gets its label from which of the cash and UPI amounts are above zero,
    // with other wording for credit. Saved and printed bills are named by their status, even
    // though 500 in cash is recorded on them.
    const struct
    {
        const char* name;
        BillingBill bill;
        const char* label;
    } bills[] = {
        {"paid in cash", bill("paid", 500, 500, 0), "Cash"},
        {"paid by UPI", bill("paid", 500, 0, 500), "UPI"},
        {"paid split", bill("paid", 500, 200, 300), "Split"},
        {"credit with nothing paid", bill("unpaid", 500, 0, 0), "Credit / Unpaid"},
        {"credit part paid in cash", bill("unpaid", 500, 100, 0), "Part Paid Cash"},
        {"credit part paid by UPI", bill("unpaid", 500, 0, 100), "Part Paid UPI"},
        {"credit part paid both ways", bill("unpaid", 500, 50, 50), "Part Paid Split"},
        {"older saved bill", bill("saved", 500, 500, 0), "Saved"},
        {"older printed bill", bill("printed", 500, 500, 0), "Printed"},
    };
    for (const auto& c : bills)
        EXPECT_EQ(billPaymentLabel(c.bill), c.label) << c.name;

    // The match is exact and case-sensitive: lower-case "upi" gives UPI, while "UPI" and the
    // unknown "card" fall back to Cash.
    EXPECT_EQ(collectionModeLabel("upi"), "UPI");
    EXPECT_EQ(collectionModeLabel("UPI"), "Cash");
    EXPECT_EQ(collectionModeLabel("cash"), "Cash");
    EXPECT_EQ(collectionModeLabel("card"), "Cash");
}

TEST(BillHistoryTexts, ShareTextOfAPaidBillWithTipTaxAndDiscount)
{
    // The figures fit together: 500 less the discount of 50 is 450, the tip of 20 makes 470
    // payable, and 200 in cash with 270 by UPI covers it.
    BillingBill b = bill("paid", 450, 200, 270, 20);
    b.discountAmount = 50;
    // Tax sits on one line and cess on the other, so the expected "Tax included: Rs 10" needs both
    // kinds summed over both lines. It is reported as part of the price and does not raise the
    // total.
    b.items[0].taxAmount = 9.5;
    b.items[1].cessAmount = 0.5;
    EXPECT_EQ(buildBillShareText(b), "PELMAR Bill #12\n"
                                     "Date: 12 Mar 2025 14:05\n"
                                     "Payment: Split\n"
                                     "\n"
                                     "Tea - Qty 2 x Rs 100 = Rs 200\n"
                                     "Cake - Qty 3 x Rs 100 = Rs 300\n"
                                     "\n"
                                     "Subtotal: Rs 500\n"
                                     "Discount: Rs 50\n"
                                     "Tax included: Rs 10\n"
                                     "Total: Rs 450\n"
                                     "Waiter tip: Rs 20\n"
                                     "Payable: Rs 470\n"
                                     "Cash paid: Rs 200\n"
                                     "UPI paid: Rs 270");
    EXPECT_EQ(billShareSubject(b), "Bill #12");
}

TEST(BillHistoryTexts, ShareTextOfACreditBillEndsWithTheBalance)
{
    BillingBill b = bill("unpaid", 500, 120.5, 0);
    // The blanks around the name come through unchanged in the borrower line, so trimming serves
    // only to decide whether there is a name at all.
    b.partyName = "  Meena ";
    // A credit bill closes with what is left, 500 - 120.5 = 379.50, in place of the cash and UPI
    // lines of a paid bill. With no tip or discount, those lines and the payable line are left out
    // too.
    EXPECT_EQ(buildBillShareText(b), "PELMAR Bill #12\n"
                                     "Date: 12 Mar 2025 14:05\n"
                                     "Payment: Part Paid Cash\n"
                                     "Borrower:   Meena \n"
                                     "\n"
                                     "Tea - Qty 2 x Rs 100 = Rs 200\n"
                                     "Cake - Qty 3 x Rs 100 = Rs 300\n"
                                     "\n"
                                     "Subtotal: Rs 500\n"
                                     "Total: Rs 500\n"
                                     "Balance due: Rs 379.50");

    // A name made of blanks counts as no borrower, and the whole line disappears.
    b.partyName = "   ";
    b.items.clear();
    const std::string text = buildBillShareText(b);
    EXPECT_EQ(text.find("Borrower"), std::string::npos);
    // The blank lines before and after the item block stay when there are no items, which gives
    // three line breaks in a row.
    EXPECT_NE(text.find("Part Paid Cash\n\n\nSubtotal"), std::string::npos) << text;
}

TEST(BillHistoryTexts, SavedBillRows)
{
    // The due column is handed to the function as it stands. The credit row passes 0 for a bill of
    // 500 with nothing paid, and the subtitle must show that 0 rather than work out a due of its
    // own.
    const struct
    {
        const char* name;
        BillingBill bill;
        double due;
        bool credit;
        const char* pill;
        const char* amount;
        const char* subtitleEnd;
    } rows[] = {
        {"a tip adds to the amount", bill("paid", 500, 520, 0, 20), 0, false, "CASH", "Rs 520.00", "| Cash"},
        {"credit shows the due after returns", bill("unpaid", 500, 0, 0), 0, true, "CREDIT", "Rs 500.00",
         "| Credit / Unpaid | Due Rs 0.00"},
        {"saved bills are green", bill("saved", 500, 500, 0), 0, false, "SAVED", "Rs 500.00", "| Saved"},
        {"split", bill("paid", 500, 100, 400), 0, false, "SPLIT", "Rs 500.00", "| Split"},
    };
    for (const auto& c : rows) {
        const SavedBillRowTexts texts = savedBillRowTexts(c.bill, "Bill 3", c.due);
        EXPECT_EQ(texts.credit, c.credit) << c.name;
        EXPECT_EQ(texts.pill, c.pill) << c.name;
        EXPECT_EQ(texts.amount, c.amount) << c.name;
        EXPECT_EQ(texts.title, "Bill #12 - Bill 3") << c.name;
        const std::string subtitle = texts.subtitle;
        // The first 43 characters end inside the word "lines", after the date, slot label, slot
        // number and line count. This part is the same for each row of the table because the
        // builder fixes it.
        EXPECT_EQ(subtitle.substr(0, 43), "12 Mar 2025 14:05 | Slot Bill 3 (3) | 2 lin") << c.name;
        // The tail is cut by the length of the expected ending, so one check serves endings of
        // different lengths.
        EXPECT_EQ(subtitle.substr(subtitle.size() - std::string(c.subtitleEnd).size()), c.subtitleEnd) << c.name;
    }

    // Discount, borrower and due are optional parts that follow the payment label in this order.
    // The discount is rounded to whole rupees, 50.5 to 51, while the due keeps its two decimals,
    // and a single item still reads "1 lines".
    BillingBill discounted = bill("unpaid", 449.5, 0, 0);
    discounted.discountAmount = 50.5;
    discounted.partyName = "Meena";
    discounted.items.resize(1);
    EXPECT_EQ(savedBillRowTexts(discounted, "Table", 300.25).subtitle,
              "12 Mar 2025 14:05 | Slot Table (3) | 1 lines | Credit / Unpaid | Disc Rs 51 | Meena | Due Rs 300.25");
}

TEST(BillHistoryTexts, BillDetails)
{
    BillingBillItem plain = line("Tea", 2, 12.5, {2});
    EXPECT_EQ(billDetailLineTexts(plain).name, "Tea x 2");
    // One change merely repeats the quantity, so no expression is shown; the three changes checked
    // below give "2+1-1=2".
    EXPECT_EQ(billDetailLineTexts(plain).quantityExpression, "");
    EXPECT_EQ(billDetailLineTexts(plain).amount, "Rs 25.00");
    EXPECT_EQ(billDetailLineTexts(line("Tea", 2, 10, {2, 1, -1})).quantityExpression, "2+1-1=2");

    // A tip turns the label from Total to Payable and is added to the figure, 500 + 20 = 520.
    EXPECT_EQ(billDetailTotalText(bill("paid", 500, 520, 0, 20)), "Payable: Rs 520.00");
    EXPECT_EQ(billDetailTotalText(bill("paid", 500, 500, 0)), "Total: Rs 500.00");

    using Lines = std::vector<std::string>;
    BillingBill credit = bill("unpaid", 500, 0, 0);
    credit.partyName = "Meena";
    // With nothing paid yet there is no due line, although a due of 500 is passed in.
    EXPECT_EQ(billDetailPaymentLines(credit, 500),
              (Lines{"Status: Credit / Unpaid", "Borrower: Meena", "Payment: Credit / Unpaid"}));
    credit.cashPaid = 100;
    // Once part is paid, the status line keeps the credit wording and the payment line tells how
    // money came in. The due of 300 differs from 500 - 100 = 400, which shows that the caller's
    // value is printed.
    EXPECT_EQ(billDetailPaymentLines(credit, 300),
              (Lines{"Status: Credit / Unpaid", "Borrower: Meena", "Payment: Part Paid Cash", "Cash paid: Rs 100.00",
                     "Due: Rs 300.00"}));
    // An older saved bill carries its status as payment label too, yet still lists the cash
    // received and has no due line.
    EXPECT_EQ(billDetailPaymentLines(bill("saved", 500, 500, 0), 0),
              (Lines{"Status: Saved", "Payment: Saved", "Cash paid: Rs 500.00"}));

    // The new amounts are left at their defaults, and the new side reads as credit with nothing
    // paid. Both sides use the wording of billPaymentLabel.
    BillingPaymentSwapLog log;
    log.time = BillingDateTime::local(2025, 3, 13, 9, 7);
    log.oldStatus = "paid";
    log.oldCashPaid = 500;
    log.newStatus = "unpaid";
    EXPECT_EQ(paymentSwapLogLine(log), "13 Mar 2025 09:07 | Cash -> Credit / Unpaid");
}

TEST(BillHistoryTexts, Collections)
{
    BillingCollection collection;
    collection.id = "1741770300123456";
    collection.date = BillingDateTime::local(2025, 3, 12, 14, 5);
    collection.borrowerName = "Meena";
    collection.amount = 250;
    // Upper case on purpose: the row must read Cash here, and the mode is set to "upi" further
    // down to get UPI.
    collection.paymentMode = "UPI";
    EXPECT_EQ(collectionRowTexts(collection).line, "12 Mar 2025 14:05 | Meena | Cash");
    EXPECT_EQ(collectionRowTexts(collection).amount, "Rs 250.00");
    EXPECT_EQ(collectionRowTexts(collection).note, "");
    collection.paymentMode = "upi";
    collection.note = "March";
    // The receipt code is the first eight characters of the sixteen-character id, and the note
    // comes last.
    EXPECT_EQ(collectionDetailLines(collection),
              (std::vector<std::string>{"Receipt: 17417703", "Date: 12 Mar 2025 14:05", "Borrower: Meena",
                                        "Payment: UPI", "Amount: Rs 250.00", "Note: March"}));
    // Codes are upper-cased and cut to eight characters; a shorter id is used whole, without
    // padding.
    EXPECT_EQ(shortRecordCode("ab12cd"), "AB12CD");
    EXPECT_EQ(shortRecordCode("abcdefgh"), "ABCDEFGH");
    EXPECT_EQ(shortRecordCode("abcdefghij"), "ABCDEFGH");
}

BillingSalesReturnItem returnLine(std::string name, double quantity, double rate)
{
    BillingSalesReturnItem item;
    item.productName = std::move(name);
    item.quantity = quantity;
    item.rate = rate;
    return item;
}

// The two lines are worth 2 x 100 + 1 x 25 = 225, but total is taken from the caller and the lines
// are not adjusted to it. Subtotal and total start out equal.
BillingSalesReturn salesReturn(double total, std::string refundMode, double cashRefund, double upiRefund)
{
    BillingSalesReturn r;
    r.id = "1741770300999999";
    r.date = BillingDateTime::local(2025, 3, 12, 14, 5);
    r.originalBillNumber = 7;
    r.items = {returnLine("Tea", 2, 100), returnLine("Cake", 1, 25)};
    r.subtotal = total;
    r.total = total;
    r.refundMode = std::move(refundMode);
    r.cashRefund = cashRefund;
    r.upiRefund = upiRefund;
    return r;
}

// Adds one replacement line to a return, priced so that it is worth exchangeTotal. The refund mode
// is fixed at "none", so an exchange's wording has to come from the totals and the money fields.
BillingSalesReturn exchange(double total, double exchangeTotal, double cashReceived, double upiReceived,
                            double cashRefund = 0, double upiRefund = 0)
{
    BillingSalesReturn r = salesReturn(total, "none", cashRefund, upiRefund);
    r.exchangeItems = {line("Coffee", 1, exchangeTotal)};
    r.exchangeTotal = exchangeTotal;
    r.cashReceived = cashReceived;
    r.upiReceived = upiReceived;
    return r;
}

TEST(SalesReturnTexts, SettlementLabelAndTileAmount)
{
    // A plain return is labelled by its refund mode, with an unknown mode read as cash. An
    // exchange is labelled by the sign of exchange total minus return total, then by which money
    // fields are filled.
    const struct
    {
        const char* name;
        BillingSalesReturn record;
        const char* label;
        const char* amount;
    } cases[] = {
        {"split refund", salesReturn(225, "split", 100, 125), "Split refund", "-Rs 225.00"},
        {"credit adjustment", salesReturn(225, "credit_adjustment", 0, 0), "Credit adjustment", "-Rs 225.00"},
        {"unknown mode reads as cash", salesReturn(225, "cheque", 0, 0), "Cash refund", "-Rs 225.00"},
        {"no refund", salesReturn(225, "none", 0, 0), "No refund", "-Rs 225.00"},
        {"upi refund", salesReturn(225, "upi", 0, 225), "UPI refund", "-Rs 225.00"},
        {"even exchange", exchange(500, 500, 0, 0), "Even exchange", "Rs 0.00"},
        {"extra paid by UPI", exchange(500, 650, 0, 150), "Extra paid by UPI", "+Rs 150.00"},
        {"extra paid by cash", exchange(500, 650, 150, 0), "Extra paid by Cash", "+Rs 150.00"},
        {"extra paid both ways", exchange(500, 650, 50, 100), "Extra paid by Cash + UPI", "+Rs 150.00"},
        {"extra without money recorded", exchange(500, 650, 0, 0), "Extra payment received", "+Rs 150.00"},
        {"refund by cash", exchange(500, 300, 0, 0, 200, 0), "Refund by Cash", "-Rs 200.00"},
        {"refund by both", exchange(500, 300, 0, 0, 100, 100), "Refund by Cash + UPI", "-Rs 200.00"},
        {"refund without money recorded", exchange(500, 300, 0, 0), "Refund adjusted", "-Rs 200.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(salesReturnSettlementLabel(c.record), c.label) << c.name;
        // For exchanges the amount is the difference of the totals, 650 - 500 = +150 or 300 - 500
        // = -200. It stays the same when no money is recorded.
        EXPECT_EQ(salesReturnRowTexts(c.record).amount, c.amount) << c.name;
    }
}

TEST(SalesReturnTexts, TileLines)
{
    BillingSalesReturn upiExchange = exchange(500, 650, 0, 150);
    SalesReturnRowTexts texts = salesReturnRowTexts(upiExchange);
    EXPECT_TRUE(texts.exchange);
    EXPECT_EQ(texts.title, "Exchange for Bill #7");
    EXPECT_EQ(texts.pill, "EXCHANGE");
    EXPECT_EQ(texts.line, "12 Mar 2025 14:05 | Return 2 lines | Exchange 1 lines | Extra paid by UPI");
    EXPECT_EQ(texts.summary, "Return: Tea 2, Cake 1 | Exchange: Coffee 1");

    // Five returned lines are enough to tell the count, which covers them all, from the summary,
    // which names the first two.
    BillingSalesReturn many = salesReturn(225, "cash", 225, 0);
    for (const char* name : {"A", "B", "C"})
        many.items.push_back(returnLine(name, 1.5, 10));
    texts = salesReturnRowTexts(many);
    EXPECT_EQ(texts.title, "Return for Bill #7");
    EXPECT_EQ(texts.pill, "RETURN");
    EXPECT_EQ(texts.line, "12 Mar 2025 14:05 | Return 5 lines | Cash refund");
    EXPECT_EQ(texts.summary, "Return: Tea 2, Cake 1");
    EXPECT_EQ(salesReturnDetailTexts(many).returnedLines.size(), 5u);
    // A fractional quantity is written with two decimals, whereas the whole quantity of Tea is
    // written as a bare 2.
    EXPECT_EQ(salesReturnDetailTexts(many).returnedLines[2].name, "A x 1.50");

    // Without lines the summary is empty, with no "Return:" heading left behind.
    many.items.clear();
    EXPECT_EQ(salesReturnRowTexts(many).summary, "");
}

TEST(SalesReturnTexts, Details)
{
    BillingSalesReturn split = salesReturn(225, "split", 100, 125);
    // The discount must not be taken off again: the refund line below shows the total as stored,
    // 225, and not 220.
    split.discountAmount = 5;
    split.partyName = "  ";
    split.note = "Damaged";
    SalesReturnDetailTexts texts = salesReturnDetailTexts(split);
    EXPECT_EQ(texts.title, "Return Bill #7");
    EXPECT_EQ(texts.code, "Return ID: 17417703");
    EXPECT_EQ(texts.date, "Date: 12 Mar 2025 14:05");
    EXPECT_EQ(texts.settlement, "Settlement: Split refund");
    EXPECT_EQ(texts.borrower, "");
    EXPECT_EQ(texts.returnedLines[0].name, "Tea x 2");
    EXPECT_EQ(texts.returnedLines[0].amount, "Rs 200.00");
    EXPECT_TRUE(texts.exchangeLines.empty());
    EXPECT_EQ(texts.valueLine, "Refund: Rs 225.00");
    // Each refund above zero gets its own line, cash before UPI; the credit adjustment further
    // down moves no money and has none.
    EXPECT_EQ(texts.moneyLines, (std::vector<std::string>{"Cash refund: Rs 100.00", "UPI refund: Rs 125.00"}));
    EXPECT_EQ(texts.differenceLine, "");
    EXPECT_EQ(texts.note, "Note: Damaged");

    BillingSalesReturn credit = salesReturn(225, "credit_adjustment", 0, 0);
    credit.partyName = "Meena";
    texts = salesReturnDetailTexts(credit);
    EXPECT_EQ(texts.borrower, "Borrower: Meena");
    EXPECT_TRUE(texts.moneyLines.empty());
    EXPECT_EQ(texts.valueLine, "Refund: Rs 225.00");

    // The three records cover an exchange worth more than, the same as and less than the return.
    // The value line names the returned goods' worth in each, and the difference line tells who
    // pays the rest.
    const struct
    {
        BillingSalesReturn record;
        const char* difference;
    } exchanges[] = {
        {exchange(500, 650, 0, 150), "Extra paid: Rs 150.00"},
        {exchange(500, 500, 0, 0), "Even exchange"},
        {exchange(500, 300, 0, 0), "Amount returned: Rs 200.00"},
    };
    for (const auto& c : exchanges) {
        texts = salesReturnDetailTexts(c.record);
        EXPECT_EQ(texts.title, "Exchange Bill #7");
        EXPECT_EQ(texts.code.substr(0, 12), "Exchange ID:");
        EXPECT_EQ(texts.valueLine, "Return value: Rs 500.00");
        EXPECT_EQ(texts.exchangeLines.size(), 1u);
        EXPECT_EQ(texts.differenceLine, c.difference);
    }
}

} // namespace

} // namespace bill_history_texts_test
