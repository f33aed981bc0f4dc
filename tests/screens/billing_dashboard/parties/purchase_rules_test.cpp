/*
 * Checks how purchases and purchase returns turn typed text into saved records, and how those
 * records then change stock and supplier dues. Small builders make products, purchase lines,
 * return lines and a store snapshot, and the tests pass these to the rule functions. Entry rules
 * take text and give back either a result or a message for the user. Stock rules take a snapshot
 * and give back a new one, so a test can compare before with after. Most tests loop over a table
 * of cases and print the case's name or input when a check fails.
 */
#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"
#include "screens/billing_dashboard/parties/logic/purchase_return_rules.h"
#include "screens/billing_dashboard/parties/logic/purchase_stock_changes.h"
#include "services/billing_tax/billing_tax_service.h"

#include <gtest/gtest.h>

namespace purchase_rules_test {

using namespace billing_parties;

namespace {

// Builds the product through fromJson, so tests name fields by their JSON keys and a key left out
// stays absent, which the price and tax fallbacks depend on.
ProductPtr product(const std::string& id, const std::string& name, BillingJson extra = BillingJson::object())
{
    BillingJson json{{"id", id}, {"name", name}, {"salePrice", 50}};
    // Keys in extra replace the defaults of the same name, so passing salePrice 45.5 overrides the
    // 50 above.
    json.update(extra);
    return std::make_shared<const BillingProduct>(BillingProduct::fromJson(json));
}

// Builds a purchase line with its tax amounts already worked out. The defaults give an untaxed
// line, so its total is simply quantity times rate.
BillingPurchaseItem line(const std::string& productId, double quantity, double rate, std::string category = "none",
                         double taxRate = 0, bool included = true)
{
    BillingPurchaseItem item;
    item.productId = productId;
    item.productName = "Item " + productId;
    item.quantity = quantity;
    item.rate = rate;
    item.taxCategory = std::move(category);
    item.taxRate = taxRate;
    item.taxIncluded = included;
    // The snapshot step fills in the taxable value and tax amount from the fields set above, so it
    // has to come last. For 10 at 100 with 18% GST included it gives 847.46 and 152.54.
    return BillingTaxService::applyPurchaseTaxSnapshot(item);
}

// Starts from the empty snapshot and changes the product list alone, so purchases and stock
// movements found later come from the function under test. Tests read products back by position,
// in the order passed here.
BillingStoreSnapshot storeWith(std::vector<ProductPtr> products)
{
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList(std::move(products));
    return BillingStoreSnapshot::empty().copyWith(changes);
}

// Leaves the tax fields at their defaults, which match an untaxed line made by line(). With the
// same product and rate, such a return counts against that purchase line; another rate makes it a
// different line.
BillingPurchaseReturnItem returnLine(const std::string& productId, double quantity, double rate = 10)
{
    BillingPurchaseReturnItem item;
    item.productId = productId;
    item.productName = "Item " + productId;
    item.quantity = quantity;
    item.rate = rate;
    return item;
}

} // namespace

// Adds a first line and then a second one to its result. A merge shows as one line with quantity 2
// + 3 = 5; otherwise there are two lines and the first keeps its 2.
TEST(PurchaseEntryRules, AddingLinesMergesOnlyEqualLines)
{
    const ProductPtr rice = product("p1", "Rice");
    struct Case
    {
        const char* name;
        PurchaseLineEntry second;
        std::size_t lines;
        double firstQuantity;
    };
    // The texts are quantity, rate, tax rate and cess rate in that order, followed by the tax
    // category and whether tax is included.
    const PurchaseLineEntry first{"2", "40", "", "", "none", true};
    // Rates are compared as kept to two decimals, so 40.001 equals 40. With category none, the
    // typed 18 and the inclusion flag are dropped before comparing, so the last case equals the
    // first line.
    const Case cases[] = {
        {"same rate at 2 decimals merges", {"3", "40.001", "", "", "none", true}, 1, 5},
        {"another rate adds a line", {"3", "41", "", "", "none", true}, 2, 2},
        {"another category adds a line", {"3", "40", "5", "", "gst", true}, 2, 2},
        {"another inclusion adds a line", {"3", "40", "5", "", "gst", false}, 2, 2},
        {"hidden rates of no tax are dropped and merge", {"3", "40", "18", "", "none", false}, 1, 5},
    };
    for (const Case& c : cases) {
        const PurchaseLineOutcome one = addPurchaseLine({}, rice.get(), first);
        // Must be an ASSERT, because the next call dereferences the result.
        ASSERT_TRUE(one.items) << c.name;
        const PurchaseLineOutcome two = addPurchaseLine(*one.items, rice.get(), c.second);
        ASSERT_TRUE(two.items) << c.name;
        EXPECT_EQ(two.items->size(), c.lines) << c.name;
        EXPECT_DOUBLE_EQ(two.items->front().quantity, c.firstQuantity) << c.name;
        EXPECT_DOUBLE_EQ(two.items->front().rate, 40) << c.name;
    }
}

// A refused line returns no items, only the message for the field group at fault.
TEST(PurchaseEntryRules, LineRefusals)
{
    const ProductPtr rice = product("p1", "Rice");
    struct Case
    {
        const char* name;
        bool withProduct;
        PurchaseLineEntry entry;
        std::string_view message;
    };
    // A tax rate of 150 is refused even under category none, where a valid rate would merely be
    // dropped, so the range check still covers hidden fields. The text nan needs its own case
    // because number parsers may accept it, and a NaN then fails no ordinary comparison with a
    // limit.
    const Case cases[] = {
        {"no product", false, {"1", "10", "", "", "none", true}, kSelectSavedProductMessage},
        {"zero rate", true, {"1", "0.00", "", "", "none", true}, kEnterQuantityAndRateMessage},
        {"letters in quantity", true, {"two", "10", "", "", "none", true}, kEnterQuantityAndRateMessage},
        {"hidden tax above 100", true, {"1", "10", "150", "", "none", true}, kEnterTaxRatesMessage},
        {"negative cess", true, {"1", "10", "5", "-1", "gst", true}, kEnterTaxRatesMessage},
        {"nan rate", true, {"1", "nan", "", "", "none", true}, kEnterQuantityAndRateMessage},
    };
    for (const Case& c : cases) {
        const PurchaseLineOutcome outcome = addPurchaseLine({}, c.withProduct ? rice.get() : nullptr, c.entry);
        EXPECT_FALSE(outcome.items) << c.name;
        EXPECT_EQ(outcome.message, c.message) << c.name;
    }
}

TEST(PurchaseEntryRules, RateAndTaxFromProduct)
{
    // A purchase price of 0 is a real price and is used, not replaced by the sale price of 50. The
    // sale price steps in when no purchase price is present, as on the next line.
    EXPECT_EQ(rateTextFromProduct(product("a", "A", {{"purchasePrice", 0}}).get()), "0.00");
    EXPECT_EQ(rateTextFromProduct(product("a", "A", {{"salePrice", 45.5}}).get()), "45.50");
    EXPECT_EQ(rateTextFromProduct(nullptr), "");
    const PurchaseTaxFields fields =
        taxFieldsFromProduct(product("a", "A", {{"taxCategory", "gst"}, {"taxRate", 12.5}, {"taxIncluded", false}}).get());
    EXPECT_EQ(fields.category, "gst");
    EXPECT_FALSE(fields.taxIncluded);
    EXPECT_EQ(fields.taxRateText, "12.50");
    // A product without a cess rate leaves the field blank instead of showing 0.00.
    EXPECT_EQ(fields.cessRateText, "");
}

TEST(PurchaseEntryRules, PaidAmountsAndLabels)
{
    // One untaxed line of 5 at 100, so each case below splits a total of 500.
    const std::vector<BillingPurchaseItem> items{line("p1", 5, 100)};
    struct Case
    {
        const char* mode;
        const char* paidText;
        double paid;
        double due;
        const char* label;
    };
    // The paid text counts for credit only, and blank means nothing paid. Cash and UPI are paid in
    // full, so 12 and even abc are ignored and give 500 paid, 0 due.
    const Case cases[] = {
        {"credit", "", 0, 500, "Credit"},     {"credit", "200", 200, 300, "Part credit"},
        {"credit", "500", 500, 0, "Credit paid"}, {"cash", "12", 500, 0, "Cash"},
        {"upi", "abc", 500, 0, "UPI"},
    };
    for (const Case& c : cases) {
        const PurchaseAmounts amounts = purchaseAmounts(items, c.mode, c.paidText);
        EXPECT_DOUBLE_EQ(amounts.paid, c.paid) << c.mode << c.paidText;
        EXPECT_DOUBLE_EQ(amounts.due, c.due) << c.mode << c.paidText;
        PurchaseEntry entry;
        entry.supplier = BillingParty{"s1", "Ravi", "", "supplier"};
        entry.items = items;
        entry.paymentMode = c.mode;
        entry.paidText = c.paidText;
        entry.date = BillingDateTime::local(2026, 3, 5);
        const PurchaseOutcome outcome = purchaseFromEntry(entry);
        ASSERT_TRUE(outcome.purchase) << outcome.message;
        EXPECT_EQ(purchasePaymentLabel(*outcome.purchase), c.label);
        EXPECT_EQ(outcome.purchase->date.day(), 5);
    }
    PurchaseEntry over;
    over.supplier = BillingParty{"s1", "Ravi", "", "supplier"};
    over.items = items;
    over.paymentMode = "credit";
    // One hundredth above the total of 500 is already too much.
    over.paidText = "500.01";
    EXPECT_EQ(purchaseFromEntry(over).message, kPaidAboveTotalMessage);
    // The entry now has two faults, no supplier and too much paid. The supplier message is
    // expected, which fixes the order of the checks.
    over.supplier.reset();
    EXPECT_EQ(purchaseFromEntry(over).message, kSelectSupplierMessage);
}

TEST(PurchaseEntryRules, CreditPaidMayBeTheTotalAsShown)
{
    // 3 x 0.70 sums to 2.0999... and the screen shows Rs 2.10.
    PurchaseEntry entry;
    entry.supplier = BillingParty{"s1", "Ravi", "", "supplier"};
    entry.items = {line("p1", 3, 0.7)};
    // Guards the test itself: if the sum were not below 2.1, the rounding case would not be
    // exercised.
    ASSERT_LT(entry.items.front().total(), 2.1);
    entry.paymentMode = "credit";
    entry.paidText = "2.10";
    entry.date = BillingDateTime::local(2026, 3, 5);
    const PurchaseOutcome outcome = purchaseFromEntry(entry);
    ASSERT_TRUE(outcome.purchase) << outcome.message;
    EXPECT_EQ(purchasePaymentLabel(*outcome.purchase), "Credit paid");
    // Subtracting the typed 2.10 from the raw sum would leave a tiny negative due, and
    // EXPECT_DOUBLE_EQ would not accept that as 0.
    EXPECT_DOUBLE_EQ(outcome.purchase->dueAmount(), 0);
    entry.paidText = "2.11";
    EXPECT_EQ(purchaseFromEntry(entry).message, kPaidAboveTotalMessage);
}

// Submitting looks for an exact match on the typed text and can fall back to the highlighted
// suggestion.
TEST(PurchaseEntryRules, SubmitPicksAndHighlights)
{
    const std::vector<BillingParty> suppliers{{"s1", "Ravi Traders", "98450", "supplier"},
                                              {"s2", "Asha Foods", "77001", "supplier"}};
    // Spaces around the typed phone number are ignored. The suggestion list is empty, so the match
    // has to come from the full supplier list.
    EXPECT_EQ(supplierForSubmit(suppliers, " 77001 ", {}, 0)->id, "s2");
    EXPECT_EQ(supplierForSubmit(suppliers, "asha foods", {}, 0)->id, "s2");
    // With nothing typed, the highlighted row decides: index 1 of the unfiltered suggestions is
    // s2.
    EXPECT_EQ(supplierForSubmit(suppliers, "", matchingSuppliers(suppliers, ""), 1)->id, "s2");
    EXPECT_FALSE(supplierForSubmit(suppliers, "zzz", {}, 0));
    // The highlight wraps at both ends: from 5 one step down in 6 rows gives 0, and from 0 one
    // step up gives 5.
    EXPECT_EQ(moveHighlight(5, 1, 6), 0);
    EXPECT_EQ(moveHighlight(0, -1, 6), 5);
    // An empty list leaves the highlight where it was; wrapping by a count of 0 would divide by
    // zero.
    EXPECT_EQ(moveHighlight(3, 1, 0), 3);

    const std::vector<ProductPtr> products{product("p1", "Rice", {{"barcode", "890 123"}, {"category", "Grain"}}),
                                           product("p2", "Dal", {{"category", "Pulses"}})};
    // The barcode is saved with a space and typed without one, so spaces inside it must not
    // matter.
    EXPECT_EQ(productForSubmit(products, "890123", nullptr, {}, 0)->id, "p1");
    // A name typed exactly is found even when the category filter hides it.
    EXPECT_EQ(productForSubmit(products, "DAL", nullptr, matchingProducts(products, "Grain", "DAL"), 0)->id, "p2");
    EXPECT_EQ(matchingProducts(products, "Grain", "").size(), 1u);
}

// Saving a purchase adds to the stock of the chosen location, updates the product's purchase price
// and records stock movements.
TEST(PurchaseStockChanges, PurchaseRaisesStockAndPrice)
{
    struct Case
    {
        const char* name;
        std::string location;
        std::vector<BillingPurchaseItem> lines;
        double counter;
        double godown;
        double price;
    };
    // With tax included, the price is the taxable value per unit: 847.46 / 10 = 84.746. For two
    // lines of one product the stock adds up, 5 + 3 = 8, while the price is the last rate, 42, not
    // the average of 40.75.
    const Case cases[] = {
        {"GST on top keeps the rate", "godown", {line("p1", 10, 100, "gst", 18, false)}, 0, 10, 100},
        {"GST included takes the net cost", "godown", {line("p1", 10, 100, "gst", 18, true)}, 0, 10, 84.746},
        {"two lines add up, the last rate wins", "counter", {line("p1", 5, 40), line("p1", 3, 42)}, 8, 0, 42},
    };
    for (const Case& c : cases) {
        const BillingStoreSnapshot before = storeWith({product("p1", "Rice", {{"unit", "kg"}}), product("p2", "Dal")});
        BillingPurchase purchase;
        purchase.id = "77";
        purchase.stockLocation = c.location;
        purchase.items = c.lines;
        const BillingStoreSnapshot after = snapshotWithPurchase(before, purchase);
        EXPECT_DOUBLE_EQ(after.products->at(0)->counterStock, c.counter) << c.name;
        EXPECT_DOUBLE_EQ(after.products->at(0)->godownStock, c.godown) << c.name;
        EXPECT_NEAR(*after.products->at(0)->purchasePrice, c.price, 1e-9) << c.name;
        // Compares the pointers, so the product that was not bought must be the same shared record
        // and not an equal copy.
        EXPECT_EQ(after.products->at(1), before.products->at(1)) << c.name;
        // There is one movement for each purchase line, not for each product, so the two lines of
        // p1 give two movements.
        ASSERT_EQ(after.stockMovements->size(), c.lines.size()) << c.name;
        EXPECT_EQ(after.stockMovements->at(0)->reason, "Purchase #77");
        EXPECT_EQ(after.stockMovements->at(0)->fromLocation, "purchase");
        EXPECT_EQ(after.stockMovements->at(0)->toLocation, c.location);
        // The test lines set no unit, so kg comes from the product record.
        EXPECT_EQ(after.stockMovements->at(0)->unit, "kg");
        EXPECT_EQ(after.purchases->at(0)->id, "77");
    }
}

// The shortfall check runs first, and the return is applied only when it reports nothing.
TEST(PurchaseStockChanges, ReturnAgainstLocationStock)
{
    struct Case
    {
        const char* name;
        std::string location;
        std::vector<BillingPurchaseReturnItem> lines;
        std::optional<std::string> refusal;
        double godownAfter;
    };
    // Lines of one product are added up even at different rates, so 2 + 3 = 5 exceeds 4. Stock is
    // taken from the return's own location: Dal's 9 on the counter do not help a godown return.
    // The message rounds 2.99995 to 3, and returning 3 passes because it is short by just 0.00005.
    const Case cases[] = {
        {"2 + 3 of one product against 4 is refused",
         "godown",
         {returnLine("p1", 2, 10), returnLine("p1", 3, 12)},
         "Rice has only 4 stock available for return.",
         4},
        {"5 against 3 names 3; the counter does not count", "godown", {returnLine("p2", 5)},
         "Dal has only 3 stock available for return.", 4},
        {"3 against 2.99995 passes within the tolerance", "godown", {returnLine("p2", 3)}, std::nullopt, 4},
        {"a counter return leaves the godown", "counter", {returnLine("p1", 4)}, std::nullopt, 4},
    };
    for (const Case& c : cases) {
        const BillingStoreSnapshot before = storeWith(
            {product("p1", "Rice", {{"godownStock", 4}, {"counterStock", 6}}),
             product("p2", "Dal", {{"godownStock", 2.99995}, {"counterStock", 9}})});
        BillingPurchaseReturn purchaseReturn;
        purchaseReturn.id = "r1";
        purchaseReturn.stockLocation = c.location;
        purchaseReturn.items = c.lines;
        const std::optional<std::string> refusal = purchaseReturnStockShortfall(before, purchaseReturn);
        if (c.refusal) {
            EXPECT_EQ(refusal, c.refusal) << c.name;
            continue;
        }
        // The refusal is dereferenced only when the check fails, since gtest evaluates the
        // streamed text only then.
        EXPECT_FALSE(refusal) << c.name << *refusal;
        const BillingStoreSnapshot after = snapshotWithPurchaseReturn(before, purchaseReturn);
        // This reads Rice, the first product, so returning Dal or taking Rice from the counter
        // must leave it at 4.
        EXPECT_DOUBLE_EQ(after.products->at(0)->godownStock, c.godownAfter) << c.name;
        EXPECT_EQ(after.stockMovements->at(0)->fromLocation, c.location) << c.name;
        EXPECT_EQ(after.stockMovements->at(0)->toLocation, "purchase") << c.name;
        EXPECT_EQ(after.stockMovements->at(0)->reason, "Purchase return #r1") << c.name;
    }
    BillingPurchaseReturn small;
    small.stockLocation = "godown";
    small.items = {returnLine("p2", 3)};
    const BillingStoreSnapshot after =
        snapshotWithPurchaseReturn(storeWith({product("p2", "Dal", {{"godownStock", 2.99995}})}), small);
    // The tolerance lets the return through but does not adjust the stock: 2.99995 - 3 stays at
    // -0.00005 and is not raised to 0.
    EXPECT_NEAR(after.products->at(0)->godownStock, -0.00005, 1e-9);
}

TEST(PurchaseReturnRules, KeysAndReturnableQuantities)
{
    BillingPurchaseItem keyed;
    keyed.productId = "42";
    keyed.rate = 12.5;
    keyed.taxCategory = "gst";
    keyed.taxRate = 5;
    keyed.taxIncluded = false;
    // The key is what ties a returned line to its bought line. Numbers are written with four
    // decimals, so equal rates always give equal text, and the closing 0 stands for tax not
    // included.
    EXPECT_EQ(purchaseItemKey(keyed), "42|12.5000|gst|5.0000|0.0000|0");

    BillingPurchase purchase;
    purchase.id = "b1";
    purchase.items = {line("p1", 10, 10)};
    BillingPurchaseReturn earlier;
    earlier.originalPurchaseId = "b1";
    // Only the first line counts against the bill. The second has rate 11 instead of 10, so its
    // key differs, and the copy below belongs to bill b2. That leaves 10 - 4 = 6.
    earlier.items = {returnLine("p1", 4), returnLine("p1", 1, 11)};
    BillingPurchaseReturn otherBill = earlier;
    otherBill.originalPurchaseId = "b2";
    const std::vector<BillingPurchaseReturn> returns{earlier, otherBill};
    EXPECT_DOUBLE_EQ(returnableQuantityForItem(purchase, purchase.items[0], returns), 6);

    const std::string key = purchaseItemKey(purchase.items[0]);
    struct Case
    {
        const char* typed;
        std::optional<double> savedQuantity;
        std::string message;
        double bandTotal;
    };
    // The running total and the save treat too much differently. For 6.1 or 9 the total is capped
    // at 6 x 10 = 60, while saving is refused. An excess of 0.00005 is within the tolerance and is
    // saved as 6.
    const Case cases[] = {
        {"6.00005", 6, "", 60},
        {"6.1", std::nullopt, "Item p1 can return only 6 pcs.", 60},
        {"9", std::nullopt, "Item p1 can return only 6 pcs.", 60},
        {"abc", std::nullopt, std::string(kEnterReturnQuantityMessage), 0},
        {"-2", std::nullopt, std::string(kEnterReturnQuantityMessage), 0},
        // Kept to two decimals this is no quantity: no line of nothing.
        {"0.004", std::nullopt, std::string(kEnterReturnQuantityMessage), 0},
    };
    for (const Case& c : cases) {
        PurchaseReturnEntry entry;
        entry.supplier = BillingParty{"s1", "Ravi", "", "supplier"};
        // The entry keeps a pointer, so the purchase must outlive it.
        entry.purchase = &purchase;
        entry.quantities[key] = c.typed;
        entry.refundMode = "cash";
        EXPECT_DOUBLE_EQ(selectedReturnTotal(purchase, returns, entry.quantities), c.bandTotal) << c.typed;
        const PurchaseReturnOutcome outcome = purchaseReturnFromEntry(entry, returns);
        if (c.savedQuantity) {
            ASSERT_TRUE(outcome.purchaseReturn) << c.typed;
            EXPECT_DOUBLE_EQ(outcome.purchaseReturn->items[0].quantity, *c.savedQuantity);
            // The refund mode sends the whole 6 x 10 to one field and leaves the other at 0.
            EXPECT_DOUBLE_EQ(outcome.purchaseReturn->cashRefund, 60);
            EXPECT_DOUBLE_EQ(outcome.purchaseReturn->upiRefund, 0);
        } else {
            EXPECT_EQ(outcome.message, c.message) << c.typed;
        }
    }
    // Filling all writes the remaining quantity as text, without trailing decimals, under the same
    // key the typed quantities use.
    EXPECT_EQ(fillAllReturnQuantities(purchase, returns).at(key), "6");
    EXPECT_EQ(purchaseReturnFromEntry({}, returns).message, kSelectPurchaseBillMessage);
}

TEST(PurchaseReturnRules, TaxSplitOfAReturnLine)
{
    struct Case
    {
        double quantity;
        double taxable;
        double tax;
        double cess;
    };
    // The tax inside 1000 is split off as 1000 / 1.18 = 847.46 and 152.54. The cases below are
    // shares of these rounded amounts, so they are asserted first.
    BillingPurchaseItem bought = line("p1", 10, 100, "gst", 18, true);
    ASSERT_DOUBLE_EQ(bought.taxableValue, 847.46);
    ASSERT_DOUBLE_EQ(bought.taxAmount, 152.54);
    // A return takes its share by quantity: 3 of 10 gives 847.46 x 0.3 = 254.24 and 152.54 x 0.3 =
    // 45.76. Each amount is rounded separately, so for 2.5 the parts 211.87 and 38.14 add up to
    // 250.01, not 250. Returning all 10 gives back the bought amounts.
    const Case cases[] = {{3, 254.24, 45.76, 0}, {10, 847.46, 152.54, 0}, {2.5, 211.87, 38.14, 0}};
    for (const Case& c : cases) {
        const BillingPurchaseReturnItem item = returnItemFromPurchaseItem(bought, c.quantity);
        EXPECT_DOUBLE_EQ(item.taxableValue, c.taxable) << c.quantity;
        EXPECT_DOUBLE_EQ(item.taxAmount, c.tax) << c.quantity;
        EXPECT_DOUBLE_EQ(item.cessAmount, c.cess) << c.quantity;
    }
}

TEST(SupplierPayable, ReturnsLowerItOnlyWhenAdjustedAgainstTheDue)
{
    struct Case
    {
        const char* refundMode;
        double payable;
    };
    // Before the return, 1000 - 400 paid on the bill - 100 paid later leaves 500. A return of 150
    // set against the due lowers that to 350; one refunded in cash or by UPI leaves it at 500.
    const Case cases[] = {{"credit_adjustment", 350}, {"cash", 500}, {"upi", 500}};
    for (const Case& c : cases) {
        BillingPurchase purchase;
        purchase.supplierId = "s1";
        purchase.items = {line("p1", 1, 1000)};
        purchase.paidAmount = 400;
        BillingSupplierPayment payment;
        payment.supplierId = "s1";
        payment.amount = 100;
        BillingPurchaseReturn purchaseReturn;
        purchaseReturn.supplierId = "s1";
        purchaseReturn.items = {returnLine("p1", 1, 150)};
        purchaseReturn.refundMode = c.refundMode;
        BillingStoreSnapshot::Changes changes;
        changes.purchases = makeRecordList<BillingPurchase>({std::make_shared<const BillingPurchase>(purchase)});
        changes.supplierPayments =
            makeRecordList<BillingSupplierPayment>({std::make_shared<const BillingSupplierPayment>(payment)});
        changes.purchaseReturns =
            makeRecordList<BillingPurchaseReturn>({std::make_shared<const BillingPurchaseReturn>(purchaseReturn)});
        const auto index = billing_dashboard::BillingDashboardIndex::fromStore(BillingStoreSnapshot::empty().copyWith(changes));
        EXPECT_DOUBLE_EQ(index.supplierPayableByPartyId().at("s1"), c.payable) << c.refundMode;
        // The purchase total stays at 1000 in each mode, so returns and payments affect the
        // payable and not this figure.
        EXPECT_DOUBLE_EQ(index.supplierPurchaseTotalByPartyId().at("s1"), 1000) << c.refundMode;
    }
}

TEST(PurchaseReturnRules, DialogOpensOnTheNewestPurchaseWithSomethingToReturn)
{
    // Both purchases hold the same product at the same rate, so their line keys are equal and only
    // the purchase id tells their returns apart.
    const auto purchaseOf = [](std::string id, double quantity) {
        BillingPurchase purchase;
        purchase.id = std::move(id);
        purchase.items = {line("p1", quantity, 10)};
        return purchase;
    };
    const auto returnOf = [](std::string purchaseId, double quantity) {
        BillingPurchaseReturn purchaseReturn;
        purchaseReturn.originalPurchaseId = std::move(purchaseId);
        purchaseReturn.items = {returnLine("p1", quantity)};
        return purchaseReturn;
    };
    struct Case
    {
        const char* name;
        std::vector<BillingPurchaseReturn> returns;
        std::size_t opened;
    };
    // The purchases carry no dates, so the order of this list is what makes the first one the
    // newest; callers must pass it sorted.
    const std::vector<BillingPurchase> newestFirst{purchaseOf("new", 4), purchaseOf("old", 2)};
    const std::vector<Case> cases = {
        {"nothing returned yet", {}, 0},
        {"newest fully returned", {returnOf("new", 4)}, 1},
        {"every purchase fully returned", {returnOf("new", 4), returnOf("old", 2)}, 0},
        // Too little to offer a line for, yet still something left.
        {"a sliver left on the newest", {returnOf("new", 3.99995)}, 0},
    };
    // The result is a position in the list. When nothing is left to return anywhere, it falls back
    // to 0, so the dialog still opens on a purchase.
    for (const Case& c : cases)
        EXPECT_EQ(initialReturnPurchase(newestFirst, c.returns), c.opened) << c.name;
    // Without purchases there is no position to give, so the result is empty instead of 0.
    EXPECT_EQ(initialReturnPurchase({}, {}), std::nullopt);

    BillingPurchase purchase = purchaseOf("p", 4);
    const std::vector<BillingPurchaseReturn> returns{returnOf("p", 1.5)};
    // Fractions are kept: 4 - 1.5 leaves 2.5, not a whole number.
    EXPECT_DOUBLE_EQ(returnableQuantityForItem(purchase, purchase.items[0], returns), 2.5);
}

} // namespace purchase_rules_test
