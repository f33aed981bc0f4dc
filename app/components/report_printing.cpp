/*
 * Turns billing data into print jobs that run on the long-work pool. Each entry point first
 * checks, on the calling thread, that a printer is ready and that there are rows; a refusal is a
 * future already finished with false. The data a job prints is copied into its lambda, so the
 * caller may drop its own at once. The print service is held by reference and must outlive the
 * job.
 */
#include "components/report_printing.h"

#include "components/snack_bar.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/printer_service.h"
#include "services/printer_service/receipt_text_kit.h"
#include "services/printer_service/report_receipt_lines.h"
#include "services/shell/long_work_pool.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/windows_print_service.h"

#include <QPointer>
#include <QPromise>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

constexpr int kNoPrinterMilliseconds = 4000;

// Lets a refusal reach the caller in the same form as a job's answer. The result has to go in
// before finish, and finish has to run before the promise is destroyed, since a promise dropped
// unfinished cancels its future.
QFuture<bool> answered(bool value)
{
    QPromise<bool> promise;
    promise.start();
    promise.addResult(value);
    promise.finish();
    return promise.future();
}

// Runs before any job is queued, because a snack bar may be shown only from the UI thread.
bool printerReady(PrinterService& service, QWidget* context)
{
    if (service.verifyPrinterConnection() && service.selectedPrinter())
        return true;
    if (context && context->isVisible())
        showSnackBar(context, QStringLiteral("Printer not connected"), kNoPrinterMilliseconds);
    return false;
}

} // namespace

QFuture<bool> printBillingStockReport(PrinterService& service, QWidget* context, const BillingPrintProfile& profile,
                                      const std::string& rangeLabel, const std::vector<BillingStockPrintRow>& rows,
                                      const std::string& title)
{
    // The printer is checked before the rows, so an empty report with no printer still shows the
    // message, while an empty report with a printer ends silently.
    if (!printerReady(service, context))
        return answered(false);
    if (rows.empty())
        return answered(false);
    // The stored settings are read here, on the thread that owns them.
    const BillingPrintProfile active = printer_detail::resolveActivePrintProfile(&profile);
    // Both profiles go to the job: the raw road prints with the active one, the drawn page and its
    // text fallback with the smaller-font one derived from it.
    const BillingPrintProfile stock = printer_detail::stockPrintProfileWithSmallerFont(active);
    return QtConcurrent::run(longWorkPool(), [&service, active, stock, rangeLabel, rows, title] {
        try {
            // Taken once, so the designed page and the fallback table carry the same time.
            const BillingDateTime now = BillingDateTime::now();
            // A printer on the raw road takes neither a drawn page nor the
            // smaller drawn font: the table goes at the receipt's own width.
            if (service.printsDrawnReportsRaw(active)) {
                service.printReceiptLines(printer_detail::billingStockReportLines(active, rangeLabel, rows, title, now),
                                          &active);
                return true;
            }
            // An unsuccessful result leads on to the text table. An exception thrown here goes to
            // the catch below instead and answers false without trying the table.
            const WindowsPrintResult designed = service.windowsPrintService().printDesignJson(
                printer_detail::stockReportDesignJson(stock, rangeLabel, rows, title, now), "Pelmar " + title,
                stock.windowsOptions());
            if (designed.success)
                return true;
            print_debug_log::write("Billing stock report design print failed, using fallback: " + designed.message);
            service.printReceiptLines(printer_detail::billingStockReportLines(stock, rangeLabel, rows, title, now),
                                      &stock);
            // True here means that the fallback call returned without an exception, even though
            // the designed page failed.
            return true;
        } catch (const std::exception& error) {
            // Left to escape, the exception would be kept in the future and thrown again at
            // whoever reads the result.
            print_debug_log::write(std::string("Billing stock report print failed: ") + error.what());
            return false;
        }
    });
}

QFuture<bool> printBillingLedger(PrinterService& service, QWidget* context, const BillingPrintProfile& profile,
                                 const printer_detail::BillingLedgerDocument& ledger)
{
    if (!printerReady(service, context))
        return answered(false);
    if (ledger.rows.empty())
        return answered(false);
    // Read before the job is queued and copied in, so the worker does not fetch it.
    const std::string storeLabel = printer_detail::getStoreLabel();
    // The profile is used as the caller gave it, without the step that resolves the active profile
    // for the stock report.
    return QtConcurrent::run(longWorkPool(), [&service, profile, ledger, storeLabel] {
        try {
            // The pointer is to the lambda's own copy of the profile, which lives until the job
            // ends.
            service.printReceiptLines(
                printer_detail::billingLedgerLines(profile, storeLabel, ledger, BillingDateTime::now()), &profile);
            return true;
        } catch (const std::exception& error) {
            print_debug_log::write(std::string("Billing ledger print failed: ") + error.what());
            return false;
        }
    });
}

QFuture<bool> printBillingPartyList(PrinterService& service, QWidget* context, const BillingPrintProfile& profile,
                                    const std::vector<BillingPartyPrintRow>& rows, const std::string& filterLabel,
                                    const std::string& title)
{
    if (!printerReady(service, context))
        return answered(false);
    if (rows.empty())
        return answered(false);
    // The service builds and prints this list itself, and its answer becomes the future's result
    // unchanged.
    return QtConcurrent::run(longWorkPool(), [&service, profile, rows, filterLabel, title] {
        return service.printBillingPartyList(profile, rows, filterLabel, title);
    });
}

QFuture<bool> printBillingSoldItemsReport(PrinterService& service, QWidget* context, const BillingPrintProfile& profile,
                                          const std::string& periodLabel, const std::vector<BillingSalesPrintRow>& rows,
                                          double totalAmount, double totalQuantity)
{
    if (!printerReady(service, context))
        return answered(false);
    if (rows.empty())
        return answered(false);
    const std::string storeLabel = printer_detail::getStoreLabel();
    return QtConcurrent::run(longWorkPool(), [&service, profile, storeLabel, periodLabel, rows, totalAmount,
                                              totalQuantity] {
        try {
            // The totals are passed on as given, not summed from the rows here, so the caller must
            // work them out from the same rows.
            service.printReceiptLines(printer_detail::billingSoldItemsLines(profile, storeLabel, periodLabel, rows,
                                                                            totalAmount, totalQuantity,
                                                                            BillingDateTime::now()),
                                      &profile);
            return true;
        } catch (const std::exception& error) {
            print_debug_log::write(std::string("Billing sold items report print failed: ") + error.what());
            return false;
        }
    });
}
