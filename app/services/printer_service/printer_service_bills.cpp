#include "services/printer_service/printer_service.h"

#include "services/billing_store/billing_bill_records.h"
#include "services/print_design/designed_receipt_builders.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/bill_receipt_lines.h"
#include "services/printer_service/designed_profile.h"
#include "services/printer_service/receipt_text_kit.h"

using namespace printer_detail;

bool PrinterService::printBillingReceipt(const BillingBill& bill, const BillingPrintProfile* profile,
                                         const std::string& slotLabel, const std::string& title,
                                         const std::optional<std::string>& qrData)
{
    if (!verifyPrinterConnection())
        return false;
    try {
        const BillingPrintProfile resolved = resolveActivePrintProfile(profile);
        const std::string storeLabel = getStoreLabel();
        const std::string slotText = receiptSlotText(bill, slotLabel);
        if (resolved.useDesignerReceiptTemplate()) {
            const std::string json = DesignedReceiptBuilders::buildBillingReceiptJson(
                bill, designedReceiptProfile(resolved), qrData, slotText, storeLabel,
                resolved.designerReceiptTemplateFor(bill), title);
            printDesignedPage(json, "Pelmar Bill " + std::to_string(bill.billNumber), resolved);
            return true;
        }
        printReceiptLines(billingReceiptLines(bill, resolved, slotText, storeLabel, title, qrData), &resolved);
        return true;
    } catch (const std::exception& error) {
        return failedJob("Billing receipt print failed: ", error);
    }
}
