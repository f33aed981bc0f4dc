/*
 * Checks the rules for sales returns and exchanges without opening a dialog. The builders make a
 * bill and earlier returns; a SalesReturnSelection turns chosen quantities into a draft;
 * salesReturnRecord and salesExchangeRecord turn drafts and a settlement into a record;
 * snapshotWithSalesReturn puts a return into the latest store and adjusts the stock. What is left
 * to return is measured twice, once while choosing and again against the store at saving, because
 * another return may have been saved in between.
 */
#include "screens/billing_dashboard/returns/logic/sales_exchange_saving.h"
#include "screens/billing_dashboard/returns/logic/sales_return_saving.h"
#include "screens/billing_dashboard/returns/logic/sales_return_selection.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace sales_return_drafts_test {

using namespace billing_returns;

namespace {

// The tax category, rate and code are the same on each line, while the tax amounts are passed in
// and are 0 by default. They are not worked out from the rate, so a test that needs them to agree
// must pass matching figures.
BillingBillItem soldLine(const std::string& productId, double quantity, double rate, double taxable = 0,
                         double tax = 0, double cess = 0)
{
    BillingBillItem line;
    line.productId = productId;
    // The refusal message is checked with this name in it, as "Item a".
    line.productName = "Item " + productId;
    line.quantity = quantity;
    line.rate = rate;
    line.taxCategory = "gst";
    line.taxRate = 5;
    line.hsnCode = "1001";
    line.taxableValue = taxable;
    line.taxAmount = tax;
    line.cessAmount = cess;
    return line;
}

// Works out the subtotal from the lines and takes the discount off it, so the three figures agree:
// one line of 4 at 50 with 20 off gives 200, 20 and 180. The id and the number 12 are fixed, and
// the tests rely on both.
BillingBill billOf(std::vector<BillingBillItem> items, double discount = 0, const std::string& status = "paid")
{
    BillingBill bill;
    bill.id = "bill-1";
    bill.billNumber = 12;
    bill.items = std::move(items);
    // The loop has to read bill.items, because the items parameter was moved from on the line
    // before.
    for (const BillingBillItem& line : bill.items)
        bill.subtotal += line.quantity * line.rate;
    bill.discountAmount = discount;
    bill.total = bill.subtotal - discount;
    bill.status = status;
    bill.partyId = "asha";
    bill.partyName = "Asha";
    return bill;
}

// Which bill the return belongs to and what it took back are what count for the quantities left.
// The total is a filler unless a test sets it.
BillingRecordPtr<BillingSalesReturn> earlierReturn(const std::string& billId, std::vector<BillingSalesReturnItem> items,
                                                   double total = 10)
{
    BillingSalesReturn record;
    record.id = "earlier";
    record.originalBillId = billId;
    record.items = std::move(items);
    record.total = total;
    return std::make_shared<const BillingSalesReturn>(record);
}

} // namespace

TEST(SalesReturnSelection, DiscountGoesBackInProportion)
{
    // Subtotal 1000 with 100 off: choosing 250 of goods gives back 25.
    const BillingBill bill = billOf({soldLine("a", 4, 50), soldLine("b", 8, 100)}, 100);
    SalesReturnSelection selection(bill, bill.items, {});
    EXPECT_DOUBLE_EQ(selection.availableQuantity(), 12);
    EXPECT_DOUBLE_EQ(selection.discountAmount(), 0);
    // Three of the first line at 50 and one of the second at 100 make 250, a quarter of the
    // subtotal, so a quarter of the 100 discount goes back and 225 is refunded.
    selection.setQty(0, 3);
    selection.setQty(1, 1);
    EXPECT_DOUBLE_EQ(selection.subtotal(), 250);
    EXPECT_DOUBLE_EQ(selection.discountAmount(), 25);
    EXPECT_DOUBLE_EQ(selection.total(), 225);

    // The draft repeats the selection's own figures, keeps the items in the order of the bill's
    // lines and trims spaces and the line break from the note.
    const SalesReturnSelection::Submission submission = selection.submit("  damaged box \n");
    ASSERT_TRUE(submission.draft);
    EXPECT_DOUBLE_EQ(submission.draft->subtotal, 250);
    EXPECT_DOUBLE_EQ(submission.draft->discountAmount, 25);
    EXPECT_DOUBLE_EQ(submission.draft->total, 225);
    EXPECT_EQ(submission.draft->note, "damaged box");
    ASSERT_EQ(submission.draft->items.size(), 2u);
    EXPECT_EQ(submission.draft->items[0].productId, "a");
    EXPECT_DOUBLE_EQ(submission.draft->items[0].quantity, 3);
}

