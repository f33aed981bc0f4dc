/*
 * Converts a stored product into the text and choices of an edit form, and converts the form back
 * into a product once its values pass the checks. The form starts from a product or from defaults,
 * the choose methods keep stock mode, unit and source consistent while the user edits, and saving
 * reads every field before it judges any. Blank text and unreadable text are kept apart where a
 * blank is a legal answer. Hidden fields may still hold old text, so saving goes by the preset and
 * stock mode and not by whether a field is filled.
 */
#include "screens/billing_dashboard/catalogue/logic/product_form.h"

#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "models/billing_value_readers.h"
#include "models/billing_formatters.h"
#include "utils/fuzzy_search.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace billing_dashboard_screen {

namespace {

// Zero shows as a blank field, and readZeroWhenBlank turns the blank back into 0, so an unset
// minimum or rate survives opening and saving.
std::string quantityField(double value)
{
    return value > 0 ? stock_quantity::formatStockQty(value) : std::string();
}

// Blank reads as 0; other text as a number or none.
std::optional<double> readZeroWhenBlank(std::string_view text)
{
    // A blank passes as 0 while text such as "abc" gives none, which lets the minimum stock and
    // rate checks reject a typo but accept an empty field.
    if (text_utils::trim(text).empty())
        return 0.0;
    return readDecimalInput(text);
}

} // namespace

std::optional<double> readDecimalInput(std::string_view text)
{
    const std::string trimmed = text_utils::trim(text);
    if (trimmed.empty())
        return std::nullopt;
    // The store's number reader: plain and exponent forms, finite only.
    const double value = billing_store_service::readDouble(BillingJson(trimmed),
                                                           std::numeric_limits<double>::quiet_NaN());
    // NaN is the fallback handed to the reader, so unreadable text and infinite values fail the
    // same test. A fallback of 0 would make a typo look like a typed zero.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

ProductForm ProductForm::start(const std::optional<BillingProduct>& product, std::string_view preset)
{
    ProductForm form;
    form.preset = normalizeBusinessPreset(preset);
    form.editing = product;
    if (product) {
        const BillingProduct& p = *product;
        form.name = p.name;
        form.category = p.category;
        form.barcode = p.barcode;
        // Prices bypass quantityField, so a zero sale price appears as a number. Only a missing
        // purchase price becomes blank.
        form.salePrice = billing_formatters::formatTwoDecimals(p.salePrice);
        form.purchasePrice = p.purchasePrice ? billing_formatters::formatTwoDecimals(*p.purchasePrice) : "";
        form.counterMinimum = quantityField(p.counterMinimumStock);
        form.godownMinimum = quantityField(p.godownMinimumStock);
        form.packSize = quantityField(p.packSize);
        form.deductionQuantity = quantityField(p.stockDeductionQuantity);
        form.hsn = p.hsnCode;
        form.taxRate = quantityField(p.taxRate);
        form.cessRate = quantityField(p.cessRate);
        form.unit = p.unit;
        form.stockMode = p.stockMode;
        form.stockSourceProductId = p.stockSourceProductId;
        form.taxCategory = BillingTaxCategory::normalize(p.taxCategory);
        // The form must hold one of kKotTypes. The match is exact, so a stored "bar" in lower case
        // also opens as "Kitchen".
        form.kotType = std::find(kKotTypes.begin(), kKotTypes.end(), p.kotType) != kKotTypes.end()
                           ? p.kotType
                           : std::string("Kitchen");
        form.kotEnabled = p.kotEnabled;
        form.tokenEnabled = p.tokenEnabled;
        form.taxIncluded = p.taxIncluded;
    }
    // Runs after the product's fields are copied, so an item saved as loose under another preset
    // still opens here as a pack in pcs with no source.
    if (form.clothing()) {
        form.unit = "pcs";
        form.stockMode = std::string(BillingProductStockMode::pack);
        form.stockSourceProductId.clear();
    }
    return form;
}

bool ProductForm::clothing() const
{
    return preset == "clothing";
}

bool ProductForm::usesKot() const
{
    return businessPresetUsesKot(preset);
}

bool ProductForm::allowsMeasuredStock() const
{
    return stock_quantity::businessPresetAllowsMeasuredStock(preset);
}

// loose() is built on this method, so code that asks for the mode should come here and not read
// stockMode, which can hold a value that clothing overrides.
std::string ProductForm::effectiveStockMode() const
{
    return clothing() ? std::string(BillingProductStockMode::pack) : stockMode;
}

bool ProductForm::isKitchenKotProduct() const
{
    // The preset is tested too, because kotEnabled can stay on in a form whose preset has no KOT.
    return usesKot() && kotEnabled && text_utils::toLowerAscii(text_utils::trim(kotType)) == "kitchen";
}

bool ProductForm::acceptsBarcode() const
{
    return !loose() && !isKitchenKotProduct();
}

bool ProductForm::offersLooseChoice() const
{
    return allowsMeasuredStock() || loose();
}

void ProductForm::chooseCountPack()
{
    stockMode = std::string(BillingProductStockMode::pack);
    stockSourceProductId.clear();
}

void ProductForm::chooseLoose()
{
    stockMode = std::string(BillingProductStockMode::loose);
}

// An empty choice changes nothing. Otherwise the source goes, since it was picked to fit the
// previous unit and may fail check 9 with the new one.
void ProductForm::chooseUnit(std::string_view choice)
{
    if (choice.empty())
        return;
    unit = std::string(choice);
    stockSourceProductId.clear();
}

std::vector<std::string> productCategoryChoices(BillingRecordSpan<BillingProduct> products)
{
    // The set decides whether a category is new and the vector keeps the order; both start with
    // "General" so that a product's own "General" is not added twice.
    std::set<std::string> seen{"General"};
    std::vector<std::string> choices{"General"};
    for (const BillingRecordPtr<BillingProduct>& product : products) {
        std::string category = text_utils::trim(product->category);
        if (!category.empty() && seen.insert(category).second)
            choices.push_back(std::move(category));
    }
    // "General" is sorted among the others and not pinned to the top. "Drinks" and "drinks" are
    // separate choices that compare equal, so the stable sort leaves them in the order they were
    // met.
    std::stable_sort(choices.begin(), choices.end(), [](const std::string& a, const std::string& b) {
        return fuzzy_search::detail::compareLowerCased(a, b) < 0;
    });
    return choices;
}

std::vector<BillingRecordPtr<BillingProduct>> sourcePackCandidates(
    BillingRecordSpan<BillingProduct> products, std::string_view editedId,
    std::string_view looseUnit)
{
    std::vector<BillingRecordPtr<BillingProduct>> candidates;
    // The pack size and unit conditions mirror checks 8 and 9 of saveProductForm, so the two
    // places must change together. The loose unit is the first argument and the pack unit the
    // second.
    for (const BillingRecordPtr<BillingProduct>& product : products)
        if (product->id != editedId && stock_quantity::isStockManagedProduct(*product) && product->packSize > 0
            && stock_quantity::canDeductUnitFromPack(looseUnit, product->packUnit))
            candidates.push_back(product);
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return text_utils::toLowerAscii(a->name) < text_utils::toLowerAscii(b->name);
    });
    return candidates;
}

