/*
 * Groups tokens by the date key taken from their time and works out counts, totals and item
 * quantities. A scope is either one date key or the all-cycles marker: defaultScope picks one,
 * entriesInScope narrows the list to it, and the figure functions work on whatever list they are
 * given. No state is kept between calls. Entries are dereferenced without a test, so a list must
 * not hold null pointers.
 */
#include "screens/token/logic/token_cycle_figures.h"

#include "services/token/token_store_service.h"

#include <algorithm>
#include <cstdio>

namespace token_cycles {

std::string dateKeyOf(const TokenEntry& entry)
{
    return TokenStoreService::dateKeyFor(entry.time);
}

std::vector<std::string> availableDateKeys(const TokenList& entries)
{
    // The set drops repeated dates and sorts the keys as text. Reading it backwards gives newest
    // first only while text order equals date order, that is, year first with padded month and
    // day.
    std::set<std::string> keys;
    for (const auto& entry : entries)
        keys.insert(dateKeyOf(*entry));
    return {keys.rbegin(), keys.rend()};
}

std::string defaultScope(const TokenList& entries)
{
    const std::vector<std::string> keys = availableDateKeys(entries);
    return keys.empty() ? std::string(kAllCycles) : keys.front();
}

TokenList entriesInScope(const TokenList& entries, const std::string& scope)
{
    if (scope == kAllCycles)
        return entries;
    // The narrowed list shares its tokens with the full one; only the pointers are copied.
    TokenList visible;
    for (const auto& entry : entries)
        if (dateKeyOf(*entry) == scope)
            visible.push_back(entry);
    return visible;
}

std::set<std::string> openDateKeys(const TokenList& entries, const std::set<std::string>& closed)
{
    std::set<std::string> open;
    for (const auto& entry : entries) {
        std::string key = dateKeyOf(*entry);
        if (!closed.contains(key))
            open.insert(std::move(key));
    }
    return open;
}

std::string formatDateKey(const std::string& key)
{
    const std::optional<BillingDateTime> date = TokenStoreService::dateFromKey(key);
    if (!date)
        return key;
    // The parts as written, not the rolled-over date: a label never moves.
    int year = 0, month = 0, day = 0;
    if (std::sscanf(key.c_str(), "%d-%d-%d", &year, &month, &day) != 3)
        return key;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d", day, month, year);
    return buffer;
}

std::string labelForScope(const std::string& scope)
{
    return scope == kAllCycles ? std::string("All cycles") : formatDateKey(scope);
}

std::string formatDateTime(const BillingDateTime& time)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d  %02d:%02d:%02d", time.day(), time.month(), time.year(),
                  time.hour(), time.minute(), time.second());
    return buffer;
}

int liveTokenCount(const TokenList& entries)
{
    return int(std::count_if(entries.begin(), entries.end(), [](const auto& entry) { return !entry->voided; }));
}

double countedTotal(const TokenList& entries)
{
    double total = 0;
    for (const auto& entry : entries)
        if (!entry->voided)
            total += entry->activeTotal();
    return total;
}

double shownTotal(const TokenEntry& entry)
{
    // A voided token's card can therefore show an amount that countedTotal leaves out, so the
    // cards need not add up to that total.
    return entry.voided ? entry.grossTotal() : entry.activeTotal();
}

std::vector<std::pair<std::string, int>> itemQuantities(const TokenList& entries)
{
    std::vector<std::pair<std::string, int>> quantities;
    for (const auto& entry : entries) {
        if (entry->voided)
            continue;
        entry->forEachItem([&quantities](const TokenItem& item) {
            if (item.canceled)
                return;
            // A linear search keeps the names in first-seen order, which a sorted map would lose.
            // Lines Rum 2, Beer 1, Rum 3 give Rum 5, Beer 1.
            auto found = std::find_if(quantities.begin(), quantities.end(),
                                      [&item](const auto& pair) { return pair.first == item.liquor; });
            if (found == quantities.end())
                quantities.emplace_back(item.liquor, item.quantity);
            else
                found->second += item.quantity;
        });
    }
    return quantities;
}

} // namespace token_cycles
