/*
 * Checks the rules behind the checkout as plain functions, with no window or store. It follows a
 * sale from draft to bill, through the counter stock it lowers, to the snapshot that holds the
 * result, then covers labels, KOT cancel logs, the amount and borrower rules of the dialogs, and
 * collections. Records are shared and constant, so several tests compare pointers: an unchanged
 * record or list must come back as the same object. Rules with many cases are written as tables,
 * with the case named in the failure output.
 */
#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "screens/billing_dashboard/home/logic/draft_edits.h"
#include "screens/billing_dashboard/shared/logic/payment_entry.h"
#include "screens/billing_dashboard/home/logic/print_progress_text.h"
#include "screens/billing_dashboard/shared/logic/borrower_collections.h"
#include "utils/amount_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace checkout_logic_test {

using namespace billing_home;

namespace {

// Wraps a value as a shared constant record, the form that record lists hold. Tests that check for
// an untouched product compare these pointers.
BillingRecordPtr<BillingProduct> product(BillingProduct value)
{
    return std::make_shared<const BillingProduct>(std::move(value));
}

// Sets only id, name and counter stock; everything else keeps its default, including the counter
// minimum that productsBelowCounterMinimum looks at.
BillingProduct packProduct(std::string id, std::string name, double counterStock)
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.counterStock = counterStock;
    return p;
}

// The line carries no KOT values, so in the stock tests it is the product record that decides
// whether a sale lowers stock.
BillItem line(std::string productId, std::string name, int quantity, double rate = 10, std::string unit = "pcs",
              std::string stockSource = {})
{
    return BillItem({.productId = std::move(productId),
                     .stockSourceProductId = std::move(stockSource),
                     .productName = std::move(name),
                     .unit = std::move(unit),
                     .quantity = quantity,
                     .rate = rate});
}

// The tip given here is the draft's own, which buildBillFromDraft may use or ignore depending on
// the status and on its options.
BillDraft draftOf(std::vector<BillItem> items, double tip = 0)
{
    BillDraft draft(2);
    draft.items = std::move(items);
    draft.waiterTip = tip;
    return draft;
}

// Returns the first product with the id. A missing one is recorded as a failure and gives 0, so
// the remaining cases of a table still run.
double counterStockOf(const BillingRecordList<BillingProduct>& products, const std::string& id)
{
    for (const auto& p : *products)
        if (p->id == id)
            return p->counterStock;
    ADD_FAILURE() << "no product " << id;
    return 0;
}

// The default phone gives every borrower a mobile number unless a test asks for something else.
BillingParty borrower(std::string id, std::string name, std::string phone = "98450")
{
    return BillingParty{std::move(id), std::move(name), std::move(phone), "borrower"};
}

} // namespace

// --- Bill building -------------------------------------------------------------

TEST(CheckoutBill, CashWithTipHoldsWhatWasReceived)
{
    // One line of 10 at a rate of 10 makes a total of 100, the base for the amounts below.
    const BillDraft draft = draftOf({line("p1", "Tea", 10, 10)});
    BillingStaffShift shift;
    shift.id = "shift-1";
    shift.staffName = "Ravi";
    BillBuildOptions options;
    options.billNumber = 42;
    options.slotNumber = 2;
    options.createdAt = BillingDateTime::local(2026, 12, 14, 10, 30);
    // The split's cash already includes the tip, 100 + 20 = 120. The tip is passed on its own as
    // well, so the bill can keep a total of 100 beside the 120 received.
    options.paymentSplit = cashPayment(draft.total(), 20);
    options.tip = options.paymentSplit->waiterTip;
    // The options hold a plain pointer, so the shift must live until the bill is built. The bill
    // copies its id and staff name.
    options.staffShift = &shift;

    const BillingBill bill = buildBillFromDraft(draft, "paid", options);
    EXPECT_FALSE(bill.id.empty());
    EXPECT_EQ(bill.billNumber, 42);
    EXPECT_EQ(bill.slotNumber, 2);
    EXPECT_DOUBLE_EQ(bill.total, 100);
    EXPECT_DOUBLE_EQ(bill.cashPaid, 120);
    EXPECT_DOUBLE_EQ(bill.upiPaid, 0);
    EXPECT_DOUBLE_EQ(bill.waiterTip, 20);
    EXPECT_EQ(bill.status, "paid");
    ASSERT_TRUE(bill.paidAt.has_value());
    // A paid bill takes its payment time from createdAt, not from a second reading of the clock.
    EXPECT_EQ(*bill.paidAt, bill.createdAt);
    EXPECT_EQ(bill.staffShiftId, "shift-1");
    EXPECT_EQ(bill.staffName, "Ravi");
    EXPECT_TRUE(bill.paymentSwapLogs.empty());
    EXPECT_EQ(paymentLabelFor(bill.status, bill.cashPaid, bill.upiPaid), "Cash");
    EXPECT_EQ(checkoutSavedMessage(bill, 0), "Bill #42 saved as paid.");
    // The second argument is the number of products below their minimum; at 0 the stock sentence
    // is left out.
    EXPECT_EQ(checkoutSavedMessage(bill, 3), "Bill #42 saved as paid. 3 product stock below minimum counter stock.");

    const SaveBillConfirmation confirmation = saveBillConfirmation(bill, "Bill 2");
    EXPECT_EQ(confirmation.title, "Save paid bill?");
    EXPECT_EQ(confirmation.confirmLabel, "Save Paid");
    std::vector<std::string> texts;
    for (const auto& l : confirmation.lines)
        texts.push_back(l.text);
    // Quantity is the sum of units (10) and Items the number of lines (1). Total is without the
    // tip and cash received is with it, so 100 and 120 both appear, joined by the tip line.
    EXPECT_EQ(texts, (std::vector<std::string>{"Bill #42 for Bill 2", "Items: 1", "Qty: 10", "Total: Rs 100.00",
                                               "Tip: Rs 20.00", "Type: Cash", "Cash received: Rs 120.00",
                                               "Receipt: Save only"}));
    EXPECT_TRUE(confirmation.lines.front().bold);

    // A number the save may not give is not promised.
    const SaveBillConfirmation unnumbered = saveBillConfirmation(bill, "Bill 2", false);
    ASSERT_EQ(unnumbered.lines.size(), confirmation.lines.size());
    EXPECT_EQ(unnumbered.lines.front().text, "New bill for Bill 2");
    EXPECT_TRUE(unnumbered.lines.front().bold);
}

