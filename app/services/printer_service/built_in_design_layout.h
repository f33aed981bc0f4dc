#pragma once

#include <array>
#include <string>

// The document kinds that can print as a designed page, each with a
// built-in layout that is the default of its layout setting.
enum class PrintLayoutKind
{
    billReceipt,
    estimate,
    salesReturn,
    stockReport,
    kot,
    gtc,
    tokenReceipt,
    tokenSummary,
};

inline constexpr std::array<PrintLayoutKind, 8> kAllPrintLayoutKinds = {
    PrintLayoutKind::billReceipt, PrintLayoutKind::estimate, PrintLayoutKind::salesReturn,
    PrintLayoutKind::stockReport, PrintLayoutKind::kot,      PrintLayoutKind::gtc,
    PrintLayoutKind::tokenReceipt, PrintLayoutKind::tokenSummary};

// The built-in layout text of a kind. The designed pages ship their layouts
// separately; until they are part of the program every kind answers "", so
// a blank layout setting stays blank.
std::string builtInDesignLayout(PrintLayoutKind kind);
