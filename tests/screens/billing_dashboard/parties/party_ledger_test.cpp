/*
 * Checks the party calculations and texts without any window. Plain records go into
 * partyLedgerEntries, which turns them into dated lines; runningLedgerBalances adds those up,
 * partyLedgerFigures gives the totals, and the text functions turn lines and balances into share
 * texts and print rows. A separate path spreads collections over a borrower's credit bills for the
 * payment history. The bool passed along with the entries chooses the supplier's side when true
 * and the borrower's when false, and it has to match the records the entries came from.
 */
#include "screens/billing_dashboard/parties/logic/bill_payment_history.h"
#include "screens/billing_dashboard/parties/logic/party_ledger.h"
#include "screens/billing_dashboard/parties/logic/party_ledger_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace party_ledger_test {

using namespace billing_parties;

namespace {

// Hour and minute matter only where a text shows the time; otherwise the day alone puts the
// records in order.
BillingDateTime day(int d, int hour = 10, int minute = 0)
{
    return BillingDateTime::local(2025, 3, d, hour, minute);
}

// The lines are empty and serve just to be counted for texts such as "3 items", so the amount
// comes from the total alone. What was received at the sale goes into cashPaid.
BillingBill creditBill(std::string id, std::int64_t number, double total, BillingDateTime created, double received = 0,
                       int lines = 3)
{
    BillingBill bill;
    bill.id = std::move(id);
    bill.billNumber = number;
    bill.status = "unpaid";
    bill.partyId = "b1";
    bill.total = total;
    bill.subtotal = total;
    bill.cashPaid = received;
    bill.createdAt = created;
    bill.items.resize(std::size_t(lines));
    return bill;
}

BillingCollection collection(double amount, BillingDateTime date, std::string mode = "cash", std::string note = "")
{
    BillingCollection c;
    // Builds the id from the amount in hundredths and the day, so 400 on the 7th gives c40000-7.
    // Two collections of the same amount on the same day would share an id.
    c.id = "c" + std::to_string(int(amount * 100)) + "-" + std::to_string(date.day());
    c.borrowerId = "b1";
    c.amount = amount;
    c.date = date;
    c.paymentMode = std::move(mode);
    c.note = std::move(note);
    return c;
}

// A return set against its bill's due (a credit adjustment).
BillingSalesReturn salesReturn(std::string billId, double total)
{
    BillingSalesReturn r;
    r.id = "r-" + billId;
    r.originalBillId = std::move(billId);
    r.partyId = "b1";
    r.total = total;
    // This mode makes the return count against the bill's due, which is what the tests that use it
    // rely on.
    r.refundMode = std::string(BillingRefundMode::creditAdjustment);
    return r;
}

// One line of quantity 1 makes the purchase worth its rate. The invoice text is taken as given,
// blanks included, so that the tests can check trimming.
BillingPurchase purchase(std::string id, double rate, BillingDateTime date, std::string mode, double paid,
                         std::string invoice = "")
{
    BillingPurchase p;
    p.id = std::move(id);
    p.supplierId = "s1";
    p.date = date;
    p.paymentMode = std::move(mode);
    p.paidAmount = paid;
    p.invoiceNumber = std::move(invoice);
    BillingPurchaseItem line;
    line.productId = "rice";
    line.productName = "Rice";
    line.quantity = 1;
    line.rate = rate;
    p.items = {line};
    return p;
}

// The refund mode decides the effect on the balance: a credit adjustment lowers what is payable, a
// cash or UPI refund leaves it as it was. The id is fixed, so returns within one test share it.
BillingPurchaseReturn purchaseReturn(double rate, BillingDateTime date, std::string refundMode, std::string invoice = "")
{
    BillingPurchaseReturn r;
    r.id = "pr";
    r.supplierId = "s1";
    r.date = date;
    r.refundMode = std::move(refundMode);
    r.originalInvoiceNumber = std::move(invoice);
    BillingPurchaseReturnItem line;
    line.productId = "rice";
    line.quantity = 1;
    line.rate = rate;
    r.items = {line};
    return r;
}

// A payment not tied to a purchase. A note, when given, follows the mode in the line's detail, as
// in "UPI | advance".
BillingSupplierPayment supplierPayment(double amount, BillingDateTime date, std::string mode = "cash",
                                       std::string note = "")
{
    BillingSupplierPayment p;
    p.id = "sp";
    p.supplierId = "s1";
    p.amount = amount;
    p.date = date;
    p.paymentMode = std::move(mode);
    p.note = std::move(note);
    return p;
}

// The phone is empty, so share texts for this party have no phone line unless a test fills it in.
PartyLedgerRecords borrowerRecords()
{
    PartyLedgerRecords records;
    records.party = BillingParty{"b1", "Meena", "", "borrower"};
    return records;
}

PartyLedgerRecords supplierRecords()
{
    PartyLedgerRecords records;
    records.party = BillingParty{"s1", "Ravi Traders", "98450", "supplier"};
    return records;
}

// What one history row must show. In the cases below, paid and balance together make up the bill's
// total; allocations hold just the parts taken from collections.
struct ExpectedRow
{
    std::int64_t billNumber;
    double paid;
    double balance;
    std::vector<double> allocations;
};

// One set of records with the rows expected from it, oldest bill first whatever the order of the
// input.
struct AllocationCase
{
    const char* name;
    std::vector<BillingBill> bills;
    std::vector<BillingCollection> collections;
    std::vector<BillingSalesReturn> returns;
    std::vector<ExpectedRow> rows;
};

} // namespace

