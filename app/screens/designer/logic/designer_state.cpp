/*
 * Holds the layout being edited as one JSON document, plus the id of the selected element, and
 * applies the designer's edits to them. The constructor decodes the stored text and selects the
 * first element; encoded() turns the document back into text. Moves and resizes work out limited
 * values and pass them to updateElement, which merges and normalises, while additions end by
 * selecting what they added. Selection is kept as an id, not a pointer, because edits can
 * reallocate the element list. Pointers from selectedElement or find are therefore good only until
 * the next edit.
 */
#include "screens/designer/logic/designer_state.h"

#include "services/print_design/billing_print_design_template.h"

#include <algorithm>
#include <utility>

namespace {

using Json = DesignerState::Json;

// The key must already be present with a numeric value: indexing a const JSON object by a missing
// key is undefined, and get throws on a value that is not a number.
double number(const Json& element, const char* key)
{
    return element[key].get<double>();
}

} // namespace

// The template_ initialiser calls resetTemplateJson(), which reads options_. Members are
// initialised in declaration order, so options_ has to stay declared before template_ in the
// class.
DesignerState::DesignerState(DesignerOptions options)
    : options_(std::move(options))
    // An unreadable layout opens as the built-in layout of the designer's own
    // kind, as it prints: saving it then keeps the document's kind.
    , template_(BillingPrintDesignTemplate::decode(options_.templateJson, resetTemplateJson()))
{
    selectFirst();
}

const std::string& DesignerState::resetTemplateJson() const
{
    return BillingPrintDesignLayouts::builtIn(options_.resetKind());
}

const Json* DesignerState::selectedElement() const
{
    // Null covers two cases, no selection and an id that matches no element, because select()
    // accepts an id without checking it.
    if (!selectedId_)
        return nullptr;
    for (const Json& element : elements())
        if (element["id"] == *selectedId_)
            return &element;
    return nullptr;
}

Json* DesignerState::find(const std::string& id)
{
    for (Json& element : template_["elements"])
        if (element["id"] == id)
            return &element;
    return nullptr;
}

// The order is the five general tools, then those the options allow, then Image. A bill receipt,
// for example, gets Text, Field, QR, Line, Box, Bill Area and Image.
std::vector<DesignerState::Tool> DesignerState::tools() const
{
    std::vector<Tool> tools = {{"Text", "text"}, {"Field", "field"}, {"QR", "qrcode"}, {"Line", "line"}, {"Box", "box"}};
    const std::vector<std::pair<bool, Tool>> optional = {
        {options_.allowBillItems, {"Bill Area", "billItemsArea"}},
        {options_.allowStockTable, {"Stock", "stockTable"}},
        {options_.allowReturnItems, {"Return", "returnItemsTable"}},
        {options_.allowExchangeItems, {"Exchange", "exchangeItemsTable"}},
        {options_.allowKotItems, {"KOT", "kotItemsTable"}},
        {options_.allowGtcTable, {"GTC", "gtcTable"}},
        {options_.allowTokenItems, {"Token", "tokenItemsTable"}},
        {options_.allowTokenSummary, {"Summary", "tokenSummaryTable"}},
    };
    for (const auto& [shown, tool] : optional)
        if (shown)
            tools.push_back(tool);
    tools.push_back({"Image", "image"});
    return tools;
}

void DesignerState::select(std::optional<std::string> id)
{
    selectedId_ = std::move(id);
}

void DesignerState::selectFirst()
{
    if (elements().empty())
        selectedId_.reset();
    else
        selectedId_ = elements().front()["id"].get<std::string>();
}

void DesignerState::append(Json element)
{
    // The id is read before the element is moved into the list; afterwards the moved-from value no
    // longer holds it.
    selectedId_ = element["id"].get<std::string>();
    template_["elements"].push_back(std::move(element));
}

void DesignerState::addElement(const std::string& type)
{
    append(BillingPrintDesignTemplate::newElement(type));
}

// Adds nine elements as one ready-made block: the area, four header cells and four row cells. On a
// page 400 wide the usable width is 368, so Item starts at 16 and is 213.44 wide, and Qty starts
// at 16 + 0.58 * 368 = 229.44.
void DesignerState::addBillItemsAreaLayout()
{
    const double width = pageWidth() - 32;
    Json area = BillingPrintDesignTemplate::newElement("billItemsArea");
    area["x"] = 16.0;
    area["y"] = 202.0;
    area["w"] = width;
    area["h"] = 240.0;
    area["rowHeight"] = 22.0;
    area = BillingPrintDesignTemplate::normalizeElement(area);

    struct Column
    {
        const char* header;
        const char* cell;
        double left;
        double share;
        const char* align;
    };
    // Each `left` is the sum of the shares before it, and the shares add up to 1. Changing one
    // share means moving the columns after it, or they overlap or leave a gap.
    const Column columns[] = {
        {"Item", "{item}", 0, 0.58, "left"},
        {"Qty", "{qty}", 0.58, 0.16, "right"},
        {"Rate", "{rate}", 0.74, 0.13, "right"},
        {"Amt", "{line_total}", 0.87, 0.13, "right"},
    };
    // Header and row cells differ in height on the page, text and weight. Only the row cells carry
    // the billItems repeat mode, which marks them for repeating once per bill line; a header with
    // it would be repeated too.
    const auto cell = [&](const Column& column, bool header) {
        Json element = Json::object();
        element["id"] = BillingPrintDesignTemplate::newId("text");
        element["type"] = "text";
        element["x"] = 16 + column.left * width;
        element["y"] = header ? 202.0 : 228.0;
        element["w"] = column.share * width;
        element["h"] = 20.0;
        element["text"] = header ? column.header : column.cell;
        element["fontSize"] = 10.0;
        element["bold"] = header;
        element["align"] = column.align;
        if (!header)
            element["repeatMode"] = "billItems";
        return BillingPrintDesignTemplate::normalizeElement(element);
    };

    template_["elements"].push_back(area);
    for (const Column& column : columns)
        template_["elements"].push_back(cell(column, true));
    for (const Column& column : columns)
        template_["elements"].push_back(cell(column, false));
    // The area was copied into the list above, so its id can still be read here. Selecting it,
    // rather than the last cell added, leaves the block's container selected.
    selectedId_ = area["id"].get<std::string>();
}

