#pragma once

#include "services/printer_service/billing_print_profile.h"

#include <optional>
#include <string>
#include <string_view>

// The stored printer settings of the billing dashboard: 42 fields, each under
// its own preference key (printer_setting_keys): the 39 a print profile
// carries and the three UPI fields of the estimate's payment code. A value:
// the dashboard replaces it whole after a load or a save.
struct BillingPrinterSettings : BillingPrintProfile
{
    static constexpr std::string_view kPayeeFallback = "PELMAR";
    // The payee address a UPI link carries when the shop has set none. A
    // link to it pays no one, so it is never printed as a payable code.
    static constexpr std::string_view kPlaceholderUpiId = "yourupi@bank";

    std::string upiId;
    std::string payeeName = std::string(kPayeeFallback);
    bool qrOnEstimate = false;

    // Every field at its default, the payee "PELMAR".
    static const BillingPrinterSettings& defaults();

    // Reads the 42 keys by their rules; `storeName` is the payee when none
    // is stored. A key that is missing, or holds something unreadable,
    // takes its own default; a number stored as a whole number, a decimal or
    // numeric text reads as that number. Writes nothing.
    static BillingPrinterSettings load(const std::optional<std::string>& storeName);

    // Writes all 42 keys, each normalised by its rule, in one write: all of
    // them are stored, or none. Saves run one at a time in the order they
    // were started, so the last edit wins. False when the preference file
    // could not be written; every key then keeps its old value.
    [[nodiscard]] bool save() const;

    BillingPrintProfile printProfile() const;
    // "upi://pay?pa=...&pn=...&am=...&cu=INR&tn=...", every value encoded.
    std::string buildUpiUri(std::string_view note, double amount) const;
    // Whether the UPI id can receive money: not blank, not the placeholder.
    bool hasPayableUpiId() const;

    bool operator==(const BillingPrinterSettings&) const = default;
};