// Works in three stages: read all fields, run the checks in order, then build the product. The
// build dereferences optionals that the checks have proved to be filled, so a check cannot be
// removed or moved below the build alone.
ProductFormResult saveProductForm(const ProductForm& form, BillingRecordSpan<BillingProduct> products,
                                  const std::string& newId)
{
    const std::string editedId = form.editing ? form.editing->id : std::string();
    const std::string name = text_utils::trim(form.name);
    std::string category = text_utils::trim(form.category);
    if (category.empty())
        category = "General";
    const std::string barcode = form.acceptsBarcode() ? stock_quantity::normalizeBarcode(form.barcode) : "";
    const std::optional<double> salePrice = readDecimalInput(form.salePrice);
    const std::optional<double> purchasePrice = readDecimalInput(form.purchasePrice);
    const std::optional<double> counterMinimum = readZeroWhenBlank(form.counterMinimum);
    const std::optional<double> godownMinimum = readZeroWhenBlank(form.godownMinimum);
    const std::optional<double> taxRate = readZeroWhenBlank(form.taxRate);
    const std::optional<double> cessRate = readZeroWhenBlank(form.cessRate);
    // Blank or unreadable text reads as 0 here; checks 6 and 7 then decide whether 0 is acceptable
    // for the stock type.
    const double packSize = form.clothing() ? 0.0 : readDecimalInput(form.packSize).value_or(0.0);
    const double deduction = readDecimalInput(form.deductionQuantity).value_or(0.0);
    const std::string unit = form.clothing() ? std::string("pcs") : form.unit;
    const std::string stockMode = form.effectiveStockMode();
    const bool loose = stockMode == BillingProductStockMode::loose;
    const bool kotEnabled = form.usesKot() && form.kotEnabled;
    const std::string taxCategory = BillingTaxCategory::normalize(form.taxCategory);

    // Check numbers start at 1 and the message array at 0, so fail(1) takes message 0.
    const auto fail = [](int check) {
        return ProductFormResult{std::nullopt, check, std::string(kProductFormCheckMessages[std::size_t(check - 1)])};
    };
    if (name.empty() || !salePrice || *salePrice <= 0)
        return fail(1);
    // An empty barcode is not compared, so any number of products can go without one. Skipping the
    // edited id lets a product keep its own barcode.
    if (!barcode.empty())
        for (const BillingRecordPtr<BillingProduct>& other : products)
            if (other->id != editedId && stock_quantity::barcodeMatches(*other, barcode))
                return fail(2);
    // Loose items skip this check because their minimums are saved as 0 whatever the fields say.
    if (!loose && (!counterMinimum || *counterMinimum < 0 || !godownMinimum || *godownMinimum < 0))
        return fail(3);
    if (packSize < 0 || deduction < 0)
        return fail(4);
    // Both ends are allowed: 0 and 100 pass, 100.5 fails. The rates are checked even when the tax
    // category is none.
    const auto validRate = [](const std::optional<double>& rate) { return rate && *rate >= 0 && *rate <= 100; };
    if (!validRate(taxRate) || !validRate(cessRate))
        return fail(5);
    if (!loose && form.allowsMeasuredStock() && stock_quantity::unitRequiresMeasuredSize(unit) && !(packSize > 0))
        return fail(6);
    if (loose && !(deduction > 0))
        return fail(7);
    // The source is optional for a loose item. Checks 8 and 9 apply only when the id is found
    // among the products.
    if (loose && !form.stockSourceProductId.empty()) {
        const auto source = std::find_if(products.begin(), products.end(), [&](const auto& product) {
            return product->id == form.stockSourceProductId;
        });
        if (source != products.end()) {
            if (!((*source)->packSize > 0))
                return fail(8);
            if (!stock_quantity::canDeductUnitFromPack(unit, (*source)->packUnit))
                return fail(9);
        }
    }

    BillingProduct product;
    product.id = form.editing ? form.editing->id : newId;
    product.name = name;
    product.category = category;
    product.unit = unit;
    product.barcode = barcode;
    product.salePrice = *salePrice;
    product.purchasePrice = loose ? std::nullopt : purchasePrice;
    // Stock counts come from the edited product and not from the form, so saving an edit leaves
    // them as they were when the form was opened. A new product starts at 0.
    product.counterStock = form.editing ? form.editing->counterStock : 0;
    product.godownStock = form.editing ? form.editing->godownStock : 0;
    // The optional minimums are read only for pack items, the case in which check 3 made sure they
    // hold a value.
    product.counterMinimumStock = loose ? 0 : *counterMinimum;
    product.godownMinimumStock = loose ? 0 : *godownMinimum;
    product.stockMode = stockMode;
    product.packSize = loose ? 0 : packSize;
    product.packUnit = unit;
    product.stockSourceProductId = loose ? form.stockSourceProductId : std::string();
    product.stockDeductionQuantity = loose ? deduction : 0;
    product.kotEnabled = kotEnabled;
    product.kotType = form.kotType;
    product.tokenEnabled = form.tokenEnabled;
    product.hsnCode = text_utils::toUpperAscii(text_utils::trim(form.hsn));
    product.taxCategory = taxCategory;
    // Without tax, typed rates are dropped: a form with 18 in the tax field and category none
    // saves 0, and the price counts as tax included.
    const bool noTax = taxCategory == BillingTaxCategory::none;
    product.taxRate = noTax ? 0 : *taxRate;
    product.cessRate = noTax ? 0 : *cessRate;
    product.taxIncluded = noTax ? true : form.taxIncluded;
    // Check number 0 with an empty message marks success.
    return {std::move(product), 0, {}};
}

std::string productTypeHint(bool loose, std::string_view unit)
{
    // Loose is tested first, so the measured and count hints are reached only for pack items.
    if (loose)
        return "Loose item has no separate stock. It deducts " + std::string(unit)
               + " from a selected source pack while billing.";
    if (stock_quantity::unitRequiresMeasuredSize(unit))
        return "Measured pack keeps stock as full packs plus loose balance. Example: 180ml bottle can become 0.90 "
               "after selling 90ml.";
    return "Count item keeps simple quantity stock. Example: 10 pcs sold as 10, no pack size needed.";
}

} // namespace billing_dashboard_screen
