#pragma once

// The records of stock bought and of goods coming back: a purchase from a
// supplier, a return of purchased goods to the supplier, and a sales return or
// exchange against a saved bill. Readers are lenient (every field has a
// default) and the documents read their lines first, because the fallbacks of
// their amounts are computed from them.

#include "models/billing_bill_records.h"
#include "models/billing_date_time.h"
#include "models/billing_json.h"
#include "models/billing_value_sets.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One line of a purchase.
struct BillingPurchaseItem
{
    std::string productId;
    std::string productName;
    std::string unit = "pcs";
    // Neither quantity nor rate is clamped: they are kept as the supplier's
    // invoice gave them.
    double quantity = 0;
    double rate = 0;
    std::string hsnCode;
    std::string taxCategory = "none";
    double taxRate = 0;
    double cessRate = 0;
    bool taxIncluded = true;
    // The stored tax snapshot of the line.
    double taxableValue = 0;
    double taxAmount = 0;
    double cessAmount = 0;

    static BillingPurchaseItem fromJson(const BillingJson& json);
    BillingJson toJson() const;

    // Each field given replaces its own; product, name, unit, rate, HSN code
    // and taxIncluded are always kept. The purchase entry adds quantity this
    // way and the tax service stores a line's tax.
    struct CopyWith
    {
        std::optional<double> quantity = std::nullopt;
        std::optional<std::string> taxCategory = std::nullopt;
        std::optional<double> taxRate = std::nullopt;
        std::optional<double> cessRate = std::nullopt;
        std::optional<double> taxableValue = std::nullopt;
        std::optional<double> taxAmount = std::nullopt;
        std::optional<double> cessAmount = std::nullopt;
    };
    BillingPurchaseItem copyWith(const CopyWith& changes) const;

    // quantity × rate, plus tax and cess when the rate leaves them out.
    // Unrounded.
    double total() const;
};

// One line of a purchase return: the same keys and rules as a purchase line,
// kept as its own type so the two documents cannot be mixed up.
struct BillingPurchaseReturnItem
{
    std::string productId;
    std::string productName;
    std::string unit = "pcs";
    double quantity = 0;
    double rate = 0;
    std::string hsnCode;
    std::string taxCategory = "none";
    double taxRate = 0;
    double cessRate = 0;
    bool taxIncluded = true;
    double taxableValue = 0;
    double taxAmount = 0;
    double cessAmount = 0;

    static BillingPurchaseReturnItem fromJson(const BillingJson& json);
    BillingJson toJson() const;

    // quantity × rate, plus tax and cess when the rate leaves them out.
    // Unrounded.
    double total() const;
    // The stored taxable value when there is one, else quantity × rate.
    double inventoryCost() const;
};

// Goods bought from a supplier.
struct BillingPurchase
{
    std::string id;
    BillingDateTime date = BillingDateTime::now();
    std::string supplierId;
    std::string supplierName;
    // Where the goods went.
    std::string stockLocation = std::string(BillingStockLocation::godown);
    std::vector<BillingPurchaseItem> items;
    std::string invoiceNumber;
    std::string paymentMode = std::string(BillingPurchasePaymentMode::cash);
    double paidAmount = 0;
    std::string note;

    static BillingPurchase fromJson(const BillingJson& json);
    BillingJson toJson() const;

    // The sum of the line totals; 0 for no lines.
    double total() const;
    // What is still owed to the supplier, never below 0. Unrounded.
    double dueAmount() const;
    // The lines valued at their stored taxable value, or quantity × rate
    // where none is stored.
    double inventoryCost() const;
    // The tax and cess of the lines.
    double inputTaxAmount() const;
};

// Goods sent back to a supplier against a purchase.
struct BillingPurchaseReturn
{
    std::string id;
    BillingDateTime date = BillingDateTime::now();
    std::string originalPurchaseId;
    std::string originalInvoiceNumber;
    std::string supplierId;
    std::string supplierName;
    // Where the goods left from.
    std::string stockLocation = std::string(BillingStockLocation::godown);
    std::vector<BillingPurchaseReturnItem> items;
    std::string refundMode = std::string(BillingRefundMode::cash);
    double cashRefund = 0;
    double upiRefund = 0;
    std::string note;

    static BillingPurchaseReturn fromJson(const BillingJson& json);
    BillingJson toJson() const;

    double total() const;
    double inventoryCost() const;
    double inputTaxAmount() const;
};

// One line taken back from a customer.
struct BillingSalesReturnItem
{
    std::string productId;
    std::string stockSourceProductId;
    std::string productName;
    std::string category = "General";
    std::string unit = "pcs";
    double quantity = 0;
    double rate = 0;
    std::string hsnCode;
    std::string taxCategory = "none";
    double taxRate = 0;
    double cessRate = 0;
    bool taxIncluded = true;
    double taxableValue = 0;
    double taxAmount = 0;
    double cessAmount = 0;

    static BillingSalesReturnItem fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

// Goods taken back against a saved bill; an exchange when new lines go out in
// their place.
struct BillingSalesReturn
{
    std::string id;
    BillingDateTime date = BillingDateTime::now();
    std::string originalBillId;
    std::int64_t originalBillNumber = 0;
    std::optional<std::string> partyId;
    std::optional<std::string> partyName;
    std::vector<BillingSalesReturnItem> items;
    double subtotal = 0;
    double discountAmount = 0;
    double total = 0;
    std::string refundMode = std::string(BillingRefundMode::cash);
    double cashRefund = 0;
    double upiRefund = 0;
    std::vector<BillingBillItem> exchangeItems;
    double exchangeSubtotal = 0;
    double exchangeDiscountAmount = 0;
    double exchangeTotal = 0;
    std::string settlementMode = std::string(BillingRefundMode::cash);
    double cashReceived = 0;
    double upiReceived = 0;
    std::string note;

    static BillingSalesReturn fromJson(const BillingJson& json);
    BillingJson toJson() const;

    bool isExchange() const { return !exchangeItems.empty(); }
    // exchangeTotal − total to two decimals by text rounding: above 0 the
    // customer owes the difference, below 0 the shop does.
    double netExchangeDifference() const;
};