// Runs each case through the same steps: returns are summed up per original bill, then the
// collections are spread over what the bills still owe.
TEST(BillPaymentHistory, CollectionsPayTheOldestOpenBillsFirst)
{
    // Collections are used in date order. For a bill of 250, the 100 of the 7th goes in whole and
    // the 200 of the 8th gives 150; the last 50 has no bill to go to. A return of 250 on a bill of
    // 1000 leaves 750 to collect, so a collection of 800 gives 750, and paid still reads 1000
    // because the return counts in it.
    const std::vector<AllocationCase> cases = {
        {"no collections leave every bill open",
         {creditBill("x", 2, 500, day(6)), creditBill("y", 1, 300, day(5))},
         {},
         {},
         {{1, 0, 300, {}}, {2, 0, 500, {}}}},
        {"one collection clears the older bill and part of the newer",
         {creditBill("new", 2, 500, day(6)), creditBill("old", 1, 300, day(5))},
         {collection(400, day(7))},
         {},
         {{1, 300, 0, {300}}, {2, 100, 400, {100}}}},
        {"two collections on one bill; the rest of the second goes nowhere",
         {creditBill("a", 1, 250, day(5))},
         {collection(200, day(8)), collection(100, day(7))},
         {},
         {{1, 250, 0, {100, 150}}}},
        {"a collection older than the bill still pays it",
         {creditBill("a", 1, 250, day(9))},
         {collection(100, day(1))},
         {},
         {{1, 100, 150, {100}}}},
        {"a collection of nothing is skipped",
         {creditBill("a", 1, 250, day(5))},
         {collection(0, day(6))},
         {},
         {{1, 0, 250, {}}}},
        {"money received at sale counts as paid",
         {creditBill("a", 1, 1000, day(5), 400)},
         {},
         {},
         {{1, 400, 600, {}}}},
        {"a collection of the rest clears it",
         {creditBill("a", 1, 1000, day(5), 400)},
         {collection(600, day(6))},
         {},
         {{1, 1000, 0, {600}}}},
        {"a sales return lowers what the bill owes",
         {creditBill("a", 1, 1000, day(5))},
         {collection(800, day(6))},
         {salesReturn("a", 250)},
         {{1, 1000, 0, {750}}}},
        {"a balance of one paisa is still open",
         {creditBill("a", 1, 100, day(5))},
         {collection(99.99, day(6))},
         {},
         {{1, 99.99, 0.01, {99.99}}}},
    };
    for (const AllocationCase& c : cases) {
        // Names the case in any failure, as all of them share the same checks.
        SCOPED_TRACE(c.name);
        // The function that sums up returns takes shared pointers to constant records, so the
        // plain values of the case are wrapped first.
        std::vector<BillingRecordPtr<BillingSalesReturn>> returns;
        for (const BillingSalesReturn& r : c.returns)
            returns.push_back(std::make_shared<const BillingSalesReturn>(r));
        const std::vector<BillPaymentHistoryRow> rows = buildBillPaymentHistoryRows(
            c.bills, c.collections, billing_returns::salesReturnDueAdjustedByOriginalBillId(returns));
        // Stops here on a wrong row count, because the loop below indexes both lists together.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].bill.billNumber, c.rows[i].billNumber);
            EXPECT_DOUBLE_EQ(rows[i].paid, c.rows[i].paid);
            // In doubles 100 - 99.99 is slightly more than 0.01, by more than this comparison
            // allows. The one paisa case therefore passes only when the balance has been rounded.
            EXPECT_DOUBLE_EQ(rows[i].balance, c.rows[i].balance);
            // A bill is pending as soon as anything above zero is left, even 0.01.
            EXPECT_EQ(rows[i].isPending(), c.rows[i].balance > 0);
            std::vector<double> parts;
            for (const BillCollectionAllocation& allocation : rows[i].allocations)
                parts.push_back(allocation.amount);
            // Compares the vectors exactly, in number, order and value, so a zero collection that
            // left an empty part behind would be noticed.
            EXPECT_EQ(parts, c.rows[i].allocations);
        }
    }
}

