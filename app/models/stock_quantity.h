#pragma once

#include "models/billing_catalogue_records.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <span>
#include <vector>

// How stock quantities are shown and how units, stock-carrying products,
// kitchen items, sale deductions and barcodes are judged. Every billing page
// shares these rules; none of them keeps state or touches the store.
namespace stock_quantity {

// Products by id, for the deduction rule. The pointers borrow from the
// caller's product list.
using StockProductsById = std::unordered_map<std::string, const BillingProduct*>;

// The lookup map of a product list; a later product with the same id
// replaces an earlier one.
StockProductsById stockProductsById(std::span<const std::shared_ptr<const BillingProduct>> products);

// The unit trimmed and lower-cased, with the usual spellings folded: "g",
// "gm", "grams" give "gram"; "kgs", "kilogram(s)" give "kg"; "millilitre",
// "milliliter", "mls" give "ml". Anything else stays as it is.
std::string normalizeStockUnit(std::string_view unit);

// 1000 for kg, 1 for gram, none for every other unit.
std::optional<double> stockUnitGramFactor(std::string_view unit);

// kg and gram.
bool isWeightUnit(std::string_view unit);

// ml, gram and kg: units whose stock is counted in packs of a pack size.
bool unitRequiresMeasuredSize(std::string_view unit);

// The quantity unchanged for the same unit, converted between kg and gram,
// and none between any other units.
std::optional<double> convertStockQuantity(std::string_view fromUnit, std::string_view toUnit, double quantity);

// Whether loose sales in one unit can be taken from packs measured in
// another: the same unit, or two weight units.
bool canDeductUnitFromPack(std::string_view looseUnit, std::string_view packUnit);

// A kitchen order item: KOT on and the KOT type "kitchen" (any case, trimmed).
bool isKitchenKotProduct(const BillingProduct& product);

// Whether a product carries stock: not sold loose and not a kitchen item.
// Only these take deductions and purchases, match barcodes and raise alerts.
bool isStockManagedProduct(const BillingProduct& product);

// The product a sale takes stock from and how much; an empty id when the sale
// takes nothing.
struct StockDeduction
{
    std::string targetProductId;
    double quantity = 0;
};

// The stock a sold line takes. The line's own stock source wins over the
// product's; a source that no longer exists falls back to the sold product.
StockDeduction stockDeductionForSoldProduct(std::string_view lineStockSourceProductId,
                                            const StockProductsById& productsById,
                                            const BillingProduct& soldProduct, double soldQuantity);

// The barcode trimmed and with all white space inside it removed.
std::string normalizeBarcode(std::string_view barcode);

// Whether a typed or scanned code is this product's barcode, ignoring white
// space and case. Products without stock or without a barcode never match.
bool barcodeMatches(const BillingProduct& product, std::string_view code);

// Clothing and services shops sell simple pieces; every other business
// preset offers stock measured in ml, gram or kg.
bool businessPresetAllowsMeasuredStock(std::string_view preset);

// A quantity with up to two decimals: "2", "2.50", "-1.50"; never "-0".
std::string formatStockQty(double quantity);

// A stock of a product measured in ml, gram or kg with a pack size, as packs
// "." loose amount in the base unit (grams for kg): 2.5 packs of 500 ml read
// "2.250". Other products read as formatStockQty.
std::string formatMeasuredStockQty(std::string_view unit, double packSize, double quantity);

} // namespace stock_quantity
