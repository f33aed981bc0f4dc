/*
 * Builds products and bill drafts in memory and compares what the alert functions return with
 * exact texts and quantities. Drafts are keyed by slot: slot 0 is the pending transfer from godown
 * to counter, and the other slots are open bills. Expected counter stock is therefore the stored
 * figure minus open bills plus the transfer, and expected godown stock is the stored figure minus
 * the transfer. Most tests call the functions once on a finished set of drafts, while the last one
 * keeps a single counter alive through a run of edits and checks it against a full recalculation.
 */
#include "screens/billing_dashboard/shared/logic/stock_alerts.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace stock_alerts_test {

using namespace billing_dashboard;
using billing_home::BillDraft;
using billing_home::BillDraftMap;
using billing_home::BillItem;

namespace {

using ProductList = std::vector<BillingRecordPtr<BillingProduct>>;

// The unit stays at the record's default, which the typed-line cases rely on being "pcs". Leaving
// out the godown figures gives a minimum of 0 there, so such a product can only alert for the
// counter.
BillingProduct stockProduct(std::string id, std::string name, double counter, double counterMin, double godown = 0,
                            double godownMin = 0)
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.counterStock = counter;
    p.counterMinimumStock = counterMin;
    p.godownStock = godown;
    p.godownMinimumStock = godownMin;
    return p;
}

// The line carries the product id, so it is resolved by id rather than by name. It does not carry
// a stock source, so a loose product's pack has to be found through the catalogue.
BillItem lineOf(const BillingProduct& product, int quantity)
{
    return BillItem({.productId = product.id,
                     .productName = product.name,
                     .unit = product.unit,
                     .quantity = quantity,
                     .rate = 10});
}

void addLine(BillDraftMap& drafts, int slot, BillItem line)
{
    // try_emplace keeps a draft that is already in the slot, so repeated calls for one slot add to
    // the same bill. The first argument is the map key and the second builds the draft.
    drafts.try_emplace(slot, slot).first->second.addItem(line, "manual");
}

ProductList listOf(std::vector<BillingProduct> products)
{
    ProductList list;
    // The loop variable is a non-const reference so that each product can be moved into its
    // record. The vector is the function's own copy, so the caller's products stay usable for
    // building lines afterwards.
    for (BillingProduct& p : products)
        list.push_back(std::make_shared<const BillingProduct>(std::move(p)));
    return list;
}

// The worded part of an alert, which the cases compare as a whole. Icon and colour are left out
// and have their own test.
struct AlertText
{
    std::string folder;
    std::string title;
    std::string detail;
    std::string hint;

