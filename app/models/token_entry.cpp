/*
 * Reads tokens from JSON, writes them back, and totals or voids their items. TokenEntry::fromJson
 * reads the time first, then the items and modifications, whose own fromJson functions use the
 * lenient readers in token_entry. A missing or mistyped field becomes a default there instead of
 * failing the load. Items live both in the token and in its modifications, so the totals, allItems
 * and markVoided all walk them through forEachItem. Each toJson must keep the same keys as its
 * fromJson.
 */
#include "models/token_entry.h"

#include "models/billing_value_readers.h"
#include "utils/amount_text.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace bsv = billing_store_service;

namespace token_entry {

namespace {

// Accepts only text that is a whole number from end to end: "12" and "-5" pass, "12a" and "12.5"
// do not.
std::optional<long long> parseWhole(const std::string& raw)
{
    const std::string text = text_utils::trim(raw);
    // strtoll would report no error for blank text and give 0, so blank has to be turned away
    // here.
    if (text.empty())
        return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size())
        return std::nullopt;
    return value;
}

// Values beyond the int range stop at its nearest limit instead of wrapping to an unrelated
// number.
int clampToInt(long long value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Stored lists keep their readable entries and skip anything that is not an
// object.
template <typename Record>
std::vector<Record> readObjects(const BillingJson& value)
{
    std::vector<Record> records;
    if (!value.is_array())
        return records;
    for (const BillingJson& element : value)
        if (element.is_object())
            records.push_back(Record::fromJson(element));
    return records;
}

} // namespace

BillingDateTime readDateTime(const BillingJson& value)
{
    return bsv::readDateTime(value);
}

// Unreadable input gives 1, not 0, so an item without a quantity counts as one. A stored 0 stays
// 0. A JSON real 2.5 is cut to 2, but the text "2.5" is not whole and gives 1.
int readInt(const BillingJson& value)
{
    if (value.is_number_integer())
        return clampToInt(value.get<long long>());
    if (value.is_number_float()) {
        const double real = value.get<double>();
        if (!std::isfinite(real))
            return 1;
        // Casting a real outside the long long range is undefined, so it is first held to 9.2e18,
        // just under the limit of about 9.22e18. NaN must be gone by now, as clamp would not
        // remove it.
        return clampToInt(static_cast<long long>(std::trunc(std::clamp(real, -9.2e18, 9.2e18))));
    }
    if (const std::optional<std::string> text = bsv::textForm(value))
        if (const std::optional<long long> parsed = parseWhole(*text))
            return clampToInt(*parsed);
    return 1;
}

// Unlike readInt, falls back to 0, so an item with an unreadable price adds nothing to the totals.
double readDouble(const BillingJson& value)
{
    if (value.is_number())
        return value.get<double>();
    if (const std::optional<std::string> text = bsv::textForm(value))
        if (const std::optional<double> parsed = amount_text::parseDecimal(*text))
            return *parsed;
    return 0;
}

bool readBool(const BillingJson& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    const std::optional<std::string> text = bsv::textForm(value);
    if (!text)
        return false;
    const std::string lower = text_utils::toLowerAscii(*text);
    // The number 1 counts as true through its text form, but the real 1.0 reads "1.0" and is
    // false. The text is not trimmed, so " true" is false too.
    return lower == "true" || lower == "1";
}

std::vector<TokenItem> readItems(const BillingJson& value)
{
    return readObjects<TokenItem>(value);
}

std::vector<TokenModification> readModifications(const BillingJson& value)
{
    return readObjects<TokenModification>(value);
}

} // namespace token_entry

BillingJson TokenItem::toJson() const
{
    BillingJson json = BillingJson::object();
    json["liquor"] = liquor;
    json["quantity"] = quantity;
    json["price"] = price;
    json["canceled"] = canceled;
    return json;
}

TokenItem TokenItem::fromJson(const BillingJson& object)
{
    return TokenItem(bsv::readText(bsv::valueAt(object, "liquor")),
                     token_entry::readInt(bsv::valueAt(object, "quantity")),
                     token_entry::readDouble(bsv::valueAt(object, "price")),
                     token_entry::readBool(bsv::valueAt(object, "canceled")));
}

BillingJson TokenModification::toJson() const
{
    BillingJson json = BillingJson::object();
    BillingJson lines = BillingJson::array();
    for (const TokenItem& item : items)
        lines.push_back(item.toJson());
    json["items"] = std::move(lines);
    json["time"] = time.toIsoString();
    json["mtCode"] = mtCode;
    return json;
}

