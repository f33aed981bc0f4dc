#pragma once

// Money that moves outside a bill (collections, supplier payments, expenses)
// and the cash drawer (day closes, staff shifts). Each is one list of the store
// snapshot.

#include "models/billing_date_time.h"
#include "models/billing_json.h"
#include "models/billing_value_sets.h"

#include <cstdint>
#include <optional>
#include <string>

// Money received from a borrower against what the borrower owes.
struct BillingCollection
{
    std::string id;
    BillingDateTime date = BillingDateTime::now();
    std::string borrowerId;
    // The borrower's name at the time, so a later rename does not rewrite history.
    std::string borrowerName;
    // Not clamped: corrections may be stored as negative amounts.
    double amount = 0;
    std::string paymentMode = std::string(BillingCollectionMode::cash);
    std::string note;

    static BillingCollection fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

// Money paid to a supplier against what the shop owes.
struct BillingSupplierPayment
{
    std::string id;
    BillingDateTime date = BillingDateTime::now();
    std::string supplierId;
    std::string supplierName;
    double amount = 0;
    std::string paymentMode = std::string(BillingCollectionMode::cash);
    std::string note;

    static BillingSupplierPayment fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

// Money spent by the shop outside purchases.
struct BillingExpense
{
    std::string id;
    BillingDateTime date = BillingDateTime::now();
    std::string category = "Other";
    // A blank title reads as the category, so every expense has something to show.
    std::string title = category;
    double amount = 0;
    std::string paymentMode = std::string(BillingCollectionMode::cash);
    std::string note;

    static BillingExpense fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

// A closed business day with its figures as they stood at closing. A business
// day that has one counts as closed.
struct BillingDayClose
{
    std::string id;
    BillingDateTime businessDate = BillingDateTime::now();
    // An unreadable closing time reads as the business date, never as "now",
    // so an old close does not look as if it had just been made.
    BillingDateTime closedAt = businessDate;
    double openingCash = 0;
    double expectedClosingCash = 0;
    double countedCash = 0;
    // Counted minus expected cash; negative when the drawer is short.
    double difference = 0;
    double cashSales = 0;
    double upiSales = 0;
    double creditSales = 0;
    double cashCollections = 0;
    double upiCollections = 0;
    double cashPurchasePayments = 0;
    double upiPurchasePayments = 0;
    double cashSupplierPayments = 0;
    double upiSupplierPayments = 0;
    double cashExpenses = 0;
    double upiExpenses = 0;
    std::int64_t paidBillCount = 0;
    std::int64_t creditBillCount = 0;
    std::int64_t purchaseCount = 0;
    std::int64_t collectionCount = 0;
    std::int64_t expenseCount = 0;
    std::int64_t supplierPaymentCount = 0;
    std::string note;

    static BillingDayClose fromJson(const BillingJson& json);
    BillingJson toJson() const;
};

// One staff member's cash-drawer shift; open while it has no closing time.
struct BillingStaffShift
{
    std::string id;
    std::string staffName = "Staff";
    BillingDateTime openedAt = BillingDateTime::now();
    double openingCash = 0;
    std::optional<BillingDateTime> closedAt;
    // None while the shift is open, in memory and in storage alike.
    std::optional<double> closingCash;
    std::string note;

    static BillingStaffShift fromJson(const BillingJson& json);
    BillingJson toJson() const;

    // The shift with its closing fields replaced and everything else kept;
    // closing a shift makes its record this way.
    BillingStaffShift copyWith(std::optional<BillingDateTime> closedAt, std::optional<double> closingCash,
                               std::string note) const;
};
