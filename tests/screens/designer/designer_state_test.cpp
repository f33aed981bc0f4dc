/*
 * Checks the logic behind the designer without any window: templates go in as JSON text, one
 * operation is called, and the resulting elements, selection or encoded text are read back.
 * Because the text is decoded on the way in, elements given with a few keys come out with the rest
 * filled in, and several expected numbers rest on those values. Adding, duplicating and deleting
 * also move the selection, so most of these tests check the two together. Each test builds its own
 * state, which keeps them independent of order.
 */
#include "screens/designer/logic/designer_state.h"
#include "services/print_design/billing_print_design_template.h"

#include <gtest/gtest.h>

#include <set>

namespace designer_state_test {

namespace {

using Json = DesignerState::Json;
using Kind = BillingPrintDesignLayouts::Kind;

// Goes through the template text rather than setting elements directly, so the tests see them as
// the decoder leaves them. The page is 384 by 680 units unless a test gives another width, and the
// edge limits below are worked out from that size.
DesignerState stateWith(const Json& elements, double pageWidth = 384)
{
    DesignerOptions options;
    options.templateJson = Json{{"pageWidth", pageWidth}, {"pageHeight", 680}, {"elements", elements}}.dump();
    return DesignerState(options);
}

// The key must exist and hold a number, since get<double> throws on another type. Keys left out by
// a test are readable here because decoding fills them in.
double number(const DesignerState& state, std::size_t index, const char* key)
{
    return state.elements()[index][key].get<double>();
}

TEST(DesignerState, OpensTheLayoutWithItsFirstElementSelected)
{
    // Blank text counts as no template and opens the built-in layout, while "{}" below is a valid
    // template with no elements and stays empty.
    DesignerState blank(DesignerOptions::forKind(Kind::billReceipt, "  ", "58mm"));
    EXPECT_EQ(blank.elements().size(), 17u);
    EXPECT_EQ(blank.selectedId(), "shop");
    EXPECT_EQ(blank.options().title, "Bill Print Designer");

    DesignerState empty(DesignerOptions::forKind(Kind::kot, "{}", "80mm"));
    EXPECT_TRUE(empty.elements().empty());
    EXPECT_FALSE(empty.selectedId());
    EXPECT_EQ(empty.selectedElement(), nullptr);

    // Unreadable text opens as the designer's own kind, as it prints.
    DesignerState unreadable(DesignerOptions::forKind(Kind::kot, "not json", "58mm"));
    EXPECT_EQ(unreadable.elements().size(), 8u);
    EXPECT_EQ(unreadable.elements()[5]["type"], "kotItemsTable");
}

TEST(DesignerState, ToolsAndResetFollowTheKind)
{
    struct Case
    {
        Kind kind;
        std::vector<std::string> extraTools;
        Kind reset;
    };
    // The extra tools are expected between Box and Image. Only the return designer has two of
    // them.
    const Case cases[] = {
        {Kind::billReceipt, {"Bill Area"}, Kind::billReceipt},
        {Kind::estimate, {"Bill Area"}, Kind::estimate},
        {Kind::salesReturn, {"Return", "Exchange"}, Kind::salesReturn},
        {Kind::stockReport, {"Stock"}, Kind::stockReport},
        {Kind::kot, {"KOT"}, Kind::kot},
        {Kind::gtc, {"GTC"}, Kind::gtc},
        {Kind::tokenReceipt, {"Token"}, Kind::tokenReceipt},
        {Kind::tokenSummary, {"Summary"}, Kind::tokenSummary},
    };
    for (const Case& c : cases) {
        // Starting from an empty page means that whatever is found after the reset came from the
        // reset alone.
        DesignerState state(DesignerOptions::forKind(c.kind, "{}", "58mm"));
        std::vector<std::string> labels;
        for (const auto& tool : state.tools())
            labels.push_back(tool.label);
        std::vector<std::string> expected = {"Text", "Field", "QR", "Line", "Box"};
        expected.insert(expected.end(), c.extraTools.begin(), c.extraTools.end());
        expected.push_back("Image");
        EXPECT_EQ(labels, expected) << state.options().title;

        state.resetTemplate();
        // The built-in text is decoded and encoded first because encoding normalises it; the raw
        // text would not match even when the layout is right.
        EXPECT_EQ(state.encoded(),
                  BillingPrintDesignTemplate::encode(BillingPrintDesignTemplate::decode(BillingPrintDesignLayouts::builtIn(c.reset))));
        EXPECT_EQ(state.selectedId(), state.elements().front()["id"].get<std::string>());
    }

    // The return designer resets to its layout whatever its title says.
    DesignerOptions options = DesignerOptions::forKind(Kind::salesReturn, "{}", "58mm");
    options.title = "My estimate";
    EXPECT_EQ(options.resetKind(), Kind::salesReturn);
    options.allowReturnItems = options.allowExchangeItems = false;
    // With both return flags off, the title decides: "My estimate" leads to the estimate layout.
    // While a flag is on, the title is not considered.
    EXPECT_EQ(options.resetKind(), Kind::estimate);
}

TEST(DesignerState, AddedElementsGoOnTopAndAreSelected)
{
    DesignerState state = stateWith(Json::array());
    state.addElement("qrcode");
    ASSERT_EQ(state.elements().size(), 1u);
    // This refers into the element array, which can move its contents when it grows, so it is read
    // before the next element is added.
    const Json& qr = state.elements()[0];
    EXPECT_EQ(qr["type"], "qrcode");
    EXPECT_EQ(qr["x"], 24.0);
    EXPECT_EQ(qr["w"], 96.0);
    EXPECT_EQ(qr["text"], "{qr_data}");
    EXPECT_EQ(state.selectedId(), qr["id"].get<std::string>());

    state.addImageElement("/pictures/design_1.png");
    const Json& image = state.elements()[1];
    EXPECT_EQ(image["imagePath"], "/pictures/design_1.png");
    EXPECT_EQ(image["w"], 120.0);
    EXPECT_EQ(image["h"], 80.0);
    EXPECT_EQ(image["x"], 24.0);
    // Comparing addresses shows that the selected element is the one in the array and not a copy.
    EXPECT_EQ(state.selectedElement(), &image);
}

// The columns share the area's width of 352 as 58, 16, 13 and 13 percent. That gives 204.16,
// 56.32, 45.76 and 45.76, and each column starts where the one before ends: 16 + 204.16 = 220.16,
// and so on up to 368, the right edge of the area.
TEST(DesignerState, BillAreaAddsTheAreaWithAHeaderAndARepeatedRow)
{
    DesignerState state = stateWith(Json::array());
    state.addBillItemsAreaLayout();
    const Json& elements = state.elements();
    ASSERT_EQ(elements.size(), 9u);
    const Json& area = elements[0];
    EXPECT_EQ(area["type"], "billItemsArea");
    EXPECT_EQ(std::vector<double>({area["x"], area["y"], area["w"], area["h"], area["rowHeight"]}),
              std::vector<double>({16, 202, 352, 240, 22}));
    EXPECT_EQ(state.selectedId(), area["id"].get<std::string>());

    const std::vector<std::string> headers = {"Item", "Qty", "Rate", "Amt"};
    const std::vector<std::string> cells = {"{item}", "{qty}", "{rate}", "{line_total}"};
    const std::vector<double> xs = {16, 220.16, 276.48, 322.24};
    const std::vector<double> ws = {204.16, 56.32, 45.76, 45.76};
    std::set<std::string> ids;
    for (std::size_t i = 0; i < 4; ++i) {
        // The order is fixed: the area at 0, headers at 1 to 4, cells at 5 to 8, so header i and
        // cell i belong to the same column.
        const Json& head = elements[1 + i];
        const Json& cell = elements[5 + i];
        EXPECT_EQ(head["text"], headers[i]);
        EXPECT_EQ(cell["text"], cells[i]);
        // Column positions are sums of fractions of the width, so they are compared with a
        // tolerance.
        EXPECT_NEAR(head["x"].get<double>(), xs[i], 1e-9);
        EXPECT_NEAR(head["w"].get<double>(), ws[i], 1e-9);
        EXPECT_EQ(cell["x"], head["x"]);
        EXPECT_EQ(head["y"], 202.0);
        EXPECT_EQ(cell["y"], 228.0);
        EXPECT_EQ(head["bold"], true);
        EXPECT_EQ(cell["bold"], false);
        EXPECT_EQ(head["repeatMode"], "none");
        EXPECT_EQ(cell["repeatMode"], "billItems");
        EXPECT_EQ(head["align"], i == 0 ? "left" : "right");
        EXPECT_EQ(head["fontSize"], 10.0);
        EXPECT_EQ(head["h"], 20.0);
        ids.insert(head["id"].get<std::string>());
        ids.insert(cell["id"].get<std::string>());
    }
    // Made in one step, yet each can be selected and edited on its own.
    ids.insert(area["id"].get<std::string>());
    EXPECT_EQ(ids.size(), 9u);
}

// A position is held between 0 and the page size less the element's size. For the right edge, 200
// + 500 = 700 is cut to 384 - 100 = 284; for the bottom, 600 + 200 = 800 is cut to 680 - 30 = 650.
// An element 500 wide would get the limit 384 - 500 = -116, so 0 has to win and it stays at the
// left.
TEST(DesignerState, DragsStayInsideThePage)
{
    struct Case
    {
        const char* name;
        Json element;
        double dx, dy;
        double x, y;
    };
    const Case cases[] = {
        {"right edge", {{"id", "a"}, {"x", 200}, {"y", 100}, {"w", 100}}, 500, 0, 284, 100},
        {"left edge", {{"id", "a"}, {"x", 20}, {"y", 100}, {"w", 100}}, -500, -500, 0, 0},
        {"bottom edge", {{"id", "a"}, {"x", 20}, {"y", 600}, {"h", 30}}, 0, 200, 20, 650},
        {"small step", {{"id", "a"}, {"x", 20}, {"y", 20}}, 3.5, -2.25, 23.5, 17.75},
        {"wider than the page", {{"id", "a"}, {"x", 0}, {"y", 0}, {"w", 500}}, 30, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DesignerState state = stateWith(Json::array({c.element}));
        state.moveElement("a", c.dx, c.dy);
        EXPECT_EQ(number(state, 0, "x"), c.x) << c.name;
        EXPECT_EQ(number(state, 0, "y"), c.y) << c.name;
    }
}

// The smallest size depends on the type: 18 by 18 for a box, 24 by 1 for a line. The largest is
// what is left of the page from the element's corner, 384 - 300 = 84 wide and 680 - 600 = 80 high
// in the last case. A direction whose flag is false ignores its distance.
TEST(DesignerState, ResizeKeepsTheSmallestSizeAndThePage)
{
    struct Case
    {
        const char* name;
        Json element;
        double dx, dy;
        bool width, height;
        double w, h;
    };
    const Case cases[] = {
        {"box corner to the top left", {{"id", "a"}, {"type", "box"}, {"x", 50}, {"y", 50}}, -900, -900, true, true,
         18, 18},
        {"line corner to the top left", {{"id", "a"}, {"type", "line"}, {"x", 50}, {"y", 50}}, -900, -900, true, true,
         24, 1},
        {"width only", {{"id", "a"}, {"x", 50}, {"y", 50}, {"w", 100}, {"h", 30}}, 20, 40, true, false, 120, 30},
        {"height only", {{"id", "a"}, {"x", 50}, {"y", 50}, {"w", 100}, {"h", 30}}, 20, 40, false, true, 100, 70},
        {"stops at the page", {{"id", "a"}, {"x", 300}, {"y", 600}, {"w", 50}, {"h", 30}}, 500, 500, true, true, 84,
         80},
    };
    for (const Case& c : cases) {
        DesignerState state = stateWith(Json::array({c.element}));
        state.resizeElement("a", c.dx, c.dy, c.width, c.height);
        EXPECT_EQ(number(state, 0, "w"), c.w) << c.name;
        EXPECT_EQ(number(state, 0, "h"), c.h) << c.name;
        // The left edge is the fixed point of a resize, so even a pull far to the left must not
        // shift x.
        EXPECT_EQ(number(state, 0, "x"), c.element["x"].get<double>()) << c.name;
    }
}

TEST(DesignerState, PanelChangesAreNormalised)
{
    DesignerState state = stateWith(Json::array({{{"id", "a"}, {"type", "text"}}}));
    // Three-digit colours are not expanded. Six digits without the sign, as in the next change,
    // are accepted and stored with it in capitals.
    state.updateElement("a", {{"color", "#abc"}});
    EXPECT_EQ(state.elements()[0]["color"], "#111820");
    state.updateElement("a", {{"color", "0f766e"}});
    EXPECT_EQ(state.elements()[0]["color"], "#0F766E");
    // The font size is capped at 42 at once, but the position is stored as typed, beyond the page.
    state.updateElement("a", {{"x", 5000.0}, {"fontSize", 100.0}, {"align", "center"}});
    EXPECT_EQ(number(state, 0, "x"), 5000);
    EXPECT_EQ(number(state, 0, "fontSize"), 42);
    EXPECT_EQ(state.elements()[0]["align"], "center");
    // A typed position past the page comes back on its next drag.
    state.moveElement("a", 1, 0);
    // The element was given no width and has 160 here, so 5001 is cut to 384 - 160 = 224.
    EXPECT_EQ(number(state, 0, "x"), 384 - 160);
    // An id that names nothing changes nothing.
    const std::string before = state.encoded();
    // Comparing the whole encoded text catches a change to any element, not just to the one
    // checked above.
    state.updateElement("gone", {{"x", 1.0}});
    state.moveElement("gone", 1, 1);
    state.resizeElement("gone", 1, 1, true, true);
    EXPECT_EQ(state.encoded(), before);
}

TEST(DesignerState, DuplicateAndDelete)
{
    DesignerState state = stateWith(Json::array({{{"id", "a"}, {"x", 280}, {"y", 24}, {"w", 100}}}));
    state.duplicateSelected();
    ASSERT_EQ(state.elements().size(), 2u);
    // A copy is shifted by 10 both ways and is not held to the page: 290 is past the limit of 384
    // - 100 = 284. The drag further down brings it back to 284.
    EXPECT_EQ(number(state, 1, "x"), 290);
    EXPECT_EQ(number(state, 1, "y"), 34);
    const std::string copyId = state.elements()[1]["id"].get<std::string>();
    // rfind from position 0 tests for a prefix. The source element names no type, and its copy
    // gets an id of the text kind.
    EXPECT_EQ(copyId.rfind("text_", 0), 0u);
    EXPECT_EQ(state.selectedId(), copyId);
    state.moveElement(copyId, 1, 0);
    EXPECT_EQ(number(state, 1, "x"), 284);

    state.deleteSelected();
    EXPECT_EQ(state.elements().size(), 1u);
    // Deleting hands the selection to a remaining element, so a second delete works without
    // selecting again.
    EXPECT_EQ(state.selectedId(), "a");
    state.deleteSelected();
    EXPECT_TRUE(state.elements().empty());
    EXPECT_FALSE(state.selectedId());
    // With nothing selected, both calls must leave the empty page as it is.
    state.duplicateSelected();
    state.deleteSelected();
    EXPECT_TRUE(state.elements().empty());
}

TEST(DesignerState, SaveGivesTheNormalisedEncoding)
{
    DesignerState state(DesignerOptions::forKind(Kind::tokenReceipt, "", "58mm"));
    const std::string saved = state.encoded();
    // The built-in text and its saved form differ although they describe the same layout, so saved
    // text must be compared after decoding.
    EXPECT_NE(saved, BillingPrintDesignLayouts::builtIn(Kind::tokenReceipt));
    EXPECT_EQ(BillingPrintDesignTemplate::decode(saved), state.layout());
    // Sizes are written as decimals, even whole ones.
    EXPECT_NE(saved.find("\"pageWidth\": 384.0"), std::string::npos);
}

} // namespace

} // namespace designer_state_test
