/*
 * Prints the party list and the sold items report as receipt lines, with the caller's profile used
 * as it was handed over. An empty list is refused first; then guardedJob checks for a printer, the
 * lines are built with the current time, and printReceiptLines picks raw bytes or plain text.
 */
#include "services/printer_service/printer_service.h"

#include "models/billing_date_time.h"
#include "services/print_design/designed_receipt_builders.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/designed_profile.h"
#include "services/printer_service/report_receipt_lines.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/windows_print_service.h"

using namespace printer_detail;

bool PrinterService::printBillingPartyList(const BillingPrintProfile& profile,
                                           const std::vector<BillingPartyPrintRow>& rows,
                                           const std::string& filterLabel, const std::string& title)
{
    // Tested outside guardedJob, so an empty report leaves the selected printer and the connection
    // flag untouched.
    if (rows.empty())
        return false;
    return guardedJob("Billing party list print failed: ", [&] {
        printReceiptLines(
            billingPartyListLines(profile, getStoreLabel(), rows, filterLabel, title, BillingDateTime::now()),
            &profile);
    });
}

bool PrinterService::printBillingSoldItemsReport(const BillingPrintProfile& profile, const std::string& periodLabel,
                                                 const std::vector<BillingSalesPrintRow>& rows, double totalAmount,
                                                 double totalQuantity)
{
    if (rows.empty())
        return false;
    // Capturing by reference works because guardedJob runs the lambda before it returns.
    return guardedJob("Billing sold items report print failed: ", [&] {
        printReceiptLines(billingSoldItemsLines(profile, getStoreLabel(), periodLabel, rows, totalAmount,
                                                totalQuantity, BillingDateTime::now()),
                          &profile);
    });
}
