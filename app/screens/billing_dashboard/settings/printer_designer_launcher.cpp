/*
 * Opens the template designer through one replaceable function held in a function-local static;
 * while that function is empty, the program's own designer opens instead.
 */
#include "screens/billing_dashboard/settings/printer_designer_launcher.h"

#include "screens/designer/print_template_designer_screen.h"

namespace billing_dashboard_screen {

namespace {

PrinterDesignerLauncher& installedLauncher()
{
    static PrinterDesignerLauncher launcher;
    return launcher;
}

} // namespace

std::optional<std::string> launchPrinterDesigner(QWidget* context, const DesignerOptions& options)
{
    // An empty std::function tests false, so control falls through to the built-in designer.
    if (const PrinterDesignerLauncher& launcher = installedLauncher())
        return launcher(context, options);
    return openPrintTemplateDesigner(context, options);
}

void setPrinterDesignerLauncher(PrinterDesignerLauncher launcher)
{
    installedLauncher() = std::move(launcher);
}

} // namespace billing_dashboard_screen
