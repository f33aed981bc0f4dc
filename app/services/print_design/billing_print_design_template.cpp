/*
 * Turns arbitrary JSON into design layouts of a fixed shape and back into text. decode parses a
 * text, or its fallback, and hands the result to normalize, which rebuilds the page and sends each
 * object in its element list through normalizeElement. Both build a new object instead of editing
 * the given one, so unknown keys disappear. encode normalises again before writing, and newElement
 * ends in normalizeElement too, so edited and new elements obey the same limits as loaded ones.
 * The functions share constant tables and need no order of calls.
 */
#include "services/print_design/billing_print_design_template.h"

#include "services/billing_store/billing_store_service.h"
#include "models/billing_value_readers.h"
#include "services/print_design/billing_print_design_layouts.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

using Json = BillingPrintDesignTemplate::Json;

constexpr std::string_view kInk = "#111820";

// The size must match the number of names. A larger one would add an empty name, and isTableType
// would then accept an empty type.
constexpr std::array<std::string_view, 8> kTableTypes = {
    "itemsTable",        "stockTable",      "returnItemsTable", "exchangeItemsTable",
    "kotItemsTable",     "gtcTable",        "tokenItemsTable",  "tokenSummaryTable"};

constexpr std::array<std::string_view, 6> kPlainTypes = {"text", "field", "image", "qrcode", "line", "box"};

// The result is a double, so a whole 384 is later written as 384.0. With the page width's limits
// of 240 and 720, a stored 900 becomes 720.
double readClamped(const Json& element, const char* key, double fallback, double low, double high)
{
    // Numbers and numeric texts; anything else, and a text beyond the range
    // of a double, takes the default.
    return std::clamp(billing_store_service::readDouble(billing_store_service::valueAt(element, key), fallback), low,
                      high);
}

} // namespace

std::string BillingPrintDesignTemplate::textForm(const Json& value)
{
    return billing_store_service::textForm(value).value_or(std::string());
}

// The match is exact, with no trimming or change of case: "line" stays, while "Line" becomes
// "text". billItemsArea is accepted although it is in neither list.
std::string BillingPrintDesignTemplate::normalizeType(std::string_view type)
{
    for (const std::string_view known : kPlainTypes)
        if (type == known)
            return std::string(known);
    if (type == "billItemsArea" || isTableType(type))
        return std::string(type);
    return "text";
}

bool BillingPrintDesignTemplate::isTableType(std::string_view type)
{
    return std::find(kTableTypes.begin(), kTableTypes.end(), type) != kTableTypes.end();
}

std::string BillingPrintDesignTemplate::defaultTextForType(std::string_view type)
{
    static const std::array<std::pair<std::string_view, std::string_view>, 12> texts = {{
        {"field", "{total}"},
        {"qrcode", "{qr_data}"},
        {"billItemsArea", "Bill items area"},
        {"itemsTable", "Items"},
        {"stockTable", "Stock report"},
        {"returnItemsTable", "Return items"},
        {"exchangeItemsTable", "Exchange items"},
        {"kotItemsTable", "KOT items"},
        {"gtcTable", "GTC table"},
        {"tokenItemsTable", "Token items"},
        {"tokenSummaryTable", "Token summary"},
        {"text", "Custom text"},
    }};
    for (const auto& [key, text] : texts)
        if (key == type)
            return std::string(text);
    // Reached for image, line, box and unknown types, which start with no text.
    return {};
}