TEST(CheckoutBill, CreditWithUpiNowIsPartPaid)
{
    // The draft has a tip of 15 on purpose, to show that it does not reach a credit bill.
    const BillDraft draft = draftOf({line("p1", "Rice", 1, 100)}, 15);
    BillBuildOptions options;
    options.billNumber = 7;
    options.createdAt = BillingDateTime::local(2026, 12, 14, 11);
    options.paymentSplit = PaymentSplit{0, 30, 0};
    options.creditParty = borrower("b1", " Asha ");
    const BillingBill bill = buildBillFromDraft(draft, "unpaid", options);
    EXPECT_DOUBLE_EQ(bill.upiPaid, 30);
    EXPECT_DOUBLE_EQ(bill.cashPaid, 0);
    EXPECT_DOUBLE_EQ(bill.waiterTip, 0) << "a credit bill never carries the draft's tip";
    // The 30 received now does not make the bill paid, so it has no payment time.
    EXPECT_FALSE(bill.paidAt.has_value());
    EXPECT_EQ(bill.partyId, "b1");
    EXPECT_EQ(bill.staffShiftId, "");
    EXPECT_EQ(bill.staffName, "");
    EXPECT_EQ(paymentLabelFor(bill.status, bill.cashPaid, bill.upiPaid), "Part Paid UPI");
    // The message shows the stored name with its spaces, while the confirmation's borrower line
    // trims it. The due amount is 100 - 30 = 70.
    EXPECT_EQ(checkoutSavedMessage(bill, 0), "Bill #7 saved for  Asha . Received Rs 30.00 now, due Rs 70.00.");

    const SaveBillConfirmation confirmation = saveBillConfirmation(bill, "Bill 1");
    EXPECT_EQ(confirmation.title, "Save credit bill?");
    EXPECT_EQ(confirmation.confirmLabel, "Save Credit");
    std::vector<std::string> texts;
    for (const auto& l : confirmation.lines)
        texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Bill #7 for Bill 1", "Items: 1", "Qty: 1", "Total: Rs 100.00",
                                               "Type: Part Paid UPI", "UPI received: Rs 30.00", "Due: Rs 70.00",
                                               "Borrower: Asha"}));

    // Without a split nothing is received, so the same draft becomes full credit and the message
    // drops its received and due part.
    options.paymentSplit.reset();
    const BillingBill credit = buildBillFromDraft(draft, "unpaid", options);
    EXPECT_EQ(checkoutSavedMessage(credit, 0), "Bill #7 saved as credit for  Asha .");
    EXPECT_EQ(paymentLabelFor(credit.status, credit.cashPaid, credit.upiPaid), "Credit / Unpaid");
}

