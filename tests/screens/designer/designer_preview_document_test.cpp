/*
 * Checks how a print layout is turned into the document the designer previews.
 * buildPreviewDocument() takes layout JSON, either a built-in one from layoutOf() or one written
 * in the test, and the tests look at the elements and page size it returns. Tables become one text
 * element per cell, repeated elements become sample lines, and placeholders in texts are filled
 * with sample values.
 */
#include "screens/designer/logic/preview_document.h"
#include "services/print_design/billing_print_design_layouts.h"
#include "services/print_design/billing_print_design_template.h"

#include <gtest/gtest.h>

namespace designer_preview_document_test {

namespace {

using namespace print_template_designer_screen;
using Kind = BillingPrintDesignLayouts::Kind;

Json layoutOf(Kind kind)
{
    return BillingPrintDesignTemplate::decode(BillingPrintDesignLayouts::builtIn(kind));
}

// Gives the first match in document order, or null. The pointer goes into document.elements, so
// the document must outlive it and must not be a temporary. An element without a text counts as
// having an empty one.
const Json* elementWithText(const PreviewDocument& document, const std::string& text)
{
    for (const Json& element : document.elements)
        if (element.value("text", std::string()) == text)
            return &element;
    return nullptr;
}

TEST(DesignerPreviewDocument, FillsTextsWithTheSampleValues)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Values given for one call only; they apply in addition to the fixed samples.
        PlaceholderMap extra;
        std::string expected;
    };
    // A key with no sample stays in the text with its braces, so an unknown placeholder remains
    // visible in the preview. Replaced text is not scanned again: a value of "{token_count}" comes
    // out literally.
    const Case cases[] = {
        {"shop and title", "{shop_name} {title} #{bill_no}", {}, "PELMAR STORE TAX INVOICE #128"},
        {"every occurrence", "{slot}/{slot}", {}, "S4/S4"},
        {"keys without a sample stay", "{store} {taxable} {tax} {cess} {bill_total} {tip} {cash} {upi}", {},
         "{store} {taxable} {tax} {cess} {bill_total} {tip} {cash} {upi}"},
        {"the sample link", "{qr_data}", {}, previewSampleLink()},
        {"extra replaces in place", "{total} {item}", {{"total", "9.00"}, {"item", "Tea"}}, "9.00 Tea"},
        {"values are never filled again", "{summary_label}", {{"summary_label", "{token_count}"}}, "{token_count}"},
        {"case matters", "{Shop_Name}", {}, "{Shop_Name}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyPreviewTokens(c.text, c.extra), c.expected) << c.name;
    // The samples are an ordered list of pairs, so both their number and the last key are pinned.
    // A new sample has to be reflected here.
    EXPECT_EQ(previewSampleValues().size(), 30u);
    EXPECT_EQ(previewSampleValues().back().first, "qr_data");
}

TEST(DesignerPreviewDocument, BillReceiptShowsSampleItemsAndGrowsToItsFooter)
{
    const PreviewDocument document = buildPreviewDocument(layoutOf(Kind::billReceipt));
    EXPECT_EQ(document.pageWidth, 384);
    EXPECT_EQ(document.pageHeight, 688);
    ASSERT_NE(elementWithText(document, "PELMAR STORE"), nullptr);
    ASSERT_NE(elementWithText(document, "TAX INVOICE #128"), nullptr);
    for (const char* text : {"Item", "Qty", "Rate", "Amt", "Sample Item 1", "Sample Item 2", "Sample Item 3",
                             "240.00", "160.00"})
        EXPECT_NE(elementWithText(document, text), nullptr) << text;
    // 16 copies and a header with three rows of four cells.
    EXPECT_EQ(document.elements.size(), 16u + 16u);

    const Json* header = elementWithText(document, "Item");
    // The whole element is compared as text, so key order and number format count too. The id is
    // its place in the document, with nine copies ahead of the table, and the width is 0.58 of the
    // table's 350, which is 203.
    EXPECT_EQ(header->dump(),
              R"({"id":"preview_9","type":"text","x":16.0,"y":202.0,"w":203.0,"h":22.0,"text":"Item",)"
              R"("fontSize":10.0,"align":"left","bold":true,"color":"#111820"})");
    const Json* amount = elementWithText(document, "160.00");
    // The third item stands three rows of 22 below the header: 202 + 66 = 268. Its amount is the
    // fourth column, which starts after the three shares before it: 16 + 350 * 0.87 = 320.5.
    EXPECT_DOUBLE_EQ((*amount)["y"].get<double>(), 202 + 22 * 3);
    EXPECT_DOUBLE_EQ((*amount)["x"].get<double>(), 16 + 350 * (0.58 + 0.16 + 0.13));
    EXPECT_EQ((*amount)["bold"], false);
    EXPECT_EQ((*amount)["align"], "right");
}

TEST(DesignerPreviewDocument, ExpandsEveryTableTypeWithItsSamples)
{
    struct Case
    {
        const char* type;
        std::vector<std::string> headers;
        std::vector<std::string> firstRow;
        // Counts the sample rows without the header, so a table gives columns * (rows + 1)
        // elements.
        std::size_t rows;
    };
    const Case cases[] = {
        {"itemsTable", {"Item", "Qty", "Rate", "Amt"}, {"Sample Item 1", "2", "120.00", "240.00"}, 3},
        {"stockTable", {"ITEM NAME", "OP", "REC", "SALE", "CLO"}, {"Sample Item 1", "10", "2", "5", "7"}, 3},
        {"returnItemsTable", {"ITEM", "QTY", "RATE", "AMT"}, {"Returned Item", "1", "85.00", "85.00"}, 2},
        {"exchangeItemsTable", {"ITEM", "QTY", "RATE", "AMT"}, {"Exchange Item", "1", "110.00", "110.00"}, 2},
        {"kotItemsTable", {"ITEM", "QTY"}, {"Sample Dish 1", "2"}, 3},
        {"gtcTable", {"ITEM", "G", "OUT", "C"}, {"Sample Item 1", "10", "2", "8"}, 2},
        {"tokenItemsTable", {"ITEM", "QTY", "AMT"}, {"Token Item 1", "2", "240.00"}, 2},
        {"tokenSummaryTable", {"ITEM", "QTY"}, {"Sample Item 1", "6"}, 3},
    };
    for (const Case& c : cases) {
        // The extra pair of braces makes "elements" an array holding one object. The table starts
        // at 300 on a page of 320, so even two sample rows have to make the page longer.
        const Json layout = {{"pageWidth", 384},
                             {"pageHeight", 320},
                             {"elements", {{{"id", "t"}, {"type", c.type}, {"x", 10}, {"y", 300}, {"w", 300},
                                            {"rowHeight", 20}, {"fontSize", 9}, {"color", "#0f766e"}}}}};
        const PreviewDocument document = buildPreviewDocument(layout);
        const std::size_t columns = c.headers.size();
        // Stops the test on a wrong count, because the loop below indexes the header cells and
        // then the first row directly behind them.
        ASSERT_EQ(document.elements.size(), columns * (c.rows + 1)) << c.type;
        for (std::size_t i = 0; i < columns; ++i) {
            const Json& head = document.elements[i];
            const Json& cell = document.elements[columns + i];
            EXPECT_EQ(head["text"], c.headers[i]) << c.type;
            EXPECT_EQ(head["bold"], true);
            EXPECT_EQ(head["fontSize"], 9.0);
            // The layout gives the colour in lower case and the cells carry it in upper case.
            EXPECT_EQ(head["color"], "#0F766E");
            EXPECT_EQ(head["id"], "preview_" + std::to_string(i));
            EXPECT_EQ(cell["text"], c.firstRow[i]) << c.type;
            EXPECT_EQ(cell["y"], 320.0);
        }
        // The last row ends the page: its bottom plus the margin of 24.
        EXPECT_DOUBLE_EQ(document.pageHeight, 300 + 20.0 * static_cast<double>(c.rows + 1) + 24) << c.type;
    }
}

TEST(DesignerPreviewDocument, StockTableCellsAreNumberedAfterTheCopiesBeforeThem)
{
    // Four copied elements come first and keep ids of their own, such as "title". The cells are
    // numbered by their place in the whole document, so the first one is preview_4 and not
    // preview_0.
    const PreviewDocument document = buildPreviewDocument(layoutOf(Kind::stockReport));
    ASSERT_GT(document.elements.size(), 4u);
    EXPECT_EQ(document.elements[4]["id"], "preview_4");
    EXPECT_EQ(document.elements[4]["text"], "ITEM NAME");
    EXPECT_EQ(document.elements[0]["id"], "title");
}

TEST(DesignerPreviewDocument, RepeatRowsShowThreeSampleLinesWithoutGrowingThePage)
{
    Json layout = {{"pageWidth", 384}, {"pageHeight", 320}, {"elements", Json::array()}};
    // The area produces no element itself. It supplies the row height by which the sample lines
    // are spaced; its own y of 200 does not move them.
    layout["elements"].push_back({{"id", "area"}, {"type", "billItemsArea"}, {"y", 200}, {"rowHeight", 22}});
    layout["elements"].push_back(
        {{"id", "cell"}, {"type", "text"}, {"y", 300}, {"h", 20}, {"text", "{item} {category} {tax_rate}"},
         {"repeatMode", "billItems"}});
    layout["elements"].push_back(
        {{"id", "qr"}, {"type", "qrcode"}, {"y", 10}, {"h", 20}, {"text", "{hsn}"}, {"repeatMode", "billItems"}});
    const PreviewDocument document = buildPreviewDocument(layout);
    // Two repeated elements times three sample lines. They are ordered line by line, cell then qr,
    // which is why line j is found at 2 * j and 2 * j + 1.
    ASSERT_EQ(document.elements.size(), 6u);
    // The third cell starts at 300 + 2 * 22 = 344, below the page end of 320, and the page still
    // keeps its height.
    EXPECT_EQ(document.pageHeight, 320);
    const char* items[] = {"Sample Item 1", "Sample Item 2", "Sample Item 3"};
    for (std::size_t j = 0; j < 3; ++j) {
        const Json& cell = document.elements[2 * j];
        EXPECT_EQ(cell["id"], "cell");
        EXPECT_FALSE(cell.contains("repeatMode"));
        EXPECT_EQ(cell["y"], 300.0 + 22.0 * static_cast<double>(j));
        // Each line takes its own item name, while "{category}" has no sample and stays as
        // written.
        EXPECT_EQ(cell["text"], std::string(items[j]) + " {category} 5%");
        EXPECT_EQ(document.elements[2 * j + 1]["text"], "2208");
    }

    // Without an area the repeated elements show nowhere.
    layout["elements"].erase(0);
    EXPECT_TRUE(buildPreviewDocument(layout).elements.empty());
}

TEST(DesignerPreviewDocument, EmptyOrUnnormalisedLayouts)
{
    const PreviewDocument empty = buildPreviewDocument(Json::object());
    EXPECT_EQ(empty.pageWidth, 384);
    EXPECT_EQ(empty.pageHeight, 680);
    EXPECT_TRUE(empty.elements.empty());

    const PreviewDocument clamped =
        buildPreviewDocument({{"pageWidth", "1000"}, {"elements", {{{"type", "kotItemsTable"}, {"y", 700}}}}});
    EXPECT_EQ(clamped.pageWidth, 720);
    // A KOT table previews in any layout, with its sample dishes.
    EXPECT_EQ(clamped.elements[2]["text"], "Sample Dish 1");
    // A header and three dishes make four rows of 22, so the page grows from its default of 680 to
    // 700 + 88 + 24 = 812.
    EXPECT_EQ(clamped.pageHeight, 700 + 22 * 4 + 24);
}

} // namespace

} // namespace designer_preview_document_test
