/*
 * Passes token printing straight to the shared PrinterService on the calling thread, so a print
 * method returns only once the service call has ended. Both print methods stop when
 * checkPrinterConnected refuses. An audit print then returns the service's answer and lets its
 * exceptions through, while a summary print turns a std::exception into a log line, a disconnected
 * state and a message.
 */
#include "screens/token/service_token_printer.h"

#include "components/printer_access.h"
#include "components/printer_picker_dialog.h"
#include "components/snack_bar.h"
#include "services/printer_service/printer_service.h"
#include "services/windows_print_service/print_debug_log.h"

#include <QWidget>

ServiceTokenPrinter::ServiceTokenPrinter(PrinterService& service) : service_(service) {}

std::optional<std::string> ServiceTokenPrinter::selectedPrinter() const
{
    const std::optional<PrinterDevice> device = service_.selectedPrinter();
    if (!device)
        return std::nullopt;
    return device->name;
}

bool ServiceTokenPrinter::ensurePrinterAccess(QWidget* context)
{
    return ::ensurePrinterAccess(service_, context);
}

bool ServiceTokenPrinter::verifyPrinterConnection()
{
    return service_.verifyPrinterConnection();
}

void ServiceTokenPrinter::selectPrinter(QWidget* context)
{
    ::selectPrinter(service_, context);
}

bool ServiceTokenPrinter::printAuditToken(QWidget* context, const TokenEntry& entry, const std::string& title,
                                          const std::string& frameWord)
{
    if (!checkPrinterConnected(service_, context))
        return false;
    // Tested after the connection, so without a usable printer a voided token ends at the check
    // above and this message is not shown.
    if (entry.voided) {
        if (context && context->isVisible())
            showSnackBar(context, QStringLiteral("Voided tokens cannot be printed again"), 4000);
        return false;
    }
    // False can also mean no connection or a voided token, so the caller cannot tell the reason
    // from the result alone.
    return service_.printAuditToken(entry, title, frameWord);
}

void ServiceTokenPrinter::printSummary(QWidget* context, const std::vector<std::pair<std::string, int>>& itemQuantities,
                                       const std::string& scopeLabel, int tokenCount, double totalAmount)
{
    if (!checkPrinterConnected(service_, context))
        return;
    // The summary screen adds no message of its own, so a failed job is
    // told here rather than left to end the event loop.
    try {
        service_.printSummary(itemQuantities, nullptr, scopeLabel, tokenCount, totalAmount);
    } catch (const std::exception& error) {
        print_debug_log::write(std::string("Token summary print failed: ") + error.what());
        // The log line and this state change happen whether or not the widget is visible. An error
        // text of "no paper" is shown as "Token summary print failed: no paper".
        service_.setConnected(false);
        if (context && context->isVisible())
            showSnackBar(context, QStringLiteral("Token summary print failed: ") + QString::fromStdString(error.what()),
                         4000);
    }
}
