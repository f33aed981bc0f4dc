#pragma once

#include "screens/billing_dashboard/settings/logic/printer_template_previews.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace billing_dashboard_screen {

// Opens the template designer over `context` on one document kind's layout
// and waits until it closes: the saved layout text, or none when the user
// left without saving.
using PrinterDesignerLauncher =
    std::function<std::optional<std::string>(QWidget* context, const printer_settings::PrinterDesignerRequest&)>;

std::optional<std::string> launchPrinterDesigner(QWidget* context, const printer_settings::PrinterDesignerRequest& request);
// Replaces the designer the sheet opens (tests); an empty launcher restores
// the program's own.
void setPrinterDesignerLauncher(PrinterDesignerLauncher launcher);

} // namespace billing_dashboard_screen
