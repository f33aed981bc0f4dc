#pragma once

#include <array>
#include <string>
#include <string_view>

// The eight design layouts the program ships, one per document kind that can
// print as a drawn page. Each is the default of its printer setting, so a
// shop that never opens the designer prints these pages.
class BillingPrintDesignLayouts
{
public:
    enum class Kind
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

    static constexpr std::array<Kind, 8> allKinds = {
        Kind::billReceipt, Kind::estimate, Kind::salesReturn, Kind::stockReport,
        Kind::kot,         Kind::gtc,      Kind::tokenReceipt, Kind::tokenSummary};

    // The exact layout text of a kind, built once from its element table.
    static const std::string& builtIn(Kind kind);

    // The printer setting key that holds the layout of a kind.
    static std::string_view preferenceKey(Kind kind);
};
