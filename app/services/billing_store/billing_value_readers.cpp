/*
 * Turns loosely typed JSON values into the plain values that billing records hold, and puts a
 * default in place of missing or malformed input instead of reporting an error. The text readers
 * go through textForm, which has no text for null; the numeric readers branch on the JSON type
 * first and parse a string only after a strict shape check. valueAt returns a shared null for an
 * absent key, so a lookup can be passed straight on to a reader. Fields with a fixed set of words
 * share readValueSet, and the two functions at the end turn optionals back into JSON.
 */
#include "services/billing_store/billing_value_readers.h"

#include "services/billing_store/billing_store_service.h"
#include "services/billing_store/billing_value_sets.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace billing_store_service {

namespace {

const BillingJson& nullJson()
{
    // Static, so the reference that valueAt returns for an absent key stays valid after the call.
    static const BillingJson null;
    return null;
}

// Gives the shortest digits that read back as the same double: fixed notation from 1e-6 up to but
// not including 1e21, scientific outside that range. So 0.1 gives "0.1" and 1e21 gives "1e+21".
std::string realText(double value)
{
    // Comparisons with NaN are false, so without this check it would take the fixed branch below
    // and come out as "nan.0".
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    // Ample because fixed notation stops below 1e21 and scientific text is short. Widening the
    // fixed range means checking this size again, as the error code of to_chars is not read.
    char buffer[400];
    const double magnitude = std::fabs(value);
    const bool exponent = magnitude >= 1e21 || (magnitude != 0 && magnitude < 1e-6);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      exponent ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // Keeps a whole real apart from an integer in text: the real 5 gives "5.0", the integer 5
    // gives "5".
    if (!exponent && text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

// Strict decimal forms: digits with an optional sign, and for reals an
// optional fraction and exponent. Locale-independent.
bool looksLikeInteger(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Empty text and a lone sign hold no digit.
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

bool looksLikeReal(std::string_view text)
{
    std::size_t i = 0;
    const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Counts the digits on both sides of the point together, so "5." and ".5" pass while "." and
    // "-" do not.
    std::size_t mantissaDigits = 0;
    while (digit(i)) {
        ++i;
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (digit(i)) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        // An exponent mark must be followed by a digit, so "1e" and "1e+" are refused.
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    // Leftover characters fail the whole text, as in "12kg" or "1.2.3".
    return i == text.size();
}

// std::from_chars takes a leading minus but no plus, so "+5" has to become "5" first. The result
// is a view into the same characters and must not outlive them.
std::string_view withoutPlus(std::string_view text)
{
    return (!text.empty() && text.front() == '+') ? text.substr(1) : text;
}

// The first value of `others` equal to the text form, else the default.
std::string readValueSet(const BillingJson& value, std::string_view defaultValue,
                         std::initializer_list<std::string_view> others)
{
    // The match is exact, with no trimming or change of case: "GST" read against "gst" and "vat"
    // gives the default.
    const std::optional<std::string> text = textForm(value);
    if (text)
        for (std::string_view candidate : others)
            if (*text == candidate)
                return std::string(candidate);
    return std::string(defaultValue);
}

} // namespace

// The reference points into the object when the key is found, so it must not outlive that object.
// An absent key and a key holding null look the same here; hasKey tells them apart.
const BillingJson& valueAt(const BillingJson& object, std::string_view key)
{
    if (!object.is_object())
        return nullJson();
    const auto it = object.find(key);
    return it == object.end() ? nullJson() : *it;
}

bool hasKey(const BillingJson& object, std::string_view key)
{
    return object.is_object() && object.contains(key);
}

// Only null and discarded values have no text. An empty string is a text, which is why readText
// keeps it while readNonEmptyString has to test for it.
std::optional<std::string> textForm(const BillingJson& value)
{
    switch (value.type()) {
    case BillingJson::value_t::null:
    case BillingJson::value_t::discarded:
        return std::nullopt;
    case BillingJson::value_t::string:
        return value.get_ref<const std::string&>();
    case BillingJson::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    // Separate from the signed case so that values above the int64 maximum print correctly.
    case BillingJson::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case BillingJson::value_t::number_float:
        return realText(value.get<double>());
    case BillingJson::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    // Arrays and objects come out as their serialised JSON.
    default:
        return value.dump();
    }
}

// Numbers beyond the int64 range are held at the nearest limit, while a digit string beyond it
// gives the fallback. Null, booleans, arrays and objects give the fallback too.
std::int64_t readInt(const BillingJson& value, std::int64_t fallback)
{
    // is_number_integer is also true for unsigned numbers; leaving them out here sends them to the
    // limit check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto raw = value.get<std::uint64_t>();
        return raw > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : std::int64_t(raw);
    }
    if (value.is_number_float()) {
        const double real = value.get<double>();
        if (!std::isfinite(real))
            return fallback;
        // Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. The limits are tested before the
        // cast because casting a double outside the int64 range is undefined; the constant is
        // 2^63, one above the int64 maximum, hence >=.
        const double truncated = std::trunc(real);
        if (truncated >= 9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::max();
        if (truncated <= -9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(truncated);
    }
    if (!value.is_string())
        return fallback;
    const std::string text = text_utils::trim(value.get_ref<const std::string&>());
    if (!looksLikeInteger(text))
        return fallback;
    const std::string_view digits = withoutPlus(text);
    std::int64_t parsed = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // The shape check says nothing about size, so a text of 30 digits passes it and is caught here
    // as out of range.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return fallback;
    return parsed;
}

double readDouble(const BillingJson& value, double fallback)
{
    if (value.is_number()) {
        const double real = value.get<double>();
        return std::isfinite(real) ? real : fallback;
    }
    if (!value.is_string())
        return fallback;
    const std::string text = text_utils::trim(value.get_ref<const std::string&>());
    // from_chars alone would accept "inf" and "nan"; the shape check keeps them out.
    if (!looksLikeReal(text))
        return fallback;
    const std::string_view digits = withoutPlus(text);
    double parsed = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // "1e999" has a valid shape but does not fit a double, so it gives the fallback.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || !std::isfinite(parsed))
        return fallback;
    return parsed;
}

std::string readNonEmptyString(const BillingJson& value, std::string_view fallback)
{
    const std::optional<std::string> text = textForm(value);
    if (!text)
        return std::string(fallback);
    std::string trimmed = text_utils::trim(*text);
    // Text of blanks only counts as missing. The fallback is returned as given, untrimmed.
    return trimmed.empty() ? std::string(fallback) : trimmed;
}

std::string readText(const BillingJson& value, std::string_view fallback)
{
    std::optional<std::string> text = textForm(value);
    return text ? std::move(*text) : std::string(fallback);
}

std::string readTrimmedText(const BillingJson& value)
{
    const std::optional<std::string> text = textForm(value);
    return text ? text_utils::trim(*text) : std::string();
}

std::optional<std::string> readOptionalText(const BillingJson& value)
{
    return textForm(value);
}

bool readTrueOnly(const BillingJson& value)
{
    // The string "true" and the number 1 both read as false.
    return value.is_boolean() && value.get<bool>();
}

// False only for a JSON false. Null, an absent key, 0 and the string "false" all read as true, so
// the flag is on unless switched off explicitly.
bool readFalseOnly(const BillingJson& value)
{
    return !(value.is_boolean() && !value.get<bool>());
}

double readRate(const BillingJson& value)
{
    // Holds a percentage within 0..100: 125 becomes 100 and -5 becomes 0.
    return std::clamp(readDouble(value), 0.0, 100.0);
}

double readNonNegative(const BillingJson& value)
{
    return std::max(readDouble(value), 0.0);
}

std::optional<BillingDateTime> readOptionalDateTime(const BillingJson& value)
{
    const std::optional<std::string> text = textForm(value);
    if (!text)
        return std::nullopt;
    return BillingDateTime::parse(*text);
}

// Falls back to the current time, so reading the same missing date twice can give two different
// values.
BillingDateTime readDateTime(const BillingJson& value)
{
    if (std::optional<BillingDateTime> parsed = readOptionalDateTime(value))
        return *parsed;
    return BillingDateTime::now();
}

std::string readId(const BillingJson& value)
{
    std::optional<std::string> text = textForm(value);
    // Only null leads to a new id; an empty string is kept as the id.
    return text ? std::move(*text) : BillingStoreService::newId();
}

std::string readStockLocation(const BillingJson& value)
{
    // The default need not be listed among the others, since its own text ends up as the default
    // anyway. The readers below rely on the same rule.
    return readValueSet(value, BillingStockLocation::godown,
                        {BillingStockLocation::purchase, BillingStockLocation::counter});
}

std::string readCollectionMode(const BillingJson& value)
{
    return readValueSet(value, BillingCollectionMode::cash, {BillingCollectionMode::upi});
}

std::string readRefundMode(const BillingJson& value)
{
    return readValueSet(value, BillingRefundMode::cash,
                        {BillingRefundMode::none, BillingRefundMode::upi, BillingRefundMode::split,
                         BillingRefundMode::creditAdjustment});
}

std::string readTaxCategory(const BillingJson& value)
{
    return readValueSet(value, "none", {"gst", "vat"});
}

std::string readPurchasePaymentMode(const BillingJson& value)
{
    return readValueSet(value, BillingPurchasePaymentMode::cash,
                        {BillingPurchasePaymentMode::upi, BillingPurchasePaymentMode::credit});
}

std::string readDiscountType(const BillingJson& value)
{
    return readValueSet(value, BillingDiscountType::amount, {BillingDiscountType::percent});
}

std::string readPartyType(const BillingJson& value)
{
    return readValueSet(value, BillingPartyType::borrower, {BillingPartyType::supplier});
}

std::string readProductStockMode(const BillingJson& value)
{
    return readValueSet(value, BillingProductStockMode::pack, {BillingProductStockMode::loose});
}

// An empty optional becomes JSON null, which readOptionalDateTime reads back as empty.
BillingJson optionalDateTimeJson(const std::optional<BillingDateTime>& value)
{
    return value ? BillingJson(value->toIsoString()) : BillingJson();
}

BillingJson optionalTextJson(const std::optional<std::string>& value)
{
    return value ? BillingJson(*value) : BillingJson();
}

} // namespace billing_store_service
