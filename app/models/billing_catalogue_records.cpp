/*
 * Turns the catalogue side of the store (products, parties, product log entries, stock movements
 * and godown-to-counter transfers) into JSON and back. Each record has one reader template that
 * sets its fields and their fallbacks. `fromJson` runs it on a BillingJson, and for the records
 * other than the transfer item `readRecord` runs the same template on a FastJson, so both routes
 * follow one set of rules. Transfer items are read and written inside their transfer. A key added
 * to a reader needs its match in that record's `toJson`, or the value is lost on the next save.
 */
#include "models/billing_catalogue_records.h"

#include "models/billing_fast_json.h"
#include "models/billing_value_readers.h"
#include "utils/text_utils.h"

#include <array>

using namespace billing_store_service;

namespace {

// Log actions are matched exactly; anything unknown is kept as "added" so an
// entry from newer or damaged data still shows up in the log.
template <class Json>
std::string readProductLogAction(const Json& value)
{
    // The size must equal the number of actions listed. A larger size would still compile and fill
    // the rest with empty views, and an empty action text would then match one of those and be
    // kept as empty instead of becoming "added".
    static constexpr std::array<std::string_view, 7> kActions = {
        BillingProductLogAction::added,         BillingProductLogAction::edited,
        BillingProductLogAction::deleted,       BillingProductLogAction::priceChanged,
        BillingProductLogAction::presetChanged, BillingProductLogAction::imported,
        BillingProductLogAction::securityChanged,
    };
    // A value without a text form skips the search and ends at the fallback. The comparison itself
    // neither trims nor ignores case.
    if (const std::optional<std::string> text = textForm(value))
        for (std::string_view action : kActions)
            if (*text == action)
                return std::string(action);
    return std::string(BillingProductLogAction::added);
}

} // namespace

// BillingTaxCategory

std::string BillingTaxCategory::normalize(std::string_view category)
{
    // Exact match only: an empty, unknown or differently cased category falls through to `none`,
    // so the result is one of three values.
    if (category == gst)
        return std::string(gst);
    if (category == vat)
        return std::string(vat);
    return std::string(none);
}

std::string BillingTaxCategory::label(std::string_view category)
{
    // Normalizing first means an unknown category is labelled "No Tax", in line with how
    // `normalize` classes it.
    const std::string normalized = normalize(category);
    if (normalized == gst)
        return "GST";
    if (normalized == vat)
        return "VAT / State Tax";
    return "No Tax";
}

// BillingProduct

namespace {

// Works for both JSON types, so every helper called here has to accept either one. The order
// matters in one place: the stock mode fallback looks at two fields that must have been read
// before it.
template <class Json>
BillingProduct readProduct(const Json& json)
{
    BillingProduct product;
    product.id = readId(valueAt(json, "id"));
    product.name = readText(valueAt(json, "name"));
    product.category = readNonEmptyString(valueAt(json, "category"), "General");
    product.unit = readText(valueAt(json, "unit"), "pcs");
    product.barcode = readTrimmedText(valueAt(json, "barcode"));
    product.salePrice = readDouble(valueAt(json, "salePrice"));
    // Null leaves the optional empty, which keeps "no purchase price known" apart from a price of
    // 0.
    const auto& purchasePrice = valueAt(json, "purchasePrice");
    if (!purchasePrice.is_null())
        product.purchasePrice = readDouble(purchasePrice);
    product.counterStock = readDouble(valueAt(json, "counterStock"));
    product.godownStock = readDouble(valueAt(json, "godownStock"));
    product.counterMinimumStock = readDouble(valueAt(json, "counterMinimumStock"));
    product.godownMinimumStock = readDouble(valueAt(json, "godownMinimumStock"));
    product.packSize = readDouble(valueAt(json, "packSize"));
    product.packUnit = readNonEmptyString(valueAt(json, "packUnit"), "ml");
    product.stockSourceProductId = readText(valueAt(json, "stockSourceProductId"));
    product.stockDeductionQuantity = readDouble(valueAt(json, "stockDeductionQuantity"));
    // Older data has no stock mode: a product that takes another's stock, or
    // a part of a stock unit per sale, was sold loose.
    if (hasKey(json, "stockMode")) {
        // The test is for the key, not its value: a stock mode that is present but odd goes to its
        // reader and is not worked out from the other fields.
        product.stockMode = readProductStockMode(valueAt(json, "stockMode"));
    } else {
        // A source id of only spaces counts as none. With no source, a deduction of 0.25 gives
        // loose, while 0 or a negative number gives pack.
        const bool loose = !text_utils::trim(product.stockSourceProductId).empty()
                           || product.stockDeductionQuantity > 0;
        product.stockMode = std::string(loose ? BillingProductStockMode::loose : BillingProductStockMode::pack);
    }
    product.kotEnabled = readTrueOnly(valueAt(json, "kotEnabled"));
    product.kotType = readNonEmptyString(valueAt(json, "kotType"), "Kitchen");
    product.tokenEnabled = readTrueOnly(valueAt(json, "tokenEnabled"));
    product.hsnCode = readTrimmedText(valueAt(json, "hsnCode"));
    product.taxCategory = readTaxCategory(valueAt(json, "taxCategory"));
    product.taxRate = readRate(valueAt(json, "taxRate"));
    product.cessRate = readRate(valueAt(json, "cessRate"));
    product.taxIncluded = readFalseOnly(valueAt(json, "taxIncluded"));
    return product;
}

} // namespace

