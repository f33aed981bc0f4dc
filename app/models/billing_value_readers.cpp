/*
 * Turns loosely typed JSON values into the plain values that records hold, with a fallback, a
 * clamp or a default where the input does not fit. Values come in two views, BillingJson and the
 * simdjson-backed FastJson; valueAt finds a member, and a key that is not there reads like null.
 * Nearly all readers first bring the value into a Scalar with scalarOf and then share one
 * conversion, which keeps the two views in step; the boolean readers look at the value directly.
 * FastJson lookups also fill and reorder a cache held by the parser, so even a read changes the
 * parser's state.
 */
#include "models/billing_value_readers.h"

#include "models/billing_fast_json.h"
#include "models/billing_record_id.h"
#include "models/billing_value_sets.h"
#include "utils/outside_json.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace billing_store_service {

namespace {

const BillingJson& nullJson()
{
    // Static because valueAt hands out a reference to it, which has to stay valid after the call.
    static const BillingJson null;
    return null;
}

// Writes the shortest digits that read back as the same double. A whole number keeps a ".0" to
// show it was a real: 5 gives "5.0". From 1e21 up and below 1e-6 the exponent form is used,
// without that ending: 1e21 gives "1e+21".
std::string realText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    char buffer[400];
    const double magnitude = std::fabs(value);
    const bool exponent = magnitude >= 1e21 || (magnitude != 0 && magnitude < 1e-6);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      exponent ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buffer, result.ptr);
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
    // An empty text or a lone sign has no digit, and the loop below would let it through.
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Checks the whole text before from_chars sees it, because from_chars also takes "inf" and "nan"
// and stops quietly at trailing letters. "5.", ".5" and "-1e3" pass; ".", "1e" and "5 kg" do not.
bool looksLikeReal(std::string_view text)
{
    std::size_t i = 0;
    const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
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
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == text.size();
}

// from_chars takes a leading minus but not a plus, so "+5" has to reach it as "5".
std::string_view withoutPlus(std::string_view text)
{
    return (!text.empty() && text.front() == '+') ? text.substr(1) : text;
}

// What the readers need of one value, whichever view it comes from.
struct Scalar
{
    // Integer and Unsigned are kept apart because an unsigned value may be too large for int64.
    // The same number can arrive as either kind, depending on the view: simdjson uses its unsigned
    // type only above the int64 range.
    enum class Kind
    {
        Null,
        String,
        Integer,
        Unsigned,
        Real,
        Boolean,
        // An object, an array (or binary data): its compact JSON text.
        Composite,
    };
    // Tells which of the members below holds the value; those of the other kinds keep their
    // defaults.
    Kind kind = Kind::Null;
    // The string, or the composite's text.
    std::string_view text;
    std::int64_t integer = 0;
    std::uint64_t unsignedValue = 0;
    double real = 0;
    bool boolean = false;
    std::string compositeText;
};

// A string is viewed and not copied, so the Scalar must not outlive the value. The readers below
// keep to this by using it within a single expression.
Scalar scalarOf(const BillingJson& value)
{
    Scalar scalar;
    switch (value.type()) {
    case BillingJson::value_t::null:
    // The mark a failed parse leaves behind reads as null and so takes the fallbacks.
    case BillingJson::value_t::discarded:
        break;
    case BillingJson::value_t::string:
        scalar.kind = Scalar::Kind::String;
        scalar.text = value.get_ref<const std::string&>();
        break;
    case BillingJson::value_t::number_integer:
        scalar.kind = Scalar::Kind::Integer;
        scalar.integer = value.get<std::int64_t>();
        break;
    case BillingJson::value_t::number_unsigned:
        scalar.kind = Scalar::Kind::Unsigned;
        scalar.unsignedValue = value.get<std::uint64_t>();
        break;
    case BillingJson::value_t::number_float:
        scalar.kind = Scalar::Kind::Real;
        scalar.real = value.get<double>();
        break;
    case BillingJson::value_t::boolean:
        scalar.kind = Scalar::Kind::Boolean;
        scalar.boolean = value.get<bool>();
        break;
    default:
        scalar.kind = Scalar::Kind::Composite;
        scalar.compositeText = value.dump();
        scalar.text = scalar.compositeText;
        break;
    }
    return scalar;
}

