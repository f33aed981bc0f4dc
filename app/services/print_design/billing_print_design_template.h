#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// Reads, repairs and writes design layouts: one printed page as a list of
// absolutely positioned elements. Layouts stay generic JSON objects because
// the designer edits their keys directly and the builders copy elements key
// by key. Nothing here fails: unreadable values take their defaults and
// out-of-range ones are clamped.
class BillingPrintDesignTemplate
{
public:
    using Json = nlohmann::ordered_json;

    // The layout of a text. A blank text, one that is not JSON or JSON that is
    // not an object gives the built-in bill receipt layout.
    static Json decode(std::string_view text);
    // The same, falling back to the given layout text instead, so a document
    // whose stored layout is unreadable still prints as its own kind.
    static Json decode(std::string_view text, std::string_view fallbackLayoutText);

    // Any value to a layout holding exactly pageWidth, pageHeight and
    // elements, in this order, every element normalised.
    static Json normalize(const Json& layout);
    // Any value to an element holding exactly the 17 element keys.
    static Json normalizeElement(const Json& element);

    // The normalised layout as JSON text: two blanks of indentation, numbers
    // as floating-point numbers, no line break after the closing brace.
    static std::string encode(const Json& layout);

    static Json newElement(std::string_view type);
    // The type, "_" and the present time in microseconds since the epoch,
    // never the same twice in one run.
    static std::string newId(std::string_view type);

    // The text form of a JSON value as the format reads texts: a text as it
    // is, numbers in their shortest form (18.0 stays "18.0"), booleans as
    // true and false, null as empty.
    static std::string textForm(const Json& value);

    // Fill colour text of an element: "#RRGGBB" in upper case, or the ink
    // colour "#111820" for anything that is not six hex digits.
    static std::string normalizeColor(std::string_view text);
    static std::string normalizeType(std::string_view type);
    static std::string defaultTextForType(std::string_view type);
    // True for the eight table types that builders expand into text cells.
    static bool isTableType(std::string_view type);
};
