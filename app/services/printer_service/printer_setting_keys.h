/*
 * Gives the code that stores printer settings and the code that loads them one shared spelling for
 * the preference keys. The keys are compile-time views of string literals, so nothing is allocated
 * and a view stays valid for the whole run of the program. Code that needs one setting uses its
 * named constant, while a loop over the array at the end reaches the full set. The array repeats
 * the names in the order of their declarations, so a key added or removed here has to be changed
 * there too.
 */
#pragma once

#include <array>
#include <string_view>

// The preference keys of the printer settings: the field name behind the
// "billingPrinter" prefix, first letter in upper case. The settings write all
// 42; the print service reads all but the three UPI keys before each job.
namespace printer_setting_keys {

// The text on the right is what a stored setting is filed under. The C++ name can be changed
// freely, but a changed text no longer finds the value saved under the old one. Being inline, a
// constant can be included in many source files and still be one object.
inline constexpr std::string_view upiId = "billingPrinterUpiId";
inline constexpr std::string_view payeeName = "billingPrinterPayeeName";
inline constexpr std::string_view qrOnEstimate = "billingPrinterQrOnEstimate";
inline constexpr std::string_view paperSize = "billingPrinterPaperSize";
inline constexpr std::string_view windowsPrintMode = "billingPrinterWindowsPrintMode";
inline constexpr std::string_view shopName = "billingPrinterShopName";
inline constexpr std::string_view address = "billingPrinterAddress";
inline constexpr std::string_view mobile = "billingPrinterMobile";
inline constexpr std::string_view logoPath = "billingPrinterLogoPath";
// A switch with its own key beside the path, so a path can stay stored while the switch is off.
inline constexpr std::string_view logoEnabled = "billingPrinterLogoEnabled";
inline constexpr std::string_view logoWidth = "billingPrinterLogoWidth";
inline constexpr std::string_view footerText = "billingPrinterFooterText";
inline constexpr std::string_view showStoreUid = "billingPrinterShowStoreUid";
inline constexpr std::string_view showTaxBreakup = "billingPrinterShowTaxBreakup";
inline constexpr std::string_view templateStyle = "billingPrinterTemplateStyle";
inline constexpr std::string_view showBillNumber = "billingPrinterShowBillNumber";
inline constexpr std::string_view showSlotLabel = "billingPrinterShowSlotLabel";
inline constexpr std::string_view showBillDateTime = "billingPrinterShowBillDateTime";
inline constexpr std::string_view showPartyName = "billingPrinterShowPartyName";
inline constexpr std::string_view showPaymentStatus = "billingPrinterShowPaymentStatus";
inline constexpr std::string_view showItemSerial = "billingPrinterShowItemSerial";
inline constexpr std::string_view showItemRate = "billingPrinterShowItemRate";
inline constexpr std::string_view showItemTotal = "billingPrinterShowItemTotal";
inline constexpr std::string_view customReceiptTemplate = "billingPrinterCustomReceiptTemplate";
inline constexpr std::string_view designerReceiptTemplate = "billingPrinterDesignerReceiptTemplate";
inline constexpr std::string_view estimateReceiptTemplate = "billingPrinterEstimateReceiptTemplate";
inline constexpr std::string_view salesReturnTemplate = "billingPrinterSalesReturnTemplate";
inline constexpr std::string_view stockReportTemplate = "billingPrinterStockReportTemplate";
inline constexpr std::string_view kotTemplate = "billingPrinterKotTemplate";
inline constexpr std::string_view gtcTemplate = "billingPrinterGtcTemplate";
inline constexpr std::string_view tokenReceiptTemplate = "billingPrinterTokenReceiptTemplate";
inline constexpr std::string_view tokenSummaryTemplate = "billingPrinterTokenSummaryTemplate";
inline constexpr std::string_view uppercaseItemNames = "billingPrinterUppercaseItemNames";
inline constexpr std::string_view kotLargeItems = "billingPrinterKotLargeItems";
inline constexpr std::string_view lineWidthChars = "billingPrinterLineWidthChars";
inline constexpr std::string_view thermalAutoCut = "billingPrinterThermalAutoCut";
inline constexpr std::string_view thermalLeftOffsetChars = "billingPrinterThermalLeftOffsetChars";
inline constexpr std::string_view windowsFontSize = "billingPrinterWindowsFontSize";
// One key a side, so a store can hold some margins and lack others.
inline constexpr std::string_view marginLeft = "billingPrinterMarginLeft";
inline constexpr std::string_view marginRight = "billingPrinterMarginRight";
inline constexpr std::string_view marginTop = "billingPrinterMarginTop";
// The array below has its size written out. A 43rd key added to its list without raising the size
// does not compile, but a size larger than the list does: the spare places become empty views, and
// a loop over the array would then use an empty key.
inline constexpr std::string_view marginBottom = "billingPrinterMarginBottom";

// All 42, in the order the settings write them.
inline constexpr std::array<std::string_view, 42> all = {
    upiId, payeeName, qrOnEstimate, paperSize, windowsPrintMode, shopName, address, mobile, logoPath,
    logoEnabled, logoWidth, footerText, showStoreUid, showTaxBreakup, templateStyle, showBillNumber,
    showSlotLabel, showBillDateTime, showPartyName, showPaymentStatus, showItemSerial, showItemRate,
    showItemTotal, customReceiptTemplate, designerReceiptTemplate, estimateReceiptTemplate, salesReturnTemplate,
    stockReportTemplate, kotTemplate, gtcTemplate, tokenReceiptTemplate, tokenSummaryTemplate,
    uppercaseItemNames, kotLargeItems, lineWidthChars, thermalAutoCut, thermalLeftOffsetChars, windowsFontSize,
    marginLeft, marginRight, marginTop, marginBottom};

} // namespace printer_setting_keys