Scalar scalarOf(const FastJson& value)
{
    using Type = simdjson::dom::element_type;
    Scalar scalar;
    // value_unsafe skips simdjson's error check, which is sound here because each case label has
    // already settled the type. A string's view points into memory of the parsed document and
    // holds only while that document does.
    const simdjson::dom::element& element = value.element();
    switch (value.type()) {
    case Type::NULL_VALUE:
        break;
    case Type::STRING:
        scalar.kind = Scalar::Kind::String;
        scalar.text = element.get_string().value_unsafe();
        break;
    case Type::INT64:
        scalar.kind = Scalar::Kind::Integer;
        scalar.integer = element.get_int64().value_unsafe();
        break;
    case Type::UINT64:
        scalar.kind = Scalar::Kind::Unsigned;
        scalar.unsignedValue = element.get_uint64().value_unsafe();
        break;
    case Type::DOUBLE:
        scalar.kind = Scalar::Kind::Real;
        scalar.real = element.get_double().value_unsafe();
        break;
    case Type::BOOL:
        scalar.kind = Scalar::Kind::Boolean;
        scalar.boolean = element.get_bool().value_unsafe();
        break;
    case Type::OBJECT:
    case Type::ARRAY:
        // Rare (a list where a scalar belongs): read the reference way, so
        // the text is written exactly as BillingJson writes it.
        scalar.kind = Scalar::Kind::Composite;
        scalar.compositeText = outside_json::parse(simdjson::minify(element)).dump();
        scalar.text = scalar.compositeText;
        break;
    }
    return scalar;
}

// Only null has no text form. An empty string stays an empty text, 7 gives "7", 7.0 gives "7.0",
// and an object or array gives its compact JSON.
std::optional<std::string> textFormOf(const Scalar& value)
{
    switch (value.kind) {
    case Scalar::Kind::Null:
        return std::nullopt;
    case Scalar::Kind::String:
    case Scalar::Kind::Composite:
        return std::string(value.text);
    case Scalar::Kind::Integer:
        return std::to_string(value.integer);
    case Scalar::Kind::Unsigned:
        return std::to_string(value.unsignedValue);
    case Scalar::Kind::Real:
        return realText(value.real);
    case Scalar::Kind::Boolean:
        return value.boolean ? "true" : "false";
    }
    return std::nullopt;
}

// Numbers are cut toward zero and strings must be whole integers: the number -2.9 gives -2, the
// text " +42 " gives 42, and the text "3.5" gives the fallback. Null, booleans, objects and arrays
// give the fallback too.
std::int64_t intOf(const Scalar& value, std::int64_t fallback)
{
    switch (value.kind) {
    case Scalar::Kind::Integer:
        return value.integer;
    case Scalar::Kind::Unsigned:
        // Above the int64 range the value is held at the maximum, where a plain cast would turn it
        // negative.
        return value.unsignedValue > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : std::int64_t(value.unsignedValue);
    case Scalar::Kind::Real: {
        if (!std::isfinite(value.real))
            return fallback;
        const double truncated = std::trunc(value.real);
        // As a double this bound is exactly 2^63, one more than the largest int64, so equality has
        // to be caught as well: casting such a value is undefined behaviour. The lower bound,
        // -2^63, is itself the smallest int64, so equality there returns the same number.
        if (truncated >= 9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::max();
        if (truncated <= -9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(truncated);
    }
    case Scalar::Kind::String:
        break;
    default:
        return fallback;
    }
    // Only strings get this far; the other kinds have returned from the switch.
    const std::string text = text_utils::trim(value.text);
    if (!looksLikeInteger(text))
        return fallback;
    const std::string_view digits = withoutPlus(text);
    std::int64_t parsed = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // Digits beyond the int64 range end here, so the text "9223372036854775808" gives the
    // fallback, while the same value as a JSON number is held at the maximum.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return fallback;
    return parsed;
}

// The result is finite whenever the fallback is. Unlike intOf, text may carry a fraction or an
// exponent: " 1.5e2 " gives 150. Integers beyond 2^53 may lose their last digits in the
// conversion.
double doubleOf(const Scalar& value, double fallback)
{
    double real = 0;
    switch (value.kind) {
    case Scalar::Kind::Integer:
        real = double(value.integer);
        break;
    case Scalar::Kind::Unsigned:
        real = double(value.unsignedValue);
        break;
    case Scalar::Kind::Real:
        real = value.real;
        break;
    case Scalar::Kind::String: {
        const std::string text = text_utils::trim(value.text);
        if (!looksLikeReal(text))
            return fallback;
        const std::string_view digits = withoutPlus(text);
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), real);
        // A text too large for a double, such as "1e400", is reported as out of range and gives
        // the fallback instead of infinity.
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
            return fallback;
        break;
    }
    default:
        return fallback;
    }
    // Stops a NaN or infinity held as a real, which would otherwise spread through every amount
    // computed from it.
    return std::isfinite(real) ? real : fallback;
}

