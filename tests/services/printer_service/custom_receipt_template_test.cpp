/*
 * Checks how a receipt template written by the user is turned into print lines. The template is
 * split at its line breaks, item blocks are repeated for each bill item, placeholders are filled
 * from the bill's tokens and then the item's, and leading tags set alignment and weight. Most
 * tests send one sample bill through a small helper with fixed shop details and compare the
 * resulting texts. The rest call the token and tag functions directly, to look at a single step.
 */
#include "models/billing_bill_records.h"
#include "services/printer_service/custom_receipt_template.h"

#include <gtest/gtest.h>

namespace custom_receipt_template_test {

using namespace printer_detail;

namespace {

BillingBillItem item(std::string name, double quantity, double rate)
{
    BillingBillItem line;
    line.productName = std::move(name);
    line.quantity = quantity;
    line.rate = rate;
    return line;
}

BillingBill twoLineBill()
{
    BillingBill bill;
    bill.billNumber = 42;
    bill.createdAt = BillingDateTime::local(2025, 3, 5, 9, 7, 45);
    // Tax snapshots as the checkout stores them: 3.10 of GST in all.
    BillingBillItem tea = item("masala tea", 2, 15);
    tea.taxCategory = "gst";
    tea.taxRate = 5;
    tea.taxableValue = 28.57;
    tea.taxAmount = 1.43;
    tea.hsnCode = " 0902 ";
    BillingBillItem samosa = item("samosa", 3, 12.5);
    samosa.taxCategory = "gst";
    samosa.taxRate = 5;
    samosa.taxableValue = 33.43;
    samosa.taxAmount = 1.67;
    bill.items = {tea, samosa};
    bill.subtotal = 67.5;
    bill.discountAmount = 2.5;
    bill.total = 65;
    bill.status = "paid";
    bill.cashPaid = 65;
    return bill;
}

std::vector<std::string> contents(const std::vector<PrintLine>& lines)
{
    std::vector<std::string> texts;
    for (const PrintLine& line : lines)
        texts.push_back(line.content);
    return texts;
}

// The plain shop name and the decorated "* V *" differ on purpose, so that a test can tell which
// of the two was printed.
std::vector<PrintLine> build(const BillingBill& bill, const std::string& templateText, int width = 32)
{
    BillingPrintProfile profile;
    profile.customReceiptTemplate = templateText;
    profile.shopName = "Velno Mart";
    profile.address = "MG Road";
    profile.mobile = "98000";
    return buildCustomBillingReceiptLines(bill, profile, width, "Table 3", "* V *", "Bill");
}

// The built-in template prints the plain shop name and keeps the Party label even when the bill
// names no one. The footer is cut as a single text: "Thank you", its line break and 22 more
// characters fill the 32 columns.
TEST(CustomTemplate, BuiltInTemplateForATwoLineBill)
{
    // A template of nothing but white space counts as none, which brings in the built-in one.
    const auto lines = build(twoLineBill(), "  \n \t ");
    EXPECT_EQ(contents(lines), (std::vector<std::string>{
                                   "Velno Mart",
                                   "MG Road",
                                   "Mobile: 98000",
                                   std::string(32, '-'),
                                   "BILL #42 Table 3",
                                   "05/03/2025 09:07:45",
                                   "Party:",
                                   std::string(32, '-'),
                                   "2 x MASALA TEA",
                                   "Rate 15  Amt 30",
                                   "3 x SAMOSA",
                                   "Rate 12.50  Amt 37.50",
                                   std::string(32, '-'),
                                   "Subtotal 67.50",
                                   "Discount 2.50",
                                   "Tax 3.10",
                                   "TOTAL 65",
                                   "PAID CASH",
                                   "Thank you\nPowered by Pelmar Bill",
                                   "",
                               }));
    EXPECT_EQ(lines[0].align, 1);
    EXPECT_EQ(lines[0].weight, 1);
    EXPECT_EQ(lines[1].align, 1);
    EXPECT_EQ(lines[4].weight, 1);
    EXPECT_EQ(lines[4].align, 0);
    EXPECT_EQ(lines[19].linefeed, 1);
}

// A carriage return followed by a line feed must count as one break, or each line of a template
// saved on Windows would be followed by a blank one.
TEST(CustomTemplate, WindowsLineBreaksPrintTheSame)
{
    EXPECT_EQ(build(twoLineBill(), "A {bill_no}\r\nB\rC\n"), build(twoLineBill(), "A {bill_no}\nB\nC\n"));
}

struct TagCase
{
    const char* line;
    const char* content;
    int align;
    int weight;
};

// Each case goes through the tag step alone, without a bill or placeholders.
class TemplateTags : public ::testing::TestWithParam<TagCase>
{
};

TEST_P(TemplateTags, SetAlignmentAndWeight)
{
    const PrintLine line = customTemplateTextLine(GetParam().line, 32);
    EXPECT_EQ(line.content, GetParam().content);
    EXPECT_EQ(line.align, GetParam().align);
    EXPECT_EQ(line.weight, GetParam().weight);
    EXPECT_EQ(line.linefeed, 1);
    EXPECT_EQ(line.fontZoom, 1);
}

// Tags count only at the very start of a line, so two spaces before [C] make it plain text.
// Several can be stacked in either order; [C][L] ends up left and [B][BB] ends up with weight 2. A
// tab becomes two spaces, trailing spaces go, and a line holding just a tag stays as an empty
// line.
INSTANTIATE_TEST_SUITE_P(Table, TemplateTags,
                         ::testing::Values(TagCase{"[R][B]Total", "Total", 2, 1}, TagCase{"[B][C]Total", "Total", 1, 1},
                                           TagCase{"[BB]Big", "Big", 0, 2}, TagCase{"[B][BB]Big", "Big", 0, 2},
                                           TagCase{"[C][L]Left", "Left", 0, 0},
                                           TagCase{"  [C]Not a tag", "  [C]Not a tag", 0, 0},
                                           TagCase{"\tIndented  ", "  Indented", 0, 0},
                                           TagCase{"[C]", "", 1, 0},
                                           TagCase{"", "", 0, 0}));

TEST(CustomTemplate, LinesAreCutToTheFullWidth)
{
    EXPECT_EQ(customTemplateTextLine(std::string(40, 'x'), 32).content, std::string(32, 'x'));
}

// The item list replaces the whole template line, so the words around {items} are dropped with it.
TEST(CustomTemplate, ItemsPlaceholderBeforeAnyBlockPrintsTheDefaultItemLines)
{
    EXPECT_EQ(contents(build(twoLineBill(), "Head\nItems: {items} tail\nEnd")),
              (std::vector<std::string>{"Head", "1. MASALA TEA", "   2 x 15 = 30", "2. SAMOSA", "   3 x 12.50 = 37.50",
                                        "End"}));
}

// Once a block has printed the items, {items} is left as plain text and does not list them a
// second time. The serial number counts from 1.
TEST(CustomTemplate, ItemsPlaceholderAfterABlockPrintsAsWritten)
{
    EXPECT_EQ(contents(build(twoLineBill(), "{{items}}\n{serial}\n{{/items}}\n{items}")),
              (std::vector<std::string>{"1", "2", "{items}"}));
}

// A forgotten end tag must not lose the items, so the open block is expanded when the template
// runs out.
TEST(CustomTemplate, AnUnclosedBlockExpandsAtTheEnd)
{
    EXPECT_EQ(contents(build(twoLineBill(), "Top\n{{items}}\n{item} {qty}")),
              (std::vector<std::string>{"Top", "MASALA TEA 2", "SAMOSA 3"}));
    // An end tag with no block before it prints nothing, not even a blank line.
    EXPECT_EQ(contents(build(twoLineBill(), "{{/items}}\nA")), (std::vector<std::string>{"A"}));
}

// An empty block still counts as a block, so the later {items} stays as text. Without a block, the
// {items} line disappears and leaves no gap.
TEST(CustomTemplate, ABillWithoutLinesPrintsNoItemLines)
{
    BillingBill bill = twoLineBill();
    bill.items.clear();
    EXPECT_EQ(contents(build(bill, "A\n{{items}}\n{item}\n{{/items}}\n{items}\nB")),
              (std::vector<std::string>{"A", "{items}", "B"}));
    EXPECT_EQ(contents(build(bill, "A\n{items}\nB")), (std::vector<std::string>{"A", "B"}));
}

// Inside a block {tax} is still the tax of the whole bill, so both rows show 3.10 and not 1.43 and
// 1.67. A missing HSN code leaves an empty place between the bars, and the unit falls back to pcs.
TEST(CustomTemplate, BillFiguresWinOverLineFiguresForSharedKeys)
{
    EXPECT_EQ(contents(build(twoLineBill(), "{{items}}\n{tax}|{tax_rate}|{hsn}|{unit}\n{{/items}}")),
              (std::vector<std::string>{"3.10|5|0902|pcs", "3.10|5||pcs"}));
}

// Keys are case-sensitive, and an unknown one is printed as typed, so the user can spot the
// mistake on paper.
TEST(CustomTemplate, UnknownPlaceholdersStay)
{
    EXPECT_EQ(contents(build(twoLineBill(), "{nope} {bill_no} {BILL_NO}")),
              (std::vector<std::string>{"{nope} 42 {BILL_NO}"}));
}

// The party name is trimmed, but a placeholder inside it is printed as it stands.
TEST(CustomTemplate, ReplacedValuesAreNotExpandedAgain)
{
    BillingBill bill = twoLineBill();
    bill.partyName = "  {total} ";
    const ReceiptTokens tokens = customBillTokens(bill, BillingPrintProfile{}, "S1", "*", "t");
    EXPECT_EQ(applyCustomBillTokens("{party}", tokens), "{total}");
    // The bill's own key wins over the line's, and a line value is not
    // expanded either.
    EXPECT_EQ(applyCustomBillTokens("{tax} {item}", tokens, {{"tax", "9"}, {"item", "{bill_no}"}}), "3.10 {bill_no}");
}

// The order is fixed because the checks below pick tokens by index; a token added in the middle
// shifts every index after it.
TEST(CustomTemplate, BillTokensInOrder)
{
    BillingBill bill = twoLineBill();
    bill.waiterTip = 5;
    bill.upiPaid = 10;
    BillingPrintProfile profile;
    profile.footerText = " ";
    const ReceiptTokens tokens = customBillTokens(bill, profile, "S5", "* S *", "Estimate");
    std::vector<std::string> keys;
    for (const auto& [key, value] : tokens)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"store", "shop_name", "address", "mobile", "title", "bill_no", "slot",
                                              "date", "time", "party", "subtotal", "discount", "taxable", "tax", "cess",
                                              "total_tax", "total", "bill_total", "tip", "payable", "cash", "upi",
                                              "payment_status", "footer"}));
    EXPECT_EQ(tokens[1].second, "* S *");
    // Taxable is summed over the items, 28.57 + 33.43 = 62.
    EXPECT_EQ(tokens[12].second, "62");
    EXPECT_EQ(tokens[15].second, "3.10");
    EXPECT_EQ(tokens[4].second, "ESTIMATE");
    // Payable is the total plus the tip, 65 + 5 = 70; the 65 in cash and 10 by UPI do not change
    // it.
    EXPECT_EQ(tokens[19].second, "70");
    EXPECT_EQ(tokens[22].second, "PAID CASH+UPI");
    // A footer made of spaces counts as unset, so the default text is used.
    EXPECT_EQ(tokens[23].second, "Thank you\nPowered by Pelmar Billing | Android + PC");
}

