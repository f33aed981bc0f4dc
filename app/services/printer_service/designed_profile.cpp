/*
 * Hands the designed-page builders the shop details, item name case and page layouts of a print
 * profile. The show switches, paper size and custom text template are not passed on, so values
 * built from the result cannot depend on them.
 */
#include "services/printer_service/designed_profile.h"

namespace printer_detail {

DesignedReceiptProfile designedReceiptProfile(const BillingPrintProfile& profile)
{
    // A setting the builders should newly follow has to be assigned here as well.
    DesignedReceiptProfile designed;
    designed.shopName = profile.shopName;
    designed.address = profile.address;
    designed.mobile = profile.mobile;
    designed.footerText = profile.footerText;
    designed.uppercaseItemNames = profile.uppercaseItemNames;
    designed.designerReceiptTemplate = profile.designerReceiptTemplate;
    designed.estimateReceiptTemplate = profile.estimateReceiptTemplate;
    designed.salesReturnTemplate = profile.salesReturnTemplate;
    designed.stockReportTemplate = profile.stockReportTemplate;
    designed.kotTemplate = profile.kotTemplate;
    designed.gtcTemplate = profile.gtcTemplate;
    designed.tokenReceiptTemplate = profile.tokenReceiptTemplate;
    designed.tokenSummaryTemplate = profile.tokenSummaryTemplate;
    return designed;
}

} // namespace printer_detail