// The fallback stands in for null and also for text that is blank after trimming. "  pcs " gives
// "pcs", and the number 0 gives "0", since its text is not empty.
std::string nonEmptyStringOf(const Scalar& value, std::string_view fallback)
{
    const std::optional<std::string> text = textFormOf(value);
    if (!text)
        return std::string(fallback);
    std::string trimmed = text_utils::trim(*text);
    return trimmed.empty() ? std::string(fallback) : trimmed;
}

// Only null takes the fallback here; an empty string stays empty and surrounding spaces are kept.
std::string textOf(const Scalar& value, std::string_view fallback)
{
    std::optional<std::string> text = textFormOf(value);
    return text ? std::move(*text) : std::string(fallback);
}

// Null and blank text both come back as an empty string, so a caller cannot tell them apart.
std::string trimmedTextOf(const Scalar& value)
{
    const std::optional<std::string> text = textFormOf(value);
    return text ? text_utils::trim(*text) : std::string();
}

// Anything that is not a string is parsed from its text form, so a number reaches parse as its
// digits. Null and text that parse does not accept both give no value.
std::optional<BillingDateTime> optionalDateTimeOf(const Scalar& value)
{
    if (value.kind == Scalar::Kind::String)
        return BillingDateTime::parse(value.text);
    const std::optional<std::string> text = textFormOf(value);
    if (!text)
        return std::nullopt;
    return BillingDateTime::parse(*text);
}

// A missing or unreadable date becomes the present moment, so reading the same record twice can
// give two different dates.
BillingDateTime dateTimeOf(const Scalar& value)
{
    if (std::optional<BillingDateTime> parsed = optionalDateTimeOf(value))
        return *parsed;
    return BillingDateTime::now();
}

// Only null gets a new id; an empty string is kept as the id. Each read of a record without an id
// makes another one, so the result has to be saved for the record to keep it.
std::string idOf(const Scalar& value)
{
    std::optional<std::string> text = textFormOf(value);
    return text ? std::move(*text) : billing_record_id::newId();
}

// The first value of `others` equal to the text form, else the default.
std::string valueSetOf(const Scalar& value, std::string_view defaultValue,
                       std::initializer_list<std::string_view> others)
{
    // Null has to leave here: it is the one kind for which textFormOf gives nothing, and the
    // dereference below relies on there being a text.
    if (value.kind == Scalar::Kind::Null)
        return std::string(defaultValue);
    // Strings, by far the most common, are compared without a copy.
    std::optional<std::string> converted;
    // For numbers and booleans this view is replaced by one into converted, which is declared
    // outside the if so that the text lives through the comparisons.
    std::string_view text = value.text;
    if (value.kind != Scalar::Kind::String && value.kind != Scalar::Kind::Composite)
        text = *(converted = textFormOf(value));
    for (std::string_view candidate : others)
        if (text == candidate)
            return std::string(candidate);
    // Matching is exact, so other letter case or stray spaces end here. The default value itself
    // does too, which is why the callers leave it out of their lists.
    return std::string(defaultValue);
}

} // namespace

// The reference points into object, or to the shared null when object is not an object or lacks
// the key, so it must not be kept longer than object. Lookups can be chained without checks, as a
// null has no members either.
const BillingJson& valueAt(const BillingJson& object, std::string_view key)
{
    if (!object.is_object())
        return nullJson();
    const auto it = object.find(key);
    return it == object.end() ? nullJson() : *it;
}

