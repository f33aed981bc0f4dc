/*
 * Turns a store snapshot and one purchase or purchase return into a new snapshot, leaving the
 * given one untouched. Both builders walk the products to change stock, write one movement per
 * document line and hand the new lists to copyWith in one set of changes. For a return,
 * purchaseReturnStockShortfall has to be asked first on the same snapshot, because
 * snapshotWithPurchaseReturn subtracts without checking; both take their totals from
 * returnedByProduct.
 */
#include "screens/billing_dashboard/parties/logic/purchase_stock_changes.h"

#include "services/billing_store/billing_store_service.h"
#include "models/stock_quantity.h"

#include <unordered_map>
#include <vector>

namespace billing_parties {

namespace {

// Absorbs rounding in summed doubles: return lines of 0.1 and 0.2 add up to 0.30000000000000004,
// which a plain comparison would refuse against a stock of 0.3.
constexpr double kReturnStockTolerance = 0.0001;

bool isCounter(std::string_view location)
{
    return location == BillingStockLocation::counter;
}

BillingRecordPtr<BillingStockMovement> movement(const BillingDateTime& date, const std::string& productId,
                                                const std::string& productName, const std::string& unit,
                                                double quantity, std::string_view from, std::string_view to,
                                                std::string reason)
{
    BillingStockMovement moved;
    moved.id = BillingStoreService::newId();
    moved.date = date;
    moved.productId = productId;
    moved.productName = productName;
    moved.unit = unit;
    moved.quantity = quantity;
    moved.fromLocation = std::string(from);
    moved.toLocation = std::string(to);
    moved.reason = std::move(reason);
    return std::make_shared<const BillingStockMovement>(std::move(moved));
}

std::unordered_map<std::string, double> returnedByProduct(const BillingPurchaseReturn& purchaseReturn)
{
    std::unordered_map<std::string, double> returned;
    // A product may stand on several lines, and stock has to be judged on their total: lines of 3
    // and 2 give 5, which exceeds a stock of 4 although each line alone would fit.
    for (const BillingPurchaseReturnItem& item : purchaseReturn.items)
        returned[item.productId] += item.quantity;
    return returned;
}

double locationStock(const BillingProduct& product, std::string_view location)
{
    // A location other than the counter is read as the godown, matching the branch
    // snapshotWithPurchaseReturn subtracts from.
    return isCounter(location) ? product.counterStock : product.godownStock;
}

} // namespace

BillingStoreSnapshot snapshotWithPurchase(const BillingStoreSnapshot& snapshot, const BillingPurchase& purchase)
{
    std::unordered_map<std::string, BillingRecordPtr<BillingProduct>> before;
    for (const BillingRecordPtr<BillingProduct>& product : *snapshot.products)
        before.emplace(product->id, product);

    std::vector<BillingRecordPtr<BillingProduct>> products;
    products.reserve(snapshot.products->size());
    for (const BillingRecordPtr<BillingProduct>& product : *snapshot.products) {
        // Carries the result of one line into the next, so repeated lines add up: a stock of 5
        // with lines of 3 and 2 becomes 8, then 10.
        BillingRecordPtr<BillingProduct> current = product;
        for (const BillingPurchaseItem& line : purchase.items) {
            if (line.productId != current->id)
                continue;
            // A taxable value above zero wins over quantity times rate: 10 units at 50 with a
            // taxable value of 450 give a unit price of 45, with 0 they give 50. A line without a
            // positive quantity takes the rate itself, which avoids dividing by zero.
            const double cost = line.taxableValue > 0 ? line.taxableValue : line.quantity * line.rate;
            BillingProduct::CopyWith change;
            change.purchasePrice = line.quantity > 0 ? cost / line.quantity : line.rate;
            // At a location that is neither of the two, no stock field is set, while the new
            // purchase price still applies.
            if (isCounter(purchase.stockLocation))
                change.counterStock = current->counterStock + line.quantity;
            else if (purchase.stockLocation == BillingStockLocation::godown)
                change.godownStock = current->godownStock + line.quantity;
            current = std::make_shared<const BillingProduct>(current->copyWith(change));
        }
        products.push_back(std::move(current));
    }

    std::vector<BillingRecordPtr<BillingStockMovement>> movements;
    const std::string reason = "Purchase #" + purchase.id;
    for (const BillingPurchaseItem& line : purchase.items) {
        const auto found = before.find(line.productId);
        // The catalogue's unit wins over the line's. A line whose product is not in the catalogue
        // still gets a movement, with its own unit, though no stock changes for it.
        const std::string& unit = found != before.end() ? found->second->unit : line.unit;
        movements.push_back(movement(purchase.date, line.productId, line.productName, unit, line.quantity,
                                     BillingStockLocation::purchase, purchase.stockLocation, reason));
    }

    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList(std::move(products));
    changes.purchases =
        prependRecords<BillingPurchase>({std::make_shared<const BillingPurchase>(purchase)}, snapshot.purchases);
    changes.stockMovements = prependRecords(std::move(movements), snapshot.stockMovements);
    return snapshot.copyWith(changes);
}

std::optional<std::string> purchaseReturnStockShortfall(const BillingStoreSnapshot& snapshot,
                                                        const BillingPurchaseReturn& purchaseReturn)
{
    const std::unordered_map<std::string, double> returned = returnedByProduct(purchaseReturn);
    for (const BillingRecordPtr<BillingProduct>& product : *snapshot.products) {
        const auto found = returned.find(product->id);
        if (found == returned.end() || found->second <= 0)
            continue;
        const double available = locationStock(*product, purchaseReturn.stockLocation);
        if (found->second > available + kReturnStockTolerance)
            return product->name + " has only " + stock_quantity::formatStockQty(available)
                 + " stock available for return.";
    }
    return std::nullopt;
}

BillingStoreSnapshot snapshotWithPurchaseReturn(const BillingStoreSnapshot& snapshot,
                                                const BillingPurchaseReturn& purchaseReturn)
{
    const std::unordered_map<std::string, double> returned = returnedByProduct(purchaseReturn);
    std::vector<BillingRecordPtr<BillingProduct>> products;
    products.reserve(snapshot.products->size());
    for (const BillingRecordPtr<BillingProduct>& product : *snapshot.products) {
        const auto found = returned.find(product->id);
        // The same condition as in purchaseReturnStockShortfall, so no product is reduced that was
        // not checked. The existing record is shared, not copied.
        if (found == returned.end() || found->second <= 0) {
            products.push_back(product);
            continue;
        }
        BillingProduct::CopyWith change;
        if (isCounter(purchaseReturn.stockLocation))
            change.counterStock = product->counterStock - found->second;
        else
            change.godownStock = product->godownStock - found->second;
        products.push_back(std::make_shared<const BillingProduct>(product->copyWith(change)));
    }

    std::vector<BillingRecordPtr<BillingStockMovement>> movements;
    const std::string reason = "Purchase return #" + purchaseReturn.id;
    // Movements follow the lines, not the totals: lines of 3 and 2 for one product give two
    // movements beside a single stock change of 5.
    for (const BillingPurchaseReturnItem& line : purchaseReturn.items)
        movements.push_back(movement(purchaseReturn.date, line.productId, line.productName, line.unit,
                                     line.quantity, purchaseReturn.stockLocation, BillingStockLocation::purchase,
                                     reason));

    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList(std::move(products));
    changes.purchaseReturns =
        prependRecords<BillingPurchaseReturn>({std::make_shared<const BillingPurchaseReturn>(purchaseReturn)},
                                              snapshot.purchaseReturns);
    changes.stockMovements = prependRecords(std::move(movements), snapshot.stockMovements);
    return snapshot.copyWith(changes);
}

} // namespace billing_parties