// Five collections on one bill: the first three are written out and the other two become "+2
// more".
TEST(BillPaymentHistory, TileTextsShowThreeAllocationsInWholeRupees)
{
    std::vector<BillingCollection> collections;
    // The first amount is 99.60 to show the rounding: the allocation reads Rs 100, while the
    // figures keep the paise, with 99.60 + 4 x 100 = 499.60 paid and 500.40 left.
    for (int d = 1; d <= 5; ++d)
        collections.push_back(collection(d == 1 ? 99.6 : 100, day(d), d == 2 ? "upi" : "cash"));
    const std::vector<BillPaymentHistoryRow> rows =
        buildBillPaymentHistoryRows({creditBill("a", 12, 1000, day(1, 9, 5))}, collections, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(billPaymentHistoryFigures(rows[0]),
              "01 Mar 2025 09:05 | Bill Rs 1000.00 | Paid Rs 499.60 | Balance Rs 500.40");
    EXPECT_EQ(billPaymentHistoryAllocations(rows[0]),
              "01 Mar 2025 Cash Rs 100, 02 Mar 2025 UPI Rs 100, 03 Mar 2025 Cash Rs 100, +2 more");

    // With no allocations the text is empty, without any placeholder.
    const std::vector<BillPaymentHistoryRow> unpaid = buildBillPaymentHistoryRows({creditBill("a", 1, 10, day(1))}, {}, {});
    EXPECT_EQ(billPaymentHistoryAllocations(unpaid[0]), "");
}

// On the supplier's side a credit raises what is payable and a debit lowers it. The records are
// given out of date order to show that the lines get sorted.
TEST(PartyLedger, SupplierLinesInDateAndKindOrderWithRunningBalance)
{
    PartyLedgerRecords records = supplierRecords();
    // A blank invoice number leaves the title as plain "Purchase", and one with blanks around it
    // is trimmed. The detail says "Credit" when nothing was paid and "Part credit" when some of it
    // was.
    records.purchases = {purchase("p2", 500, day(9), "credit", 0, "  "),
                         purchase("p1", 1000, day(5), "credit", 300, " INV-7 ")};
    records.supplierPayments = {supplierPayment(200, day(3), "upi", "advance")};
    records.purchaseReturns = {purchaseReturn(100, day(6), "credit_adjustment", "INV-7"),
                               purchaseReturn(50, day(7), "cash")};

    const std::vector<LedgerEntryData> entries = partyLedgerEntries(records);
    struct Expected
    {
        std::string title;
        std::string detail;
        double debit;
        double credit;
        double balance;
        std::string label;
    };
    // The payment made before any purchase takes the balance to -200, and it stays negative here.
    // Then 1000 makes 800, less 300 is 500, less 100 is 400; the cash refund changes nothing and
    // 500 more makes 900.
    const std::vector<Expected> expected = {
        {"Supplier payment", "UPI | advance", 200, 0, -200, "Paid"},
        {"Purchase Inv INV-7", "1 items | Part credit", 0, 1000, 800, "Purchased"},
        {"Paid on purchase", "Part credit", 300, 0, 500, "Paid"},
        {"Purchase return Inv INV-7", "1 items | Due adjustment", 100, 0, 400, "Returned"},
        // Refunded in cash: the value came back on the same line.
        {"Purchase return", "1 items | Cash refund", 50, 50, 400, "Returned"},
        {"Purchase", "1 items | Credit", 0, 500, 900, "Purchased"},
    };
    const std::vector<double> balances = runningLedgerBalances(entries, true);
    // Checked before the loop, which uses the entry index on the expected rows and the balances
    // too.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(entries[i].title, expected[i].title);
        EXPECT_EQ(entries[i].detail, expected[i].detail);
        EXPECT_DOUBLE_EQ(entries[i].debit, expected[i].debit);
        EXPECT_DOUBLE_EQ(entries[i].credit, expected[i].credit);
        EXPECT_DOUBLE_EQ(balances[i], expected[i].balance);
        EXPECT_EQ(ledgerFlowLabel(entries[i], true), expected[i].label);
    }

    const PartyLedgerFigures figures = partyLedgerFigures(records);
    EXPECT_DOUBLE_EQ(figures.totalPurchases, 1500);
    // Joins the 300 paid with the purchase and the separate payment of 200.
    EXPECT_DOUBLE_EQ(figures.paid, 500);
    EXPECT_DOUBLE_EQ(figures.returned, 150);
    // Both returns count as returned, 150 in all, but just the credit adjustment of 100 lowers the
    // debt: 1500 - 500 - 100 = 900. Taking off the cash refund as well would give 850.
    EXPECT_DOUBLE_EQ(figures.payable, 900);
    // The totals and the line by line sum are separate results and must end at the same amount.
    EXPECT_DOUBLE_EQ(figures.balance, balances.back());
}

