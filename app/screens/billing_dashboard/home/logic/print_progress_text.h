#pragma once

#include <string>
#include <string_view>

namespace billing_home {

// The line under "Printing" while a document goes to a printer: "Sending KOT
// to Kitchen Printer...". Without a printer name it reads "printer".
std::string printProgressMessage(std::string_view document, std::string_view printerName);

} // namespace billing_home
