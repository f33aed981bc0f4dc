#pragma once

#include "models/billing_date_time.h"
#include "models/billing_json.h"

#include <functional>
#include <string>
#include <vector>

// A line of a token. `price` is the LINE total (unit price times quantity as
// entered), not the unit price. The field keeps the name "liquor", which is
// also its JSON key, for every kind of product: stored tokens depend on it.
struct TokenItem
{
    TokenItem() = default;
    TokenItem(std::string liquor, int quantity, double price, bool canceled = false)
        : liquor(std::move(liquor)), quantity(quantity), price(price), canceled(canceled)
    {
    }

    std::string liquor;
    int quantity = 1;
    double price = 0;
    // Set when the token was voided or the line cancelled later.
    bool canceled = false;

    BillingJson toJson() const;
    static TokenItem fromJson(const BillingJson& object);
};

// Lines added to a token after it was issued, under their own code.
struct TokenModification
{
    TokenModification() = default;
    TokenModification(std::vector<TokenItem> items, BillingDateTime time, std::string mtCode)
        : items(std::move(items)), time(time), mtCode(std::move(mtCode))
    {
    }

    std::vector<TokenItem> items;
    BillingDateTime time;
    std::string mtCode;

    BillingJson toJson() const;
    static TokenModification fromJson(const BillingJson& object);
};

// One issued token. Unlike the billing records, tokens are changed in place
// by whoever holds them (a voided token, a cancelled line, an appended
// modification); screens that show the same history share the objects.
struct TokenEntry
{
    TokenEntry() = default;
    TokenEntry(std::vector<TokenItem> items, std::string mode, BillingDateTime time, std::string tokenId,
               bool voided = false, std::vector<TokenModification> modifications = {})
        : items(std::move(items)), time(time), tokenId(std::move(tokenId)), voided(voided), mode(std::move(mode)),
          modifications(std::move(modifications))
    {
    }

    static constexpr const char* kModeTokenOff = "Token OFF";
    static constexpr const char* kModeTokenOn = "Token ON";
    static constexpr const char* kModeFromBilling = "From Billing";
    static constexpr const char* kModeUnknown = "Unknown";

    std::vector<TokenItem> items;
    BillingDateTime time;
    std::string tokenId;
    bool voided = false;
    std::string mode;
    std::vector<TokenModification> modifications;

    // The issued lines, then the lines of each modification in order.
    void forEachItem(const std::function<void(const TokenItem&)>& visit) const;
    void forEachItem(const std::function<void(TokenItem&)>& visit);
    std::vector<TokenItem> allItems() const;

    // The prices of the lines that still count, summed in line order.
    double activeTotal() const;
    // The prices of every line, cancelled or not.
    double grossTotal() const;

    // Voids the token and cancels every line, modifications included.
    void markVoided();

    BillingJson toJson() const;
    static TokenEntry fromJson(const BillingJson& object);

    // yyMMddHHmmssSSS of the given time's own fields: 15 digits.
    static std::string buildTokenId(const BillingDateTime& dateTime);
};

// The lenient readers of stored tokens, open for their tests.
namespace token_entry {

BillingDateTime readDateTime(const BillingJson& value);
// 1 when missing or unreadable, not 0.
int readInt(const BillingJson& value);
double readDouble(const BillingJson& value);
bool readBool(const BillingJson& value);
std::vector<TokenItem> readItems(const BillingJson& value);
std::vector<TokenModification> readModifications(const BillingJson& value);

} // namespace token_entry
