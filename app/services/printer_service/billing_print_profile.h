#pragma once

#include "services/print_design/billing_print_design_layouts.h"
#include "services/windows_print_service/windows_print_options.h"

#include <string>
#include <string_view>

struct BillingBill;

// Everything a print job needs of the printer settings. Each field is fed by
// the preference key of the same name behind the "billingPrinter" prefix
// (`paperSize` by `billingPrinterPaperSize`). A value: build it whole, pass
// it by const reference.
struct BillingPrintProfile
{
    // The custom text template a profile starts with: 19 lines, each ended
    // by a line break.
    static const std::string& defaultCustomReceiptTemplate();
    // The profile of a shop that changed no setting.
    static const BillingPrintProfile& defaults();

    std::string shopName;
    std::string address;
    std::string mobile;
    std::string paperSize = "58mm";
    std::string windowsPrintMode = "auto";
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
    std::string customReceiptTemplate = defaultCustomReceiptTemplate();
    std::string designerReceiptTemplate = BillingPrintDesignLayouts::builtIn(BillingPrintDesignLayouts::Kind::billReceipt);
    std::string estimateReceiptTemplate = BillingPrintDesignLayouts::builtIn(BillingPrintDesignLayouts::Kind::estimate);
    std::string salesReturnTemplate = BillingPrintDesignLayouts::builtIn(BillingPrintDesignLayouts::Kind::salesReturn);
    std::string stockReportTemplate = BillingPrintDesignLayouts::builtIn(BillingPrintDesignLayouts::Kind::stockReport);
    std::string kotTemplate = BillingPrintDesignLayouts::builtIn(BillingPrintDesignLayouts::Kind::kot);
    std::string gtcTemplate = BillingPrintDesignLayouts::builtIn(BillingPrintDesignLayouts::Kind::gtc);
    std::string tokenReceiptTemplate = BillingPrintDesignLayouts::builtIn(BillingPrintDesignLayouts::Kind::tokenReceipt);
    std::string tokenSummaryTemplate = BillingPrintDesignLayouts::builtIn(BillingPrintDesignLayouts::Kind::tokenSummary);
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

    bool useDesignerReceiptTemplate() const { return templateStyle == "designer"; }
    bool useDetailedItemLayout() const { return templateStyle == "detailed"; }
    bool useClassicItemLayout() const { return templateStyle == "classic"; }
    bool useCustomReceiptTemplate() const { return templateStyle == "custom"; }
    bool useWindowsGraphicsPrinting() const { return windowsPrintMode == "windowsGraphics"; }
    bool useThermalRawPrinting() const { return windowsPrintMode == "thermalRaw"; }
    bool is58mm() const { return paperSize != "80mm"; }
    bool hasLogo() const;
    bool hasBusinessDetails() const;
    WindowsPrintOptions windowsOptions() const;
    // The estimate layout for an estimate, the bill layout for any other bill.
    const std::string& designerReceiptTemplateFor(const BillingBill& bill) const;

    bool operator==(const BillingPrintProfile&) const = default;
};