void DesignerState::addImageElement(const std::string& imagePath)
{
    Json image = BillingPrintDesignTemplate::newElement("image");
    image["w"] = 120.0;
    image["h"] = 80.0;
    image["imagePath"] = imagePath;
    append(BillingPrintDesignTemplate::normalizeElement(image));
}

// An unknown id, or changes that are not an object, leave the layout untouched. A changed key
// replaces that key's whole value and the other keys stay.
void DesignerState::updateElement(const std::string& id, const Json& changes)
{
    Json* element = find(id);
    if (element == nullptr || !changes.is_object())
        return;
    // The merge happens on a copy, so the stored element is replaced only once normalising has
    // returned.
    Json merged = *element;
    for (const auto& [key, value] : changes.items())
        merged[key] = value;
    *element = BillingPrintDesignTemplate::normalizeElement(merged);
}

void DesignerState::moveElement(const std::string& id, double dx, double dy)
{
    const Json* element = find(id);
    if (element == nullptr)
        return;
    // On a page 400 wide, an element at 290 with width 100 dragged by 30 would land at 320 and is
    // held at 300. For an element wider than the page the inner max turns the negative limit into
    // 0, since std::clamp needs its upper bound not to be below its lower one.
    const double x = std::clamp(number(*element, "x") + dx, 0.0, std::max(0.0, pageWidth() - number(*element, "w")));
    const double y = std::clamp(number(*element, "y") + dy, 0.0, std::max(0.0, pageHeight() - number(*element, "h")));
    updateElement(id, Json{{"x", x}, {"y", y}});
}

void DesignerState::resizeElement(const std::string& id, double dx, double dy, bool width, bool height)
{
    const Json* element = find(id);
    if (element == nullptr)
        return;
    // Lines have their own minimum of 24 by 1, so they can be thin; other types stop at 18 by 18.
    const bool line = (*element)["type"] == "line";
    const double smallestWidth = line ? 24 : 18;
    const double smallestHeight = line ? 1 : 18;
    Json changes = Json::object();
    // The minimum wins over the page edge. With x at 390 on a page 400 wide only 10 units remain,
    // so the upper limit is raised to 18 and the element may reach past the edge.
    if (width)
        changes["w"] = std::clamp(number(*element, "w") + dx, smallestWidth,
                                  std::max(smallestWidth, pageWidth() - number(*element, "x")));
    if (height)
        changes["h"] = std::clamp(number(*element, "h") + dy, smallestHeight,
                                  std::max(smallestHeight, pageHeight() - number(*element, "y")));
    updateElement(id, changes);
}

void DesignerState::duplicateSelected()
{
    const Json* selected = selectedElement();
    if (selected == nullptr)
        return;
    Json copy = *selected;
    const std::string type = copy.contains("type") ? BillingPrintDesignTemplate::textForm(copy["type"]) : "text";
    // The copy needs its own id: lookups return the first match, so edits to a copy sharing the id
    // would land on the original, and deleting would remove both.
    copy["id"] = BillingPrintDesignTemplate::newId(type);
    // Only the format's limits apply: the copy may reach past the page until
    // it is next dragged.
    copy["x"] = number(copy, "x") + 10;
    copy["y"] = number(copy, "y") + 10;
    append(BillingPrintDesignTemplate::normalizeElement(copy));
}

void DesignerState::deleteSelected()
{
    if (!selectedId_)
        return;
    // Keeps the elements whose id differs, so duplicates of the selected id go as well. Kept
    // elements are moved out of the old list, which is then replaced as a whole. The selection
    // falls to the first one left, or to none.
    Json& list = template_["elements"];
    Json kept = Json::array();
    for (Json& element : list)
        if (element["id"] != *selectedId_)
            kept.push_back(std::move(element));
    list = std::move(kept);
    selectFirst();
}

void DesignerState::resetTemplate()
{
    // The old selection may name an element the fresh layout does not have, so it is chosen again
    // afterwards.
    template_ = BillingPrintDesignTemplate::decode(resetTemplateJson());
    selectFirst();
}

std::string DesignerState::encoded() const
{
    return BillingPrintDesignTemplate::encode(template_);
}
