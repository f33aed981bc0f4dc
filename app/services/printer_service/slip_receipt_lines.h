#pragma once

#include "services/printer_service/billing_gtc_stock_print_row.h"
#include "services/printer_service/billing_print_profile.h"
#include "services/windows_print_service/print_line.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BillingDateTime;
struct BillingBillItem;
struct BillingGtcTransfer;

// The text layouts of kitchen order tickets and transfer slips. Internal to
// the print service.
namespace printer_detail {

struct KotGroup
{
    // The KOT type as stored; "Kitchen" for a blank one.
    std::string key;
    std::vector<BillingBillItem> items;
};

// Groups in the order their type first occurs, lines in their order.
std::vector<KotGroup> kotGroups(const std::vector<BillingBillItem>& items);
std::vector<PrintLine> kotSectionLines(const KotGroup& group, const BillingPrintProfile& profile,
                                       std::string_view storeLabel, const BillingDateTime& time,
                                       std::string_view slotLabel, long long slotNumber);

// Name, godown, outgoing and after columns for a line width.
std::vector<int> gtcColumnWidths(int lineWidth);
// One row per transfer line, the godown figures unknown.
std::vector<BillingGtcStockPrintRow> gtcRowsFromTransfer(const BillingGtcTransfer& transfer);
std::vector<PrintLine> gtcSlipLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                    const std::vector<BillingGtcStockPrintRow>& rows, std::string_view title,
                                    const BillingGtcTransfer& transfer, const std::optional<std::string>& footer);

} // namespace printer_detail
