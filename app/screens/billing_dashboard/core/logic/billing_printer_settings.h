#pragma once

#include "services/printer_service/billing_print_profile.h"
#include "services/printer_service/built_in_design_layout.h"

#include <optional>
#include <string>
#include <string_view>

// The stored printer settings of the billing dashboard: 42 fields, each under
// its own preference key (printer_setting_keys). A value: the dashboard
// replaces it whole after a load or a save.
struct BillingPrinterSettings
{
    static constexpr std::string_view kPayeeFallback = "PELMAR";
    // The payee address a UPI link carries when the shop has set none. A
    // link to it pays no one, so it is never printed as a payable code.
    static constexpr std::string_view kPlaceholderUpiId = "yourupi@bank";

    std::string upiId;
    std::string payeeName = std::string(kPayeeFallback);
    bool qrOnEstimate = false;
    std::string paperSize = "58mm";
    std::string windowsPrintMode = "auto";
    std::string shopName;
    std::string address;
    std::string mobile;
    std::string logoPath;
    bool logoEnabled = false;
    int logoWidth = 160;
    std::string footerText = "Thank you";
    bool showStoreUid = true;
    bool showTaxBreakup = true;
    std::string templateStyle = "compact";
    bool showBillNumber = true;
    bool showSlotLabel = true;
    bool showBillDateTime = true;
    bool showPartyName = true;
    bool showPaymentStatus = true;
    bool showItemSerial = false;
    bool showItemRate = true;
    bool showItemTotal = true;
    std::string customReceiptTemplate = BillingPrintProfile::defaultCustomReceiptTemplate();
    std::string designerReceiptTemplate = builtInDesignLayout(PrintLayoutKind::billReceipt);
    std::string estimateReceiptTemplate = builtInDesignLayout(PrintLayoutKind::estimate);
    std::string salesReturnTemplate = builtInDesignLayout(PrintLayoutKind::salesReturn);
    std::string stockReportTemplate = builtInDesignLayout(PrintLayoutKind::stockReport);
    std::string kotTemplate = builtInDesignLayout(PrintLayoutKind::kot);
    std::string gtcTemplate = builtInDesignLayout(PrintLayoutKind::gtc);
    std::string tokenReceiptTemplate = builtInDesignLayout(PrintLayoutKind::tokenReceipt);
    std::string tokenSummaryTemplate = builtInDesignLayout(PrintLayoutKind::tokenSummary);
    bool uppercaseItemNames = true;
    bool kotLargeItems = true;
    int lineWidthChars = 0;
    bool thermalAutoCut = true;
    int thermalLeftOffsetChars = 0;
    double windowsFontSize = 9.0;
    int marginLeft = 12;
    int marginRight = 12;
    int marginTop = 12;
    int marginBottom = 12;

    // Every field at its default, the payee "PELMAR".
    static const BillingPrinterSettings& defaults();

    // Reads the 42 keys by their rules; `storeName` is the payee when none
    // is stored. A key that is missing, or holds something unreadable,
    // takes its own default; a number stored as a whole number, a decimal or
    // numeric text reads as that number. Writes nothing.
    static BillingPrinterSettings load(const std::optional<std::string>& storeName);

    // Writes all 42 keys, each normalised by its rule. Saves run one at a
    // time in the order they were started, so the last edit wins. Throws
    // std::runtime_error when a write fails (keys written before it keep
    // their new values).
    void save() const;

    BillingPrintProfile printProfile() const;
    // "upi://pay?pa=...&pn=...&am=...&cu=INR&tn=...", every value encoded.
    std::string buildUpiUri(std::string_view note, double amount) const;
    // Whether the UPI id can receive money: not blank, not the placeholder.
    bool hasPayableUpiId() const;

    bool operator==(const BillingPrinterSettings&) const = default;
};