BillingProduct BillingProduct::fromJson(const BillingJson& json)
{
    return readProduct(json);
}

// The whole record is replaced, so nothing from its earlier content stays. The new value is
// complete before the assignment, so a reader that throws leaves `record` as it was. The qualified
// name needs a matching declaration in a header, so a changed signature must change there too.
void billing_store_service::readRecord(const FastJson& json, BillingProduct& record)
{
    record = readProduct(json);
}

// Each key is written whatever its value. As `stockMode` is among them, a product saved once no
// longer depends on the guess made for older data.
BillingJson BillingProduct::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["name"] = name;
    json["category"] = category;
    json["unit"] = unit;
    json["barcode"] = barcode;
    json["salePrice"] = salePrice;
    // The key is written even when there is no price. Both arms are spelled as BillingJson because
    // the conditional needs one common type.
    json["purchasePrice"] = purchasePrice ? BillingJson(*purchasePrice) : BillingJson();
    json["counterStock"] = counterStock;
    json["godownStock"] = godownStock;
    json["counterMinimumStock"] = counterMinimumStock;
    json["godownMinimumStock"] = godownMinimumStock;
    json["stockMode"] = stockMode;
    json["packSize"] = packSize;
    json["packUnit"] = packUnit;
    json["stockSourceProductId"] = stockSourceProductId;
    json["stockDeductionQuantity"] = stockDeductionQuantity;
    json["kotEnabled"] = kotEnabled;
    json["kotType"] = kotType;
    json["tokenEnabled"] = tokenEnabled;
    json["hsnCode"] = hsnCode;
    json["taxCategory"] = taxCategory;
    json["taxRate"] = taxRate;
    json["cessRate"] = cessRate;
    json["taxIncluded"] = taxIncluded;
    return json;
}

// Fields not given keep their current value, and a given one is taken as it is, without the
// clean-up the JSON reader does.
BillingProduct BillingProduct::copyWith(const CopyWith& changes) const
{
    BillingProduct copy = *this;
    if (changes.id)
        copy.id = *changes.id;
    if (changes.barcode)
        copy.barcode = *changes.barcode;
    if (changes.purchasePrice)
        copy.purchasePrice = *changes.purchasePrice;
    // Stock is replaced, not added to: giving 5 for a product that holds 12 leaves 5, so the
    // caller works out the new level first.
    if (changes.counterStock)
        copy.counterStock = *changes.counterStock;
    if (changes.godownStock)
        copy.godownStock = *changes.godownStock;
    return copy;
}

// BillingParty

namespace {

template <class Json>
BillingParty readParty(const Json& json)
{
    BillingParty party;
    party.id = readId(valueAt(json, "id"));
    party.name = readText(valueAt(json, "name"));
    party.phone = readText(valueAt(json, "phone"));
    party.type = readPartyType(valueAt(json, "type"));
    return party;
}

} // namespace

BillingParty BillingParty::fromJson(const BillingJson& json)
{
    return readParty(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingParty& record)
{
    record = readParty(json);
}

BillingJson BillingParty::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["name"] = name;
    json["phone"] = phone;
    json["type"] = type;
    return json;
}

// BillingProductLog

