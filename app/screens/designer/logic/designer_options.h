#pragma once

#include "services/print_design/billing_print_design_layouts.h"

#include <string>

// What the template designer is opened with: the layout to edit, its title,
// the printer's paper size, the hint under the selected element's
// properties, and the document-specific tools it offers. Fixed for the life
// of the designer.
struct DesignerOptions
{
    std::string templateJson;
    std::string title;
    std::string paperSize;
    std::string helpText;
    bool allowBillItems = false;
    bool allowStockTable = false;
    bool allowReturnItems = false;
    bool allowExchangeItems = false;
    bool allowKotItems = false;
    bool allowGtcTable = false;
    bool allowTokenItems = false;
    bool allowTokenSummary = false;

    // The designer of one document kind as the printer settings open it:
    // its title, help text and tools; a blank layout opens the kind's
    // built-in layout.
    static DesignerOptions forKind(BillingPrintDesignLayouts::Kind kind, const std::string& layoutJson,
                                   const std::string& paperSize);

    // The kind whose built-in layout "Reset" restores.
    BillingPrintDesignLayouts::Kind resetKind() const;
};