    bool operator==(const AlertText&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// AlertText. Without it a failed comparison would print raw bytes instead of the texts.
void PrintTo(const AlertText& alert, std::ostream* out)
{
    *out << "{" << alert.folder << " | " << alert.title << " | " << alert.detail << " | " << alert.hint << "}";
}

// Keeps the order of the alerts, so comparing the result also checks how they are sorted.
std::vector<AlertText> textsOf(const std::vector<BillingAlert>& alerts)
{
    std::vector<AlertText> texts;
    for (const BillingAlert& alert : alerts)
        texts.push_back({alert.folder, alert.title, alert.detail, alert.hint});
    return texts;
}

} // namespace

TEST(StockAlerts, AlertsCountOpenBillsAndTransfers)
{
    // Tea can lose 5 from the counter and 2 from the godown before it alerts. Sugar's godown
    // stock, 1 against 3, is low from the start.
    const BillingProduct tea = stockProduct("tea", "Tea", 10, 5, 4, 2);
    const BillingProduct sugar = stockProduct("sugar", "Sugar", 20, 5, 1, 3);

    struct Case
    {
        const char* name;
        std::vector<BillingProduct> products;
        std::function<void(BillDraftMap&)> fill;
        std::vector<AlertText> alerts;
    };
    // In the first transfer case the counter rises to 10 + 3 = 13 while the godown falls to 4 - 3
    // = 1, below 2, so only the godown alerts. In the next one the counter is still low after the
    // transfer, 1 + 2 = 3 against 5, and the hint names the transfer because no bill is open.
    const std::vector<Case> cases = {
        {"open bills lower the counter stock",
         {tea},
         [&](BillDraftMap& d) {
             // Neither bill alone would alert, as they leave 6 and 8. Only their sum does: 10 - 4
             // - 2 = 4, below 5.
             addLine(d, 1, lineOf(tea, 4));
             addLine(d, 2, lineOf(tea, 2));
         },
         {{"counter", "Tea counter stock low", "Counter 4 / Min 5", "Includes 6 in active unsaved bills."}}},
        {"the open transfer raises the counter and lowers the godown",
         {tea},
         [&](BillDraftMap& d) { addLine(d, 0, lineOf(tea, 3)); },
         {{"godown", "Tea godown stock low", "Godown 1 / Min 2", "Includes 3 pending GTC transfer out."}}},
        {"a counter alert mentions a transfer when no bill is open",
         {stockProduct("tea", "Tea", 1, 5)},
         [&](BillDraftMap& d) { addLine(d, 0, lineOf(tea, 2)); },
         {{"counter", "Tea counter stock low", "Counter 3 / Min 5", "Includes 2 pending GTC transfer to counter."}}},
        {"stock below the minimum without drafts",
         {stockProduct("tea", "Tea", 4, 5, 1, 2)},
         [](BillDraftMap&) {},
         {{"counter", "Tea counter stock low", "Counter 4 / Min 5", "Add purchase stock or transfer from godown."},
          {"godown", "Tea godown stock low", "Godown 1 / Min 2", "Add purchase stock to godown."}}},
        {"stock equal to the minimum raises nothing",
         {stockProduct("tea", "Tea", 5, 5, 2, 2)},
         [](BillDraftMap&) {},
         {}},
        {"a minimum of 0 never raises an alert, even with negative stock",
         {stockProduct("tea", "Tea", -3, 0, -7, 0)},
         [](BillDraftMap&) {},
         {}},
        {"alerts sort by title",
         {tea, sugar},
         [&](BillDraftMap& d) { addLine(d, 1, lineOf(tea, 6)); },
         {{"godown", "Sugar godown stock low", "Godown 1 / Min 3", "Add purchase stock to godown."},
          {"counter", "Tea counter stock low", "Counter 4 / Min 5", "Includes 6 in active unsaved bills."}}},
        {"a line whose product is gone and matches no name is ignored",
         {tea},
         [&](BillDraftMap& d) {
             // Nine units would pull tea down to 1 and raise an alert, so the empty result shows
             // that "Old Tea" is not taken for "Tea".
             addLine(d, 1, BillItem({.productId = "deleted", .productName = "Old Tea", .quantity = 9, .rate = 5}));
         },
         {}},
        {"a typed line is found by name and unit",
         {tea},
         [&](BillDraftMap& d) {
             // Without an id the name is matched after trimming and ignoring case, which leaves 10
             // - 6 = 4.
             addLine(d, 1, BillItem({.productName = " TEA ", .unit = "pcs", .quantity = 6, .rate = 5}));
         },
         {{"counter", "Tea counter stock low", "Counter 4 / Min 5", "Includes 6 in active unsaved bills."}}},
        {"the unit of a typed line compares exactly",
         {tea},
         [&](BillDraftMap& d) {
             // The name fits but "PCS" is not "pcs", so the 6 units are not deducted and tea stays
             // at 10.
             addLine(d, 1, BillItem({.productName = "Tea", .unit = "PCS", .quantity = 6, .rate = 5}));
         },
         {}},
    };
    for (const Case& c : cases) {
        BillDraftMap drafts;
        c.fill(drafts);
        EXPECT_EQ(textsOf(billingAlerts(listOf(c.products), drafts)), c.alerts) << c.name;
    }
}

TEST(StockAlerts, ProductsWithoutStockNeverAlert)
{
    // Both products hold 0 against a minimum of 5 at both locations, so each would alert twice if
    // its stock were tracked. The loose one names no source pack that could take the deduction
    // instead.
    BillingProduct loose = stockProduct("loose", "Loose Rice", 0, 5, 0, 5);
    loose.stockMode = "loose";
    BillingProduct dish = stockProduct("dish", "Dal Fry", 0, 5, 0, 5);
    dish.kotEnabled = true;
    // The spaces and the capital check that the type is recognised after trimming and ignoring
    // case.
    dish.kotType = " Kitchen ";
    const ProductList products = listOf({loose, dish});

    BillDraftMap drafts;
    // The products appear in the transfer as well as on a bill, so both pending maps have lines
    // they must leave out.
    addLine(drafts, 0, lineOf(loose, 2));
    addLine(drafts, 0, lineOf(dish, 2));
    addLine(drafts, 1, lineOf(dish, 2));

    EXPECT_TRUE(billingAlerts(products, drafts).empty());
    EXPECT_TRUE(pendingGtcQuantityByProduct(products, drafts).empty());
    EXPECT_TRUE(pendingCounterDeductionByProduct(products, drafts).empty());
}

TEST(StockAlerts, LooseSalesCountAgainstTheirPack)
{
    // A pack holds 5 kg and one loose unit takes 250 grams. Two units take 500 grams, or 0.5 kg,
    // which is 0.1 of a pack.
    BillingProduct pack = stockProduct("oil-pack", "Oil Can", 3, 3);
    pack.unit = "kg";
    pack.packUnit = "kg";
    pack.packSize = 5;
    BillingProduct loose = stockProduct("oil-loose", "Loose Oil", 0, 0);
    loose.unit = "gram";
    loose.stockSourceProductId = "oil-pack";
    loose.stockDeductionQuantity = 250;
    const ProductList products = listOf({pack, loose});

    BillDraftMap drafts;
    addLine(drafts, 3, lineOf(loose, 2));

    const StockQuantityById pending = pendingCounterDeductionByProduct(products, drafts);
    // The deduction is booked under the pack alone, with no entry for the loose product. The
    // assertion stops the test before at() could throw on a missing key.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_DOUBLE_EQ(pending.at("oil-pack"), 0.1);

    // 2.9 cans of 5 kg: 2 cans and 4.5 kg, shown in grams.
    EXPECT_EQ(textsOf(billingAlerts(products, drafts)),
              (std::vector<AlertText>{{"counter", "Oil Can counter stock low", "Counter 2.4500 / Min 3",
                                       "Includes 0.500 in active unsaved bills."}}));
}

TEST(StockAlerts, AlertLooks)
{
    const ProductList products = listOf({stockProduct("tea", "Tea", 0, 5, 0, 5)});
    const std::vector<BillingAlert> alerts = billingAlerts(products, {});
    // Both locations are at 0 against 5. The titles differ first at "counter" and "godown", so the
    // counter alert comes first, and the size is asserted before indexing.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].folder, "counter");
    EXPECT_EQ(alerts[0].icon, BillingAlertIcon::warning);
    EXPECT_EQ(alerts[0].colorArgb, 0xFFE87922u);
    EXPECT_EQ(alerts[1].folder, "godown");
    EXPECT_EQ(alerts[1].icon, BillingAlertIcon::warehouse);
    EXPECT_EQ(alerts[1].colorArgb, 0xFFD8452Fu);
}

TEST(StockAlerts, PendingTransferNeedsLines)
{
    const BillingProduct tea = stockProduct("tea", "Tea", 10, 5);
    const ProductList products = listOf({tea});
    BillDraftMap drafts;
    // A transfer draft that exists but has no lines must give no entry, not an entry of 0.
    drafts.try_emplace(0, 0);
    EXPECT_TRUE(pendingGtcQuantityByProduct(products, drafts).empty());
    addLine(drafts, 0, lineOf(tea, 2));
    addLine(drafts, 0, lineOf(tea, 1));
    EXPECT_DOUBLE_EQ(pendingGtcQuantityByProduct(products, drafts).at("tea"), 3);
    // The transfer slot is not an open bill.
    EXPECT_TRUE(pendingCounterDeductionByProduct(products, drafts).empty());
}

// The count the dashboard shows on every build, one counter kept over a
// run of edits and catalogue changes as the dashboard keeps it: at each step
// the number of warnings billingAlerts gives.
TEST(StockAlerts, CountFollowsEveryEditAsTheWarningsDo)
{
    const BillingProduct tea = stockProduct("tea", "Tea", 10, 5, 4, 2);
    const BillingProduct sugar = stockProduct("sugar", "Sugar", 4, 5, 1, 3);
    BillingProduct pack = stockProduct("oil-pack", "Oil Can", 3, 3);
    pack.unit = "kg";
    pack.packUnit = "kg";
    pack.packSize = 5;
    // Its own minimum of 5 must never count, because a loose product holds no stock. One unit
    // takes 2500 grams, half a pack, which brings the pack to 2.5 against its minimum of 3.
    BillingProduct loose = stockProduct("oil-loose", "Loose Oil", 0, 5, 0, 5);
    loose.unit = "gram";
    loose.stockMode = "loose";
    loose.stockSourceProductId = "oil-pack";
    loose.stockDeductionQuantity = 2500;
    // Two products under one id: both weigh what is open under it.
    const BillingProduct twinA = stockProduct("twin", "Twin A", 6, 5);
    // Selling 2 under the shared id leaves Twin A at 4, below 5, and Twin B at 3, equal to its
    // minimum, so just one of them becomes low.
    const BillingProduct twinB = stockProduct("twin", "Twin B", 5, 3);
    const BillingProduct plenty = stockProduct("rice", "Rice", 100, 5, 100, 5);
    // One list object per catalogue, as the store hands it on until it
    // changes.
    const auto catalogue = makeRecordList(listOf({tea, sugar, pack, loose, twinA, twinB, plenty}));
    // Same id with new stock, so both sugar warnings disappear through the catalogue change alone,
    // without an edit to the drafts.
    BillingProduct restocked = sugar;
    restocked.counterStock = 50;
    restocked.godownStock = 50;
    const auto restockedCatalogue = makeRecordList(listOf({tea, restocked, pack, loose, twinA, twinB, plenty}));

    struct Step
    {
        const char* name;
        std::function<void(BillDraftMap&)> edit;
        // The catalogue list after the step.
        const BillingRecordList<BillingProduct>* products;
    };
    // The steps build on each other and their order matters. The run starts at 2 warnings, both
    // for sugar, and rises to 3 when tea drops to 4. It ends at 0, because the restocked catalogue
    // has nothing low once the drafts are cleared.
    const std::vector<Step> steps = {
        {"nothing open", [](BillDraftMap&) {}, &catalogue},
        {"a bill takes tea below its minimum", [&](BillDraftMap& d) { addLine(d, 1, lineOf(tea, 6)); }, &catalogue},
        {"another bill adds to it", [&](BillDraftMap& d) { addLine(d, 2, lineOf(tea, 1)); }, &catalogue},
        {"the first bill steps down", [](BillDraftMap& d) { d.find(1)->second.changeQuantity(0, -5); }, &catalogue},
        {"a loose sale counts against its pack",
         [&](BillDraftMap& d) { addLine(d, 3, BillItem({.productId = "oil-loose", .stockSourceProductId = "oil-pack",
                                                        .productName = "Loose Oil", .unit = "gram", .quantity = 1,
                                                        .rate = 10})); },
         &catalogue},
        {"the twins' id on a bill", [&](BillDraftMap& d) { addLine(d, 4, lineOf(twinA, 2)); }, &catalogue},
        {"a typed line found by name and unit",
         [&](BillDraftMap& d) { addLine(d, 5, BillItem({.productName = " RICE ", .unit = "pcs", .quantity = 99,
                                                        .rate = 5})); },
         &catalogue},
        {"the transfer raises the counter and lowers the godown",
         [&](BillDraftMap& d) { addLine(d, 0, lineOf(tea, 3)); }, &catalogue},
        {"the transfer and a bill move one product", [&](BillDraftMap& d) { addLine(d, 0, lineOf(sugar, 1)); },
         &catalogue},
        {"a new catalogue list", [](BillDraftMap&) {}, &restockedCatalogue},
        {"every bill closed", [](BillDraftMap& d) { d.clear(); }, &restockedCatalogue},
    };
    // The counter lives outside the loop on purpose. Anything it remembered from an earlier step
    // and failed to refresh would show as a wrong count, which a new counter for each step would
    // hide.
    BillingAlertCount counter;
    BillDraftMap drafts;
    for (const Step& step : steps) {
        step.edit(drafts);
        // The first star follows the step's pointer and the second opens the list handle, giving
        // the plain vector that billingAlerts takes.
        EXPECT_EQ(counter.count(*step.products, drafts), int(billingAlerts(**step.products, drafts).size()))
            << step.name;
    }
}

} // namespace stock_alerts_test