namespace {

// Whether an object holds a key twice. Keys are compared only where a cheap
// mark of length and end letters says two might be equal.
bool hasRepeatedKeys(const std::vector<std::pair<std::string_view, simdjson::dom::element>>& members)
{
    // Gives a number from 0 to 63, one for each bit of seen. For "id" it is 2 × 31 + 105 × 7 + 100
    // = 897, and 897 % 64 = 1.
    const auto mark = [](std::string_view key) {
        const std::size_t letters = key.empty() ? 0 : std::size_t(key.front()) * 7 + std::size_t(key.back());
        return (key.size() * 31 + letters) % 64;
    };
    // A clear bit proves that no earlier key equals this one; a set bit only says one might, so
    // the names are then compared. Objects with few keys mostly get by with hardly any
    // comparisons.
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::uint64_t bit = std::uint64_t(1) << mark(members[i].first);
        if (seen & bit)
            for (std::size_t j = 0; j < i; ++j)
                if (members[j].first == members[i].first)
                    return true;
        seen |= bit;
    }
    return false;
}

// Gives the member list of an object, built on first use and then kept in the parser's cache. An
// object is known by the address of its first key's text together with the parse count; the count
// is needed because a later document can put a key at the same address. The reference holds only
// until another object takes over the slot.
FastJsonObjectMembers& membersOf(FastJsonParser& parser, const simdjson::dom::object& fields,
                                 const char* firstKey)
{
    FastJsonObjectCache& cache = parser.objects();
    const std::uint64_t parse = parser.parseCount();
    // Repeated lookups in one object end here. No use mark is needed, because the slot named by
    // last got the newest mark when it became last.
    if (FastJsonObjectMembers& last = cache.objects[cache.last]; last.firstKey == firstKey && last.parse == parse)
        return last;
    // One pass looks for the object and also finds the slot unused for longest, which is taken
    // over when the object is not there.
    std::size_t oldest = 0;
    for (std::size_t i = 0; i < cache.objects.size(); ++i) {
        FastJsonObjectMembers& known = cache.objects[i];
        if (known.firstKey == firstKey && known.parse == parse) {
            cache.lastUse[i] = ++cache.clock;
            cache.last = i;
            return known;
        }
        if (cache.lastUse[i] < cache.lastUse[oldest])
            oldest = i;
    }
    cache.lastUse[oldest] = ++cache.clock;
    cache.last = oldest;
    FastJsonObjectMembers& entry = cache.objects[oldest];
    entry.parse = parse;
    entry.firstKey = firstKey;
    // Clearing keeps the vector's memory, so later objects of similar size need no new allocation.
    entry.members.clear();
    // The cursor of the former object could lie beyond the end of a shorter one, and the single
    // wrap in valueAt would not bring it back into range.
    entry.cursor = 0;
    for (const simdjson::dom::key_value_pair field : fields)
        entry.members.emplace_back(field.key, field.value);
    // Worked out once when the list is built, so that each lookup can choose between the quick
    // search and the full one.
    entry.repeatedKeys = hasRepeatedKeys(entry.members);
    return entry;
}

} // namespace

FastJson valueAt(const FastJson& object, std::string_view key)
{
    if (!object.is_object())
        return FastJson();
    simdjson::dom::object fields;
    if (object.element().get_object().get(fields) != simdjson::SUCCESS)
        return FastJson();
    const auto first = fields.begin();
    // An empty object has no first key, and membersOf could not identify it. The test is turned
    // round so that it needs only the iterator's != operator.
    if (!(first != fields.end()))
        return FastJson();
    FastJsonParser* parser = object.parser();
    FastJsonObjectMembers& entry = membersOf(*parser, fields, first.key().data());
    const std::size_t count = entry.members.size();
    if (entry.repeatedKeys) {
        // A repeated key reads as its last value, as BillingJson reads it.
        FastJson found;
        // Runs to the end without stopping at a match, so that a later value replaces an earlier
        // one.
        for (const auto& [name, value] : entry.members)
            if (name == key)
                found = FastJson(value, parser);
        return found;
    }
    // The search starts just after the last member found and wraps round once, so fields read in
    // their stored order cost one comparison each. With 5 members and the cursor at 5, step 0
    // looks at member 0 and step 4 at member 4. A missing key is compared with every member and
    // leaves the cursor where it was.
    for (std::size_t step = 0; step < count; ++step) {
        std::size_t at = entry.cursor + step;
        if (at >= count)
            at -= count;
        if (entry.members[at].first == key) {
            entry.cursor = at + 1;
            return FastJson(entry.members[at].second, parser);
        }
    }
    return FastJson();
}