// Both lines come from one purchase and have the same time, so their kind has to settle the order.
// Purchase before payment gives 1000 and then 0; the other way round the balance would first fall
// to -1000.
TEST(PartyLedger, CashPurchaseAndItsPaidLineShareTheirTime)
{
    PartyLedgerRecords records = supplierRecords();
    records.purchases = {purchase("p1", 1000, day(5), "cash", 1000)};
    const std::vector<LedgerEntryData> entries = partyLedgerEntries(records);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, purchaseLine);
    EXPECT_EQ(entries[1].kind, paidOnPurchaseLine);
    EXPECT_EQ(runningLedgerBalances(entries, true), (std::vector<double>{1000, 0}));
    EXPECT_DOUBLE_EQ(partyLedgerFigures(records).payable, 0);

    // No records give an empty list of entries.
    EXPECT_TRUE(partyLedgerEntries(supplierRecords()).empty());
}

// A borrower's bill enters the ledger with what it still owes, not with its total: 1000 less 400
// received is 600, and 1000 less a return of 250 is 750.
TEST(PartyLedger, BorrowerLinesOweWhatIsLeftAfterSaleMoneyAndReturns)
{
    PartyLedgerRecords records = borrowerRecords();
    records.creditBills = {creditBill("b2", 13, 1000, day(8)), creditBill("b1", 12, 1000, day(5), 400)};
    records.salesReturns = {salesReturn("b2", 250)};
    records.collections = {collection(400, day(9), "upi", "gpay"), collection(100, day(4))};

    const std::vector<LedgerEntryData> entries = partyLedgerEntries(records);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].title, "Collection");
    EXPECT_EQ(entries[0].detail, "Cash");
    EXPECT_EQ(entries[1].title, "Credit bill #12");
    EXPECT_EQ(entries[1].detail, "3 items");
    EXPECT_DOUBLE_EQ(entries[1].debit, 600);
    EXPECT_DOUBLE_EQ(entries[2].debit, 750);
    EXPECT_EQ(entries[3].detail, "UPI | gpay");
    EXPECT_EQ(ledgerFlowLabel(entries[1], false), "Borrowed");
    EXPECT_EQ(ledgerFlowLabel(entries[3], false), "Collected");
    // The collection of the 4th comes before any bill, hence -100 at the start; then +600, +750
    // and -400 lead to 850.
    EXPECT_EQ(runningLedgerBalances(entries, false), (std::vector<double>{-100, 500, 1250, 850}));

    const PartyLedgerFigures figures = partyLedgerFigures(records);
    // Adds up the debts as they entered the ledger, 600 + 750, not the bill totals of 2000.
    EXPECT_DOUBLE_EQ(figures.totalBills, 1350);
    EXPECT_DOUBLE_EQ(figures.collected, 500);
    EXPECT_DOUBLE_EQ(figures.outstanding, 850);

    records.collections.push_back(collection(5000, day(10)));
    // Now 5500 has been collected against 1350. The outstanding amount stops at zero instead of
    // turning negative.
    EXPECT_DOUBLE_EQ(partyLedgerFigures(records).outstanding, 0);

    PartyLedgerRecords other = borrowerRecords();
    // A type other than "borrower" is also treated as the borrower's side, as long as it is not a
    // supplier.
    other.party.type = "customer";
    EXPECT_FALSE(other.isSupplier());
}

