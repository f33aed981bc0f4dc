/*
 * Holds the chosen printer and the connection flag behind one mutex and sends receipt lines to
 * Windows. A receipt job reads the stored printer name, lets the engine setting pick between raw
 * ESC/POS bytes and plain text, and moves on to plain text when the raw job fails without timing
 * out. Success sets the flag; a final failure leaves as PrintDispatchError, which guardedJob turns
 * into false and a cleared flag.
 */
#include "services/printer_service/printer_service.h"

#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/escpos_bytes.h"
#include "services/printer_service/plain_text_receipt.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/windows_print_service.h"

#include <exception>

PrinterService& PrinterService::instance()
{
    static PrinterService service(WindowsPrintService::instance());
    return service;
}

PrinterService::PrinterService(std::shared_ptr<WindowsPrintService> windows) : windows_(std::move(windows)) {}

std::optional<PrinterDevice> PrinterService::selectedPrinter() const
{
    std::lock_guard lock(mutex_);
    return selectedPrinter_;
}

bool PrinterService::isConnected() const
{
    std::lock_guard lock(mutex_);
    return isConnected_;
}

void PrinterService::setConnected(bool connected)
{
    // The mutex is not recursive, so a caller must not hold it here; the print methods call this
    // after the job, with no lock held.
    std::lock_guard lock(mutex_);
    isConnected_ = connected;
}

WindowsPrintService& PrinterService::windowsPrintService() const
{
    return *windows_;
}

bool PrinterService::verifyPrinterConnection()
{
    // Loaded before the lock is taken, so readers of the state do not wait for the lookup.
    const std::optional<std::string> name = WindowsPrintService::loadSelectedPrinterName();
    std::lock_guard lock(mutex_);
    if (name) {
        selectedPrinter_ = PrinterDevice{*name};
        isConnected_ = true;
        return true;
    }
    selectedPrinter_.reset();
    isConnected_ = false;
    return false;
}

std::optional<std::string> PrinterService::printerAccessProblem()
{
    if (verifyPrinterConnection())
        return std::nullopt;
    // The name is read again: another window may have chosen a printer
    // in the meantime.
    const std::optional<std::string> name = WindowsPrintService::loadSelectedPrinterName();
    if (!name)
        return std::string(kNoPrinterMessage);
    return std::string(kPrinterUnavailablePrefix) + *name;
}

bool PrinterService::takesEscPos(std::string_view printEngine, const std::optional<std::string>& printer)
{
    // An explicit "thermalRaw" wins even without a printer, so printReceiptLinesBy tests the name
    // itself before it sends. Engines other than the two named here, such as "auto", leave the
    // choice to isThermalPrinter.
    if (printEngine == "thermalRaw")
        return true;
    if (printEngine == "windowsGraphics" || !printer)
        return false;
    return windows_->isThermalPrinter(*printer);
}

bool PrinterService::printsDrawnReportsRaw(const BillingPrintProfile& profile)
{
    if (profile.useThermalRawPrinting())
        return true;
    if (profile.useWindowsGraphicsPrinting())
        return false;
    const std::optional<std::string> printer = WindowsPrintService::loadSelectedPrinterName();
    return printer && windows_->isRawQueue(*printer);
}

void PrinterService::printReceiptLines(const std::vector<PrintLine>& lines, const BillingPrintProfile* profile)
{
    // The view points into the caller's profile, which must stay alive until the job returns.
    printReceiptLinesBy(lines, profile, profile ? std::string_view(profile->windowsPrintMode) : "auto");
}

void PrinterService::printReceiptLinesBy(const std::vector<PrintLine>& lines, const BillingPrintProfile* profile,
                                         std::string_view printEngine)
{
    const std::optional<std::string> printer = WindowsPrintService::loadSelectedPrinterName();
    const bool tryEscPos = takesEscPos(printEngine, printer);

    if (printer && tryEscPos) {
        try {
            const printer_detail::Bytes bytes = printer_detail::buildWindowsThermalReceiptBytes(lines, profile);
            const WindowsPrintResult sent = windows_->printRawBytes(bytes, kReceiptJobName, *printer);
            if (sent.success) {
                setConnected(true);
                return;
            }
            // A job that timed out may still come out of the printer; the
            // plain text would then print the receipt a second time.
            if (sent.message == WindowsPrintService::kRawTimeoutMessage)
                throw PrintDispatchError(sent.message);
            print_debug_log::write("Windows thermal raw receipt failed, falling back: " + sent.message);
        } catch (const PrintDispatchError&) {
            // PrintDispatchError is itself a std::exception: without this handler the next one
            // would log the timeout and carry on to the plain text.
            throw;
        } catch (const std::exception& error) {
            print_debug_log::write(std::string("Windows thermal receipt build failed: ") + error.what());
        }
    }

    // Reached without a stored printer, with an engine that takes no ESC/POS, or after a raw
    // attempt that failed for a reason other than the timeout.
    const std::string text = printer_detail::printLinesToPlainText(lines, printer_detail::plainTextLineWidth(profile));
    const WindowsPrintOptions options = profile ? profile->windowsOptions() : WindowsPrintOptions::defaults();
    const WindowsPrintResult sent = windows_->printText(text, kReceiptJobName, options);
    if (!sent.success)
        throw PrintDispatchError(sent.message);
    setConnected(true);
}
