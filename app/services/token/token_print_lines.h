#pragma once

#include "models/token_entry.h"
#include "services/windows_print_service/print_line.h"

#include <string>
#include <utility>
#include <vector>

// The receipt lines of token mode's two prints.
namespace token_print_lines {

// An audit copy of a saved token: the title, the token id and time, the
// issued lines, each modification under "ADDED AFTER SAVE" with its MT code
// and time, and "TOTAL: Rs " with the active total. Every line is framed by
// the letters of the frame word in turn, so a copy cannot pass for the
// original.
std::vector<PrintLine> auditToken(const TokenEntry& entry, const std::string& title, const std::string& frameWord,
                                  const std::string& storeName, int lineWidth);

// The cycle summary: the store name, the print time, the scope, the token
// count, one "{name} x {quantity}" line per item in the given order and the
// total amount.
std::vector<PrintLine> summary(const std::vector<std::pair<std::string, int>>& itemQuantities,
                               const std::string& scopeLabel, int tokenCount, double totalAmount,
                               const std::string& storeName, const BillingDateTime& printedAt, int lineWidth);

} // namespace token_print_lines
