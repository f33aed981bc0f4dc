/*
 * Checks how layout JSON is read, repaired and written back. Texts go through decode, single
 * elements through normalizeElement, and results are compared with fixed values or with a decoded
 * built-in layout. Two kinds of bad input are told apart throughout: a value that cannot be read
 * gets a default, while a readable one outside its range is clamped. The last tests cover encode's
 * exact output, the starting values of newElement, and that normalize and encode leave their
 * argument alone.
 */
#include "services/print_design/billing_print_design_layouts.h"
#include "services/print_design/billing_print_design_template.h"

#include <gtest/gtest.h>

#include <regex>

namespace billing_print_design_template_test {

namespace {

using Json = BillingPrintDesignTemplate::Json;
using Template = BillingPrintDesignTemplate;
using Kind = BillingPrintDesignLayouts::Kind;

// The 17 keys that a normalized element carries, in the order in which they are written. Tests
// compare against the whole list, so adding, dropping or moving a key in the format means changing
// this list too.
const std::vector<std::string> kElementKeys = {
    "id",       "type",      "x",          "y",    "w",     "h",     "text",        "field",      "imagePath",
    "repeatMode", "fontSize", "rowHeight", "bold", "align", "color", "borderColor", "strokeWidth"};

// Collects the keys in iteration order, so comparing the result with a list checks their order as
// well as their presence.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

Json element(const char* text)
{
    return Template::normalizeElement(Json::parse(text));
}

TEST(BillingPrintDesignTemplateTest, UnreadableTextsDecodeToTheBillLayout)
{
    const Json bill = Template::decode(BillingPrintDesignLayouts::builtIn(Kind::billReceipt));
    // Covers three ways to be unreadable: blank text, text that is not JSON, and valid JSON whose
    // root is an array, string or number instead of an object.
    for (const char* text : {"", "   \n ", "not json", "[1, 2]", "\"text\"", "42"}) {
        SCOPED_TRACE(text);
        const Json layout = Template::decode(text);
        ASSERT_EQ(layout["elements"].size(), 17u);
        for (const Json& each : layout["elements"])
            EXPECT_EQ(keysOf(each), kElementKeys);
        // Whole-layout equality includes the ids, so the fallback must keep the ids of the
        // built-in layout and not generate new ones.
        EXPECT_EQ(layout, bill);
    }
}

TEST(BillingPrintDesignTemplateTest, UnreadableTextsCanFallBackToTheLayoutOfTheirOwnKind)
{
    const std::string& kot = BillingPrintDesignLayouts::builtIn(Kind::kot);
    EXPECT_EQ(Template::decode("{broken", kot), Template::decode(kot));
    EXPECT_EQ(Template::decode("", kot)["elements"].size(), 8u);
    // An empty object is readable, so no fallback happens: the result has zero elements, not the
    // eight of the KOT layout.
    EXPECT_EQ(Template::decode("{}", kot)["elements"].size(), 0u);
}

TEST(BillingPrintDesignTemplateTest, PageSizesAreReadAndClamped)
{
    struct Case
    {
        const char* text;
        double width;
        double height;
    };
    // Width is held to 240..720 and height to 320..1800. Strings count as numbers when nothing but
    // blanks surrounds the digits, so "2.5e2" gives 250 but "300px" gives the default 384. "1e999"
    // overflows a double and is treated as unreadable: it yields the default 680, not the upper
    // limit 1800.
    const Case cases[] = {
        {"{}", 384, 680},
        {R"({"pageWidth": 1000, "pageHeight": 5000})", 720, 1800},
        {R"({"pageWidth": 100, "pageHeight": 10})", 240, 320},
        {R"({"pageWidth": "300", "pageHeight": " 400 "})", 300, 400},
        {R"({"pageWidth": "300px", "pageHeight": true})", 384, 680},
        {R"({"pageWidth": "2.5e2", "pageHeight": "1e999"})", 250, 680},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Json layout = Template::decode(c.text);
        EXPECT_EQ(keysOf(layout), (std::vector<std::string>{"pageWidth", "pageHeight", "elements"}));
        EXPECT_EQ(layout["pageWidth"].get<double>(), c.width);
        EXPECT_EQ(layout["pageHeight"].get<double>(), c.height);
        // Sizes are stored as floating point even when the input was a whole number or a string,
        // which is why encoded pages show 384.0.
        EXPECT_TRUE(layout["pageWidth"].is_number_float());
    }
}

TEST(BillingPrintDesignTemplateTest, ElementsThatAreNotObjectsAreDropped)
{
    const Json layout = Template::decode(R"({"elements": [1, "x", {"type": "box"}, null], "extra": 1})");
    ASSERT_EQ(layout["elements"].size(), 1u);
    EXPECT_EQ(layout["elements"][0]["type"], "box");
    EXPECT_FALSE(layout.contains("extra"));
}

TEST(BillingPrintDesignTemplateTest, UnknownTypeBecomesADefaultTextElement)
{
    const Json circle = element(R"({"type": "circle"})");
    EXPECT_EQ(circle["type"], "text");
    EXPECT_EQ(circle["text"], "Custom text");
    EXPECT_EQ(circle["x"], 16.0);
    EXPECT_EQ(circle["y"], 16.0);
    EXPECT_EQ(circle["w"], 160.0);
    EXPECT_EQ(circle["h"], 28.0);
    // The id is made from the repaired type, so a "circle" gets the prefix text_ followed by 16
    // digits.
    EXPECT_TRUE(std::regex_match(circle["id"].get<std::string>(), std::regex("text_[0-9]{16}")));
    // Type names are matched with their case, so "Qrcode" is as unknown as "circle".
    EXPECT_EQ(element(R"({"type": "Qrcode"})")["type"], "text");
}

TEST(BillingPrintDesignTemplateTest, ValuesAreRepairedAndClamped)
{
    struct Case
    {
        const char* name;
        const char* element;
        const char* key;
        Json expected;
    };
    // The x rows show the rule: -5 is a number and is clamped to 0, " 24 " is read as 24, while
    // "24px" and true are no numbers and give the default 16. Text differs between null or
    // missing, which takes the default of the type, and an empty string, which is kept. A colour
    // needs six hex digits with at most one hash and comes out in capitals.
    const Case cases[] = {
        {"line without size is 200 long", R"({"type": "line"})", "w", 200.0},
        {"line without size is 1 high", R"({"type": "line"})", "h", 1.0},
        {"null text gives the type's text", R"({"type": "field", "text": null})", "text", "{total}"},
        {"missing QR text", R"({"type": "qrcode"})", "text", "{qr_data}"},
        {"empty text stays empty", R"({"text": ""})", "text", ""},
        {"number as text", R"({"text": 5})", "text", "5"},
        {"align in capitals", R"({"align": "CENTER"})", "align", "left"},
        {"align right", R"({"align": "right"})", "align", "right"},
        {"repeat mode with capital B", R"({"repeatMode": "BillItems"})", "repeatMode", "none"},
        {"repeat mode", R"({"repeatMode": "billItems"})", "repeatMode", "billItems"},
        {"bold as text", R"({"bold": "true"})", "bold", false},
        {"bold", R"({"bold": true})", "bold", true},
        {"font size too large", R"({"fontSize": 100})", "fontSize", 42.0},
        {"font size too small", R"({"fontSize": 2})", "fontSize", 6.0},
        {"row height too small", R"({"rowHeight": 5})", "rowHeight", 14.0},
        {"stroke width zero", R"({"strokeWidth": 0})", "strokeWidth", 1.0},
        {"negative x", R"({"x": -5})", "x", 0.0},
        {"zero width", R"({"w": 0})", "w", 1.0},
        {"x as text with blanks", R"({"x": " 24 "})", "x", 24.0},
        {"x with a unit", R"({"x": "24px"})", "x", 16.0},
        {"x as boolean", R"({"x": true})", "x", 16.0},
        {"colour without hash", R"({"color": "a1b2c3"})", "color", "#A1B2C3"},
        {"colour with a leading blank", R"({"color": " #a1b2c3"})", "color", "#A1B2C3"},
        {"short colour", R"({"color": "#abc"})", "color", "#111820"},
        {"two hashes", R"({"borderColor": "##a1b2c3"})", "borderColor", "#111820"},
        {"named colour", R"({"color": "red"})", "color", "#111820"},
        {"numeric field", R"({"field": 12.5})", "field", "12.5"},
        {"id with blanks around a letter", R"({"id": " a "})", "id", " a "},
        {"numeric id", R"({"id": 7})", "id", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json normalized = element(c.element);
        EXPECT_EQ(keysOf(normalized), kElementKeys);
        EXPECT_EQ(normalized[c.key], c.expected);
    }
}

TEST(BillingPrintDesignTemplateTest, BlankIdIsReplacedByANewOne)
{
    // An id made of blanks alone counts as missing, whereas " a " in the table above keeps its
    // blanks.
    const Json normalized = element(R"({"id": "   ", "type": "qrcode"})");
    EXPECT_TRUE(std::regex_match(normalized["id"].get<std::string>(), std::regex("qrcode_[0-9]{16}")));
}

TEST(BillingPrintDesignTemplateTest, KeysOutsideTheFormatDisappear)
{
    const Json layout = Template::decode(
        R"({"elements": [{"type": "qrcode", "text": "x", "qrModules": [[1]], "qrModuleCount": 1, "qrQuietZone": 4}]})");
    EXPECT_EQ(keysOf(layout["elements"][0]), kElementKeys);
    EXPECT_EQ(Template::encode(layout).find("qrModules"), std::string::npos);
}

TEST(BillingPrintDesignTemplateTest, EncodeWritesEveryKeyAndRoundTrips)
{
    const Json bill = Template::decode(BillingPrintDesignLayouts::builtIn(Kind::billReceipt));
    const std::string text = Template::encode(bill);
    EXPECT_EQ(text.substr(0, 50), "{\n  \"pageWidth\": 384.0,\n  \"pageHeight\": 680.0,\n  \"");
    EXPECT_NE(text.find("\n      \"y\": 16.0,\n"), std::string::npos);
    EXPECT_NE(text.find("\"fontSize\": 18.0"), std::string::npos);
    EXPECT_NE(text.find("\"bold\": true"), std::string::npos);
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(Template::decode(text), bill);
    // encode normalizes what it is given, so a layout without page sizes is written with the
    // defaults 384 and 680.
    EXPECT_EQ(Template::encode(Json::parse(R"({"elements": []})")),
              "{\n  \"pageWidth\": 384.0,\n  \"pageHeight\": 680.0,\n  \"elements\": []\n}");
    // The text mixes quotes, a backslash, a control character and a non-ASCII sign. The first
    // three must be escaped on writing, while the rupee sign stays as plain UTF-8.
    const Json odd = Template::decode(R"({"elements": [{"text": "a \"q\" \\ \u0001 ₹", "x": 12.5}]})");
    EXPECT_EQ(Template::decode(Template::encode(odd)), odd);
    EXPECT_NE(Template::encode(odd).find("\"text\": \"a \\\"q\\\" \\\\ \\u0001 ₹\""), std::string::npos);
    EXPECT_NE(Template::encode(odd).find("\"x\": 12.5"), std::string::npos);
}

TEST(BillingPrintDesignTemplateTest, NewElementsTakeTheirTypeSizes)
{
    struct Case
    {
        const char* type;
        double w;
        double h;
        double fontSize;
        const char* text;
    };
    // These starting values differ from the defaults used to repair an element: a new text is 180
    // by 30 at 24,24, but a repaired one without sizes is 160 by 28 at 16,16. "hexagon" shows that
    // an unknown type becomes text here as well.
    const Case cases[] = {
        {"line", 220, 1, 12, ""},         {"qrcode", 96, 96, 10, "{qr_data}"},
        {"billItemsArea", 340, 180, 12, "Bill items area"},
        {"stockTable", 180, 180, 10, "Stock report"},
        {"text", 180, 30, 12, "Custom text"}, {"image", 180, 30, 12, ""},
        {"box", 180, 30, 12, ""},         {"field", 180, 30, 12, "{total}"},
        {"hexagon", 180, 30, 12, "Custom text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Json created = Template::newElement(c.type);
        EXPECT_EQ(keysOf(created), kElementKeys);
        EXPECT_EQ(created["x"], 24.0);
        EXPECT_EQ(created["y"], 24.0);
        EXPECT_EQ(created["w"], c.w);
        EXPECT_EQ(created["h"], c.h);
        EXPECT_EQ(created["fontSize"], c.fontSize);
        EXPECT_EQ(created["text"], c.text);
        EXPECT_EQ(created["repeatMode"], "none");
        EXPECT_EQ(created["color"], "#111820");
        // rfind with position 0 is a prefix test. It uses the created type, so the element asked
        // for as "hexagon" must have an id starting with text_.
        EXPECT_EQ(created["id"].get<std::string>().rfind(created["type"].get<std::string>() + "_", 0), 0u);
    }
}

TEST(BillingPrintDesignTemplateTest, ArgumentsAreLeftUnchanged)
{
    const Json given = Json::parse(R"({"pageWidth": "300", "elements": [{"type": "circle", "x": -1}]})");
    const Json copy = given;
    (void)Template::normalize(given);
    (void)Template::encode(given);
    EXPECT_EQ(given, copy);
}

} // namespace

} // namespace billing_print_design_template_test