struct StatusCase
{
    const char* status;
    double cash;
    double upi;
    const char* text;
};

class PaymentStatus : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(PaymentStatus, ForPrint)
{
    BillingBill bill;
    bill.status = GetParam().status;
    bill.cashPaid = GetParam().cash;
    bill.upiPaid = GetParam().upi;
    EXPECT_EQ(paymentStatusForPrint(bill), GetParam().text);
}

// A status the code does not know is printed as CREDIT, the same as unpaid, so a new status needs
// its own branch to show anything else. Cash of 10 does not turn an unpaid bill into a paid one.
INSTANTIATE_TEST_SUITE_P(Table, PaymentStatus,
                         ::testing::Values(StatusCase{"estimate", 5, 5, "ESTIMATE"}, StatusCase{"printed", 0, 0, "PRINTED"},
                                           StatusCase{"saved", 0, 0, "SAVED"},
                                           StatusCase{"paid", 10, 5, "PAID CASH+UPI"},
                                           StatusCase{"paid", 0.004, 100, "PAID UPI"},
                                           StatusCase{"paid", 10, 0, "PAID CASH"}, StatusCase{"paid", 0, 0, "PAID"},
                                           StatusCase{"unpaid", 10, 0, "CREDIT"}, StatusCase{"other", 0, 0, "CREDIT"}));

} // namespace

} // namespace custom_receipt_template_test