std::string BillingPrintDesignTemplate::normalizeColor(std::string_view text)
{
    std::string colour = text_utils::trim(text);
    // Just one leading # is removed: " #ff00aa " gives "#FF00AA", while "##ff00aa" still has seven
    // characters and gives the ink colour.
    if (!colour.empty() && colour.front() == '#')
        colour.erase(0, 1);
    const bool hex = colour.size() == 6
                     && std::all_of(colour.begin(), colour.end(),
                                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    if (!hex)
        return std::string(kInk);
    for (char& c : colour)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "#" + colour;
}

std::string BillingPrintDesignTemplate::newId(std::string_view type)
{
    // The store's id clock never gives the same microsecond twice, so the
    // elements an editor adds in one step can still be told apart.
    return normalizeType(type) + "_" + BillingStoreService::newId();
}

Json BillingPrintDesignTemplate::normalizeElement(const Json& given)
{
    static const Json kEmpty = Json::object();
    // Both branches are const lvalues of the same type, so this binds without a copy; kEmpty is
    // static so that the reference stays valid. A value that is not an object yields an element
    // made of defaults.
    const Json& element = given.is_object() ? given : kEmpty;

    const Json& typeValue = billing_store_service::valueAt(element, "type");
    const std::string type = normalizeType(typeValue.is_null() ? "text" : textForm(typeValue));
    const bool line = type == "line";

    const Json& idValue = billing_store_service::valueAt(element, "id");
    std::string id = textForm(idValue);
    // Trimming serves the test alone; an id with blanks around it is kept as given. Duplicate ids
    // are not looked for here.
    if (text_utils::trim(id).empty())
        id = newId(type);

    const Json& textValue = billing_store_service::valueAt(element, "text");
    const std::string align = textForm(billing_store_service::valueAt(element, "align"));
    const Json& colour = billing_store_service::valueAt(element, "color");
    const Json& border = billing_store_service::valueAt(element, "borderColor");

    Json out = Json::object();
    out["id"] = id;
    out["type"] = type;
    out["x"] = readClamped(element, "x", 16, 0, 10000);
    out["y"] = readClamped(element, "y", 16, 0, 10000);
    // The lower limit of 1 keeps a stored zero from giving an element without width. A line
    // without sizes becomes 200 by 1, other types 160 by 28.
    out["w"] = readClamped(element, "w", line ? 200 : 160, 1, 10000);
    out["h"] = readClamped(element, "h", line ? 1 : 28, 1, 10000);
    // A missing or null text takes the type's default, but an empty one stays empty, so a text
    // cleared on purpose does not come back as "Custom text".
    out["text"] = textValue.is_null() ? defaultTextForType(type) : textForm(textValue);
    out["field"] = textForm(billing_store_service::valueAt(element, "field"));
    out["imagePath"] = textForm(billing_store_service::valueAt(element, "imagePath"));
    out["repeatMode"] = textForm(billing_store_service::valueAt(element, "repeatMode")) == "billItems" ? "billItems" : "none";
    out["fontSize"] = readClamped(element, "fontSize", 11, 6, 42);
    out["rowHeight"] = readClamped(element, "rowHeight", 22, 14, 60);
    out["bold"] = billing_store_service::readTrueOnly(billing_store_service::valueAt(element, "bold"));
    out["align"] = align == "center" || align == "right" ? align : "left";
    out["color"] = colour.is_null() ? std::string(kInk) : normalizeColor(textForm(colour));
    out["borderColor"] = border.is_null() ? std::string(kInk) : normalizeColor(textForm(border));
    out["strokeWidth"] = readClamped(element, "strokeWidth", 1, 1, 8);
    return out;
}

Json BillingPrintDesignTemplate::normalize(const Json& given)
{
    static const Json kEmpty = Json::object();
    const Json& layout = given.is_object() ? given : kEmpty;
    Json out = Json::object();
    out["pageWidth"] = readClamped(layout, "pageWidth", 384, 240, 720);
    out["pageHeight"] = readClamped(layout, "pageHeight", 680, 320, 1800);
    Json elements = Json::array();
    const Json& list = billing_store_service::valueAt(layout, "elements");
    // A list that is not an array gives a page without elements. Entries that are not objects are
    // dropped and the rest keep their order.
    if (list.is_array())
        for (const Json& entry : list)
            if (entry.is_object())
                elements.push_back(normalizeElement(entry));
    out["elements"] = std::move(elements);
    return out;
}

Json BillingPrintDesignTemplate::decode(std::string_view text)
{
    return decode(text, BillingPrintDesignLayouts::builtIn(BillingPrintDesignLayouts::Kind::billReceipt));
}

Json BillingPrintDesignTemplate::decode(std::string_view text, std::string_view fallbackLayoutText)
{
    const auto parseObject = [](std::string_view source) {
        // With exceptions turned off, bad JSON comes back as a discarded value, which is not an
        // object. The next line turns it, like arrays and plain values, into null, so one test
        // covers all failures.
        Json parsed = Json::parse(source.begin(), source.end(), nullptr, false);
        return parsed.is_object() ? parsed : Json();
    };
    Json parsed = text_utils::trim(text).empty() ? Json() : parseObject(text);
    // The fallback depends on the kind of value, not its content: "{}" is an object and gives an
    // empty page of 384 by 680. If the fallback text is unreadable too, normalize turns the null
    // into that same empty page.
    if (parsed.is_null())
        parsed = parseObject(fallbackLayoutText);
    return normalize(parsed);
}

std::string BillingPrintDesignTemplate::encode(const Json& layout)
{
    // The replace handler swaps invalid UTF-8 for the replacement character, where the default
    // handler would throw. Other non-ASCII characters are written as they are.
    return normalize(layout).dump(2, ' ', false, Json::error_handler_t::replace);
}

Json BillingPrintDesignTemplate::newElement(std::string_view type)
{
    const std::string normalized = normalizeType(type);
    // Starting sizes for a newly added element. They differ from the defaults in normalizeElement,
    // which fill gaps in existing ones: 180 by 30 with font 12 here, 160 by 28 with font 11 there.
    double w = 180;
    double h = 30;
    double fontSize = 12;
    if (normalized == "line") {
        w = 220;
        h = 1;
    } else if (normalized == "qrcode") {
        w = 96;
        h = 96;
        fontSize = 10;
    } else if (normalized == "billItemsArea") {
        w = 340;
        h = 180;
    } else if (isTableType(normalized)) {
        // The width stays 180; just the height and the font differ from a plain text.
        h = 180;
        fontSize = 10;
    }
    Json element = Json::object();
    element["id"] = newId(normalized);
    element["type"] = normalized;
    element["x"] = 24.0;
    element["y"] = 24.0;
    element["w"] = w;
    element["h"] = h;
    element["text"] = defaultTextForType(normalized);
    element["fontSize"] = fontSize;
    // Adds the remaining keys, such as align and color. The id set above is not blank, so it is
    // kept.
    return normalizeElement(element);
}