// The same two entries are written for sharing and for printing. Shared lines give the date alone
// and drop the paise from whole amounts; print rows add the time and write balances with two
// decimals.
TEST(PartyLedgerTexts, BorrowerShareTextAndPrintRows)
{
    PartyLedgerRecords records = borrowerRecords();
    records.creditBills = {creditBill("b1", 12, 1000, day(5, 9, 30))};
    records.collections = {collection(400, day(9, 18, 5))};
    const std::vector<LedgerEntryData> entries = partyLedgerEntries(records);
    // The outstanding amount is handed in by the caller and put into the heading; the balance at
    // the end of a line comes from the entries.
    EXPECT_EQ(buildPartyLedgerShareText(entries, false, records.party, 600),
              "PELMAR Borrower Ledger\n"
              "Party: Meena\n"
              "Outstanding: Rs 600\n"
              "\n"
              "05 Mar 2025 | Credit | Credit bill #12 | 3 items | Rs 1000 | Bal Rs 1000\n"
              "09 Mar 2025 | Collected | Collection | Cash | Rs 400 | Bal Rs 600");

    const std::vector<BillingLedgerPrintRow> rows = partyLedgerPrintRows(entries, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].dateText, "05 Mar 2025 09:30");
    EXPECT_EQ(rows[0].title, "Credit bill #12");
    EXPECT_EQ(rows[0].detail, "3 items");
    EXPECT_EQ(rows[0].balanceText, "Rs 1000.00 due");
    EXPECT_EQ(rows[1].dateText, "09 Mar 2025 18:05");
    EXPECT_DOUBLE_EQ(rows[1].credit, 400);
    EXPECT_EQ(rows[1].balanceText, "Rs 600.00 due");
    EXPECT_EQ(partyLedgerClosingText(entries, false), "Rs 600.00 due");
    EXPECT_EQ(partyLedgerTitle(false), "Borrower Ledger");
    EXPECT_EQ(partyLedgerShareSubject(false, records.party), "Meena ledger");
}

