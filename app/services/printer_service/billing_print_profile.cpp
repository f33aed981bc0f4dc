/*
 * Holds the shared defaults of a print profile and the answers derived from its fields. defaults()
 * builds one profile from the member initialisers, and the custom template among them comes from
 * defaultCustomReceiptTemplate(). windowsOptions() hands the page, logo and thermal settings to
 * the Windows print service in one value.
 */
#include "services/printer_service/billing_print_profile.h"

#include "models/billing_bill_records.h"
#include "utils/text_utils.h"

const std::string& BillingPrintProfile::defaultCustomReceiptTemplate()
{
    // Built on the first call, so a profile created while other statics are still starting up can
    // already read it.
    static const std::string kTemplate =
        "[C][B]{shop_name}\n"
        "[C]{address}\n"
        "[C]Mobile: {mobile}\n"
        "--------------------------------\n"
        "[B]{title} #{bill_no} {slot}\n"
        "{date} {time}\n"
        "Party: {party}\n"
        "--------------------------------\n"
        "{{items}}\n"
        "{qty} x {item}\n"
        "Rate {rate}  Amt {line_total}\n"
        "{{/items}}\n"
        "--------------------------------\n"
        "Subtotal {subtotal}\n"
        "Discount {discount}\n"
        "Tax {total_tax}\n"
        "TOTAL {total}\n"
        "{payment_status}\n"
        "{footer}\n";
    return kTemplate;
}

const BillingPrintProfile& BillingPrintProfile::defaults()
{
    static const BillingPrintProfile kDefaults;
    return kDefaults;
}

bool BillingPrintProfile::hasLogo() const
{
    // A logo switched on with a path of only blanks counts as no logo.
    return logoEnabled && !text_utils::isBlank(logoPath);
}

bool BillingPrintProfile::hasBusinessDetails() const
{
    return !text_utils::isBlank(shopName) || !text_utils::isBlank(address) || !text_utils::isBlank(mobile);
}

WindowsPrintOptions BillingPrintProfile::windowsOptions() const
{
    WindowsPrintOptions options;
    options.fontSize = windowsFontSize;
    options.paperSize = paperSize;
    options.marginLeft = marginLeft;
    options.marginRight = marginRight;
    options.marginTop = marginTop;
    options.marginBottom = marginBottom;
    // Takes hasLogo() and not the raw flag, so the options never enable a logo whose path is
    // blank.
    options.logoEnabled = hasLogo();
    options.logoPath = logoPath;
    options.logoWidth = logoWidth;
    options.autoCut = thermalAutoCut;
    options.thermalLeftOffsetChars = thermalLeftOffsetChars;
    return options;
}

const std::string& BillingPrintProfile::designerReceiptTemplateFor(const BillingBill& bill) const
{
    // The match is exact: any other status, even "Estimate", takes the bill layout.
    return bill.status == "estimate" ? estimateReceiptTemplate : designerReceiptTemplate;
}
