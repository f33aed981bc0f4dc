/*
 * Holds the one printer the process shares, behind a mutex, and lets a caller put another in its
 * place.
 */
#include "screens/token/token_printer.h"

#include "screens/token/printer_service_token_printer.h"
#include "services/printer_service/printer_service.h"

#include <mutex>

namespace {

std::mutex sharedMutex;
std::shared_ptr<TokenPrinter> sharedPrinter;

} // namespace

std::shared_ptr<TokenPrinter> TokenPrinter::shared()
{
    std::lock_guard lock(sharedMutex);
    // Built on first use, and again on the next call after setShared was given null.
    if (!sharedPrinter)
        sharedPrinter = std::make_shared<PrinterServiceTokenPrinter>(PrinterService::instance());
    return sharedPrinter;
}

void TokenPrinter::setShared(std::shared_ptr<TokenPrinter> printer)
{
    std::lock_guard lock(sharedMutex);
    sharedPrinter = std::move(printer);
}
