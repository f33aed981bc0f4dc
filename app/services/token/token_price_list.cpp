/*
 * Keeps names with their prices in a vector searched from the front, and lets additions go through
 * set alone, so the order of first adding survives and no name stands twice.
 */
#include "services/token/token_price_list.h"

#include "utils/text_utils.h"

#include <algorithm>

TokenPriceList::TokenPriceList(std::vector<Entry> entries)
{
    // Going through set folds duplicates: {A, 1}, {B, 2}, {A, 3} becomes A at 3, then B at 2.
    for (auto& [name, price] : entries)
        set(name, price);
}

void TokenPriceList::set(const std::string& name, double price)
{
    for (Entry& entry : entries_) {
        if (entry.first == name) {
            entry.second = price;
            return;
        }
    }
    entries_.emplace_back(name, price);
}

bool TokenPriceList::remove(std::string_view name)
{
    return std::erase_if(entries_, [name](const Entry& entry) { return entry.first == name; }) > 0;
}

std::optional<double> TokenPriceList::price(std::string_view name) const
{
    for (const Entry& entry : entries_)
        if (entry.first == name)
            return entry.second;
    return std::nullopt;
}

std::optional<std::string> TokenPriceList::findIgnoringCase(std::string_view name) const
{
    const std::string wanted = text_utils::toLowerAscii(name);
    for (const Entry& entry : entries_)
        if (text_utils::toLowerAscii(entry.first) == wanted)
            return entry.first;
    return std::nullopt;
}

std::vector<std::string> TokenPriceList::names() const
{
    std::vector<std::string> list;
    list.reserve(entries_.size());
    for (const Entry& entry : entries_)
        list.push_back(entry.first);
    return list;
}

std::vector<std::string> TokenPriceList::sortedNames() const
{
    std::vector<std::string> list = names();
    // Names that differ only in ASCII case compare equal here, so the stable sort leaves them in
    // list order: "rum" added before "Rum" stays before it.
    std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return text_utils::toLowerAscii(a) < text_utils::toLowerAscii(b);
    });
    return list;
}