// A key that holds null still counts as there, a difference that valueAt cannot show because it
// gives null either way.
bool hasKey(const BillingJson& object, std::string_view key)
{
    return object.is_object() && object.contains(key);
}

// A missing key comes back from valueAt as a default-made FastJson, which present tells from a
// value that was found.
bool hasKey(const FastJson& object, std::string_view key)
{
    return valueAt(object, key).present();
}

// Both views read through the same code below, so they read alike.

std::optional<std::string> textForm(const BillingJson& value)
{
    return textFormOf(scalarOf(value));
}

std::optional<std::string> textForm(const FastJson& value)
{
    return textFormOf(scalarOf(value));
}

std::int64_t readInt(const BillingJson& value, std::int64_t fallback)
{
    return intOf(scalarOf(value), fallback);
}

std::int64_t readInt(const FastJson& value, std::int64_t fallback)
{
    return intOf(scalarOf(value), fallback);
}

double readDouble(const BillingJson& value, double fallback)
{
    return doubleOf(scalarOf(value), fallback);
}

double readDouble(const FastJson& value, double fallback)
{
    return doubleOf(scalarOf(value), fallback);
}

std::string readNonEmptyString(const BillingJson& value, std::string_view fallback)
{
    return nonEmptyStringOf(scalarOf(value), fallback);
}

std::string readNonEmptyString(const FastJson& value, std::string_view fallback)
{
    return nonEmptyStringOf(scalarOf(value), fallback);
}

std::string readText(const BillingJson& value, std::string_view fallback)
{
    return textOf(scalarOf(value), fallback);
}

std::string readText(const FastJson& value, std::string_view fallback)
{
    return textOf(scalarOf(value), fallback);
}

std::string readTrimmedText(const BillingJson& value)
{
    return trimmedTextOf(scalarOf(value));
}

std::string readTrimmedText(const FastJson& value)
{
    return trimmedTextOf(scalarOf(value));
}

// An empty string stays a value of its own; only null or a missing key gives no value.
std::optional<std::string> readOptionalText(const BillingJson& value)
{
    return textFormOf(scalarOf(value));
}

std::optional<std::string> readOptionalText(const FastJson& value)
{
    return textFormOf(scalarOf(value));
}

// Only the JSON boolean true counts; the text "true" and the number 1 read as false.
bool readTrueOnly(const BillingJson& value)
{
    return value.is_boolean() && value.get<bool>();
}

bool readTrueOnly(const FastJson& value)
{
    return value.type() == simdjson::dom::element_type::BOOL && value.element().get_bool().value_unsafe();
}

// The result is false only for the JSON boolean false. Null, a missing key, 0 and the text "false"
// all give true, which suits a flag that is on unless switched off.
bool readFalseOnly(const BillingJson& value)
{
    return !(value.is_boolean() && !value.get<bool>());
}

bool readFalseOnly(const FastJson& value)
{
    return !(value.type() == simdjson::dom::element_type::BOOL && !value.element().get_bool().value_unsafe());
}

// Values outside the range move to its nearest end: 150 gives 100 and -5 gives 0.
double readRate(const BillingJson& value)
{
    return std::clamp(readDouble(value), 0.0, 100.0);
}

double readRate(const FastJson& value)
{
    return std::clamp(readDouble(value), 0.0, 100.0);
}

// Negative values become 0; there is no upper limit.
double readNonNegative(const BillingJson& value)
{
    return std::max(readDouble(value), 0.0);
}

double readNonNegative(const FastJson& value)
{
    return std::max(readDouble(value), 0.0);
}

std::optional<BillingDateTime> readOptionalDateTime(const BillingJson& value)
{
    return optionalDateTimeOf(scalarOf(value));
}

std::optional<BillingDateTime> readOptionalDateTime(const FastJson& value)
{
    return optionalDateTimeOf(scalarOf(value));
}

