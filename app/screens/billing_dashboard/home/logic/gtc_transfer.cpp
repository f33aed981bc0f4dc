#include "screens/billing_dashboard/home/logic/gtc_transfer.h"

#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "models/billing_value_sets.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <map>

namespace billing_home {

namespace {

std::string nameUnitKey(std::string_view name, std::string_view unit)
{
    return text_utils::toLowerAscii(text_utils::trim(name)) + "|" + std::string(unit);
}

std::map<std::string, const BillingProduct*> productsById(const BillingStoreSnapshot& store)
{
    std::map<std::string, const BillingProduct*> byId;
    if (store.products)
        for (const BillingRecordPtr<BillingProduct>& product : *store.products)
            byId[product->id] = product.get();
    return byId;
}

} // namespace

std::variant<BillingGtcTransfer, std::string> buildGtcTransfer(const BillDraft& draft, const std::string& id,
                                                               const BillingDateTime& date,
                                                               const BillingStoreSnapshot& store)
{
    if (draft.isEmpty())
        return std::string("Add at least one GTC item first.");
    const std::map<std::string, const BillingProduct*> byId = productsById(store);
    std::map<std::string, const BillingProduct*> byName;
    if (store.products)
        for (const BillingRecordPtr<BillingProduct>& product : *store.products)
            byName[nameUnitKey(product->name, product->unit)] = product.get();
    BillingGtcTransfer transfer;
    transfer.id = id;
    transfer.date = date;
    for (const BillItem& line : draft.items) {
        const BillingProduct* product = nullptr;
        if (const auto found = byId.find(line.productId()); found != byId.end())
            product = found->second;
        else if (const auto named = byName.find(nameUnitKey(line.productName(), line.unit())); named != byName.end())
            product = named->second;
        if (!product)
            return "GTC item \"" + line.productName() + "\" is not a product.";
        if (product->stockMode == BillingProductStockMode::loose || stock_quantity::isKitchenKotProduct(*product))
            return "Use stock product for GTC: " + product->name + ".";
        transfer.items.push_back({product->id, product->name, product->unit, static_cast<double>(line.quantity())});
    }
    return transfer;
}

std::vector<BillingGtcStockPrintRow> gtcStockPrintRows(const BillingGtcTransfer& transfer,
                                                       const BillingStoreSnapshot& store)
{
    const std::map<std::string, const BillingProduct*> byId = productsById(store);
    struct Group
    {
        std::string id;
        std::string name;
        double quantity = 0;
    };
    std::vector<Group> groups;
    for (const BillingGtcItem& item : transfer.items) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.id == item.productId; });
        if (group == groups.end())
            group = groups.insert(groups.end(), Group{item.productId, item.productName, 0});
        group->quantity += item.quantity;
        group->name = item.productName;
    }
    std::vector<BillingGtcStockPrintRow> rows;
    for (const Group& group : groups) {
        const auto found = byId.find(group.id);
        if (found == byId.end()) {
            rows.push_back({group.name, "-", stock_quantity::formatStockQty(group.quantity), "-"});
            continue;
        }
        const BillingProduct& product = *found->second;
        rows.push_back({product.name, billing_dashboard_screen::formatProductStockQty(product, product.godownStock),
                        billing_dashboard_screen::formatProductStockQty(product, group.quantity),
                        billing_dashboard_screen::formatProductStockQty(product, product.godownStock - group.quantity)});
    }
    return rows;
}

std::vector<BillingStockMovement> gtcMovements(const BillingGtcTransfer& transfer,
                                               const std::function<std::string()>& newId)
{
    std::vector<BillingStockMovement> movements;
    for (const BillingGtcItem& item : transfer.items) {
        BillingStockMovement movement;
        movement.id = newId();
        movement.date = transfer.date;
        movement.productId = item.productId;
        movement.productName = item.productName;
        movement.unit = item.unit;
        movement.quantity = item.quantity;
        movement.fromLocation = std::string(BillingStockLocation::godown);
        movement.toLocation = std::string(BillingStockLocation::counter);
        movement.reason = "GTC #" + transfer.id;
        movements.push_back(std::move(movement));
    }
    return movements;
}

BillingStoreSnapshot applyGtcTransfer(const BillingStoreSnapshot& latest, const BillingGtcTransfer& transfer,
                                      const std::vector<BillingStockMovement>& movements,
                                      BillingRecordList<BillingDraft> drafts)
{
    std::map<std::string, double> moved;
    for (const BillingGtcItem& item : transfer.items)
        moved[item.productId] += item.quantity;
    std::vector<BillingRecordPtr<BillingProduct>> products;
    if (latest.products)
        for (const BillingRecordPtr<BillingProduct>& product : *latest.products) {
            const auto sum = moved.find(product->id);
            if (sum == moved.end() || sum->second <= 0) {
                products.push_back(product);
                continue;
            }
            BillingProduct::CopyWith change;
            change.godownStock = product->godownStock - sum->second;
            change.counterStock = product->counterStock + sum->second;
            products.push_back(std::make_shared<const BillingProduct>(product->copyWith(change)));
        }
    std::vector<BillingRecordPtr<BillingStockMovement>> newMovements;
    for (const BillingStockMovement& movement : movements)
        newMovements.push_back(std::make_shared<const BillingStockMovement>(movement));
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList(std::move(products));
    changes.gtcTransfers =
        prependRecords<BillingGtcTransfer>({std::make_shared<const BillingGtcTransfer>(transfer)}, latest.gtcTransfers);
    changes.stockMovements = prependRecords(std::move(newMovements), latest.stockMovements);
    changes.drafts = std::move(drafts);
    return latest.copyWith(changes);
}

} // namespace billing_home
