#pragma once

#include "screens/designer/logic/designer_options.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace billing_dashboard_screen {

// Opens the template designer over `context` with the options of one
// document kind and waits until it closes: the saved layout text, or none
// when the user left without saving.
using PrinterDesignerLauncher =
    std::function<std::optional<std::string>(QWidget* context, const DesignerOptions&)>;

std::optional<std::string> launchPrinterDesigner(QWidget* context, const DesignerOptions& request);
// Replaces the designer the sheet opens (tests); an empty launcher restores
// the program's own.
void setPrinterDesignerLauncher(PrinterDesignerLauncher launcher);

} // namespace billing_dashboard_screen
