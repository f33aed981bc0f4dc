#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The steps every designed-page builder shares: filling placeholders,
// expanding table elements into text cells and growing the page. Internal
// to the builders and the designer's preview, which fills the same way;
// tests include it to check the steps on their own.
namespace design_page_assembly {

using Json = nlohmann::ordered_json;

// Placeholder keys and their texts; of two equal keys the first counts.
using PlaceholderMap = std::vector<std::pair<std::string, std::string>>;

// Every "{key}" of the text replaced by its value as plain text, in one pass
// over the text: a value is never read for placeholders itself, so a name
// that holds "{total}" prints as written. A key of `values` wins over the
// same key of `more`; keys neither map holds stay as written.
std::string fillPlaceholders(std::string_view text, const PlaceholderMap& values, const PlaceholderMap& more = {});

// The map with the entries of `over` laid on it: a key already present gets
// the new value in its place, a new key is added at the end.
PlaceholderMap overlay(PlaceholderMap base, const PlaceholderMap& over);

struct TableColumn
{
    std::string title;
    double fraction = 0;
    std::string align;
};

// The columns of a table element type, as every builder and the designer's
// preview lay them out; empty for a type that is not a table.
const std::vector<TableColumn>& tableColumns(std::string_view tableType);

// The rows a builder puts into one table type, one text per column.
struct TableContent
{
    std::string type;
    std::vector<TableColumn> columns;
    std::vector<std::vector<std::string>> rows;
};

class PageAssembler
{
public:
    // `layout` is a decoded layout; margins are the units added below a
    // placed element and below a table's last row when the page grows.
    PageAssembler(Json layout, double elementMargin, double tableEndMargin, std::vector<TableContent> tables);

    const Json& layout() const { return layout_; }
    double pageWidth() const;
    double runningHeight() const { return runningHeight_; }
    void raiseHeight(double bottom);

    // Walks the layout's elements in order: table elements of the builder's
    // types become text cells, elements for which `skip` is true are left
    // out, every other element is copied with its texts filled. Before the
    // walk, each table whose rows run past its box pushes everything laid out
    // below that box down by the overflow, so long documents never print
    // rows over their totals and footers.
    void walk(const PlaceholderMap& values, const std::function<bool(const Json&)>& skip = {});

    // How far an element that the layout places at `y` moves down.
    double shiftFor(double y) const;

    void append(Json element) { elements_.push_back(std::move(element)); }

    // A text cell of the concrete page (no id, ten keys).
    static Json textCell(double x, double y, double w, double h, const std::string& text, double fontSize,
                         const std::string& align, bool bold, const std::string& color);

    // The concrete page: width, grown height and the produced elements.
    std::string write() const;

private:
    const TableContent* tableFor(const std::string& type) const;
    void expandTable(const Json& element, const TableContent& table);

    Json layout_;
    double elementMargin_;
    double tableEndMargin_;
    std::vector<TableContent> tables_;
    // Bottom edge of a table's box in the layout, and how far its rows
    // overflow that box.
    std::vector<std::pair<double, double>> overflows_;
    double runningHeight_ = 0;
    Json elements_ = Json::array();
};

} // namespace design_page_assembly
