#pragma once

// The catalogue and stock records: products, parties, the product change log,
// stock movements and godown-to-counter transfers, plus the tax categories
// that products and every kind of line carry.

#include "models/billing_date_time.h"
#include "models/billing_json.h"
#include "models/billing_value_sets.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The tax categories, stored as lower-case text. Not instantiable: it only
// names the values and turns any text into one of them.
class BillingTaxCategory
{
public:
    BillingTaxCategory() = delete;

    static constexpr std::string_view none = "none";
    static constexpr std::string_view gst = "gst";
    static constexpr std::string_view vat = "vat";

    // "gst" or "vat" only for exactly that text; anything else is "none".
    static std::string normalize(std::string_view category);
    // "GST", "VAT / State Tax" or "No Tax", for the normalised category.
    static std::string label(std::string_view category);
};

// One catalogue item: prices, stock at the counter and in the godown, how its
// sales take stock, kitchen and token flags, and tax data.
struct BillingProduct
{
    std::string id;
    std::string name;
    std::string category = "General";
    std::string unit = "pcs";
    std::string barcode;
    double salePrice = 0;
    // None when the cost is not known.
    std::optional<double> purchasePrice;
    // Stock is never clamped: a counter sold past its stock goes negative.
    double counterStock = 0;
    double godownStock = 0;
    double counterMinimumStock = 0;
    double godownMinimumStock = 0;
    std::string stockMode = std::string(BillingProductStockMode::pack);
    // Units of packUnit in one stock unit; 0 or less means none.
    double packSize = 0;
    std::string packUnit = "ml";
    // The product whose stock a sale takes; empty for the product itself.
    std::string stockSourceProductId;
    // Source stock one sold unit takes, in this product's unit; 0 or less
    // means one stock unit per sold unit.
    double stockDeductionQuantity = 0;
    bool kotEnabled = false;
    std::string kotType = "Kitchen";
    bool tokenEnabled = false;
    std::string hsnCode;
    std::string taxCategory = std::string(BillingTaxCategory::none);
    double taxRate = 0;
    double cessRate = 0;
    bool taxIncluded = true;

    static BillingProduct fromJson(const BillingJson& json);
    BillingJson toJson() const;

    // Each field given replaces the current one; a field left empty keeps
    // it, so a known purchase price cannot be cleared this way.
    struct CopyWith
    {
        std::optional<std::string> id = std::nullopt;
        std::optional<std::string> barcode = std::nullopt;
        std::optional<double> purchasePrice = std::nullopt;
        std::optional<double> counterStock = std::nullopt;
        std::optional<double> godownStock = std::nullopt;
    };
    BillingProduct copyWith(const CopyWith& changes) const;
};

// A supplier or a borrower (credit customer).
struct BillingParty
{
    std::string id;
    std::string name;
    std::string phone;
    std::string type = std::string(BillingPartyType::borrower);

    static BillingParty fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

// One entry of the product change log.
struct BillingProductLog
{
    std::string id;
    BillingDateTime time = BillingDateTime::now();
    std::string action = std::string(BillingProductLogAction::added);
    std::string productId;
    std::string productName;
    std::string details;

    static BillingProductLog fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

// A quantity of one product moved between stock locations; "purchase" is the
// supplier's side.
struct BillingStockMovement
{
    std::string id;
    BillingDateTime date = BillingDateTime::now();
    std::string productId;
    std::string productName;
    std::string unit = "pcs";
    double quantity = 0;
    std::string fromLocation = std::string(BillingStockLocation::godown);
    std::string toLocation = std::string(BillingStockLocation::godown);
    // "Purchase #<id>", "Purchase return #<id>" or "GTC #<id>".
    std::string reason;

    static BillingStockMovement fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

// One line of a godown-to-counter transfer.
struct BillingGtcItem
{
    std::string productId;
    std::string productName;
    std::string unit = "pcs";
    // Taken from the godown and added at the counter.
    double quantity = 0;

    static BillingGtcItem fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

// Several products moved from the godown to the counter at once.
struct BillingGtcTransfer
{
    std::string id;
    BillingDateTime date = BillingDateTime::now();
    std::vector<BillingGtcItem> items;

    static BillingGtcTransfer fromJson(const BillingJson& json);
    BillingJson toJson() const;

    // The sum of the lines' quantities, unrounded.
    double totalQuantity() const;
};