TEST(SalesReturnSelection, QuantitiesStayWithinWhatIsLeft)
{
    const BillingBill bill = billOf({soldLine("a", 2.5, 40), soldLine("b", 3, 10)});
    // The second line was sold 3 times and all 3 came back earlier, so nothing of it may be
    // chosen. The first line is untouched and has a fractional 2.5 left.
    const SalesReturnList earlier{earlierReturn(bill.id, {SalesReturnSelection::returnItemFor(bill.items[1], 3)})};
    SalesReturnSelection selection(bill, bill.items, earlier);

    struct Step
    {
        const char* name;
        double asked;
        double held;
    };
    // The steps run in order on one selection. Each sets the quantity and does not add to it:
    // asking for 2 after 1 holds 2. The value is held between 0 and the 2.5 that is left.
    const Step steps[] = {
        {"one unit", 1, 1}, {"two units", 2, 2}, {"a step past the rest stops at it", 3, 2.5},
        {"below zero forgets the line", -1, 0}, {"all of it", 2.5, 2.5},
    };
    for (const Step& step : steps) {
        selection.setQty(0, step.asked);
        EXPECT_DOUBLE_EQ(selection.selectedFor(0), step.held) << step.name;
    }
    EXPECT_DOUBLE_EQ(selection.returnedQuantity(1), 3);
    EXPECT_DOUBLE_EQ(selection.maxReturn(1), 0);
    // Asking for a line with nothing left is no error; the quantity simply stays at 0.
    selection.setQty(1, 1);
    EXPECT_DOUBLE_EQ(selection.selectedFor(1), 0);
    // The last step has chosen the whole 2.5, yet 2.5 is still reported. The figure counts what
    // the bill has left to return, not what remains to be chosen.
    EXPECT_DOUBLE_EQ(selection.availableQuantity(), 2.5);
}

// Both an empty choice and a choice worth nothing are refused with the same message. Two free
// items at a rate of 0 have a quantity but a total of 0, so a check of the quantities alone would
// let them through.
TEST(SalesReturnSelection, NothingOfValueKeepsTheDialogOpen)
{
    const BillingBill bill = billOf({soldLine("free", 2, 0), soldLine("a", 1, 20)});
    SalesReturnSelection selection(bill, bill.items, {});
    EXPECT_EQ(selection.submit("").message, kSelectReturnItemsMessage);
    selection.setQty(0, 2);
    const SalesReturnSelection::Submission zero = selection.submit("");
    EXPECT_FALSE(zero.draft);
    EXPECT_EQ(zero.message, kSelectReturnItemsMessage);
}

TEST(SalesReturnSelection, ReturnLineTakesItsShareOfTheTaxSnapshot)
{
    // One of three units takes a third of each amount: 100 of 300 and 5 of 15. A third of 0.01 is
    // about 0.003, which rounds to 0 at two decimals.
    const BillingBillItem line = soldLine("a", 3, 105, 300, 15, 0.01);
    const BillingSalesReturnItem item = SalesReturnSelection::returnItemFor(line, 1);
    EXPECT_DOUBLE_EQ(item.quantity, 1);
    EXPECT_DOUBLE_EQ(item.taxableValue, 100);
    EXPECT_DOUBLE_EQ(item.taxAmount, 5);
    EXPECT_DOUBLE_EQ(item.cessAmount, 0);
    EXPECT_EQ(item.hsnCode, "1001");
    EXPECT_EQ(item.taxCategory, "gst");
    // A line with a sold quantity of 0 has no share to work out. The result is 0, where a plain
    // division would give infinity.
    EXPECT_DOUBLE_EQ(SalesReturnSelection::returnItemFor(soldLine("z", 0, 5, 10), 1).taxableValue, 0);
}

