#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Token mode's own price list: product names with a unit price, in the order
// they were first added. Names are compared exactly (case matters); setting
// the price of a present name keeps its place, a new name goes to the end.
class TokenPriceList
{
public:
    using Entry = std::pair<std::string, double>;

    TokenPriceList() = default;
    explicit TokenPriceList(std::vector<Entry> entries);

    void set(const std::string& name, double price);
    // False when the name was not there.
    bool remove(std::string_view name);
    void clear() { entries_.clear(); }

    std::optional<double> price(std::string_view name) const;
    bool contains(std::string_view name) const { return price(name).has_value(); }
    // The first name equal to `name` ignoring (ASCII) case.
    std::optional<std::string> findIgnoringCase(std::string_view name) const;

    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<std::string> names() const;
    // The names ordered by their lower-case forms.
    std::vector<std::string> sortedNames() const;
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    bool operator==(const TokenPriceList& other) const = default;

private:
    std::vector<Entry> entries_;
};
