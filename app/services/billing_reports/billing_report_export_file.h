#pragma once

#include <string>

// One exported file: its name and its bytes (held in a string, not text: a
// PDF is Latin-1, a CSV file UTF-8 without a signature).
struct BillingReportExportFile
{
    std::string fileName;
    std::string bytes;
};
