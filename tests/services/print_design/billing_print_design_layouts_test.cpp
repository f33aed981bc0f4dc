/*
 * Guards the texts of the eight built-in print layouts against accidental edits. A table holds the
 * expected length, page size and element count per kind, and one test runs each row through
 * builtIn and then BillingPrintDesignTemplate::decode. The other tests look at the raw token
 * receipt text and compare the nearly identical bill and estimate layouts element by element.
 */
#include "services/print_design/billing_print_design_layouts.h"
#include "services/print_design/billing_print_design_template.h"

#include <gtest/gtest.h>

namespace billing_print_design_layouts_test {

namespace {

using Kind = BillingPrintDesignLayouts::Kind;

struct BuiltInCase
{
    const char* name;
    Kind kind;
    // Length of the raw text in bytes, so even a changed blank or line break in a layout fails
    // here although the decoded result stays the same.
    std::size_t characters;
    double width;
    double height;
    std::size_t elements;
};

const BuiltInCase kBuiltIns[] = {
    {"bill receipt", Kind::billReceipt, 1971, 384, 680, 17},
    {"estimate", Kind::estimate, 1974, 384, 680, 17},
    {"sales return", Kind::salesReturn, 2500, 384, 840, 21},
    {"stock report", Kind::stockReport, 903, 384, 760, 8},
    {"kot", Kind::kot, 907, 384, 540, 8},
    {"gtc", Kind::gtc, 1176, 384, 620, 10},
    {"token receipt", Kind::tokenReceipt, 1145, 384, 620, 10},
    {"token summary", Kind::tokenSummary, 1178, 384, 620, 10},
};

TEST(BillingPrintDesignLayoutsTest, EachBuiltInHasItsLengthSizeAndElementCount)
{
    for (const BuiltInCase& c : kBuiltIns) {
        SCOPED_TRACE(c.name);
        const std::string& text = BillingPrintDesignLayouts::builtIn(c.kind);
        EXPECT_EQ(text.size(), c.characters);
        const auto layout = BillingPrintDesignTemplate::decode(text);
        EXPECT_EQ(layout["pageWidth"].get<double>(), c.width);
        EXPECT_EQ(layout["pageHeight"].get<double>(), c.height);
        EXPECT_EQ(layout["elements"].size(), c.elements);
    }
}

TEST(BillingPrintDesignLayoutsTest, ElementLinesAreCompactAndTheTextEndsWithALineBreak)
{
    const std::string& text = BillingPrintDesignLayouts::builtIn(Kind::tokenReceipt);
    // The stored text has whole numbers such as 384, while encode writes 384.0, so passing a
    // built-in layout through encode would not give this text back.
    EXPECT_EQ(text.substr(0, 48), "{\n  \"pageWidth\": 384,\n  \"pageHeight\": 620,\n  \"el");
    EXPECT_NE(text.find("    {\"id\":\"token_qr\",\"type\":\"qrcode\",\"x\":134,\"y\":144,\"w\":116,\"h\":116,"
                        "\"text\":\"{qr_data}\"},\n"),
              std::string::npos);
    EXPECT_NE(text.find("    {\"id\":\"line_top\",\"type\":\"line\",\"x\":12,\"y\":272,\"w\":360,\"h\":1},\n"),
              std::string::npos);
    EXPECT_NE(text.find("{\"id\":\"shop\",\"type\":\"text\",\"x\":18,\"y\":16,\"w\":348,\"h\":30,"
                        "\"text\":\"{shop_name}\",\"fontSize\":18,\"bold\":true,\"align\":\"center\"}"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 8), "}\n  ]\n}\n");
}

TEST(BillingPrintDesignLayoutsTest, BillAndEstimateDifferInTitleAndTotalOnly)
{
    const auto bill = BillingPrintDesignTemplate::decode(BillingPrintDesignLayouts::builtIn(Kind::billReceipt));
    const auto estimate = BillingPrintDesignTemplate::decode(BillingPrintDesignLayouts::builtIn(Kind::estimate));
    std::vector<std::string> differing;
    // Elements are paired by position, which works because both layouts have 17 of them; an
    // element inserted in one layout alone would shift the later pairs and add their ids to the
    // list.
    for (std::size_t i = 0; i < bill["elements"].size(); ++i)
        if (bill["elements"][i] != estimate["elements"][i])
            differing.push_back(bill["elements"][i]["id"].get<std::string>());
    EXPECT_EQ(differing, (std::vector<std::string>{"title", "total"}));
    EXPECT_EQ(estimate["elements"][14]["text"], "PAYABLE  {payable}");
}

} // namespace

} // namespace billing_print_design_layouts_test