// A balance below zero is written as zero but carried on with its true value: the collection
// leaves -100, shown as Rs 0, and the bill of 250.50 then gives 150.50 rather than 250.50.
TEST(PartyLedgerTexts, CollectionBeforeAnyBillShowsANilBalance)
{
    PartyLedgerRecords records = borrowerRecords();
    records.collections = {collection(100, day(1))};
    records.creditBills = {creditBill("b1", 1, 250.5, day(3), 0, 1)};
    const std::vector<LedgerEntryData> entries = partyLedgerEntries(records);
    const std::string text = buildPartyLedgerShareText(entries, false, records.party, 150.5);
    EXPECT_NE(text.find("Outstanding: Rs 150.50\n"), std::string::npos);
    EXPECT_NE(text.find("01 Mar 2025 | Collected | Collection | Cash | Rs 100 | Bal Rs 0\n"), std::string::npos);
    EXPECT_NE(text.find("| Rs 250.50 | Bal Rs 150.50"), std::string::npos);
    EXPECT_EQ(partyLedgerPrintRows(entries, false)[0].balanceText, "Rs 0.00 due");
}

// Checks both sides of the limit: with 15 entries the oldest three are dropped and a footer says
// so, with exactly 12 nothing is dropped and there is no footer.
TEST(PartyLedgerTexts, ShareTextListsTheLatestTwelveLines)
{
    struct Case
    {
        int lines;
        // The number of lines less twelve, plus one: 15 gives 4 and 12 gives 1. Bills are numbered
        // by day, so the number also tells the position.
        std::size_t firstShownBill;
        bool footer;
    };
    for (const Case& c : {Case{15, 4, true}, Case{12, 1, false}}) {
        SCOPED_TRACE(c.lines);
        PartyLedgerRecords records = borrowerRecords();
        records.party.phone = "98450 12345";
        for (int i = 1; i <= c.lines; ++i)
            records.creditBills.push_back(creditBill("b" + std::to_string(i), i, 10, day(i), 0, 1));
        const std::vector<LedgerEntryData> entries = partyLedgerEntries(records);
        const std::string text = buildPartyLedgerShareText(entries, false, records.party, 10.0 * c.lines);
        EXPECT_EQ(text.rfind("PELMAR Borrower Ledger\nParty: Meena\nPhone: 98450 12345\nOutstanding: Rs ", 0), 0u);
        // The running balance includes the lines left out. With 15 bills of 10 each, the first one
        // shown is number 4 and its balance is already Rs 40.
        const std::string first = "Credit bill #" + std::to_string(c.firstShownBill) + " | 1 items | Rs 10 | Bal Rs "
                                + std::to_string(10 * c.firstShownBill);
        EXPECT_NE(text.find(first), std::string::npos) << text;
        if (c.firstShownBill > 1) {
            // The bar after the number keeps a short number from matching the start of a longer
            // one, such as 1 in 12.
            EXPECT_EQ(text.find("Credit bill #" + std::to_string(c.firstShownBill - 1) + " |"), std::string::npos);
        }
        EXPECT_EQ(text.find("Showing latest 12 of 15 entries.") != std::string::npos, c.footer);
        // The text must end without a line break, with the footer as well as without it.
        EXPECT_NE(text.back(), '\n');
    }
}

