/*
 * Measures the stock stored on stock-managed products against their minimums after counting what
 * is still open in the bill drafts. The drafts are first reduced to two maps of quantity by
 * product id: what the open bills take, and what the open transfer moves. The list of warnings and
 * the bare count both work from such maps with the same small formulas, so a change to a formula
 * reaches both. The count saves work by keeping a baseline for the catalogue and correcting it for
 * the ids in the maps.
 */
#include "screens/billing_dashboard/shared/logic/stock_alerts.h"

#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/logic/product_line_lookup.h"
#include "models/stock_quantity.h"

#include <algorithm>

namespace billing_dashboard {

using billing_home::BillDraft;
using billing_home::BillDraftMap;
using billing_home::BillItem;

namespace stock_alerts_detail {

// Draft lines carry the product's id, name and unit like stored lines.
class DraftProductLookup : public ProductLineLookup
{
public:
    using ProductLineLookup::ProductLineLookup;
    using ProductLineLookup::find;

    // Declaring this overload hides the find of the base class, so the using-declaration above
    // brings that one back; the three-argument call below would not compile without it.
    const BillingProduct* find(const BillItem& line) const
    {
        return find(line.productId(), line.productName(), line.unit());
    }
};

} // namespace stock_alerts_detail

namespace {

using stock_alerts_detail::DraftProductLookup;
using ProductList = std::vector<BillingRecordPtr<BillingProduct>>;

constexpr int kTransferSlot = 0;

// Sums under the product that lineDeduction names as the target, which need not be the product on
// the line. Lines that take 2 and 3 from the same pack leave 5 under its id.
StockQuantityById pendingCounterDeduction(const DraftProductLookup& lookup, const BillDraftMap& drafts)
{
    StockQuantityById pending;
    for (const auto& [slot, draft] : drafts) {
        if (slot == kTransferSlot)
            continue;
        for (const BillItem& line : draft.items) {
            const stock_quantity::StockDeduction deduction = lookup.lineDeduction(
                line.productId(), line.productName(), line.unit(), line.stockSourceProductId(), line.quantity());
            if (deduction.targetProductId.empty())
                continue;
            pending[deduction.targetProductId] += deduction.quantity;
        }
    }
    return pending;
}

// Keys by the id of the product found, not by the id on the line: the lookup is also given the
// name and unit, and the callers read the map by product id.
StockQuantityById pendingGtcQuantity(const DraftProductLookup& lookup, const BillDraftMap& drafts)
{
    StockQuantityById pending;
    const auto transfer = drafts.find(kTransferSlot);
    if (transfer == drafts.end())
        return pending;
    for (const BillItem& line : transfer->second.items) {
        const BillingProduct* product = lookup.find(line);
        if (product && stock_quantity::isStockManagedProduct(*product))
            pending[product->id] += line.quantity();
    }
    return pending;
}

double quantityOr0(const StockQuantityById& quantities, const std::string& id)
{
    const auto found = quantities.find(id);
    return found == quantities.end() ? 0 : found->second;
}

// The stock a product shows once the open bills (pending) and the open
// transfer are counted, and whether that warns.
double effectiveCounterStock(const BillingProduct& product, double pending, double transfer)
{
    return product.counterStock - pending + transfer;
}

double effectiveGodownStock(const BillingProduct& product, double transfer)
{
    return product.godownStock - transfer;
}

// A minimum of 0 switches the warning off, and stock that just meets the minimum does not warn.
// With a minimum of 5, an effective 5 is quiet and 4.5 warns; with a minimum of 0 even -3 is
// quiet.
bool counterWarns(const BillingProduct& product, double effective)
{
    return product.counterMinimumStock > 0 && effective < product.counterMinimumStock;
}

bool godownWarns(const BillingProduct& product, double effective)
{
    return product.godownMinimumStock > 0 && effective < product.godownMinimumStock;
}

// Gives 0, 1 or 2, since counter and godown warn apart. It must apply the same tests as
// billingAlerts, or BillingAlertCount would drift from the length of that list.
int warningsOf(const BillingProduct& product, double pending, double transfer)
{
    if (!stock_quantity::isStockManagedProduct(product))
        return 0;
    return int(counterWarns(product, effectiveCounterStock(product, pending, transfer)))
           + int(godownWarns(product, effectiveGodownStock(product, transfer)));
}

} // namespace

StockQuantityById pendingCounterDeductionByProduct(BillingRecordSpan<BillingProduct> products, const BillDraftMap& drafts)
{
    // The stock page asks on every rebuild; without an open line there is no
    // lookup to build over the whole catalogue.
    if (!billing_dashboard_screen::hasActiveBills(drafts))
        return {};
    return pendingCounterDeduction(DraftProductLookup(products), drafts);
}

StockQuantityById pendingGtcQuantityByProduct(BillingRecordSpan<BillingProduct> products, const BillDraftMap& drafts)
{
    if (const auto transfer = drafts.find(kTransferSlot); transfer == drafts.end() || transfer->second.isEmpty())
        return {};
    return pendingGtcQuantity(DraftProductLookup(products), drafts);
}

std::vector<BillingAlert> billingAlerts(BillingRecordSpan<BillingProduct> products, const BillDraftMap& drafts)
{
    const DraftProductLookup lookup(products);
    const StockQuantityById pendingByProduct = pendingCounterDeduction(lookup, drafts);
    const StockQuantityById transferByProduct = pendingGtcQuantity(lookup, drafts);

    std::vector<BillingAlert> alerts;
    for (const BillingRecordPtr<BillingProduct>& productPtr : products) {
        const BillingProduct& product = *productPtr;
        if (!stock_quantity::isStockManagedProduct(product))
            continue;
        const double pending = quantityOr0(pendingByProduct, product.id);
        const double transfer = quantityOr0(transferByProduct, product.id);
        const auto qty = [&product](double quantity) {
            return stock_quantity::formatMeasuredStockQty(product.packUnit, product.packSize, quantity);
        };

        if (const double effective = effectiveCounterStock(product, pending, transfer);
            counterWarns(product, effective)) {
            std::string hint;
            // Open bills are named ahead of a transfer when there are both, though the effective
            // stock counts both. Stock 6 with 4 in bills and 1 on transfer is 3; under a minimum
            // of 5 the hint speaks of the bills.
            if (pending > 0)
                hint = "Includes " + qty(pending) + " in active unsaved bills.";
            else if (transfer > 0)
                hint = "Includes " + qty(transfer) + " pending GTC transfer to counter.";
            else
                hint = "Add purchase stock or transfer from godown.";
            alerts.push_back({
                .folder = std::string(kCounterAlertFolder),
                .title = product.name + " counter stock low",
                .detail = "Counter " + qty(effective) + " / Min " + qty(product.counterMinimumStock),
                .hint = std::move(hint),
                .icon = BillingAlertIcon::warning,
                .colorArgb = kCounterAlertColor,
            });
        }

        // Open bills play no part here, as they take from the counter alone. One product can add
        // an alert for each location.
        if (const double effective = effectiveGodownStock(product, transfer); godownWarns(product, effective)) {
            alerts.push_back({
                .folder = std::string(kGodownAlertFolder),
                .title = product.name + " godown stock low",
                .detail = "Godown " + qty(effective) + " / Min " + qty(product.godownMinimumStock),
                .hint = transfer > 0 ? "Includes " + qty(transfer) + " pending GTC transfer out."
                                     : std::string("Add purchase stock to godown."),
                .icon = BillingAlertIcon::warehouse,
                .colorArgb = kGodownAlertColor,
            });
        }
    }
    std::stable_sort(alerts.begin(), alerts.end(),
                     [](const BillingAlert& a, const BillingAlert& b) { return a.title < b.title; });
    return alerts;
}

// What can be worked out from the product list alone, before a draft is looked at. It holds raw
// pointers to the records, so it may be used only while the list it was built from is kept alive.
struct BillingAlertCount::Catalogue
{
    explicit Catalogue(BillingRecordSpan<BillingProduct> products) : lookup(products)
    {
        for (const BillingRecordPtr<BillingProduct>& product : products) {
            const int quiet = warningsOf(*product, 0, 0);
            quietCount += quiet;
            // A product with neither minimum set gives 0 warnings whatever is open, so leaving it
            // out cannot change a count.
            if (stock_quantity::isStockManagedProduct(*product)
                && (product->counterMinimumStock > 0 || product->godownMinimumStock > 0))
                mayWarnById[product->id].push_back(product.get());
        }
    }