BillingDateTime readDateTime(const BillingJson& value)
{
    return dateTimeOf(scalarOf(value));
}

BillingDateTime readDateTime(const FastJson& value)
{
    return dateTimeOf(scalarOf(value));
}

std::string readId(const BillingJson& value)
{
    return idOf(scalarOf(value));
}

std::string readId(const FastJson& value)
{
    return idOf(scalarOf(value));
}

std::string readStockLocation(const BillingJson& value)
{
    return valueSetOf(scalarOf(value), BillingStockLocation::godown, {BillingStockLocation::purchase, BillingStockLocation::counter});
}

// Each pair of value set readers must keep the same default and list, or a record would read
// differently through the two views.
std::string readStockLocation(const FastJson& value)
{
    return valueSetOf(scalarOf(value), BillingStockLocation::godown, {BillingStockLocation::purchase, BillingStockLocation::counter});
}

std::string readCollectionMode(const BillingJson& value)
{
    return valueSetOf(scalarOf(value), BillingCollectionMode::cash, {BillingCollectionMode::upi});
}

std::string readCollectionMode(const FastJson& value)
{
    return valueSetOf(scalarOf(value), BillingCollectionMode::cash, {BillingCollectionMode::upi});
}

// The value none is listed like the others, so it has to be stored to be read; a missing mode
// reads as cash.
std::string readRefundMode(const BillingJson& value)
{
    return valueSetOf(scalarOf(value), BillingRefundMode::cash, {BillingRefundMode::none, BillingRefundMode::upi, BillingRefundMode::split, BillingRefundMode::creditAdjustment});
}

std::string readRefundMode(const FastJson& value)
{
    return valueSetOf(scalarOf(value), BillingRefundMode::cash, {BillingRefundMode::none, BillingRefundMode::upi, BillingRefundMode::split, BillingRefundMode::creditAdjustment});
}

// Letter case matters: "gst" is kept, while "GST" reads as "none".
std::string readTaxCategory(const BillingJson& value)
{
    return valueSetOf(scalarOf(value), "none", {"gst", "vat"});
}

std::string readTaxCategory(const FastJson& value)
{
    return valueSetOf(scalarOf(value), "none", {"gst", "vat"});
}

// An unknown or missing mode reads as cash, not credit.
std::string readPurchasePaymentMode(const BillingJson& value)
{
    return valueSetOf(scalarOf(value), BillingPurchasePaymentMode::cash, {BillingPurchasePaymentMode::upi, BillingPurchasePaymentMode::credit});
}

std::string readPurchasePaymentMode(const FastJson& value)
{
    return valueSetOf(scalarOf(value), BillingPurchasePaymentMode::cash, {BillingPurchasePaymentMode::upi, BillingPurchasePaymentMode::credit});
}

std::string readDiscountType(const BillingJson& value)
{
    return valueSetOf(scalarOf(value), BillingDiscountType::amount, {BillingDiscountType::percent});
}

std::string readDiscountType(const FastJson& value)
{
    return valueSetOf(scalarOf(value), BillingDiscountType::amount, {BillingDiscountType::percent});
}

std::string readPartyType(const BillingJson& value)
{
    return valueSetOf(scalarOf(value), BillingPartyType::borrower, {BillingPartyType::supplier});
}

std::string readPartyType(const FastJson& value)
{
    return valueSetOf(scalarOf(value), BillingPartyType::borrower, {BillingPartyType::supplier});
}

std::string readProductStockMode(const BillingJson& value)
{
    return valueSetOf(scalarOf(value), BillingProductStockMode::pack, {BillingProductStockMode::loose});
}

std::string readProductStockMode(const FastJson& value)
{
    return valueSetOf(scalarOf(value), BillingProductStockMode::pack, {BillingProductStockMode::loose});
}

// No value is written as null, which readOptionalDateTime reads back as no value.
BillingJson optionalDateTimeJson(const std::optional<BillingDateTime>& value)
{
    return value ? BillingJson(value->toIsoString()) : BillingJson();
}

// An empty text is written as "" and not as null, so readOptionalText gets back the same
// distinction.
BillingJson optionalTextJson(const std::optional<std::string>& value)
{
    return value ? BillingJson(*value) : BillingJson();
}

} // namespace billing_store_service
