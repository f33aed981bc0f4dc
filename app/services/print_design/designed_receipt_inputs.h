#pragma once

#include "services/print_design/billing_print_design_layouts.h"

#include <cstdint>
#include <string>

// What the designed-page builders read of the print profile: the shop's
// header and footer, the item name case and the layout of every document
// kind. The print service fills it from its own profile; a layout left as
// it is prints the built-in page of its kind.
struct DesignedReceiptProfile
{
    using Kind = BillingPrintDesignLayouts::Kind;

    std::string shopName;
    std::string address;
    std::string mobile;
    std::string footerText;
    bool uppercaseItemNames = false;

    std::string designerReceiptTemplate = BillingPrintDesignLayouts::builtIn(Kind::billReceipt);
    std::string estimateReceiptTemplate = BillingPrintDesignLayouts::builtIn(Kind::estimate);
    std::string salesReturnTemplate = BillingPrintDesignLayouts::builtIn(Kind::salesReturn);
    std::string stockReportTemplate = BillingPrintDesignLayouts::builtIn(Kind::stockReport);
    std::string kotTemplate = BillingPrintDesignLayouts::builtIn(Kind::kot);
    std::string gtcTemplate = BillingPrintDesignLayouts::builtIn(Kind::gtc);
    std::string tokenReceiptTemplate = BillingPrintDesignLayouts::builtIn(Kind::tokenReceipt);
    std::string tokenSummaryTemplate = BillingPrintDesignLayouts::builtIn(Kind::tokenSummary);
};

// One stock report row, its figures already written by the stock page.
struct DesignedStockRow
{
    std::string name;
    std::string opening;
    std::string received;
    std::string sold;
    std::string closing;
};

// One row of a godown-to-counter transfer slip, figures already written.
struct DesignedGtcRow
{
    std::string name;
    std::string godown;
    std::string outgoing;
    std::string counterAfter;
};

// One line of a token: the item, its quantity and its price (the line total).
struct DesignedTokenLine
{
    std::string name;
    std::int64_t quantity = 0;
    double price = 0;
};
