/*
 * Prints bills and sales returns, either as a designed page or as receipt lines. Both run inside
 * guardedJob, which checks for a printer first and turns exceptions into false; inside it the
 * profile is resolved and its designer setting picks the road. They differ when the designed page
 * fails: the bill ends there, while the return goes on to receipt lines.
 */
#include "services/printer_service/printer_service.h"

#include "models/billing_bill_records.h"
#include "services/print_design/designed_receipt_builders.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/bill_receipt_lines.h"
#include "services/printer_service/designed_profile.h"
#include "services/printer_service/receipt_text_kit.h"
#include "services/printer_service/return_receipt_lines.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/windows_print_service.h"
#include "models/billing_purchase_records.h"

using namespace printer_detail;

bool PrinterService::printBillingReceipt(const BillingBill& bill, const BillingPrintProfile* profile,
                                         const std::string& slotLabel, const std::string& title,
                                         const std::optional<std::string>& qrData)
{
    return guardedJob("Billing receipt print failed: ", [&] {
        const BillingPrintProfile resolved = resolveActivePrintProfile(profile);
        const std::string storeLabel = getStoreLabel();
        const std::string slotText = receiptSlotText(bill, slotLabel);
        if (resolved.useDesignerReceiptTemplate()) {
            const std::string json = DesignedReceiptBuilders::buildBillingReceiptJson(
                bill, designedReceiptProfile(resolved), qrData, slotText, storeLabel,
                resolved.designerReceiptTemplateFor(bill), title);
            // printDesignedPage throws when the job fails, so neither the return nor the receipt
            // lines below are reached, and guardedJob yields false.
            printDesignedPage(json, "Pelmar Bill " + std::to_string(bill.billNumber), resolved);
            return;
        }
        printReceiptLines(billingReceiptLines(bill, resolved, slotText, storeLabel, title, qrData), &resolved);
    });
}

bool PrinterService::printBillingSalesReturn(const BillingSalesReturn& salesReturn, const BillingPrintProfile* profile)
{
    return guardedJob("Billing sales return print failed: ", [&] {
        const BillingPrintProfile resolved = resolveActivePrintProfile(profile);
        const std::string storeLabel = getStoreLabel();
        if (resolved.useDesignerReceiptTemplate()) {
            const std::string json =
                DesignedReceiptBuilders::buildSalesReturnJson(designedReceiptProfile(resolved), salesReturn, storeLabel);
            // Calls the Windows service directly and looks at the result, because
            // printDesignedPage would throw and end the job before the fallback could run.
            const WindowsPrintResult sent = windows_->printDesignJson(
                json, "Pelmar Return " + std::to_string(salesReturn.originalBillNumber), resolved.windowsOptions());
            if (sent.success) {
                setConnected(true);
                return;
            }
            print_debug_log::write("Billing sales return design print failed, using fallback: " + sent.message);
        }
        // Runs for a profile without the designer style and after a failed designed page; an
        // exception from here ends the whole job as false.
        printReceiptLines(salesReturnReceiptLines(salesReturn, resolved, storeLabel), &resolved);
    });
}
