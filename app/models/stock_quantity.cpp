/*
 * Turns stock quantities into text, folds unit spellings, and decides which product a sale draws
 * from and how much. Every unit test goes through normalizeStockUnit, so callers may pass units as
 * typed. stockDeductionForSoldProduct picks a target from the map built by stockProductsById,
 * checks that it carries stock, then converts the sold amount into the target's packs. The
 * functions keep no state, and unusable units or sizes lead to a fallback result.
 */
#include "models/stock_quantity.h"

#include "utils/decimal_text.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <cmath>
#include <cstdio>

namespace stock_quantity {

namespace {

constexpr double kWholeTolerance = 0.005;

bool isNearWhole(double value)
{
    return std::fabs(value - std::round(value)) < kWholeTolerance;
}

// A whole number without decimals. Adding 0.0 turns a negative zero into a
// plain one, so nothing ever reads "-0".
std::string wholeNumberText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", std::round(value) + 0.0);
    return text;
}

std::string twoDecimalsText(double value)
{
    return decimal_text::fixed(value, 2);
}

// The loose part of a measured stock: whole amounts without decimals,
// others with at most two ("12.5", "12.25").
std::string formatLooseMeasuredQuantity(double amount)
{
    const double rounded = money_rounding::roundMoney(amount);
    if (isNearWhole(rounded))
        return wholeNumberText(rounded);
    // Only the fraction's trailing zeros go, "12.50" giving "12.5". Whole amounts must leave
    // before this, or the loop's result would depend on the point being there to stop it.
    std::string text = twoDecimalsText(rounded);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

bool isBarcodeSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// Each entry must be non-null, since it is dereferenced unchecked. The map holds raw pointers, so
// the products must outlive it.
StockProductsById stockProductsById(std::span<const std::shared_ptr<const BillingProduct>> products)
{
    StockProductsById byId;
    byId.reserve(products.size());
    for (const std::shared_ptr<const BillingProduct>& product : products)
        byId.insert_or_assign(product->id, product.get());
    return byId;
}

std::string normalizeStockUnit(std::string_view unit)
{
    std::string normalized = text_utils::toLowerAscii(text_utils::trim(unit));
    if (normalized == "g" || normalized == "gm" || normalized == "grams" || normalized == "gram")
        return "gram";
    if (normalized == "kgs" || normalized == "kilogram" || normalized == "kilograms" || normalized == "kg")
        return "kg";
    if (normalized == "millilitre" || normalized == "milliliter" || normalized == "mls" || normalized == "ml")
        return "ml";
    // Unknown units come back trimmed and lower-cased, so " Box " and "box" still count as the
    // same unit.
    return normalized;
}

std::optional<double> stockUnitGramFactor(std::string_view unit)
{
    const std::string normalized = normalizeStockUnit(unit);
    if (normalized == "kg")
        return 1000.0;
    if (normalized == "gram")
        return 1.0;
    return std::nullopt;
}

bool isWeightUnit(std::string_view unit)
{
    const std::string normalized = normalizeStockUnit(unit);
    return normalized == "kg" || normalized == "gram";
}

bool unitRequiresMeasuredSize(std::string_view unit)
{
    const std::string normalized = normalizeStockUnit(unit);
    return normalized == "ml" || normalized == "gram" || normalized == "kg";
}

std::optional<double> convertStockQuantity(std::string_view fromUnit, std::string_view toUnit, double quantity)
{
    // Compared before the factors are looked up, because ml or "box" has no gram factor and would
    // otherwise fail even against itself.
    if (normalizeStockUnit(fromUnit) == normalizeStockUnit(toUnit))
        return quantity;
    const std::optional<double> fromFactor = stockUnitGramFactor(fromUnit);
    const std::optional<double> toFactor = stockUnitGramFactor(toUnit);
    if (!fromFactor || !toFactor)
        return std::nullopt;
    // Goes through grams: 250 gram to kg is 250 * 1 / 1000 = 0.25.
    return quantity * *fromFactor / *toFactor;
}

// True exactly when convertStockQuantity would give a value for the same two units; keep the two
// rules in step.
bool canDeductUnitFromPack(std::string_view looseUnit, std::string_view packUnit)
{
    if (normalizeStockUnit(looseUnit) == normalizeStockUnit(packUnit))
        return true;
    return isWeightUnit(looseUnit) && isWeightUnit(packUnit);
}

bool isKitchenKotProduct(const BillingProduct& product)
{
    return product.kotEnabled && text_utils::toLowerAscii(text_utils::trim(product.kotType)) == "kitchen";
}

bool isStockManagedProduct(const BillingProduct& product)
{
    // The stock mode is compared exactly: only the stored "loose" opts a
    // product out of stock keeping.
    return product.stockMode != BillingProductStockMode::loose && !isKitchenKotProduct(product);
}

StockDeduction stockDeductionForSoldProduct(std::string_view lineStockSourceProductId,
                                            const StockProductsById& productsById,
                                            const BillingProduct& soldProduct, double soldQuantity)
{
    // Trimming only decides whether a source is blank. The id itself is looked up untrimmed, so it
    // must equal the map key exactly.
    std::string targetId;
    if (!text_utils::trim(lineStockSourceProductId).empty())
        targetId = std::string(lineStockSourceProductId);
    else if (!text_utils::trim(soldProduct.stockSourceProductId).empty())
        targetId = soldProduct.stockSourceProductId;
    else
        targetId = soldProduct.id;

    // Starting from the sold product makes it the fallback for an unknown id or a null map entry.
    const BillingProduct* target = &soldProduct;
    if (const auto found = productsById.find(targetId); found != productsById.end() && found->second)
        target = found->second;
    // The target is tested, not the sold product: an item sold loose still takes stock when its
    // source is a stock-keeping pack.
    if (!isStockManagedProduct(*target))
        return {};

    double quantity = soldQuantity;
    const double perUnit = soldProduct.stockDeductionQuantity;
    if (perUnit > 0) {
        // Units that cannot be converted leave the per-sale amount as a bare number instead of
        // dropping the deduction.
        const double converted =
            convertStockQuantity(soldProduct.unit, target->packUnit, perUnit).value_or(perUnit);
        // Selling 3 items of 250 gram from a 5 kg pack gives 0.25 / 5 * 3 = 0.15 packs. Without a
        // pack size the result stays in the pack's unit, here 0.75. When perUnit is not above 0,
        // the sold count is used unchanged.
        quantity = target->packSize > 0 ? converted / target->packSize * soldQuantity : converted * soldQuantity;
    }
    return {target->id, quantity};
}

std::string normalizeBarcode(std::string_view barcode)
{
    const std::string trimmed = text_utils::trim(barcode);
    std::string normalized;
    normalized.reserve(trimmed.size());
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const auto c = static_cast<unsigned char>(trimmed[i]);
        if (isBarcodeSpace(c))
            continue;
        // A no-break space pasted from a spreadsheet is white space too.
        if (c == 0xC2 && i + 1 < trimmed.size() && static_cast<unsigned char>(trimmed[i + 1]) == 0xA0) {
            // The no-break space is two bytes in UTF-8, so its second byte is skipped as well;
            // left behind, it would spoil the comparison.
            ++i;
            continue;
        }
        normalized.push_back(trimmed[i]);
    }
    return normalized;
}

bool barcodeMatches(const BillingProduct& product, std::string_view code)
{
    if (!isStockManagedProduct(product))
        return false;
    const std::string barcode = normalizeBarcode(product.barcode);
    // Without this, a blank code would match every stock-keeping product that has no barcode.
    if (barcode.empty())
        return false;
    return text_utils::toLowerAscii(barcode) == text_utils::toLowerAscii(normalizeBarcode(code));
}

bool businessPresetAllowsMeasuredStock(std::string_view preset)
{
    // Unknown presets behave as the general store, which allows it.
    return preset != "clothing" && preset != "services";
}

std::string formatStockQty(double quantity)
{
    const double rounded = money_rounding::roundMoney(quantity);
    if (!std::isfinite(rounded))
        return twoDecimalsText(rounded);
    if (isNearWhole(rounded))
        return wholeNumberText(rounded);
    return twoDecimalsText(rounded);
}

std::string formatMeasuredStockQty(std::string_view unit, double packSize, double quantity)
{
    // Written as a negation so that a NaN pack size also falls back to the plain format.
    if (!(packSize > 0) || !unitRequiresMeasuredSize(unit) || !std::isfinite(quantity))
        return formatStockQty(quantity);

    // The sign is set aside because floor rounds downwards: -1.5 would split into -2 packs, while
    // 1.5 splits into 1 pack and a half.
    const std::string sign = quantity < 0 ? "-" : "";
    const double value = std::fabs(quantity);
    double packs = std::floor(value);
    double loose = money_rounding::roundMoney((value - packs) * packSize);
    // Rounding can fill the loose part up to a whole pack: 1.999999 packs of 500 ml leave
    // 499.9995, which rounds to 500, so it reads "2" and not "1.500".
    if (std::fabs(loose - packSize) < kWholeTolerance) {
        packs += 1;
        loose = 0;
    }
    if (std::fabs(loose) < kWholeTolerance) {
        // A tiny negative stock that rounds to nothing reads "0", not "-0".
        return (packs == 0 ? std::string() : sign) + wholeNumberText(packs);
    }
    // For 2.25 packs of 5 kg the loose 1.25 kg becomes 1250, giving "2.1250". What follows the
    // point is an amount, not a decimal fraction, so the text must not be parsed back as a number.
    if (normalizeStockUnit(unit) == "kg")
        loose = money_rounding::roundMoney(loose * 1000);
    return sign + wholeNumberText(packs) + "." + formatLooseMeasuredQuantity(loose);
}

} // namespace stock_quantity
