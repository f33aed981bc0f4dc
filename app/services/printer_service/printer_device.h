#pragma once

#include <string>

// The chosen Windows printer as the rest of the program sees it. Only the
// print service makes one, from the stored printer name.
struct PrinterDevice
{
    std::string name;
    std::string address = "Windows printer";
    int type = 0;
    bool connected = true;

    bool operator==(const PrinterDevice&) const = default;
};
