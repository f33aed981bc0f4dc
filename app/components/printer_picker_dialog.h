#pragma once

#include <optional>
#include <string>

class PrinterService;
class QWidget;

// "Select Windows Printer": the installed printers, the stored one checked,
// "Refresh", "Cancel" and "Use Printer". The chosen name, or none when the
// user cancelled or the calling screen closed before the list was read.
std::optional<std::string> showWindowsPrinterPickerDialog(PrinterService& service, QWidget* context);

// Lets the user pick the printer, stores it, makes the print service follow
// it at once and confirms in a snack bar while the screen is still shown. A
// choice that could not be stored leaves the stored printer and the one in
// use as they were, and the snack bar says it was not saved.
void selectPrinter(PrinterService& service, QWidget* context);
