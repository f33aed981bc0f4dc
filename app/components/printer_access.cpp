/*
 * Both checks ask the print service first; on a no they show a four-second snack bar, but only
 * over a context that is non-null and visible, and answer false either way.
 */
#include "components/printer_access.h"

#include "components/snack_bar.h"
#include "services/printer_service/printer_service.h"

#include <QWidget>

bool ensurePrinterAccess(PrinterService& service, QWidget* context)
{
    const std::optional<std::string> problem = service.printerAccessProblem();
    if (!problem)
        return true;
    if (context && context->isVisible())
        showSnackBar(context, QString::fromStdString(*problem), 4000);
    return false;
}

bool checkPrinterConnected(PrinterService& service, QWidget* context)
{
    // A failed verification ends the check before the selection is read.
    if (service.verifyPrinterConnection() && service.selectedPrinter())
        return true;
    if (context && context->isVisible())
        showSnackBar(context, QStringLiteral("Printer not connected"), 4000);
    return false;
}
