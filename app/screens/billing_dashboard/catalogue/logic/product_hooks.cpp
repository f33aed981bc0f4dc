/*
 * Produces new store snapshots for adding, editing, deleting and importing products, each paired
 * with a log entry that describes the change. The public functions work out the new product list
 * and the entry, and withLogEntry puts both into one copy, so list and log change in the same
 * step. The snapshot passed in is only read, and unchanged products are shared with it by pointer.
 * The text builders turn a product, or the difference between two, into the details of the entry.
 */
#include "screens/billing_dashboard/catalogue/logic/product_hooks.h"

#include "services/billing_store/billing_store_service.h"
#include "models/billing_formatters.h"
#include "models/stock_quantity.h"

namespace billing_dashboard_screen {

namespace {

using billing_formatters::formatRupees;
using billing_formatters::formatTwoDecimals;

// A missing price gives an empty key, which differs from the text for zero, so going from unset to
// 0 counts as a price change.
std::string purchasePriceKey(const BillingProduct& product)
{
    return product.purchasePrice ? formatTwoDecimals(*product.purchasePrice) : std::string();
}

// The type is left out while KOT is off, so changing it from Kitchen to Bar in that state is not
// reported as a change.
std::string kotText(const BillingProduct& product)
{
    return product.kotEnabled ? product.kotType : std::string("Off");
}

BillingStoreSnapshot withLogEntry(const BillingStoreSnapshot& snapshot,
                                  std::vector<BillingRecordPtr<BillingProduct>> products,
                                  std::optional<BillingProductLog> entry)
{
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList(std::move(products));
    // Without an entry the log is not put into the changes at all. With one, the new entry goes in
    // front of the existing ones.
    if (entry) {
        changes.productLogs = prependRecords<BillingProductLog>(
            {std::make_shared<const BillingProductLog>(std::move(*entry))}, snapshot.productLogs);
    }
    return snapshot.copyWith(changes);
}

// The name is stored beside the id, so the entry can still be read after the product has been
// deleted or renamed.
BillingProductLog logEntry(std::string_view action, std::string productId, std::string productName,
                           std::string details, const BillingDateTime& time)
{
    BillingProductLog entry;
    entry.id = BillingStoreService::newId();
    entry.time = time;
    entry.action = std::string(action);
    entry.productId = std::move(productId);
    entry.productName = std::move(productName);
    entry.details = std::move(details);
    return entry;
}

} // namespace

BillingRecordPtr<BillingProduct> productById(const BillingStoreSnapshot& snapshot, std::string_view id)
{
    // Scans the list in order and skips null records. The result shares ownership of the record,
    // and null means the id was not found.
    for (const BillingRecordPtr<BillingProduct>& product : *snapshot.products)
        if (product && product->id == id)
            return product;
    return nullptr;
}

std::string productLogAction(const BillingProduct* existing, const BillingProduct& product)
{
    if (!existing)
        return std::string(BillingProductLogAction::added);
    // Prices are compared as two-decimal text, so 10.001 and 10.004 count as the same price. A
    // price difference wins over other edits: a rename together with a new rate is logged as a
    // price change.
    if (formatTwoDecimals(existing->salePrice) != formatTwoDecimals(product.salePrice))
        return std::string(BillingProductLogAction::priceChanged);
    if (purchasePriceKey(*existing) != purchasePriceKey(product))
        return std::string(BillingProductLogAction::priceChanged);
    return std::string(BillingProductLogAction::edited);
}

std::string newProductLogDetails(const BillingProduct& product)
{
    std::string details = "Created " + product.name + " | Category " + product.category + " | Rate "
                          + formatRupees(product.salePrice) + " | "
                          + (product.stockMode == BillingProductStockMode::loose ? "Loose" : "Pack");
    if (!product.barcode.empty())
        details += " | Barcode " + product.barcode;
    return details;
}

std::string editedProductLogDetails(const BillingProduct& existing, const BillingProduct& product)
{
    struct Field
    {
        const char* label;
        std::string (*text)(const BillingProduct&);
    };
    // Table order is the order of the text in the log. Lambdas without captures convert to the
    // plain function pointer in Field, so an added row must not capture anything. Fields not
    // listed, such as pack size or tax rate, do not appear in the details.
    static const Field kFields[] = {
        {"Name", [](const BillingProduct& p) { return p.name; }},
        {"Category", [](const BillingProduct& p) { return p.category; }},
        {"Unit", [](const BillingProduct& p) { return p.unit; }},
        {"Barcode", [](const BillingProduct& p) { return p.barcode.empty() ? std::string("Not set") : p.barcode; }},
        {"Rate", [](const BillingProduct& p) { return formatRupees(p.salePrice); }},
        {"Purchase rate",
         [](const BillingProduct& p) {
             return p.purchasePrice ? formatRupees(*p.purchasePrice) : std::string("Not set");
         }},
        {"Stock type", [](const BillingProduct& p) { return p.stockMode; }},
        {"KOT", &kotText},
        {"Token", [](const BillingProduct& p) { return std::string(p.tokenEnabled ? "On" : "Off"); }},
    };
    std::string details;
    for (const Field& field : kFields) {
        // The displayed texts are compared, not the raw values. Renaming Tea to Green Tea and
        // turning tokens on gives "Name: Tea -> Green Tea | Token: Off -> On".
        const std::string before = field.text(existing);
        const std::string after = field.text(product);
        if (before == after)
            continue;
        if (!details.empty())
            details += " | ";
        details += std::string(field.label) + ": " + before + " -> " + after;
    }
    // Reached when none of the listed fields differ, for example when only a minimum stock was
    // changed.
    return details.empty() ? std::string("Saved product without visible field changes.") : details;
}

// Both stock counts are written down because the product's record leaves the list with the
// deletion.
std::string deletedProductLogDetails(const BillingProduct& product)
{
    std::string details = "Deleted " + product.name + " | Category " + product.category + " | Rate "
                          + formatRupees(product.salePrice) + " | Counter "
                          + stock_quantity::formatStockQty(product.counterStock) + " | Godown "
                          + stock_quantity::formatStockQty(product.godownStock);
    if (!product.barcode.empty())
        details += " | Barcode " + product.barcode;
    return details;
}

BillingStoreSnapshot snapshotWithUpsertedProduct(const BillingStoreSnapshot& snapshot, const BillingProduct& product,
                                                 const BillingDateTime& time)
{
    // Looked up in the old snapshot, whose record supplies the "before" values. Whether it is null
    // decides between the created and the edited text.
    const BillingRecordPtr<BillingProduct> existing = productById(snapshot, product.id);
    std::string details = existing ? editedProductLogDetails(*existing, product) : newProductLogDetails(product);
    BillingProductLog entry =
        logEntry(productLogAction(existing.get(), product), product.id, product.name, std::move(details), time);

    std::vector<BillingRecordPtr<BillingProduct>> products;
    products.reserve(snapshot.products->size() + 1);
    // The saved product goes to the front, so an edited one moves there from its old position. The
    // loop then leaves out the old record with the same id, which would otherwise appear twice.
    products.push_back(std::make_shared<const BillingProduct>(product));
    for (const BillingRecordPtr<BillingProduct>& other : *snapshot.products)
        if (other && other->id != product.id)
            products.push_back(other);
    return withLogEntry(snapshot, std::move(products), std::move(entry));
}

BillingStoreSnapshot snapshotWithoutProduct(const BillingStoreSnapshot& snapshot, std::string_view productId,
                                            const BillingDateTime& time)
{
    const BillingRecordPtr<BillingProduct> existing = productById(snapshot, productId);
    std::vector<BillingRecordPtr<BillingProduct>> products;
    products.reserve(snapshot.products->size());
    for (const BillingRecordPtr<BillingProduct>& other : *snapshot.products)
        if (other && other->id != productId)
            products.push_back(other);
    // An id that is not found leaves the entry empty, so nothing is logged for a deletion that
    // removed no product.
    std::optional<BillingProductLog> entry;
    if (existing)
        entry = logEntry(BillingProductLogAction::deleted, existing->id, existing->name,
                         deletedProductLogDetails(*existing), time);
    return withLogEntry(snapshot, std::move(products), std::move(entry));
}

// The given products become the whole list, so a product absent from them is gone afterwards. The
// import gets a single entry with an empty product id, because it concerns no one product; with
// 250 products its details read "Imported 250 billing products with full data."
BillingStoreSnapshot snapshotWithReplacedProducts(const BillingStoreSnapshot& snapshot,
                                                  BillingRecordSpan<BillingProduct> products,
                                                  const BillingDateTime& time)
{
    BillingProductLog entry =
        logEntry(BillingProductLogAction::imported, std::string(), "Product import",
                 "Imported " + std::to_string(products.size()) + " billing products with full data.", time);
    return withLogEntry(snapshot, {products.begin(), products.end()}, std::move(entry));
}

} // namespace billing_dashboard_screen
