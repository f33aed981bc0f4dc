#pragma once

#include "services/print_design/billing_print_design_layouts.h"

#include <optional>
#include <string>
#include <string_view>

struct BillingPrinterSettings;

// The printer sheet's text previews of the receipt style and of each
// document kind that has a design layout.
namespace printer_settings {

using DesignKind = BillingPrintDesignLayouts::Kind;

// The fixed texts of one document kind.
struct DesignKindTexts
{
    // The card on the sheet ("Stock report template"); empty for the bill,
    // whose designer button sits in its own block.
    std::string_view cardTitle;
    std::string_view previewFirstLine;
    std::string_view previewLastLine;
    // A saved layout of this kind also switches the receipt style to
    // "designer"; the stock report always prints from its layout.
    bool switchesStyleToDesigner = true;
};

const DesignKindTexts& designKindTexts(DesignKind kind);

// The seven kinds with a card of their own, in the sheet's order.
inline constexpr DesignKind kDesignCardKinds[] = {DesignKind::stockReport, DesignKind::estimate,
                                                  DesignKind::salesReturn, DesignKind::kot,
                                                  DesignKind::gtc,         DesignKind::tokenReceipt,
                                                  DesignKind::tokenSummary};

// The layout text of a kind held by the settings.
const std::string& layoutOf(const BillingPrinterSettings& settings, DesignKind kind);
std::string& layoutOf(BillingPrinterSettings& settings, DesignKind kind);

// "Visual ... template", the element count + " positioned objects", an
// empty line and the kind's last line.
std::string kindPreviewText(DesignKind kind, std::string_view layoutText);
std::string kindPreviewText(const BillingPrinterSettings& settings, DesignKind kind);

// The bill preview beside the "Receipt template" choice: the kind preview in
// the style "designer", the custom template as typed in the style "custom",
// else a sample bill laid out for the paper and line width.
std::string templatePreviewText(const BillingPrinterSettings& settings);

// Left text, blanks, right text so that the right text ends at column
// `width` whenever both fit.
std::string previewTwoColumns(std::string_view left, std::string_view right, int width);

} // namespace printer_settings
