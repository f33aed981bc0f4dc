#pragma once

#include "models/token_entry.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The date-cycle arithmetic shared by the token history, the daily summary
// and the dashboard's tokens page.
namespace token_cycles {

using TokenList = std::vector<std::shared_ptr<TokenEntry>>;

// The scope value that stands for every date cycle together.
inline constexpr const char* kAllCycles = "__all_cycles__";

std::string dateKeyOf(const TokenEntry& entry);
// The distinct date keys of the tokens, voided ones included, newest first.
std::vector<std::string> availableDateKeys(const TokenList& entries);
// The newest date key, or all cycles when there is no token.
std::string defaultScope(const TokenList& entries);
// All tokens for all cycles, else those of that date, in list order.
TokenList entriesInScope(const TokenList& entries, const std::string& scope);
// The date keys of the tokens that are not closed.
std::set<std::string> openDateKeys(const TokenList& entries, const std::set<std::string>& closed);

// "07/03/2025" for a key that reads as three whole numbers; the key itself
// otherwise.
std::string formatDateKey(const std::string& key);
// "All cycles", or the date label of the key.
std::string labelForScope(const std::string& scope);
// "07/03/2025  14:05:09".
std::string formatDateTime(const BillingDateTime& time);

// Live (not voided) tokens and what they carry: 0 for a voided token.
int liveTokenCount(const TokenList& entries);
double countedTotal(const TokenList& entries);
// The total a token card shows: everything for a voided token.
double shownTotal(const TokenEntry& entry);

// The item quantities of the live lines of the live tokens, by exact name,
// in the order names first occur.
std::vector<std::pair<std::string, int>> itemQuantities(const TokenList& entries);

} // namespace token_cycles
