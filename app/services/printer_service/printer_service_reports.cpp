#include "services/printer_service/printer_service.h"

#include "services/billing_store/billing_date_time.h"
#include "services/print_design/designed_receipt_builders.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/designed_profile.h"
#include "services/printer_service/report_receipt_lines.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/windows_print_service.h"

using namespace printer_detail;

bool PrinterService::printBillingLedger(const std::string& name, const std::string& closingText,
                                        const std::string& periodLabel, const BillingPrintProfile& profile,
                                        const std::vector<BillingLedgerPrintRow>& rows, const std::string& title,
                                        const std::string& debitLabel, const std::string& creditLabel)
{
    if (!verifyPrinterConnection() || rows.empty())
        return false;
    try {
        printReceiptLines(billingLedgerLines(profile, getStoreLabel(), name, closingText, periodLabel, rows, title,
                                             {debitLabel, creditLabel}, BillingDateTime::now()),
                          &profile);
        return true;
    } catch (const std::exception& error) {
        return failedJob("Billing ledger print failed: ", error);
    }
}

bool PrinterService::printBillingStockReport(const BillingPrintProfile* profile, const std::string& rangeLabel,
                                             const std::vector<BillingStockPrintRow>& rows, const std::string& title)
{
    if (!verifyPrinterConnection() || rows.empty())
        return false;
    try {
        const BillingPrintProfile stock = stockPrintProfileWithSmallerFont(resolveActivePrintProfile(profile));
        const BillingDateTime now = BillingDateTime::now();
        std::vector<DesignedStockRow> designedRows;
        for (const BillingStockPrintRow& row : rows)
            designedRows.push_back({row.name, row.opening, row.received, row.sold, row.closing});
        const std::string json = DesignedReceiptBuilders::buildStockReportJson(designedReceiptProfile(stock),
                                                                               rangeLabel, designedRows, title, now);
        const WindowsPrintResult sent = windows_->printDesignJson(json, "Pelmar " + title, stock.windowsOptions());
        if (sent.success) {
            setConnected(true);
            return true;
        }
        print_debug_log::write("Billing stock report design print failed, using fallback: " + sent.message);
        printReceiptLines(billingStockReportLines(stock, rangeLabel, rows, title, now), &stock);
        return true;
    } catch (const std::exception& error) {
        return failedJob("Billing stock report print failed: ", error);
    }
}

bool PrinterService::printBillingPartyList(const BillingPrintProfile& profile,
                                           const std::vector<BillingPartyPrintRow>& rows,
                                           const std::string& filterLabel, const std::string& title)
{
    if (!verifyPrinterConnection() || rows.empty())
        return false;
    try {
        printReceiptLines(
            billingPartyListLines(profile, getStoreLabel(), rows, filterLabel, title, BillingDateTime::now()),
            &profile);
        return true;
    } catch (const std::exception& error) {
        return failedJob("Billing party list print failed: ", error);
    }
}

bool PrinterService::printBillingSoldItemsReport(const BillingPrintProfile& profile, const std::string& periodLabel,
                                                 const std::vector<BillingSalesPrintRow>& rows, double totalAmount,
                                                 double totalQuantity)
{
    if (!verifyPrinterConnection() || rows.empty())
        return false;
    try {
        printReceiptLines(billingSoldItemsLines(profile, getStoreLabel(), periodLabel, rows, totalAmount,
                                                totalQuantity, BillingDateTime::now()),
                          &profile);
        return true;
    } catch (const std::exception& error) {
        return failedJob("Billing sold items report print failed: ", error);
    }
}