// The mode decides where the whole amount goes, and a credit adjustment pays out nothing. A split
// cannot be made from the mode alone, since the two parts are not known; it gives no choice, and
// splitRefundChoice takes the parts instead.
TEST(SalesReturnSaving, RefundChoices)
{
    struct Case
    {
        const char* mode;
        std::optional<RefundChoice> expected;
    };
    const Case cases[] = {
        {"cash", RefundChoice{"cash", 225, 0}},
        {"upi", RefundChoice{"upi", 0, 225}},
        {"credit_adjustment", RefundChoice{"credit_adjustment", 0, 0}},
        {"split", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refundChoiceForMode(c.mode, 225), c.expected) << c.mode;
    EXPECT_EQ(splitRefundChoice(100, 125), (RefundChoice{"split", 100, 125}));
}

TEST(SalesReturnSaving, RecordAndSnapshot)
{
    const BillingBill bill = billOf({soldLine("a", 4, 50)}, 20);
    // One of four units is worth 50, a quarter of the 200 subtotal, and carries a quarter of the
    // 20 discount. That leaves 45, which the split below pays as 20 in cash and 25 by UPI.
    SalesReturnDraft draft{{SalesReturnSelection::returnItemFor(bill.items[0], 1)}, 50, 5, 45, "note"};
    const BillingDateTime date = BillingDateTime::now();
    const BillingSalesReturn record = salesReturnRecord(bill, draft, {"split", 20, 25}, date);
    EXPECT_FALSE(record.id.empty());
    EXPECT_EQ(record.date, date);
    EXPECT_EQ(record.originalBillId, "bill-1");
    EXPECT_EQ(record.originalBillNumber, 12);
    EXPECT_EQ(record.partyName, std::optional<std::string>("Asha"));
    EXPECT_DOUBLE_EQ(record.total, 45);
    EXPECT_EQ(record.refundMode, "split");
    EXPECT_DOUBLE_EQ(record.cashRefund, 20);
    EXPECT_DOUBLE_EQ(record.upiRefund, 25);
    // A plain return uses the same record type as an exchange, so the exchange and settlement
    // fields have to stay empty, "none" or 0.
    EXPECT_TRUE(record.exchangeItems.empty());
    EXPECT_EQ(record.settlementMode, "none");
    EXPECT_DOUBLE_EQ(record.cashReceived + record.upiReceived + record.exchangeTotal, 0);
    EXPECT_EQ(salesReturnSavedMessage(bill), "Sales return saved for Bill #12.");

    // The product shares its id with the returned line, which is how the stock to raise is found.
    BillingProduct product;
    product.id = "a";
    product.counterStock = 5;
    product.godownStock = 9;
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList<BillingProduct>({std::make_shared<const BillingProduct>(product)});
    changes.salesReturns = makeRecordList<BillingSalesReturn>({earlierReturn("other", {})});
    const BillingStoreSnapshot latest = BillingStoreSnapshot::empty().copyWith(changes);
    const BillingStoreSnapshot saved = snapshotWithSalesReturn(latest, bill, record);
    ASSERT_EQ(saved.salesReturns->size(), 2u);
    // The new return goes in front of the ones already there. The unit that came back is added to
    // the counter, 5 to 6, and the godown keeps its 9.
    EXPECT_EQ(saved.salesReturns->front()->id, record.id);
    EXPECT_DOUBLE_EQ(saved.products->front()->counterStock, 6);
    EXPECT_DOUBLE_EQ(saved.products->front()->godownStock, 9);
}

// The record takes 3 of 4 sold. One unit returned meanwhile leaves exactly 3, which still fits;
// two leave 2, which does not. The test covers both sides of that limit.
TEST(SalesReturnSaving, RefusesWhatAnotherReturnTookMeanwhile)
{
    const BillingBill bill = billOf({soldLine("a", 4, 50)});
    SalesReturnDraft draft{{SalesReturnSelection::returnItemFor(bill.items[0], 3)}, 150, 0, 150, ""};
    const BillingSalesReturn record = salesReturnRecord(bill, draft, {"cash", 150, 0}, BillingDateTime::now());

    BillingStoreSnapshot::Changes changes;
    changes.salesReturns = makeRecordList<BillingSalesReturn>(
        {earlierReturn(bill.id, {SalesReturnSelection::returnItemFor(bill.items[0], 1)})});
    const BillingStoreSnapshot oneBack = BillingStoreSnapshot::empty().copyWith(changes);
    EXPECT_FALSE(salesReturnExceedsRemaining(oneBack, bill, record));

    changes.salesReturns = makeRecordList<BillingSalesReturn>(
        {earlierReturn(bill.id, {SalesReturnSelection::returnItemFor(bill.items[0], 2)})});
    const BillingStoreSnapshot twoBack = BillingStoreSnapshot::empty().copyWith(changes);
    EXPECT_EQ(salesReturnExceedsRemaining(twoBack, bill, record),
              std::optional<std::string>("Bill #12 has only 2 pcs of Item a left to return."));
    // Building the snapshot makes the check itself and throws, so a caller that did not ask
    // beforehand still cannot store too large a return.
    EXPECT_THROW(snapshotWithSalesReturn(twoBack, bill, record), std::runtime_error);
}

TEST(SalesReturnSaving, LinesSharingAKeyMayAllComeBack)
{
    // One product sold on two lines at one rate (the unit typed differently)
    // shares one key: what the dialog offers on both lines fits when saved.
    BillingBill bill = billOf({soldLine("a", 2, 50), soldLine("a", 3, 50)});
    bill.items[1].unit = "PCS";
    bill.items[0].unit = "pcs";
    SalesReturnSelection selection(bill, bill.items, {});
    // The quantity is set on the second line only, yet the record below has two items: lines that
    // share a key are chosen together. The refund of 250 is the price of all 5 units at 50.
    selection.setQty(1, 3);
    const SalesReturnSelection::Submission submission = selection.submit("");
    ASSERT_TRUE(submission.draft);
    const BillingSalesReturn record = salesReturnRecord(bill, *submission.draft, {"cash", 250, 0}, BillingDateTime::now());
    ASSERT_EQ(record.items.size(), 2u);
    EXPECT_FALSE(salesReturnExceedsRemaining(BillingStoreSnapshot::empty(), bill, record));

    // Another return of one unit meanwhile leaves 4 on the two lines.
    BillingStoreSnapshot::Changes changes;
    changes.salesReturns = makeRecordList<BillingSalesReturn>(
        {earlierReturn(bill.id, {SalesReturnSelection::returnItemFor(bill.items[0], 1)})});
    // The 5 units in the record no longer fit into 4. In the check above, against an empty store,
    // the same record fitted exactly, so the limit is the sum over both lines.
    EXPECT_TRUE(salesReturnExceedsRemaining(BillingStoreSnapshot::empty().copyWith(changes), bill, record));
}

TEST(SalesExchangeSaving, SettlementsAndRecord)
{
    EXPECT_DOUBLE_EQ(exchangeDifference(300, 250), 50);
    // The difference is rounded to two decimals, so a remainder of 0.004 counts as an even
    // exchange and does not ask for a settlement.
    EXPECT_DOUBLE_EQ(exchangeDifference(250.004, 250), 0);
    EXPECT_EQ(evenExchangeSettlement(), ExchangeSettlementChoice{});
    // The last two values are the cash and the UPI received, as these two lines show by swapping
    // the 50 between them. A split again needs its two parts and cannot come from the mode alone.
    EXPECT_EQ(receivedSettlementForMode("upi", 50), (ExchangeSettlementChoice{"upi", 0, 0, 0, 50}));
    EXPECT_EQ(receivedSettlementForMode("cash", 50), (ExchangeSettlementChoice{"cash", 0, 0, 50, 0}));
    EXPECT_FALSE(receivedSettlementForMode("split", 50));
    EXPECT_EQ(splitReceivedSettlement(20, 30), (ExchangeSettlementChoice{"split", 0, 0, 20, 30}));

    struct NoteCase
    {
        const char* returned;
        const char* handedOut;
        const char* note;
    };
    // Each side's note is trimmed and gets its own label. A side that is blank after trimming is
    // left out together with its label and the separator.
    const NoteCase notes[] = {
        {"", " ", ""},
        {"", " red one ", "Exchange: red one"},
        {" torn ", "", "Return: torn"},
        {"torn", "red one", "Return: torn | Exchange: red one"},
    };
    for (const NoteCase& c : notes)
        EXPECT_EQ(exchangeNote(c.returned, c.handedOut), c.note);

    const BillingBill bill = billOf({soldLine("a", 4, 50)});
    // The goods brought back are worth 250 throughout. The handed-out total is then 200, 250 and
    // 300 in turn, so the shop pays 50, nobody pays, or the customer pays 50.
    const SalesReturnDraft returned{{SalesReturnSelection::returnItemFor(bill.items[0], 5)}, 250, 0, 250, "torn"};
    ExchangeSelectionDraft handedOut;
    handedOut.lines = {billing_home::BillItem({.productId = "b",
                                               .productName = "Shirt",
                                               .quantity = 2,
                                               .rate = 100,
                                               .taxCategory = "gst",
                                               .taxRate = 5})};
    handedOut.subtotal = 200;
    handedOut.total = 200;

    struct Case
    {
        const char* name;
        ExchangeSettlementChoice settlement;
        std::string refundMode;
        std::string message;
    };
    // The message follows the totals, 250 less 200, and so is the same in both cases. The refund
    // mode follows the amounts in the settlement: with no refund in it the mode is "none", even
    // though the settlement's own mode is kept as "upi".
    const Case cases[] = {
        {"refund in cash", refundSettlement("cash", 50, 0), "cash",
         "Exchange saved for Bill #12. Returned Rs 50.00."},
        {"received although the totals say refund keeps no refund mode", {"upi", 0, 0, 0, 0}, "none",
         "Exchange saved for Bill #12. Returned Rs 50.00."},
    };
    for (const Case& c : cases) {
        const BillingSalesReturn record =
            salesExchangeRecord(bill, returned, handedOut, c.settlement, BillingDateTime::now());
        EXPECT_EQ(record.refundMode, c.refundMode) << c.name;
        EXPECT_EQ(record.settlementMode, c.settlement.mode) << c.name;
        EXPECT_EQ(salesExchangeSavedMessage(bill, record), c.message) << c.name;
        // The expected taxable value is 200 divided by 1.05, which is 190.476 and rounds to
        // 190.48.
        ASSERT_EQ(record.exchangeItems.size(), 1u);
        EXPECT_DOUBLE_EQ(record.exchangeItems[0].quantity, 2);
        // Tax is stamped on the handed-out lines: 200 including 5 %.
        EXPECT_NEAR(record.exchangeItems[0].taxableValue, 190.48, 0.001);
        EXPECT_DOUBLE_EQ(record.exchangeDiscountAmount, 0);
        EXPECT_DOUBLE_EQ(record.exchangeTotal, 200);
        // The handed-out draft has no note, so the combined note has just the return's part.
        EXPECT_EQ(record.note, "Return: torn");
    }

    // Only the totals change; the line is still 2 at 100. The even result therefore shows that the
    // difference comes from the draft's totals and not from its lines.
    handedOut.total = handedOut.subtotal = 250;
    const BillingSalesReturn even =
        salesExchangeRecord(bill, returned, handedOut, evenExchangeSettlement(), BillingDateTime::now());
    EXPECT_EQ(even.refundMode, "none");
    EXPECT_EQ(even.settlementMode, "none");
    EXPECT_EQ(salesExchangeSavedMessage(bill, even), "Exchange saved for Bill #12. No extra amount difference.");
    handedOut.total = handedOut.subtotal = 300;
    // The dereference relies on "upi" giving a settlement, as checked near the top of this test;
    // "split" would give none. The 50 matches 300 less 250.
    const BillingSalesReturn extra = salesExchangeRecord(bill, returned, handedOut,
                                                         *receivedSettlementForMode("upi", 50), BillingDateTime::now());
    EXPECT_EQ(extra.refundMode, "none");
    EXPECT_DOUBLE_EQ(extra.upiReceived, 50);
    EXPECT_EQ(salesExchangeSavedMessage(bill, extra), "Exchange saved for Bill #12. Received extra Rs 50.00.");
}

} // namespace sales_return_drafts_test
