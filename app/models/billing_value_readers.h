#pragma once

// The lenient readers every billing record uses. Internal to the billing store
// library: records, the store and its tests include this header, screens do
// not.

#include "models/billing_date_time.h"
#include "models/billing_fast_json.h"
#include "models/billing_json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace billing_store_service {

// Every reader below takes a BillingJson or the store load's FastJson
// (billing_fast_json.h), with the same result.

// The value under `key`, or null when the key is absent or `object` is not an
// object. Absent and null read the same everywhere.
const BillingJson& valueAt(const BillingJson& object, std::string_view key);
FastJson valueAt(const FastJson& object, std::string_view key);
bool hasKey(const BillingJson& object, std::string_view key);
bool hasKey(const FastJson& object, std::string_view key);

// The text form of a JSON value: a string as it is, an integer as its digits,
// a real in its shortest form with ".0" when whole, booleans as "true" and
// "false"; none for null.
std::optional<std::string> textForm(const BillingJson& value);
std::optional<std::string> textForm(const FastJson& value);

std::int64_t readInt(const BillingJson& value, std::int64_t fallback = 0);
std::int64_t readInt(const FastJson& value, std::int64_t fallback = 0);
double readDouble(const BillingJson& value, double fallback = 0);
double readDouble(const FastJson& value, double fallback = 0);
// Trimmed text form; the fallback as given when that is empty or null.
std::string readNonEmptyString(const BillingJson& value, std::string_view fallback);
std::string readNonEmptyString(const FastJson& value, std::string_view fallback);

// Text form untrimmed, `fallback` for null.
std::string readText(const BillingJson& value, std::string_view fallback = "");
std::string readText(const FastJson& value, std::string_view fallback = "");
// Text form trimmed, "" for null.
std::string readTrimmedText(const BillingJson& value);
std::string readTrimmedText(const FastJson& value);
std::optional<std::string> readOptionalText(const BillingJson& value);
std::optional<std::string> readOptionalText(const FastJson& value);

// The two flag forms: true only for JSON true, or false only for JSON false.
bool readTrueOnly(const BillingJson& value);
bool readTrueOnly(const FastJson& value);
bool readFalseOnly(const BillingJson& value);
bool readFalseOnly(const FastJson& value);

// A tax or cess rate, clamped to 0..100.
double readRate(const BillingJson& value);
double readRate(const FastJson& value);
// An amount that is never below 0.
double readNonNegative(const BillingJson& value);
double readNonNegative(const FastJson& value);

std::optional<BillingDateTime> readOptionalDateTime(const BillingJson& value);
std::optional<BillingDateTime> readOptionalDateTime(const FastJson& value);
// The present time when unreadable.
BillingDateTime readDateTime(const BillingJson& value);
BillingDateTime readDateTime(const FastJson& value);

// The id as its text form, untrimmed; a new id when absent or null.
std::string readId(const BillingJson& value);
std::string readId(const FastJson& value);

std::string readStockLocation(const BillingJson& value);
std::string readStockLocation(const FastJson& value);
std::string readCollectionMode(const BillingJson& value);
std::string readCollectionMode(const FastJson& value);
std::string readRefundMode(const BillingJson& value);
std::string readRefundMode(const FastJson& value);
std::string readTaxCategory(const BillingJson& value);
std::string readTaxCategory(const FastJson& value);
std::string readPurchasePaymentMode(const BillingJson& value);
std::string readPurchasePaymentMode(const FastJson& value);
std::string readDiscountType(const BillingJson& value);
std::string readDiscountType(const FastJson& value);
std::string readPartyType(const BillingJson& value);
std::string readPartyType(const FastJson& value);
std::string readProductStockMode(const BillingJson& value);
std::string readProductStockMode(const FastJson& value);

// Each JSON object element of an array, read in order; anything else (a
// non-array value, or an element that is not an object) is skipped. Into a
// std::vector, or into the list type given first.
template <class List = void, class Json, class Reader>
auto decodeList(const Json& value, Reader&& reader)
{
    using Result = std::conditional_t<std::is_void_v<List>, std::vector<decltype(reader(value))>, List>;
    Result result;
    if (!value.is_array())
        return result;
    result.reserve(value.size());
    for (const auto& element : value)
        if (element.is_object())
            result.push_back(reader(element));
    return result;
}

// A JSON array of each element's toJson.
template <class List>
BillingJson encodeList(const List& list)
{
    BillingJson array = BillingJson::array();
    for (const auto& element : list)
        array.push_back(element.toJson());
    return array;
}

// The tax data and stored tax snapshot every kind of line carries (bill,
// purchase, purchase return and sales return lines), as its last keys.
template <class Line, class Json>
void readLineTax(Line& line, const Json& json)
{
    line.hsnCode = readTrimmedText(valueAt(json, "hsnCode"));
    line.taxCategory = readTaxCategory(valueAt(json, "taxCategory"));
    line.taxRate = readRate(valueAt(json, "taxRate"));
    line.cessRate = readRate(valueAt(json, "cessRate"));
    line.taxIncluded = readFalseOnly(valueAt(json, "taxIncluded"));
    line.taxableValue = readNonNegative(valueAt(json, "taxableValue"));
    line.taxAmount = readNonNegative(valueAt(json, "taxAmount"));
    line.cessAmount = readNonNegative(valueAt(json, "cessAmount"));
}

template <class Line>
void writeLineTax(const Line& line, BillingJson& json)
{
    json["hsnCode"] = line.hsnCode;
    json["taxCategory"] = line.taxCategory;
    json["taxRate"] = line.taxRate;
    json["cessRate"] = line.cessRate;
    json["taxIncluded"] = line.taxIncluded;
    json["taxableValue"] = line.taxableValue;
    json["taxAmount"] = line.taxAmount;
    json["cessAmount"] = line.cessAmount;
}

// A date-time as written, or null.
BillingJson optionalDateTimeJson(const std::optional<BillingDateTime>& value);
BillingJson optionalTextJson(const std::optional<std::string>& value);

} // namespace billing_store_service