TEST(CheckoutBill, TipIsClampedAndRoundedAndLinesAreTaxed)
{
    BillDraft draft(1);
    draft.items.push_back(BillItem({.productId = "p1", .productName = "Shirt", .quantity = 1, .rate = 118,
                                    .taxCategory = "gst", .taxRate = 18, .taxIncluded = true}));
    BillBuildOptions options;
    options.tip = 12.345;
    EXPECT_DOUBLE_EQ(buildBillFromDraft(draft, "paid", options).waiterTip, 12.35);
    options.tip = 2'000'000;
    EXPECT_DOUBLE_EQ(buildBillFromDraft(draft, "paid", options).waiterTip, 999999);
    options.tip = -4;
    EXPECT_DOUBLE_EQ(buildBillFromDraft(draft, "paid", options).waiterTip, 0);
    // Reset, not set to 0: only an absent tip lets the builder fall back to the draft's.
    options.tip.reset();
    draft.waiterTip = 30;
    const BillingBill bill = buildBillFromDraft(draft, "estimate", options);
    EXPECT_DOUBLE_EQ(bill.waiterTip, 30) << "no tip given: the draft's";
    ASSERT_EQ(bill.items.size(), 1u);
    // The rate of 118 includes 18 percent tax, so the taxable value is 118 / 1.18 = 100 and the
    // tax is the remaining 18.
    EXPECT_NEAR(bill.items[0].taxableValue, 100, 1e-9);
    EXPECT_NEAR(bill.items[0].taxAmount, 18, 1e-9);
}

TEST(CheckoutBill, ActiveShiftIsTheOpenOneOpenedLast)
{
    // Makes a shift opened at the given hour; a closed one gets a closing time one hour later.
    const auto shift = [](std::string id, int hour, bool closed) {
        BillingStaffShift s;
        s.id = std::move(id);
        s.openedAt = BillingDateTime::local(2026, 12, 14, hour);
        if (closed)
            s.closedAt = BillingDateTime::local(2026, 12, 14, hour + 1);
        return std::make_shared<const BillingStaffShift>(s);
    };
    BillingStoreSnapshot::Changes changes;
    // Shift b was opened last, at 12, but is closed. Of the two open ones, c at 10 is later than a
    // at 8. With no shifts the answer is null, so callers must check it.
    changes.staffShifts = makeRecordList<BillingStaffShift>({shift("a", 8, false), shift("b", 12, true), shift("c", 10, false)});
    const BillingStoreSnapshot snapshot = BillingStoreSnapshot::empty().copyWith(changes);
    ASSERT_NE(activeStaffShift(snapshot), nullptr);
    EXPECT_EQ(activeStaffShift(snapshot)->id, "c");
    EXPECT_EQ(activeStaffShift(BillingStoreSnapshot::empty()), nullptr);
}

// --- Stock ---------------------------------------------------------------------