namespace {

template <class Json>
BillingProductLog readProductLog(const Json& json)
{
    BillingProductLog log;
    log.id = readId(valueAt(json, "id"));
    log.time = readDateTime(valueAt(json, "time"));
    // An unknown action is replaced at this point, so an entry that is read and saved again holds
    // "added" and no longer the original text.
    log.action = readProductLogAction(valueAt(json, "action"));
    log.productId = readText(valueAt(json, "productId"));
    log.productName = readText(valueAt(json, "productName"));
    log.details = readText(valueAt(json, "details"));
    return log;
}

} // namespace

BillingProductLog BillingProductLog::fromJson(const BillingJson& json)
{
    return readProductLog(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingProductLog& record)
{
    record = readProductLog(json);
}

BillingJson BillingProductLog::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    // Stored as ISO text, which `readDateTime` has to go on accepting for saved logs to load.
    json["time"] = time.toIsoString();
    json["action"] = action;
    json["productId"] = productId;
    json["productName"] = productName;
    json["details"] = details;
    return json;
}

// BillingStockMovement

namespace {

// Name and unit are read from the movement itself, not looked up by `productId`, so the entry
// stays readable without the product.
template <class Json>
BillingStockMovement readStockMovement(const Json& json)
{
    BillingStockMovement movement;
    movement.id = readId(valueAt(json, "id"));
    movement.date = readDateTime(valueAt(json, "date"));
    movement.productId = readText(valueAt(json, "productId"));
    movement.productName = readText(valueAt(json, "productName"));
    movement.unit = readText(valueAt(json, "unit"), "pcs");
    movement.quantity = readDouble(valueAt(json, "quantity"));
    // The two ends are read independently of each other; the direction of a movement lies in this
    // pair.
    movement.fromLocation = readStockLocation(valueAt(json, "fromLocation"));
    movement.toLocation = readStockLocation(valueAt(json, "toLocation"));
    movement.reason = readText(valueAt(json, "reason"));
    return movement;
}

} // namespace

BillingStockMovement BillingStockMovement::fromJson(const BillingJson& json)
{
    return readStockMovement(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingStockMovement& record)
{
    record = readStockMovement(json);
}

BillingJson BillingStockMovement::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["date"] = date.toIsoString();
    json["productId"] = productId;
    json["productName"] = productName;
    json["unit"] = unit;
    json["quantity"] = quantity;
    json["fromLocation"] = fromLocation;
    json["toLocation"] = toLocation;
    json["reason"] = reason;
    return json;
}

// BillingGtcItem

namespace {

// Shared by `BillingGtcItem::fromJson` and the transfer reader, which calls it for the elements of
// its list.
template <class Json>
BillingGtcItem readGtcItem(const Json& json)
{
    BillingGtcItem item;
    item.productId = readText(valueAt(json, "productId"));
    item.productName = readText(valueAt(json, "productName"));
    item.unit = readText(valueAt(json, "unit"), "pcs");
    item.quantity = readDouble(valueAt(json, "quantity"));
    return item;
}

} // namespace

BillingGtcItem BillingGtcItem::fromJson(const BillingJson& json)
{
    return readGtcItem(json);
}

BillingJson BillingGtcItem::toJson() const
{
    BillingJson json = BillingJson::object();
    json["productId"] = productId;
    json["productName"] = productName;
    json["unit"] = unit;
    json["quantity"] = quantity;
    return json;
}

// BillingGtcTransfer

namespace {

template <class Json>
BillingGtcTransfer readGtcTransfer(const Json& json)
{
    BillingGtcTransfer transfer;
    transfer.id = readId(valueAt(json, "id"));
    transfer.date = readDateTime(valueAt(json, "date"));
    // The lambda is generic because the element type follows the JSON type the transfer is read
    // from.
    transfer.items = decodeList(valueAt(json, "items"), [](const auto& element) { return readGtcItem(element); });
    return transfer;
}

} // namespace

BillingGtcTransfer BillingGtcTransfer::fromJson(const BillingJson& json)
{
    return readGtcTransfer(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingGtcTransfer& record)
{
    record = readGtcTransfer(json);
}

BillingJson BillingGtcTransfer::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["date"] = date.toIsoString();
    json["items"] = encodeList(items);
    return json;
}

double BillingGtcTransfer::totalQuantity() const
{
    double total = 0;
    for (const BillingGtcItem& item : items)
        total += item.quantity;
    return total;
}
