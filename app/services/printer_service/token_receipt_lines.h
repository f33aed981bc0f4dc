#pragma once

#include "services/windows_print_service/print_line.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class BillingDateTime;
struct TokenEntry;
struct TokenItem;

// The text layouts of tokens, status badges, audit copies and the token
// cycle summary. Internal to the print service.
namespace printer_detail {

constexpr int kAuditLineWidth = 28;

// The QR code, when there is one, prints at `qrModuleSize` dots per module.
// A line wider than `width` (the receipt line width) goes over two or more
// lines, so its quantity or amount is never cut off at the paper's edge.
std::vector<PrintLine> singleTokenLines(std::string_view storeLabel, std::string_view itemName, int quantity,
                                        const BillingDateTime& time, std::string_view tokenId, double amount,
                                        const std::optional<std::string>& qrData, int qrModuleSize, int width);
std::vector<PrintLine> multiItemTokenLines(std::string_view storeLabel, const std::vector<TokenItem>& items,
                                           const BillingDateTime& time, std::string_view tokenId,
                                           const std::optional<std::string>& qrData, int qrModuleSize, int width);
// "SAVED" prints as "S A V E D".
PrintLine statusBadgeLine(std::string_view word);

// Word wrap to the audit width; a longer word is cut into pieces.
std::vector<std::string> wrapAuditLine(std::string_view text, int width = kAuditLineWidth);
// The body cut and padded to the audit width, framed by the watermark
// word's letter for this line.
std::string applySideWatermark(std::string_view text, std::string_view word, int index);
std::vector<std::string> buildAuditContentLines(const TokenEntry& entry, std::string_view title,
                                                const BillingDateTime& printedAt);
std::vector<PrintLine> auditTokenLines(std::string_view storeLabel, const TokenEntry& entry, std::string_view title,
                                       std::string_view watermark, const BillingDateTime& printedAt);

// "VELNO MART - CYCLE SUMMARY", or "CYCLE SUMMARY" without a store name.
std::string tokenSummaryHeading(std::string_view storeName);
std::vector<PrintLine> tokenSummaryLines(std::string_view heading, const BillingDateTime& printedAt,
                                         std::string_view scopeLabel, int tokenCount,
                                         const std::vector<std::pair<std::string, int>>& itemQuantities,
                                         double totalAmount, int width);

// A whole number of rupees, halves away from zero, no currency ("120").
std::string wholeAmount(double value);

} // namespace printer_detail