TokenModification TokenModification::fromJson(const BillingJson& object)
{
    const BillingDateTime time = token_entry::readDateTime(bsv::valueAt(object, "time"));
    std::vector<TokenItem> items = token_entry::readItems(bsv::valueAt(object, "items"));
    const BillingJson& code = bsv::valueAt(object, "mtCode");
    // Only an absent or null code is rebuilt from the time; a stored blank text is kept.
    std::string mtCode = code.is_null() ? TokenEntry::buildTokenId(time) : bsv::readText(code);
    return TokenModification(std::move(items), time, std::move(mtCode));
}

// Visits the token's own items first, then those of each modification in stored order. The visitor
// must not add or remove items or modifications, which could invalidate the running loops.
void TokenEntry::forEachItem(const std::function<void(const TokenItem&)>& visit) const
{
    for (const TokenItem& item : items)
        visit(item);
    for (const TokenModification& modification : modifications)
        for (const TokenItem& item : modification.items)
            visit(item);
}

void TokenEntry::forEachItem(const std::function<void(TokenItem&)>& visit)
{
    for (TokenItem& item : items)
        visit(item);
    for (TokenModification& modification : modifications)
        for (TokenItem& item : modification.items)
            visit(item);
}

// Returns copies, so changing them leaves the token as it was.
std::vector<TokenItem> TokenEntry::allItems() const
{
    std::vector<TokenItem> all;
    forEachItem([&all](const TokenItem& item) { all.push_back(item); });
    return all;
}

// Each price is added once and not multiplied by the quantity: an item with quantity 3 and price
// 50 adds 50.
double TokenEntry::activeTotal() const
{
    double total = 0.0;
    forEachItem([&total](const TokenItem& item) {
        if (!item.canceled)
            total += item.price;
    });
    return total;
}

// Counts canceled items too, so voiding a token leaves this total unchanged. With prices 100 and a
// canceled 50 it gives 150, where activeTotal gives 100.
double TokenEntry::grossTotal() const
{
    double total = 0.0;
    forEachItem([&total](const TokenItem& item) { total += item.price; });
    return total;
}

void TokenEntry::markVoided()
{
    voided = true;
    // Canceling each item is what brings activeTotal to 0, since that total does not look at
    // voided. Which items were canceled earlier can no longer be told afterwards.
    forEachItem([](TokenItem& item) { item.canceled = true; });
}

BillingJson TokenEntry::toJson() const
{
    BillingJson json = BillingJson::object();
    BillingJson lines = BillingJson::array();
    for (const TokenItem& item : items)
        lines.push_back(item.toJson());
    json["items"] = std::move(lines);
    json["time"] = time.toIsoString();
    json["tokenId"] = tokenId;
    json["voided"] = voided;
    json["mode"] = mode;
    BillingJson changes = BillingJson::array();
    for (const TokenModification& modification : modifications)
        changes.push_back(modification.toJson());
    json["modifications"] = std::move(changes);
    return json;
}

TokenEntry TokenEntry::fromJson(const BillingJson& object)
{
    const BillingDateTime time = token_entry::readDateTime(bsv::valueAt(object, "time"));
    // Empty also when the stored list is not an array or holds no objects; a single one of the
    // three top-level keys is then enough to read the token itself as one item.
    std::vector<TokenItem> items = token_entry::readItems(bsv::valueAt(object, "items"));
    // Tokens of older versions held their one line at the top level.
    if (items.empty()
        && (bsv::hasKey(object, "liquor") || bsv::hasKey(object, "quantity") || bsv::hasKey(object, "price")))
        items.push_back(TokenItem::fromJson(object));
    const BillingJson& id = bsv::valueAt(object, "tokenId");
    // Built from the token's own time, so a stored time gives the same id on each load, while an
    // unreadable time takes the present one.
    std::string tokenId = id.is_null() ? buildTokenId(time) : bsv::readText(id);
    const bool voided = token_entry::readBool(bsv::valueAt(object, "voided"));
    std::string mode = bsv::readText(bsv::valueAt(object, "mode"), kModeUnknown);
    return TokenEntry(std::move(items), std::move(mode), time, std::move(tokenId), voided,
                      token_entry::readModifications(bsv::valueAt(object, "modifications")));
}

// Two digits each for year, month, day, hour, minute and second, then three for milliseconds:
// 2024-03-05 14:07:09.042 gives "240305140709042". Nothing else goes in, so two tokens of the same
// millisecond get the same id.
std::string TokenEntry::buildTokenId(const BillingDateTime& dateTime)
{
    char buffer[32];
    // The remainder of a negative year is negative in C++; adding 100 and taking it again keeps
    // the year within 0..99.
    std::snprintf(buffer, sizeof buffer, "%02d%02d%02d%02d%02d%02d%03d", ((dateTime.year() % 100) + 100) % 100,
                  dateTime.month(), dateTime.day(), dateTime.hour(), dateTime.minute(), dateTime.second(),
                  dateTime.millisecond());
    return buffer;
}
