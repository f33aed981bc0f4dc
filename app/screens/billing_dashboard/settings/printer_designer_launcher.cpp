#include "screens/billing_dashboard/settings/printer_designer_launcher.h"

#include "components/overlay_message.h"

namespace billing_dashboard_screen {

namespace {

std::optional<std::string> builtInDesigner(QWidget* context, const printer_settings::PrinterDesignerRequest&)
{
    // HOOK(template designer): the designer screen is wired here once it is
    // part of the build.
    showOverlayMessage(context, QStringLiteral("The template designer is not available in this build yet."));
    return std::nullopt;
}

PrinterDesignerLauncher& installedLauncher()
{
    static PrinterDesignerLauncher launcher;
    return launcher;
}

} // namespace

std::optional<std::string> launchPrinterDesigner(QWidget* context, const printer_settings::PrinterDesignerRequest& request)
{
    if (const PrinterDesignerLauncher& launcher = installedLauncher())
        return launcher(context, request);
    return builtInDesigner(context, request);
}

void setPrinterDesignerLauncher(PrinterDesignerLauncher launcher)
{
    installedLauncher() = std::move(launcher);
}

} // namespace billing_dashboard_screen
