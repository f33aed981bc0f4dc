#pragma once

// The rules of the Add/Edit Product form without its widgets: what the form
// starts with, which parts it shows for the business preset and stock type,
// the products that may be a loose item's source pack, and the nine checks
// that turn the form into a finished product.

#include "models/billing_catalogue_records.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_dashboard_screen {

inline constexpr std::array<std::string_view, 7> kProductUnits = {"pcs", "kg", "gram", "ml", "plate", "bottle",
                                                                   "packet"};
inline constexpr std::array<std::string_view, 3> kKotTypes = {"Kitchen", "Bar", "Counter"};

// The check messages, in the order the checks run.
inline constexpr std::array<std::string_view, 9> kProductFormCheckMessages = {
    "Enter product name and sale price.",
    "Barcode is already used by another product.",
    "Enter valid minimum stock, or leave it blank.",
    "Measured stock values cannot be negative.",
    "Enter valid tax and cess rates.",
    "Enter the pack size for this stock item.",
    "Enter loose item size/deduction quantity.",
    "Set pack size on the selected source product first.",
    "Loose item unit must match the pack unit or be kg/gram compatible.",
};

// A decimal number as typed: trimmed, in plain or exponent form. Blank text,
// other text and values that are not finite (NaN, infinity) read as none.
std::optional<double> readDecimalInput(std::string_view text);

// Everything the form holds. Text fields keep their text while hidden, and
// Save reads them as they are.
struct ProductForm
{
    // The normalised business preset.
    std::string preset = "general";
    // The product being edited; none for a new one.
    std::optional<BillingProduct> editing;

    std::string name;
    std::string category = "General";
    std::string barcode;
    std::string salePrice;
    std::string purchasePrice;
    std::string counterMinimum;
    std::string godownMinimum;
    std::string packSize;
    std::string deductionQuantity;
    std::string hsn;
    std::string taxRate;
    std::string cessRate;

    std::string unit = "pcs";
    std::string stockMode = "pack";
    std::string stockSourceProductId;
    std::string taxCategory = "none";
    std::string kotType = "Kitchen";
    bool kotEnabled = false;
    bool tokenEnabled = false;
    bool taxIncluded = true;

    // The form of a new product, or of `product`, for the preset.
    static ProductForm start(const std::optional<BillingProduct>& product, std::string_view preset);

    bool clothing() const;
    bool usesKot() const;
    bool allowsMeasuredStock() const;
    // "pack" for clothing, else the chosen mode.
    std::string effectiveStockMode() const;
    bool loose() const { return effectiveStockMode() == BillingProductStockMode::loose; }
    bool isKitchenKotProduct() const;
    // Only stock items that are not kitchen orders carry a barcode.
    bool acceptsBarcode() const;
    // Whether the "Loose Deduction Item" chip is offered. Shops whose preset
    // hides the loose size field could never save a loose item, so there the
    // chip shows only for a product that is loose already (to switch it back).
    bool offersLooseChoice() const;

    // The chips and the unit: a chip or a new unit drops the source, "Loose"
    // keeps it.
    void chooseCountPack();
    void chooseLoose();
    void chooseUnit(std::string_view unit);
};

// "General" and every product's trimmed category, each once (case counts),
// by their lower-case forms.
std::vector<std::string> productCategoryChoices(BillingRecordSpan<BillingProduct> products);

// The products a loose item in `looseUnit` may take its stock from: stock
// items other than the edited one, with a pack size, whose pack unit the
// loose unit can be deducted from; by lower-case name.
std::vector<BillingRecordPtr<BillingProduct>> sourcePackCandidates(
    BillingRecordSpan<BillingProduct> products, std::string_view editedId,
    std::string_view looseUnit);

// The result of Save: the finished product, or the message of the first
// check that failed (with its number, 1 to 9).
struct ProductFormResult
{
    std::optional<BillingProduct> product;
    int failedCheck = 0;
    std::string message;
};

// Reads the form, runs the nine checks in order and builds the product. A new
// product takes `newId`.
ProductFormResult saveProductForm(const ProductForm& form, BillingRecordSpan<BillingProduct> products,
                                  const std::string& newId);

// The one-line hint under the type chips.
std::string productTypeHint(bool loose, std::string_view unit);

} // namespace billing_dashboard_screen