TEST(CheckoutStock, CounterStockAfterSale)
{
    // A kitchen dish is not taken from counter stock. The spaces around the type are there to show
    // that it is trimmed before it is compared.
    BillingProduct dish = packProduct("dish", "Biryani", 5);
    dish.kotEnabled = true;
    dish.kotType = " Kitchen ";
    BillingProduct rice = packProduct("rice25", "Rice Bag", 10);
    rice.packSize = 25;
    rice.packUnit = "kg";
    // Loose products hold no stock of their own here; a sale is converted to the pack's unit and
    // taken from the source. A bag is 25 kg or 25000 g, so 500 g take 500 / 25000 = 0.02 bags and
    // leave 9.98.
    BillingProduct looseRice = packProduct("rice-loose", "Loose Rice", 0);
    looseRice.unit = "gram";
    looseRice.stockMode = "loose";
    looseRice.stockSourceProductId = "rice25";
    looseRice.stockDeductionQuantity = 1;
    // A second loose product on the same bag, sold by the kilogram: 5 kg are 0.2 bags. Sold
    // together with the 500 g, both draws are summed, 10 - 0.02 - 0.2 = 9.78.
    BillingProduct looseKg = packProduct("rice-kg", "Rice Kg", 0);
    looseKg.unit = "kg";
    looseKg.stockMode = "loose";
    looseKg.stockSourceProductId = "rice25";
    looseKg.stockDeductionQuantity = 1;
    BillingProduct soap = packProduct("soap", "Soap", 2);
    const auto products = makeRecordList<BillingProduct>(
        {product(packProduct("pen", "Pen", 10)), product(dish), product(rice), product(looseRice), product(looseKg),
         product(soap)});

    // The lines sold, the product whose stock is looked at afterwards, which need not be the one
    // on the line, and the stock expected there.
    struct Case
    {
        const char* name;
        std::vector<BillItem> lines;
        std::string target;
        double expected;
    };
    // A line whose id is unknown is matched by name and unit, ignoring case and outer spaces, so "
    // PEN " lowers Pen from 10 to 8. Stock has no floor: 2 - 5 gives -3. A line that matches
    // nothing leaves every product as it was.
    const std::vector<Case> cases = {
        {"pack product loses the units sold", {line("pen", "Pen", 3)}, "pen", 7},
        {"kitchen dish lowers nothing", {line("dish", "Biryani", 2)}, "dish", 5},
        {"loose grams draw packs of their source", {line("rice-loose", "Loose Rice", 500, 1, "gram")}, "rice25",
         10 - 500.0 / 25000},
        {"same source summed", {line("rice-loose", "Loose Rice", 500, 1, "gram"), line("rice-kg", "Rice Kg", 5, 1, "kg")},
         "rice25", 10 - 500.0 / 25000 - 5.0 / 25},
        {"stock may go below zero", {line("soap", "Soap", 5)}, "soap", -3},
        {"deleted product found by name and unit", {line("gone", " PEN ", 2)}, "pen", 8},
        {"manual line matching nothing", {line("", "Water", 2)}, "pen", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same list, which works because a sale returns a new list and
        // leaves its input alone.
        const auto after = productsAfterCounterSale(products, c.lines);
        EXPECT_NEAR(counterStockOf(after, c.target), c.expected, 1e-12);
    }
    // Unchanged products keep their record, so the store does not rewrite them.
    const auto after = productsAfterCounterSale(products, {line("pen", "Pen", 1)});
    // Index 5 is the soap, which was not sold.
    EXPECT_EQ((*after)[5].get(), (*products)[5].get());
    // When no line lowers a stock, the list itself comes back, so callers can see by pointer that
    // nothing changed.
    EXPECT_EQ(productsAfterCounterSale(products, {line("", "Water", 1)}).get(), products.get());
}

// Runs sales on lists made from one another, then on a list with a swapped record, then on an
// older list again. Anything remembered between calls must therefore fit the list passed in, not
// the one used last.
TEST(CheckoutStock, SalesInARowFindTheirProductsInTheCatalogueTheLastSaleLeft)
{
    // Starts above its minimum of 9, so the first sale is the one that takes it below. The twin
    // shares the id "pen" on purpose and has no minimum.
    BillingProduct pen = packProduct("pen", "Pen", 10);
    pen.counterMinimumStock = 9;
    BillingProduct twin = packProduct("pen", "Pen Twin", 20);
    const auto products = makeRecordList<BillingProduct>(
        {product(pen), product(packProduct("soap", "Soap", 5)), product(packProduct("oil", "Oil", 3)), product(twin)});
    EXPECT_EQ(productsBelowCounterMinimum(products), 0);

    // Every product under the sold id takes the sale.
    const auto first = productsAfterCounterSale(products, {line("pen", "Pen", 2)});
    EXPECT_EQ((*first)[0]->counterStock, 8);
    EXPECT_EQ((*first)[3]->counterStock, 18);
    EXPECT_EQ((*first)[1].get(), (*products)[1].get());
    // Pen went from 10 to 8, under its minimum of 9; the twin at 18 has no minimum and does not
    // count.
    EXPECT_EQ(productsBelowCounterMinimum(first), 1);
    EXPECT_EQ((*products)[0]->counterStock, 10) << "the list a sale starts from stays";

    // The lines come in a different order from the list; each still finds its own product: soap 5
    // - 1 = 4, pen 8 - 1 = 7, twin 18 - 1 = 17.
    const auto second = productsAfterCounterSale(first, {line("soap", "Soap", 1), line("pen", "Pen", 1)});
    EXPECT_EQ((*second)[0]->counterStock, 7);
    EXPECT_EQ((*second)[1]->counterStock, 4);
    EXPECT_EQ((*second)[3]->counterStock, 17);
    EXPECT_EQ(productsBelowCounterMinimum(second), 1);

    // A product put in another's place under a new id is found by its id.
    const auto renamed = replaceRecords(second, {2}, {product(packProduct("ink", "Ink", 4))});
    const auto third = productsAfterCounterSale(renamed, {line("ink", "Ink", 1), line("oil", "Oil", 1)});
    EXPECT_EQ((*third)[2]->id, "ink");
    EXPECT_EQ((*third)[2]->counterStock, 3);
    // The oil is gone; a line of it matches nothing by name either.
    EXPECT_EQ(productsAfterCounterSale(renamed, {line("oil", "Oil", 1)}).get(), renamed.get());

    // A sale from an older list sees that list's stock.
    const auto again = productsAfterCounterSale(first, {line("soap", "Soap", 2)});
    EXPECT_EQ((*again)[1]->counterStock, 3);
    EXPECT_EQ((*again)[0]->counterStock, 8);
    EXPECT_EQ(productsBelowCounterMinimum(again), 1);
    EXPECT_EQ(productsBelowCounterMinimum(products), 0);
}

TEST(CheckoutStock, BelowMinimumCountsTheWholeCatalogue)
{
    // A is below its minimum (1 against 2) and B is above it. C is at -4 but has no minimum, so
    // even negative stock is not counted.
    BillingProduct low = packProduct("a", "A", 1);
    low.counterMinimumStock = 2;
    BillingProduct ok = packProduct("b", "B", 5);
    ok.counterMinimumStock = 2;
    BillingProduct noMinimum = packProduct("c", "C", -4);
    EXPECT_EQ(productsBelowCounterMinimum(makeRecordList<BillingProduct>({product(low), product(ok), product(noMinimum)})), 1);
}

// checkoutSnapshot applies a finished bill to the newest state, which may have moved on since the
// bill was built.
TEST(CheckoutSnapshot, BillFirstNumberAdvancedPartyAddedDraftsReplaced)
{
    BillingStoreSnapshot::Changes changes;
    changes.nextBillNumber = 9;
    changes.parties = makeRecordList<BillingParty>({std::make_shared<const BillingParty>(borrower("old", "Old"))});
    changes.products = makeRecordList<BillingProduct>({product(packProduct("pen", "Pen", 4))});
    BillingBill earlier;
    earlier.id = "earlier";
    changes.bills = makeRecordList<BillingBill>({std::make_shared<const BillingBill>(earlier)});
    const BillingStoreSnapshot latest = BillingStoreSnapshot::empty().copyWith(changes);

    BillingBill bill;
    bill.id = "new";
    bill.billNumber = 8; // built before another checkout took 8
    const BillingParty fresh = borrower("fresh", "Fresh");
    const auto remaining = makeRecordList<BillingDraft>();
    const CheckoutChange change = checkoutSnapshot(latest, bill, {line("pen", "Pen", 1)}, fresh, remaining);
    // The number comes from the latest state, not from the bill: 9 is given in place of 8, and the
    // next one becomes 10. Callers must use the bill in the returned change, since the one passed
    // in still has the old number.
    EXPECT_EQ(change.bill->billNumber, 9);
    EXPECT_EQ(change.snapshot.nextBillNumber, 10);
    ASSERT_EQ(change.snapshot.bills->size(), 2u);
    // New bills and new borrowers go to the front of their lists, ahead of what was there.
    EXPECT_EQ((*change.snapshot.bills)[0]->id, "new");
    EXPECT_EQ((*change.snapshot.parties)[0]->id, "fresh");
    EXPECT_EQ(change.snapshot.parties->size(), 2u);
    EXPECT_DOUBLE_EQ((*change.snapshot.products)[0]->counterStock, 3);
    // The drafts are the very list passed in, so the caller decides what stays open.
    EXPECT_EQ(change.snapshot.drafts.get(), remaining.get());

    // The borrower's id is already in the list, so nothing is added and the list keeps its
    // pointer.
    const CheckoutChange known = checkoutSnapshot(latest, bill, {}, borrower("old", "Old"), remaining);
    EXPECT_EQ(known.snapshot.parties.get(), latest.parties.get()) << "an existing borrower leaves the parties alone";
}

// --- Labels --------------------------------------------------------------------

TEST(CheckoutLabels, PaymentLabel)
{
    struct Case
    {
        const char* status;
        double cash;
        double upi;
        const char* label;
    };
    // For paid and unpaid bills the label follows which amounts are present. Amounts under half a
    // hundredth count as nothing: 0.004 in cash is ignored while 0.005 by UPI counts, giving
    // "UPI". A paid bill with no amount falls back to "Cash". The other statuses ignore the
    // amounts.
    const Case cases[] = {
        {"unpaid", 10, 5, "Part Paid Split"}, {"unpaid", 0, 5, "Part Paid UPI"},
        {"unpaid", 10, 0, "Part Paid Cash"},  {"unpaid", 0, 0, "Credit / Unpaid"},
        {"paid", 10, 5, "Split"},             {"paid", 10, 0, "Cash"},
        {"paid", 0, 5, "UPI"},                {"paid", 0, 0, "Cash"},
        {"paid", 0.004, 0, "Cash"},           {"paid", 0.004, 0.005, "UPI"},
        {"estimate", 0, 0, "Saved"},          {"printed", 5, 0, "Printed"},
        {"saved", 5, 0, "Saved"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paymentLabelFor(c.status, c.cash, c.upi), c.label) << c.status << " " << c.cash << " " << c.upi;
    EXPECT_EQ(billStatusLabel("paid"), "Paid");
    EXPECT_EQ(billStatusLabel("unpaid"), "Credit / Unpaid");
}

TEST(CheckoutLabels, UpiIdCheck)
{
    struct Case
    {
        const char* id;
        bool valid;
    };
    // Outer spaces are ignored, inner ones are not allowed. One letter before the @ is too short
    // and two are enough; after it "ok" is too short and "okb" is enough. A second @ or a digit
    // straight after the @ is refused.
    const Case cases[] = {
        {"shop.name@okbank", true}, {"  shop-1_x@ybl  ", true}, {"a@okbank", false},  {"ab@1bank", false},
        {"ab@ok", false},           {"ab@okb", true},           {"ab@ok@bank", false}, {"", false},
        {"ab cd@okbank", false},    {"ab@ok bank", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidUpiId(c.id), c.valid) << "'" << c.id << "'";
}

// --- KOT cancel logs -----------------------------------------------------------

TEST(KotCancelLog, FiguresOfAReduction)
{
    // A line with its quantity and the part already printed, the step applied to it, and the
    // figures of the log, or none when no log is due.
    struct Case
    {
        const char* name;
        const char* kotType;
        int quantity;
        int printed;
        int delta;
        std::optional<std::vector<std::int64_t>> expected; // quantity, generated, not generated, previous, new
    };
    // Units not yet printed are cancelled first. With 5 ordered and 3 printed, 2 are pending;
    // taking off 3 uses those 2 and then 1 printed unit, leaving 2. A step of -5 on a quantity of
    // 3 cancels only 3, so the new quantity stops at 0. Bar lines and increases give no log.
    const std::vector<Case> cases = {
        {"5 with 3 printed, less 3", "Kitchen", 5, 3, -3, std::vector<std::int64_t>{3, 1, 2, 5, 2}},
        {"4 with 2 printed to 1", "Kitchen", 4, 2, -3, std::vector<std::int64_t>{3, 1, 2, 4, 1}},
        {"never printed, 3 by -5", " kitchen ", 3, 0, -5, std::vector<std::int64_t>{3, 0, 3, 3, 0}},
        {"pending only", "Kitchen", 4, 2, -1, std::vector<std::int64_t>{1, 0, 1, 4, 3}},
        {"bar line", "Bar", 4, 2, -3, std::nullopt},
        {"raising", "Kitchen", 4, 2, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillDraft draft(3);
        draft.items.push_back(BillItem({.productName = "Dosa", .quantity = c.quantity, .kotEnabled = true,
                                        .kotType = c.kotType, .kotPrintedQuantity = c.printed}));
        const auto log = kotCancelLogForStep(draft, 0, c.delta);
        ASSERT_EQ(log.has_value(), c.expected.has_value());
        if (!log)
            continue;
        EXPECT_EQ((std::vector<std::int64_t>{log->quantity, log->generatedQuantity, log->notGeneratedQuantity,
                                             log->previousQuantity, log->newQuantity}),
                  *c.expected);
        // The log keeps the type as stored, spaces included; trimming and case folding serve only
        // the comparison.
        EXPECT_EQ(log->kotType, c.kotType);
        EXPECT_EQ(log->productName, "Dosa");
    }
    BillDraft plain(1);
    plain.items.push_back(BillItem({.productName = "Tea", .quantity = 2}));
    // A line without KOT gives no log, and neither does an index past the end of the draft.
    EXPECT_FALSE(kotCancelLogForStep(plain, 0, -1));
    EXPECT_FALSE(kotCancelLogForStep(plain, 5, -1));
}

// --- Dialog rules ----------------------------------------------------------------

TEST(PaymentEntry, AmountsAreReadLeniently)
{
    struct Case
    {
        const char* text;
        double amount;
    };
    // Unreadable text counts as 0, and so do nan, inf and hexadecimal. Every negative entry
    // becomes -1, whatever its size, so -0.01 does not round to 0 and pass as no amount. Other
    // values are rounded to two decimals: 99.995 gives 100.
    const Case cases[] = {{"", 0},        {"  ", 0},        {"abc", 0},     {"12.345", 12.35}, {" 20 ", 20},
                          {"-5", -1},     {"-0.01", -1},    {"1e2", 100},   {"nan", 0},        {"inf", 0},
                          {"0x10", 0},    {"12.3.4", 0},    {"+7.5", 7.5},  {"99.995", 100},   {".5", 0.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(amount_text::readEnteredAmount(c.text), c.amount) << "'" << c.text << "'";
    // Too large for a double; the parser gives no value rather than infinity.
    EXPECT_FALSE(amount_text::parseDecimal("1e999"));
}

TEST(PaymentEntry, TipAndSplitRules)
{
    EXPECT_DOUBLE_EQ(payableWithTip(250, 20), 270);
    EXPECT_DOUBLE_EQ(payableWithTip(99.995, 0), 100);
    EXPECT_DOUBLE_EQ(payableWithTip(250, -1), 250) << "a refused tip counts nothing";
    // A whole tip is shown without decimals, and no tip leaves the field empty instead of showing
    // a 0.
    EXPECT_EQ(initialTipText(30), "30");
    EXPECT_EQ(initialTipText(0), "");
    EXPECT_EQ(quickTipLabel(0), "No tip");
    EXPECT_EQ(quickTipLabel(20), "+Rs 20");
    EXPECT_EQ(cashPayment(250, 20), (PaymentSplit{270, 0, 20}));

    EXPECT_DOUBLE_EQ(splitUpiPart(270, 100), 170);
    EXPECT_DOUBLE_EQ(splitUpiPart(270, 270), 0);
    // The -1 that readEnteredAmount gives for a negative entry counts as no cash here, so the
    // whole 270 falls to UPI; isValidSplitCash is what refuses it. Both ends, 0 and 270, are
    // valid.
    EXPECT_DOUBLE_EQ(splitUpiPart(270, -1), 270);
    EXPECT_TRUE(isValidSplitCash(270, 0));
    EXPECT_TRUE(isValidSplitCash(270, 270));
    EXPECT_FALSE(isValidSplitCash(270, 270.01));
    EXPECT_FALSE(isValidSplitCash(270, -1));
}

TEST(PaymentEntry, CreditPaidNowRefusals)
{
    struct Case
    {
        const char* name;
        double paidNow;
        CreditPaymentMode mode;
        double splitCash;
        std::optional<PaymentSplit> split;
        std::string message;
    };
    // Nothing paid is not a refusal: it gives a split of zeros and no message. A refusal has no
    // value and a message for the user. Paying the whole 500 is refused because no credit would
    // remain.
    const std::vector<Case> cases = {
        {"nothing paid", 0, CreditPaymentMode::cash, 0, PaymentSplit{}, ""},
        {"negative", -1, CreditPaymentMode::cash, 0, std::nullopt, "Paid now amount cannot be negative."},
        {"whole total", 500, CreditPaymentMode::cash, 0, std::nullopt, "Use Paid when the full bill amount is received."},
        {"upi", 200, CreditPaymentMode::upi, 0, PaymentSplit{0, 200, 0}, ""},
        {"cash", 200, CreditPaymentMode::cash, 0, PaymentSplit{200, 0, 0}, ""},
        {"split", 200, CreditPaymentMode::split, 50, PaymentSplit{50, 150, 0}, ""},
        {"split cash too high", 200, CreditPaymentMode::split, 250, std::nullopt,
         "Cash part cannot be more than paid now amount."},
        {"split cash negative", 200, CreditPaymentMode::split, -1, std::nullopt,
         "Cash part cannot be more than paid now amount."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Checked<PaymentSplit> result = creditPaymentSplit(500, c.paidNow, c.mode, c.splitCash);
        EXPECT_EQ(result.value, c.split);
        EXPECT_EQ(result.message, c.message);
    }
    // This rounding is why 499.999 typed against a bill of 500 ends up in the whole total case
    // above.
    EXPECT_DOUBLE_EQ(amount_text::readEnteredAmount("499.999"), 500);
    EXPECT_DOUBLE_EQ(creditDueAmount(500, -1), 500);
    EXPECT_DOUBLE_EQ(creditDueAmount(500, 200), 300);
    EXPECT_DOUBLE_EQ(creditSplitUpiPart(200, 50), 150);
}

TEST(PaymentEntry, CreditBorrowerChoice)
{
    const std::vector<BillingParty> borrowers = {borrower("b1", "Asha"), borrower("b2", "Ravi")};
    // Typed text wins over the selected b1: a new borrower with its own id is made from the
    // trimmed name and phone.
    const auto typed = resolveCreditParty(" New ", " 99 ", std::string("b1"), borrowers);
    ASSERT_TRUE(typed.value);
    EXPECT_EQ(typed.value->name, "New");
    EXPECT_EQ(typed.value->phone, "99");
    EXPECT_EQ(typed.value->type, "borrower");
    EXPECT_NE(typed.value->id, "b1");
    // A half-filled new borrower is refused with the part that is missing. The general message
    // appears only when both fields are empty and nothing is selected.
    EXPECT_EQ(resolveCreditParty("New", "", std::nullopt, borrowers).message, "Enter borrower mobile number.");
    EXPECT_EQ(resolveCreditParty("", "99", std::nullopt, borrowers).message, "Enter borrower name.");
    EXPECT_EQ(resolveCreditParty("", "", std::nullopt, borrowers).message, "Select or add a borrower.");
    EXPECT_EQ(resolveCreditParty("", "", std::string("b2"), borrowers).value->name, "Ravi");

    // Borrower first, then money; an empty split becomes none.
    const auto noParty = creditBillSelection(resolveCreditParty("", "", std::nullopt, borrowers),
                                             creditPaymentSplit(500, -1, CreditPaymentMode::cash, 0));
    EXPECT_EQ(noParty.message, "Select or add a borrower.");
    // Zero paid now passes as a valid split of zeros, which creditBillSelection turns into no
    // split, so a set split means money was received.
    const auto nothingNow = creditBillSelection(resolveCreditParty("", "", std::string("b1"), borrowers),
                                                creditPaymentSplit(500, 0, CreditPaymentMode::cash, 0));
    ASSERT_TRUE(nothingNow.value);
    EXPECT_FALSE(nothingNow.value->paymentSplit);
}

// --- Borrower collections --------------------------------------------------------

TEST(BorrowerCollections, EntryChecksAndRecord)
{
    using namespace billing_parties;
    const BillingParty asha = borrower("b1", "Asha");
    const BillingDateTime date = BillingDateTime::local(2026, 12, 14, 9);
    struct Case
    {
        double outstanding;
        const char* amount;
        const char* message;
    };
    // A borrower who owes nothing is refused before the amount is looked at, hence the first
    // message despite a valid 10. Zero, negative and unreadable amounts share one message.
    const Case refusals[] = {
        {0, "10", "No outstanding amount to collect."},
        {100, "abc", "Enter collected amount."},
        {100, "0", "Enter collected amount."},
        {100, "-5", "Enter collected amount."},
        {100, "nan", "Enter collected amount."},
        {1250.5, "1250.51", "Amount cannot be more than outstanding Rs 1250.50."},
    };
    for (const Case& c : refusals) {
        const CollectionOutcome outcome = collectionFromEntry(asha, c.outstanding, date, {c.amount, "cash", ""});
        EXPECT_FALSE(outcome.collection) << c.amount;
        EXPECT_EQ(outcome.message, c.message) << c.amount;
    }
    EXPECT_EQ(initialCollectionAmountText(1250.5), "1250.50");
    EXPECT_EQ(initialCollectionAmountText(0), "");
    // The full outstanding amount is allowed, and the note is stored without its outer spaces.
    const CollectionOutcome whole = collectionFromEntry(asha, 1250.5, date, {"1250.50", "upi", "  paid  "});
    ASSERT_TRUE(whole.collection);
    EXPECT_DOUBLE_EQ(whole.collection->amount, 1250.5);
    EXPECT_EQ(whole.collection->paymentMode, "upi");
    EXPECT_EQ(whole.collection->note, "paid");
    EXPECT_EQ(whole.collection->borrowerId, "b1");
    EXPECT_EQ(whole.collection->date, date);
    // The amount keeps its third decimal in the record; only the message rounds it, to 10.13.
    const CollectionOutcome exact = collectionFromEntry(asha, 100, date, {"10.125", "cash", ""});
    ASSERT_TRUE(exact.collection);
    EXPECT_DOUBLE_EQ(exact.collection->amount, 10.125) << "stored as typed";
    EXPECT_EQ(collectedMessage(*exact.collection), "Collected Rs 10.13 from Asha.");
    EXPECT_EQ(noOutstandingForMessage(asha), "No outstanding amount for Asha.");
}

TEST(BorrowerCollections, SearchByNameOrMobile)
{
    using namespace billing_parties;
    const std::vector<BorrowerCollectionOption> options = {{borrower("b1", "Asha", "9845012345"), 50},
                                                           {borrower("b2", "Ravi", ""), 80}};
    // A blank search keeps every option. "98450" is found in Asha's number, while Ravi's empty
    // phone matches nothing and is shown as "No mobile number".
    EXPECT_EQ(filterCollectionOptions(options, "  ").size(), 2u);
    const auto byPhone = filterCollectionOptions(options, "98450");
    ASSERT_EQ(byPhone.size(), 1u);
    EXPECT_EQ(byPhone[0].borrower.id, "b1");
    EXPECT_TRUE(filterCollectionOptions(options, "zzzz").empty());
    EXPECT_EQ(borrowerPhoneLine(options[1].borrower), "No mobile number");
}

// draftLeftAfterSale takes the sold quantities off what the draft holds when the save ends, so
// items entered meanwhile are not lost. If nothing is left it returns none, not an empty draft.
TEST(CheckoutSnapshot, WhatStaysOpenAfterTheSale)
{
    const BillDraft sold = draftOf({line("pen", "Pen", 2), line("ink", "Ink", 1)});
    EXPECT_FALSE(draftLeftAfterSale(sold, sold)) << "the sold draft closes";

    // Entered while the save ran: one more pen and a new line.
    BillDraft current = sold;
    current.addItem(line("pen", "Pen", 1), "manual");
    current.addItem(line("tea", "Tea", 2), "quick");
    const std::optional<BillDraft> left = draftLeftAfterSale(current, sold);
    ASSERT_TRUE(left);
    ASSERT_EQ(left->items.size(), 2u);
    // Pen has 2 + 1 entered less 2 sold, leaving 1. Ink has 1 less 1, so its line goes. Tea was
    // not in the sale and keeps its 2.
    EXPECT_EQ(left->items[0].productName(), "Pen");
    EXPECT_EQ(left->items[0].quantity(), 1);
    EXPECT_EQ(left->items[1].productName(), "Tea");
    EXPECT_EQ(left->items[1].quantity(), 2);
}

TEST(PrintProgress, MessageNamesThePrinter)
{
    EXPECT_EQ(printProgressMessage("KOT", "Kitchen Printer"), "Sending KOT to Kitchen Printer...");
    // A blank printer name, even one of spaces, is replaced by the word "printer", so the message
    // still reads as a sentence.
    EXPECT_EQ(printProgressMessage("GTC slip", "  "), "Sending GTC slip to printer...");
}

} // namespace checkout_logic_test