// Shared supplier lines use "Purchase" and "Return" where the dialog's labels say "Purchased" and
// "Returned".
TEST(PartyLedgerTexts, SupplierLabelsAndEmptyLedger)
{
    PartyLedgerRecords records = supplierRecords();
    records.purchases = {purchase("p1", 1000, day(5), "credit", 300, "INV-7")};
    records.supplierPayments = {supplierPayment(100, day(6))};
    records.purchaseReturns = {purchaseReturn(100.5, day(7), "upi")};
    const std::vector<LedgerEntryData> entries = partyLedgerEntries(records);
    // The UPI refund brings the value straight back, so its line shows Rs 100.50 but leaves the
    // balance at 600.
    EXPECT_EQ(buildPartyLedgerShareText(entries, true, records.party, 600),
              "PELMAR Supplier Statement\n"
              "Party: Ravi Traders\n"
              "Phone: 98450\n"
              "Payable: Rs 600\n"
              "\n"
              "05 Mar 2025 | Purchase | Purchase Inv INV-7 | 1 items | Part credit | Rs 1000 | Bal Rs 1000\n"
              "05 Mar 2025 | Paid | Paid on purchase | Part credit | Rs 300 | Bal Rs 700\n"
              "06 Mar 2025 | Paid | Supplier payment | Cash | Rs 100 | Bal Rs 600\n"
              "07 Mar 2025 | Return | Purchase return | 1 items | UPI refund | Rs 100.50 | Bal Rs 600");
    EXPECT_EQ(partyLedgerClosingText(entries, true), "Rs 600.00 payable");
    EXPECT_EQ(partyLedgerPrintRows(entries, true)[0].balanceText, "Rs 1000.00 payable");

    // A phone made of blanks counts as none, so its line is left out of the heading.
    EXPECT_EQ(buildPartyLedgerShareText({}, true, BillingParty{"s2", "Asha", " ", "supplier"}, 0),
              "PELMAR Supplier Statement\nParty: Asha\nPayable: Rs 0\n\nNo ledger entries.");
    EXPECT_EQ(partyLedgerShareSubject(true, records.party), "Ravi Traders statement");
}

// Names are trimmed, and a blank one becomes "Customer". Whole balances are written without paise,
// others with two places, as in Rs 600.50.
TEST(PartyLedgerTexts, PaymentReminders)
{
    struct Case
    {
        bool supplier;
        std::string name;
        double balance;
        std::string text;
    };
    const std::vector<Case> cases = {
        {false, " Meena ", 600,
         "Hello Meena,\nGentle reminder: your outstanding balance is Rs 600. Please clear the payment when possible.\n"
         "Thank you."},
        {false, "   ", 600.5,
         "Hello Customer,\nGentle reminder: your outstanding balance is Rs 600.50. Please clear the payment when "
         "possible.\nThank you."},
        {true, "Ravi Traders", 1250,
         "Hello Ravi Traders,\nAs per our PELMAR records, payable balance is Rs 1250. Please confirm the statement."},
    };
    // The party's type is a meaningless "x" here, so the wording must follow the bool that is
    // passed in.
    for (const Case& c : cases)
        EXPECT_EQ(buildPaymentReminderShareText(c.supplier, BillingParty{"p", c.name, "", "x"}, c.balance), c.text);
    EXPECT_EQ(paymentReminderSubject(true), "Supplier payment reminder");
    EXPECT_EQ(paymentReminderSubject(false), "Payment reminder");
}

TEST(PartyLedger, ASettledAccountOwesNothingWhateverTheDoubleSumsLeave)
{
    // 0.10 + 0.20 sums to 0.30000000000000004; paying 0.30 leaves a crumb
    // that must neither enable Pay nor send a reminder for Rs 0.
    PartyLedgerRecords supplier = supplierRecords();
    supplier.purchases = {purchase("p1", 0.1, day(1), "credit", 0), purchase("p2", 0.2, day(2), "credit", 0)};
    supplier.supplierPayments = {supplierPayment(0.3, day(3))};
    const PartyLedgerFigures owed = partyLedgerFigures(supplier);
    // Compared with exact zero, because the difference the sums leave is about 0.00000000000000006
    // and a test for more than zero would take it for a debt.
    EXPECT_EQ(owed.payable, 0);
    EXPECT_EQ(owed.balance, 0);

    // The same amounts on the borrower's side, since bills and collections must settle just as
    // cleanly as purchases and payments.
    PartyLedgerRecords borrower = borrowerRecords();
    borrower.creditBills = {creditBill("a", 1, 0.1, day(1)), creditBill("b", 2, 0.2, day(2))};
    borrower.collections = {collection(0.3, day(3))};
    const PartyLedgerFigures due = partyLedgerFigures(borrower);
    EXPECT_EQ(due.outstanding, 0);
    EXPECT_EQ(due.balance, 0);
}

} // namespace party_ledger_test
