/*
 * Builds complete receipt pages with DesignedReceiptBuilders and checks the resulting JSON. Small
 * factories make bills, lines and returns with easily added amounts; layoutWith changes a built-in
 * layout, and withId and firstWithText pick elements out of the finished page. Layout elements
 * that are copied keep their id, while the cells generated for a table have none and are found by
 * their text. The tests follow the page from filled placeholders and table rows to overflow, where
 * a table longer than its box moves what stands below it and lengthens the page. Each receipt kind
 * has its own rules for footer, names and totals.
 */
#include "models/billing_bill_records.h"
#include "models/billing_catalogue_records.h"
#include "models/billing_purchase_records.h"
#include "services/print_design/billing_print_design_layouts.h"
#include "services/print_design/billing_print_design_template.h"
#include "services/print_design/designed_receipt_builders.h"

#include <gtest/gtest.h>

namespace designed_receipt_builders_test {

namespace {

using Json = nlohmann::ordered_json;
using Kind = BillingPrintDesignLayouts::Kind;
using Builders = DesignedReceiptBuilders;

const BillingDateTime kTime = BillingDateTime::local(2026, 6, 19, 22, 42, 5);

// Makes a line whose rate includes the tax: the taxable value is the line amount less the tax. Two
// pieces at 10 with tax 1 give 20 and a taxable value of 19. Without a tax argument the full
// amount is stored as taxable value.
BillingBillItem line(const std::string& name, double quantity, double rate, double tax = 0)
{
    BillingBillItem item;
    item.productName = name;
    item.quantity = quantity;
    item.rate = rate;
    item.taxCategory = "gst";
    item.taxRate = 5;
    item.taxAmount = tax;
    item.taxableValue = quantity * rate - tax;
    return item;
}

// Makes a bill of identical lines worth 20 each with tax 1, paid in full by cash. Three lines
// therefore give subtotal, total and cash of 60. Tests that change a payment or a line afterwards
// must adjust the other sums themselves, as nothing is recalculated here.
BillingBill bill(std::size_t lines, const std::string& status = "paid")
{
    BillingBill made;
    made.billNumber = 128;
    made.createdAt = kTime;
    made.status = status;
    for (std::size_t i = 0; i < lines; ++i)
        made.items.push_back(line("Item " + std::to_string(i + 1), 2, 10, 1));
    made.subtotal = 20.0 * static_cast<double>(lines);
    made.total = made.subtotal;
    made.cashPaid = made.total;
    return made;
}

// Builds a bill page and parses it back. The profile is empty by default, so the store text passed
// here is what appears as shop name.
Json build(const BillingBill& made, const std::optional<std::string>& qr = std::nullopt,
           std::string_view layout = BillingPrintDesignLayouts::builtIn(Kind::billReceipt),
           const DesignedReceiptProfile& profile = {})
{
    return Json::parse(Builders::buildBillingReceiptJson(made, profile, qr, "S4", "* S T O R E *", layout, "Bill"));
}

// Returns copies of the matching elements in page order. Table cells have no id and read as "", so
// they do not match a real id. Callers use at(0), which throws and fails the test when the element
// is missing.
std::vector<Json> withId(const Json& page, const std::string& id)
{
    std::vector<Json> found;
    for (const Json& element : page["elements"])
        if (element.value("id", "") == id)
            found.push_back(element);
    return found;
}

// Returns the first element in page order with exactly this text, or a null JSON value when there
// is none; callers check for that with is_null.
Json firstWithText(const Json& page, const std::string& text)
{
    for (const Json& element : page["elements"])
        if (element.value("text", "") == text)
            return element;
    return {};
}

// Decodes a built-in layout, lets the caller change it and encodes it again. Since encode
// normalizes, the change may be loose, such as a whole number for a page width, but values outside
// the permitted ranges would be clamped.
std::string layoutWith(Kind kind, const std::function<void(Json&)>& change)
{
    Json layout = BillingPrintDesignTemplate::decode(BillingPrintDesignLayouts::builtIn(kind));
    change(layout);
    return BillingPrintDesignTemplate::encode(layout);
}

TEST(DesignedReceiptBuildersTest, BillPageHeightGrowsWithItsLines)
{
    // A bill whose rows fit the table box keeps the layout's positions; longer
    // ones push the totals and footer down by the overflow.
    struct Case
    {
        std::size_t lines;
        double pageHeight;
        double footerY;
    };
    // The heading is a row too, and rows are 22 high from y 202. Ten lines end at 202 + 11 * 22 =
    // 444 and move nothing. Eleven end at 466 and shift the footer by 4, twenty end at 664 and
    // shift it by 202. The page always ends 48 below the footer's y in these cases.
    const Case cases[] = {{0, 688, 640}, {1, 688, 640}, {10, 688, 640}, {11, 692, 644},
                          {20, 890, 842}, {21, 912, 864}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const Json page = build(bill(c.lines));
        EXPECT_EQ(page["pageWidth"], 384.0);
        EXPECT_EQ(page["pageHeight"], c.pageHeight);
        EXPECT_EQ(withId(page, "footer").at(0)["y"], c.footerY);
        // The added one is the heading row. The line above the totals must not start before the
        // table ends.
        const double lastRowEnd = 202 + 22 * static_cast<double>(c.lines + 1);
        EXPECT_LE(lastRowEnd, withId(page, "line_total").at(0)["y"].get<double>());
    }
}

TEST(DesignedReceiptBuildersTest, BillFillsItsPlaceholdersAndItemRows)
{
    BillingBill made = bill(1);
    made.partyName = "  Ravi ";
    // The tip is not part of the bill's total of 20, yet the printed TOTAL includes it: 20 + 5 =
    // 25.
    made.waiterTip = 5;
    // Splitting the amount over two payment kinds makes the status read CASH+UPI.
    made.upiPaid = 10;
    made.cashPaid = 10;
    DesignedReceiptProfile profile;
    profile.address = " 12 Market Road ";
    // A blank footer text counts as not set, so the page falls back to "Thank you" followed by the
    // fixed second line.
    profile.footerText = "  ";
    profile.uppercaseItemNames = true;
    const Json page = build(made, std::nullopt, BillingPrintDesignLayouts::builtIn(Kind::billReceipt), profile);
    EXPECT_EQ(withId(page, "shop").at(0)["text"], "* S T O R E *");
    EXPECT_EQ(withId(page, "address").at(0)["text"], "12 Market Road");
    EXPECT_EQ(withId(page, "title").at(0)["text"], "BILL #128");
    EXPECT_EQ(withId(page, "datetime").at(0)["text"], "19/06/2026 22:42:05");
    EXPECT_EQ(withId(page, "party").at(0)["text"], "Party: Ravi");
    EXPECT_EQ(withId(page, "tax").at(0)["text"], "Tax  1");
    EXPECT_EQ(withId(page, "total").at(0)["text"], "TOTAL  25");
    EXPECT_EQ(withId(page, "status").at(0)["text"], "PAID CASH+UPI");
    EXPECT_EQ(withId(page, "footer").at(0)["text"], "Thank you\nPowered by Pelmar Billing | Android + PC");
    // The table element itself does not reach the page; its heading and row cells take its place.
    EXPECT_TRUE(withId(page, "items").empty());

    const Json header = firstWithText(page, "Item");
    // Comparing the whole object pins the cell format: no id, no layout-only keys such as
    // rowHeight, and the keys in this order, because ordered_json takes key order into account
    // when comparing.
    EXPECT_EQ(header, Json::parse(R"({"type": "text", "x": 16.0, "y": 202.0, "w": 203.0, "h": 22.0,
        "text": "Item", "fontSize": 10.0, "align": "left", "bold": true, "color": "#111820"})"));
    const Json name = firstWithText(page, "ITEM 1");
    // The first item row starts one row height below the heading: 202 + 22.
    EXPECT_EQ(name["y"], 224.0);
    EXPECT_EQ(name["bold"], false);
    EXPECT_EQ(firstWithText(page, "Amt")["align"], "right");
}

TEST(DesignedReceiptBuildersTest, BillTaxComesFromTheTaxSummaryOfTheBill)
{
    // A line without a stored snapshot has its tax worked out from its rate.
    BillingBill made = bill(0);
    BillingBillItem tea = line("Tea", 1, 105);
    // With tax and taxable value both zero the line counts as having no snapshot. Its 105 at 5
    // percent, tax included, then splits into 100 and 5.
    tea.taxAmount = 0;
    tea.taxableValue = 0;
    made.items = {tea};
    const std::string withTax = layoutWith(Kind::billReceipt, [](Json& layout) {
        Json taxes = BillingPrintDesignTemplate::newElement("text");
        taxes["id"] = "taxes";
        taxes["text"] = "{taxable}|{tax}|{cess}|{total_tax}";
        layout["elements"].push_back(taxes);
    });
    EXPECT_EQ(withId(build(made, std::nullopt, withTax), "taxes").at(0)["text"], "100|5|0|5");
}

TEST(DesignedReceiptBuildersTest, EstimateWithQrTextGetsTheScanToPayBlock)
{
    const std::string upi = "upi://pay?pa=shop@upi&pn=Shop&am=20.00&cu=INR&tn=Estimate";
    const Json page = build(bill(1, "estimate"), "  " + upi + " ",
                            BillingPrintDesignLayouts::builtIn(Kind::estimate));
    const Json& elements = page["elements"];
    // The scan-to-pay block is appended after everything else: the code is second to last and its
    // caption last.
    const Json& code = elements[elements.size() - 2];
    // The code is centred, (384 - 124) / 2 = 130, and starts 8 below the 688 at which the page
    // would otherwise end. The caption follows 8 below the code at 696 + 124 + 8 = 828. The blanks
    // around the QR text are gone.
    EXPECT_EQ(code, Json::parse(R"({"type": "qrcode", "x": 130.0, "y": 696.0, "w": 124.0, "h": 124.0, "text": ")"
                                + upi + "\"}"));
    EXPECT_EQ(elements.back()["text"], "Scan to pay");
    EXPECT_EQ(elements.back()["y"], 828.0);
    EXPECT_EQ(page["pageHeight"], 854.0);
    EXPECT_EQ(withId(page, "status").at(0)["text"], "ESTIMATE");
    EXPECT_EQ(withId(page, "title").at(0)["text"], "ESTIMATE #128");
}

TEST(DesignedReceiptBuildersTest, NarrowPageGetsASmallerQrCode)
{
    const std::string narrow = layoutWith(Kind::billReceipt, [](Json& layout) { layout["pageWidth"] = 240; });
    const Json page = build(bill(1), "upi://pay", narrow);
    const Json& code = page["elements"][page["elements"].size() - 2];
    // 81.6 is 0.34 of the page width of 240. The same share of 384 would be 130.56, more than the
    // 124 used on a full-width page.
    EXPECT_NEAR(code["w"].get<double>(), 81.6, 1e-9);
    EXPECT_NEAR(code["x"].get<double>(), (240 - 81.6) / 2, 1e-9);
}

TEST(DesignedReceiptBuildersTest, LayoutWithItsOwnQrElementGetsNoBlock)
{
    const std::string withQr = layoutWith(Kind::billReceipt, [](Json& layout) {
        Json code = BillingPrintDesignTemplate::newElement("qrcode");
        code["id"] = "own_qr";
        layout["elements"].push_back(code);
    });
    const Json filled = build(bill(1), "upi://pay?pa=x", withQr);
    EXPECT_EQ(withId(filled, "own_qr").at(0)["text"], "upi://pay?pa=x");
    // A QR element in the layout takes over the payment code, so no second code with a caption may
    // be appended.
    EXPECT_TRUE(firstWithText(filled, "Scan to pay").is_null());
    const Json empty = build(bill(1), std::nullopt, withQr);
    // Without QR text the element stays on the page with empty text, and its {qr_data} placeholder
    // must not be left standing.
    EXPECT_EQ(withId(empty, "own_qr").at(0)["text"], "");
}

TEST(DesignedReceiptBuildersTest, RepeatElementsPrintOncePerLineBelowTheArea)
{
    // Builds the layout with or without a billItemsArea, since a repeating element needs such an
    // area on the page in order to print.
    const auto layoutOf = [](bool withArea) {
        return layoutWith(Kind::billReceipt, [withArea](Json& layout) {
            Json& elements = layout["elements"];
            if (withArea) {
                Json area = BillingPrintDesignTemplate::newElement("billItemsArea");
                area["rowHeight"] = 22;
                elements.push_back(area);
            }
            Json row = BillingPrintDesignTemplate::newElement("text");
            row["id"] = "row";
            row["y"] = 300;
            // {tax} means the tax of the line inside a repeating element but the tax of the bill
            // elsewhere; {total_tax} is the bill's in both places. With line taxes of 1, 0.50 and
            // 1, the second row reads "tax 0.50 of 2.50".
            row["text"] = "{serial}. {item} tax {tax} of {total_tax}";
            row["repeatMode"] = "billItems";
            elements.push_back(row);
        });
    };
    BillingBill made = bill(3);
    made.items[1].taxAmount = 0.5;
    const Json page = build(made, std::nullopt, layoutOf(true));
    const std::vector<Json> rows = withId(page, "row");
    ASSERT_EQ(rows.size(), 3u);
    // The copies start at the element's own y and step by the area's row height of 22: 300, 322,
    // 344.
    EXPECT_EQ(rows[0]["y"], 300.0);
    EXPECT_EQ(rows[1]["y"], 322.0);
    EXPECT_EQ(rows[2]["y"], 344.0);
    EXPECT_FALSE(rows[0].contains("repeatMode"));
    EXPECT_EQ(rows[0]["text"], "1. Item 1 tax 1 of 2.50");
    EXPECT_EQ(rows[1]["text"], "2. Item 2 tax 0.50 of 2.50");
    EXPECT_EQ(withId(page, "tax").at(0)["text"], "Tax  2.50");
    // The area merely steers the repetition and must not be printed itself.
    for (const Json& element : page["elements"])
        EXPECT_NE(element.value("type", ""), "billItemsArea");

    EXPECT_TRUE(withId(build(made, std::nullopt, layoutOf(false)), "row").empty());
}

TEST(DesignedReceiptBuildersTest, UnreadableLayoutPrintsItsOwnKind)
{
    // The fallback follows the status of the bill, not a fixed kind: an estimate prints PAYABLE
    // where a bill would print TOTAL.
    const Json estimate = build(bill(1, "estimate"), std::nullopt, "not json");
    EXPECT_EQ(withId(estimate, "total").at(0)["text"], "PAYABLE  20");

    DesignedReceiptProfile profile;
    profile.kotTemplate = "{broken";
    const Json kot = Json::parse(Builders::buildKotJson({line("Tea", 2, 10)}, profile, kTime, "T1 | Slot 1", "S",
                                                       "KOT - KITCHEN"));
    EXPECT_EQ(withId(kot, "title").at(0)["text"], "KOT - KITCHEN");
    // The bill layout has a status element, so its absence shows that the broken KOT template was
    // not replaced by the bill layout.
    EXPECT_TRUE(withId(kot, "status").empty());
}

TEST(DesignedReceiptBuildersTest, ATableOfAnotherKindIsCopiedAsItIs)
{
    // A stock table has no rows to show on a bill. It is not expanded but copied with its type and
    // its own text.
    const std::string mixed = layoutWith(Kind::billReceipt, [](Json& layout) {
        Json stock = BillingPrintDesignTemplate::newElement("stockTable");
        stock["id"] = "stray";
        layout["elements"].push_back(stock);
    });
    const std::vector<Json> stray = withId(build(bill(1), std::nullopt, mixed), "stray");
    ASSERT_EQ(stray.size(), 1u);
    EXPECT_EQ(stray[0]["text"], "Stock report");
    EXPECT_EQ(stray[0]["type"], "stockTable");
}

// Makes a return of one item whose rate is the return total. Exchange lines are added when
// exchangeTotal is above zero, so passing 0 gives a plain return.
BillingSalesReturn salesReturn(double returnTotal, double exchangeTotal)
{
    BillingSalesReturn made;
    made.id = "1765432109876543";
    made.date = kTime;
    made.originalBillNumber = 42;
    BillingSalesReturnItem item;
    item.productName = " Soap ";
    item.quantity = 1;
    item.rate = returnTotal;
    made.items.push_back(item);
    made.total = returnTotal;
    if (exchangeTotal > 0) {
        made.exchangeItems.push_back(line("Shampoo", 1, exchangeTotal));
        made.exchangeTotal = exchangeTotal;
    }
    return made;
}

TEST(DesignedReceiptBuildersTest, ReturnLeavesOutTheExchangePartWithoutExchangeLines)
{
    const Json plain = Json::parse(Builders::buildSalesReturnJson({}, salesReturn(85, 0), "S"));
    for (const char* id : {"line_exchange", "exchange_label", "exchange_items", "exchange_total", "difference"})
        EXPECT_TRUE(withId(plain, id).empty()) << id;
    // 15 copies, then the header and one row of four cells each.
    EXPECT_EQ(plain["elements"].size(), 15u + 2 * 4);
    EXPECT_EQ(withId(plain, "title").at(0)["text"], "SALES RETURN");
    // The number printed is the first eight characters of the return's id.
    EXPECT_EQ(withId(plain, "meta").at(0)["text"], "17654321");
    EXPECT_EQ(withId(plain, "bill").at(0)["text"], "Original Bill #42");
    EXPECT_EQ(withId(plain, "footer").at(0)["text"], "Thank you");
    // Without the uppercase setting the product name is printed as stored, including the blanks
    // around it.
    EXPECT_FALSE(firstWithText(plain, " Soap ").is_null());

    const Json exchange = Json::parse(Builders::buildSalesReturnJson({}, salesReturn(85, 120), "S"));
    EXPECT_EQ(withId(exchange, "title").at(0)["text"], "SALES EXCHANGE");
    EXPECT_EQ(withId(exchange, "difference").size(), 1u);
    // The layout has 21 elements. Its two tables are expanded, leaving 19 copies plus two tables
    // of heading and one row with four cells each. In the plain return the five exchange elements
    // are missing as well, one of them a table, which leaves 15 copies.
    EXPECT_EQ(exchange["elements"].size(), 19u + 2 * 4 + 2 * 4);
}

TEST(DesignedReceiptBuildersTest, ReturnDifferenceLabel)
{
    struct Case
    {
        double returnTotal;
        double exchangeTotal;
        const char* label;
        const char* status;
    };
    // The difference is printed without a sign, so 85 against 120 and 120 against 85 both show 35
    // and the status tells the direction. Whole amounts appear without decimals, others with two,
    // as in 0.50.
    const Case cases[] = {
        {85, 120, "Difference  35", "EXCHANGE"},
        {120, 120, "Difference  EVEN", "EVEN EXCHANGE"},
        {120, 85, "Difference  35", "REFUND"},
        {100, 100.5, "Difference  0.50", "EXCHANGE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Json page = Json::parse(Builders::buildSalesReturnJson({}, salesReturn(c.returnTotal, c.exchangeTotal), "S"));
        EXPECT_EQ(withId(page, "difference").at(0)["text"], c.label);
        EXPECT_EQ(withId(page, "status").at(0)["text"], c.status);
    }
}

TEST(DesignedReceiptBuildersTest, KotPageGrowsAndKeepsItsFooterClear)
{
    struct Case
    {
        std::size_t lines;
        double pageHeight;
        double footerY;
    };
    // Rows of 24 from y 158: eleven lines fit the 300-unit box, fifteen run
    // 84 units past it.
    const Case cases[] = {{1, 540, 486}, {11, 540, 486}, {15, 604, 570}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::vector<BillingBillItem> items(c.lines, line(" chai ", 1, 10));
        DesignedReceiptProfile profile;
        profile.uppercaseItemNames = true;
        const Json page = Json::parse(Builders::buildKotJson(items, profile, kTime, "T1 | Slot 1", "S", "KOT - BAR"));
        EXPECT_EQ(page["pageHeight"], c.pageHeight);
        EXPECT_EQ(withId(page, "footer").at(0)["y"], c.footerY);
        EXPECT_EQ(firstWithText(page, "CHAI")["x"], 16.0);
        // The expected width is written as a product so that it is rounded like the computed one;
        // the comparison is exact.
        EXPECT_EQ(firstWithText(page, "QTY")["w"].get<double>(), 350 * 0.22);
    }
}

TEST(DesignedReceiptBuildersTest, GtcPrintsNamesInCapitalsAndItsTotal)
{
    BillingGtcTransfer transfer;
    transfer.id = "gtc-18";
    transfer.date = kTime;
    transfer.items = {{"p1", "Rice", "kg", 2.5}, {"p2", "Oil", "l", 1}};
    // The table prints the ready-made strings of the row, while the total comes from the
    // quantities of the transfer: 2.5 + 1 = 3.50. Names appear in capitals although the profile is
    // empty.
    const Json page = Json::parse(Builders::buildGtcJson("G=Godown OUT=Outgoing C=After", {}, {{"rice", "10", "2.50", "8"}},
                                                         "* S *", "GTC RECEIPT", transfer));
    EXPECT_EQ(withId(page, "gtc_id").at(0)["text"], "GTC #gtc-18");
    EXPECT_EQ(withId(page, "total_out").at(0)["text"], "Total Out  3.50");
    EXPECT_EQ(withId(page, "footer").at(0)["text"], "G=Godown OUT=Outgoing C=After");
    EXPECT_EQ(withId(page, "shop").at(0)["text"], "* S *");
    EXPECT_FALSE(firstWithText(page, "RICE").is_null());
    EXPECT_FALSE(firstWithText(page, "2.50").is_null());
}

TEST(DesignedReceiptBuildersTest, TokenFillsItsOwnQrElement)
{
    DesignedReceiptProfile profile;
    profile.shopName = " Tea Stall ";
    const Json page = Json::parse(Builders::buildTokenReceiptJson({{"Tea", 2, 20}, {"Bun", 1, 12.5}}, profile, kTime,
                                                                  " TK-204 ", "S", "TK-204"));
    EXPECT_EQ(withId(page, "token_qr").at(0)["text"], "TK-204");
    // The third value of an item is already its line amount and is not multiplied by the quantity:
    // 20 + 12.5 gives 32.50.
    EXPECT_EQ(withId(page, "total").at(0)["text"], "TOTAL  32.50");
    EXPECT_EQ(withId(page, "shop").at(0)["text"], "Tea Stall");
    // An unset footer stays empty on a token, unlike on a bill, where "Thank you" is filled in.
    EXPECT_EQ(withId(page, "footer").at(0)["text"], "");
    EXPECT_FALSE(firstWithText(page, "12.50").is_null());
    // The height of the layout is unchanged, because the code fills the layout's own element and
    // nothing is appended.
    EXPECT_EQ(page["pageHeight"], 620.0);
}

TEST(DesignedReceiptBuildersTest, TokenSummaryListsItemsByNameIgnoringCase)
{
    const Json page = Json::parse(Builders::buildTokenSummaryJson({}, kTime, "S", {{"banana", 3}, {"Apple", 6}},
                                                                  "Counter", 325, 11));
    std::vector<std::string> texts;
    // Elements without an id are the generated table cells, so this collects the table row by row.
    for (const Json& element : page["elements"])
        if (!element.contains("id"))
            texts.push_back(element["text"].get<std::string>());
    EXPECT_EQ(texts, (std::vector<std::string>{"ITEM", "QTY", "Apple", "6", "banana", "3"}));
    // Token count and total are printed as passed in. They are not derived from the items, whose
    // quantities add up to 9.
    EXPECT_EQ(withId(page, "count").at(0)["text"], "Tokens: 11");
    EXPECT_EQ(withId(page, "total").at(0)["text"], "TOTAL  325");
}

TEST(DesignedReceiptBuildersTest, StockReportHasAFixedFooterAndNoShopName)
{
    DesignedReceiptProfile profile;
    profile.footerText = "Visit again";
    profile.stockReportTemplate = layoutWith(Kind::stockReport, [](Json& layout) {
        Json extra = BillingPrintDesignTemplate::newElement("text");
        extra["id"] = "extra";
        extra["text"] = "{shop_name} {store}";
        layout["elements"].push_back(extra);
    });
    std::vector<DesignedStockRow> rows(30, {"Rice", "10", "2", "5", "7"});
    const Json page = Json::parse(Builders::buildStockReportJson(profile, "Today", rows, "STOCK REPORT", kTime));
    EXPECT_EQ(withId(page, "footer").at(0)["text"], "Powered by Pelmar Billing | Android + PC");
    EXPECT_EQ(withId(page, "printed").at(0)["text"], "Printed 19/06/2026");
    EXPECT_EQ(withId(page, "count").at(0)["text"], "Items: 30");
    // The stock report does not know these two placeholders and leaves them in the text as they
    // are, so a layout for this kind should not rely on them.
    EXPECT_EQ(withId(page, "extra").at(0)["text"], "{shop_name} {store}");
    // Thirty rows of 20 from y 114 end at 734, 60 past the box: the footer
    // moves from 726 to 786 and ends at 806, plus the margin of 12.
    EXPECT_EQ(withId(page, "footer").at(0)["y"], 786.0);
    EXPECT_EQ(page["pageHeight"], 818.0);
}

TEST(DesignedReceiptBuildersTest, PagesAreWrittenWithTwoBlankIndentAndRealNumbers)
{
    const std::string text = Builders::buildKotJson({line("Tea", 1, 10)}, {}, kTime, "T", "S", "KOT");
    // Built pages use the same number style and indent as encoded layouts, and likewise end at the
    // closing brace without a line break.
    EXPECT_EQ(text.substr(0, 47), "{\n  \"pageWidth\": 384.0,\n  \"pageHeight\": 540.0,\n");
    EXPECT_EQ(text.back(), '}');
}

} // namespace

} // namespace designed_receipt_builders_test