    stock_alerts_detail::DraftProductLookup lookup;
    // The warnings with nothing open.
    int quietCount = 0;
    // The products that can warn, by id (ids may repeat).
    std::unordered_map<std::string, std::vector<const BillingProduct*>> mayWarnById;
};

// Both are defined after Catalogue is complete, since unique_ptr needs the full type to delete it.
BillingAlertCount::BillingAlertCount() = default;
BillingAlertCount::~BillingAlertCount() = default;

int BillingAlertCount::count(const BillingRecordList<BillingProduct>& products, const BillDraftMap& drafts)
{
    // The missing catalogue is tested too, so that a first call with a null list still builds one;
    // it is empty and the count is 0. Changed drafts alone do not cause a rebuild.
    if (!catalogue_ || products != products_) {
        products_ = products;
        catalogue_ = std::make_unique<const Catalogue>(products ? BillingRecordSpan<BillingProduct>(*products)
                                                                : BillingRecordSpan<BillingProduct>());
    }
    const StockQuantityById pending = pendingCounterDeduction(catalogue_->lookup, drafts);
    const StockQuantityById transfer = pendingGtcQuantity(catalogue_->lookup, drafts);
    // Only a product something open moves can warn otherwise than with
    // nothing open.
    int count = catalogue_->quietCount;
    // Swaps the product's share of the baseline for its share with the open quantities. Looking at
    // the counter alone with a minimum of 5: stock 6 is quiet, but 2 in open bills makes it 4 and
    // raises the count by 1; stock 4 with 3 on transfer becomes 7 and lowers it by 1.
    const auto weigh = [&](const std::string& id) {
        const auto found = catalogue_->mayWarnById.find(id);
        if (found == catalogue_->mayWarnById.end())
            return;
        for (const BillingProduct* product : found->second)
            count += warningsOf(*product, quantityOr0(pending, id), quantityOr0(transfer, id))
                     - warningsOf(*product, 0, 0);
    };
    for (const auto& [id, quantity] : pending)
        weigh(id);
    // An id in both maps was already weighed above with both quantities; weighing it again would
    // add the difference twice.
    for (const auto& [id, quantity] : transfer)
        if (!pending.contains(id))
            weigh(id);
    return count;
}

} // namespace billing_dashboard
