/*
 * Tests how billing figures become a PDF, from single text lines up to the finished file. The
 * earlier tests take SimplePdfDocument step by step: cleaning text, wrapping at 92 characters,
 * paging at 48 lines, writing page content and assembling objects. The later ones send a small
 * hand-made store through ReportFigures and pdfSummaryLines, with amounts small enough to work out
 * by hand, and then through buildPdfSummary. Built files get a structural check of their byte
 * offsets, and outside Windows pdfinfo and pdftotext must be on the path to read them back.
 */
#include "services/billing_reports/billing_report_pdf_summary.h"
#include "services/billing_reports/billing_simple_pdf_document.h"

#include "report_test_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>

#ifndef _WIN32
#include "support/decimal_comma_locale.h"
#include "support/temp_dir.h"
#endif

namespace billing_report_pdf_summary_test {

using namespace report_test;
using billing_reports_detail::SimplePdfDocument;

namespace {

std::string repeated(char c, std::size_t count)
{
    return std::string(count, c);
}

// Checks that every cross-reference entry points at its object, that
// startxref points at the table and that each stream's length is its size.
void expectSoundStructure(const std::string& pdf, std::size_t objectCount)
{
    // The ASSERT macros here leave only this helper; the calling test carries on after a failure.
    // The search with position 0 can match nowhere but at the start.
    ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
    ASSERT_TRUE(pdf.size() >= 5 && pdf.substr(pdf.size() - 5) == "%%EOF");
    // The leading newline keeps the search from stopping inside "startxref"; adding 1 steps over
    // it, so the offset is that of the x in "xref".
    const std::size_t xref = pdf.find("\nxref\n") + 1;
    const std::size_t startxref = pdf.find("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    // "startxref\n" is 10 characters long, and stoul stops at the first character that is not a
    // digit, so the end marker behind the number does no harm.
    EXPECT_EQ(std::stoul(pdf.substr(startxref + 10)), xref);

    std::size_t entry = xref + std::string("xref\n").size();
    // The table also counts the free entry 0, so five objects give "0 6".
    const std::string countLine = "0 " + std::to_string(objectCount + 1) + "\n";
    ASSERT_EQ(pdf.substr(entry, countLine.size()), countLine);
    entry += countLine.size();
    // Entries are exactly 20 bytes, including the space before the newline. The arithmetic below
    // relies on that: object k sits at entry + 20 * k, so object 1 starts 20 bytes in.
    EXPECT_EQ(pdf.substr(entry, 20), "0000000000 65535 f \n");
    for (std::size_t k = 1; k <= objectCount; ++k) {
        const std::string line = pdf.substr(entry + 20 * k, 20);
        ASSERT_EQ(line.substr(10), " 00000 n \n");
        const std::size_t offset = std::stoul(line.substr(0, 10));
        const std::string header = std::to_string(k) + " 0 obj\n";
        EXPECT_EQ(pdf.substr(offset, header.size()), header) << "object " << k;
    }
    EXPECT_EQ(pdf.substr(entry + 20 * (objectCount + 1), 8), "trailer\n");
    EXPECT_NE(pdf.find("<< /Size " + std::to_string(objectCount + 1) + " /Root 1 0 R >>"), std::string::npos);

    const std::regex stream("<< /Length (\\d+) >>\nstream\n");
    // Walks the streams that are found, without asking how many there should be. The end of the
    // match is the first content byte, so adding the stated length must land on the newline before
    // "endstream".
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), stream); it != std::sregex_iterator(); ++it) {
        const std::size_t start = static_cast<std::size_t>(it->position(0) + it->length(0));
        const std::size_t length = std::stoul((*it)[1]);
        EXPECT_EQ(pdf.substr(start + length, 10), "\nendstream");
    }
}

#ifndef _WIN32
std::string commandOutput(const std::string& command)
{
    std::string output;
    // The exit status is not looked at. A pipe that cannot be opened gives an empty string, which
    // then fails the callers' searches for expected text.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, read);
    pclose(pipe);
    return output;
}

// The text poppler reads back from the file, page breaks as form feeds.
std::string readBack(const std::string& pdf, const std::string& pdfinfoField = {})
{
    const pelmar_test::TempDir folder;
    const std::string path = folder.file("summary.pdf").string();
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the command below opens it.
    std::ofstream(path, std::ios::binary) << pdf;
    // Any non-empty value selects pdfinfo; the value itself is not used. Both commands merge the
    // error stream into the output, which lets the tests search it for complaints.
    if (!pdfinfoField.empty())
        return commandOutput("pdfinfo '" + path + "' 2>&1");
    return commandOutput("pdftotext -layout '" + path + "' - 2>&1");
}
#endif

} // namespace

TEST(SimplePdfDocument, TextIsPrintableAsciiWithSingleSpaces)
{
    struct Case
    {
        const char* what;
        std::string input;
        std::string expected;
    };
    // Spaces and characters outside printable ASCII form one run that becomes a single space: the
    // nine bytes of the other script and the spaces around them shrink to one. A run at the end is
    // dropped, one at the start is kept. "a\x7F" and "b" are separate literals because the b would
    // otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"tab and line break", "a\tb\nc", "a b c"},
        {"another script collapses to one space", "Chai \xE0\xA4\x9A\xE0\xA4\xBE\xE0\xA4\xAF ok", "Chai ok"},
        {"leading space stays as one", "   x  y  ", " x y"},
        {"delete character", "a\x7F" "b", "a b"},
        {"only control characters", "\r\n", ""},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(SimplePdfDocument::pdfText(testCase.input), testCase.expected);
    }
}

TEST(SimplePdfDocument, LongLinesWrapAtTheLastSpaceThatFits)
{
    // Without a space the line is cut hard at 92, leaving 150 - 92 = 58 characters. A line of
    // exactly 92 stays whole.
    EXPECT_EQ(SimplePdfDocument::wrap(repeated('a', 150)),
              (std::vector<std::string>{repeated('a', 92), repeated('a', 58)}));
    EXPECT_EQ(SimplePdfDocument::wrap(repeated('a', 92)), (std::vector<std::string>{repeated('a', 92)}));
    // The space at position 92 is the last that fits; it is dropped.
    EXPECT_EQ(SimplePdfDocument::wrap(repeated('a', 92) + " " + repeated('b', 10)),
              (std::vector<std::string>{repeated('a', 92), repeated('b', 10)}));
    // The second space is at position 101, beyond the limit, so the break falls back to the one at
    // 40. The remaining 62 characters fit on one line.
    EXPECT_EQ(SimplePdfDocument::wrap(repeated('a', 40) + " " + repeated('b', 60) + " c"),
              (std::vector<std::string>{repeated('a', 40), repeated('b', 60) + " c"}));
    // A space only at the start does not count.
    EXPECT_EQ(SimplePdfDocument::wrap(" " + repeated('a', 100)),
              (std::vector<std::string>{" " + repeated('a', 91), repeated('a', 9)}));
    // An empty line must come back as one empty line, not as none, or the blank lines between
    // report sections would vanish.
    EXPECT_EQ(SimplePdfDocument::wrap(""), (std::vector<std::string>{""}));
}

TEST(SimplePdfDocument, PagesHoldFortyEightPrintedLines)
{
    EXPECT_EQ(SimplePdfDocument::paginate({}), (std::vector<std::vector<std::string>>{{"No report data"}}));
    // Wrapping comes before paging: 47 short lines plus the two pieces of the long one make 49
    // printed lines. The 92-character piece is the 48th, and the 58-character rest opens the
    // second page.
    std::vector<std::string> lines(47, "x");
    lines.push_back(repeated('y', 150));
    const auto pages = SimplePdfDocument::paginate(lines);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 48u);
    EXPECT_EQ(pages[1], (std::vector<std::string>{repeated('y', 58)}));
}

TEST(SimplePdfDocument, PageContentEscapesTextStrings)
{
    // Parentheses delimit a PDF string and a backslash escapes within it, so all three need a
    // backslash. With a start at 800 and a step of 14, the 48th line sits at 800 - 47 * 14 = 142,
    // still on the 842-high page.
    EXPECT_EQ(SimplePdfDocument::pageContent({"Tea (Masala) \\ 1", ""}),
              "BT\n/F1 11 Tf\n40 800 Td\n14 TL\n"
              "(Tea \\(Masala\\) \\\\ 1) Tj\nT*\n"
              "() Tj\nT*\n"
              "ET");
}

TEST(SimplePdfDocument, OnePageFileHasFiveObjects)
{
    const std::string pdf = SimplePdfDocument({"Hello (world)"}).build();
    // Three objects are shared (catalog, page tree and font) and a page adds two, itself and its
    // content: 3 + 2 * 1 = 5.
    expectSoundStructure(pdf, 5);
    const std::string content = SimplePdfDocument::pageContent({"Hello (world)"});
    // The stated length covers the content alone, not the newline written before "endstream".
    EXPECT_NE(pdf.find("5 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                       "\nendstream\nendobj\n"),
              std::string::npos);
    EXPECT_NE(pdf.find("2 0 obj\n<< /Type /Pages /Kids [4 0 R] /Count 1 >>\nendobj\n"), std::string::npos);
    EXPECT_NE(pdf.find("4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << "
                       "/F1 3 0 R >> >> /Contents 5 0 R >>\nendobj\n"),
              std::string::npos);
    for (const char c : pdf)
        ASSERT_TRUE(c == '\n' || (c >= 32 && c <= 126));
}

TEST(SimplePdfDocument, ThreePagesReadBack)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 100; ++i)
        lines.push_back("Line " + std::to_string(i));
    const std::string pdf = SimplePdfDocument(lines).build();
    // 100 lines fill pages of 48, 48 and 4, so there are 3 + 2 * 3 = 9 objects, and the pages are
    // the even numbers from 4.
    expectSoundStructure(pdf, 9);
    EXPECT_NE(pdf.find("/Kids [4 0 R 6 0 R 8 0 R] /Count 3"), std::string::npos);
#ifndef _WIN32
    const std::string info = readBack(pdf, "pdfinfo");
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +3\n"))) << info;
    EXPECT_EQ(info.find("Syntax"), std::string::npos) << info;
    const std::string text = readBack(pdf);
    EXPECT_NE(text.find("Line 1\n"), std::string::npos);
    EXPECT_NE(text.find("Line 48\n\f"), std::string::npos) << text;
    EXPECT_NE(text.find("Line 100"), std::string::npos);
#endif
}

namespace {

struct SummaryFixture
{
    Records<BillingBill> bills;
    Records<BillingSalesReturn> salesReturns;
    Records<BillingCollection> collections;
    Records<BillingExpense> expenses;
    Records<BillingProduct> products;
    Records<BillingPurchaseReturn> purchaseReturns;
    Records<BillingStaffShift> staffShifts;

    SummaryFixture()
    {
        // Only tea has a purchase price, so it alone makes up the stock value: 2 * 60 = 120 at the
        // counter, 3 * 60 = 180 in the godown. Cake has no known cost and shows its whole sale as
        // profit.
        BillingProduct tea;
        tea.id = "p1";
        tea.name = "Tea (Masala)";
        tea.purchasePrice = 60;
        tea.counterStock = 2;
        tea.godownStock = 3;
        BillingProduct cake;
        cake.id = "p2";
        cake.name = "Cake";
        cake.counterStock = 1;
        products = {share(tea), share(cake)};

        const auto line = [](std::string id, double rate) {
            return lineOf<BillingBillItem>({.productId = std::move(id), .quantity = 1, .rate = rate});
        };
        // Gross sales are 100 + 50 + 30 = 180. Bill b2 is unpaid with 20 already received by UPI,
        // which leaves 30 as credit and brings UPI to 20 + 30 = 50.
        bills = {share(billOf({.id = "b1", .items = {line("p1", 100)}, .cashPaid = 100, .staffName = "Asha"})),
                 share(billOf({.id = "b2", .items = {line("p2", 50)}, .status = "unpaid", .upiPaid = 20,
                               .staffName = "Ravi"})),
                 share(billOf({.id = "b3", .items = {line("p1", 30)}, .upiPaid = 30, .staffName = "Asha"}))};

        // The return names only its bill, so it reaches Asha through b1: 100 + 30 - 25 = 105. It
        // lowers net sales but not the revenue of the profit section.
        BillingSalesReturn back;
        back.originalBillId = "b1";
        back.date = onDay(13);
        back.total = 25;
        back.cashRefund = 25;
        salesReturns = {share(back)};
        collections = {share(paymentOf<BillingCollection>("c1", onDay(), 15, "cash"))};
        expenses = {share(paymentOf<BillingExpense>("e1", onDay(), 10, "cash"))};

        BillingPurchaseReturn toSupplier;
        toSupplier.items = {lineOf<BillingPurchaseReturnItem>({.quantity = 1, .rate = 11.80})};
        purchaseReturns = {share(toSupplier)};

        // Asha's drawer should hold 500 + 100 cash sales + 15 collected - 25 refunded - 10 spent =
        // 580; b3 was paid by UPI and stays out. Ravi's shift opens at 21:00, after these records,
        // and has no closing time.
        BillingStaffShift asha;
        asha.id = "s1";
        asha.staffName = "Asha";
        asha.openedAt = onDay(8);
        asha.openingCash = 500;
        asha.closedAt = onDay(20);
        asha.closingCash = 600;
        BillingStaffShift ravi;
        ravi.id = "s2";
        ravi.staffName = "Ravi";
        ravi.openedAt = onDay(21);
        ravi.openingCash = 100;
        staffShifts = {share(asha), share(ravi)};
    }

    BillingReportExportService::Records records() const
    {
        return {.bills = bills,
                .collections = collections,
                .expenses = expenses,
                .products = products,
                .purchaseReturns = purchaseReturns,
                .rangeLabel = "10 Mar 2026",
                .salesReturns = salesReturns,
                .staffShifts = staffShifts};
    }
};

std::vector<std::string> summaryLinesOf(const BillingReportExportService::Records& records)
{
    // The fixed time keeps the "Generated" line the same on each run.
    return billing_reports_detail::pdfSummaryLines(records, billing_reports_detail::ReportFigures::of(records),
                                                   BillingDateTime::local(2026, 3, 10, 21, 5));
}

} // namespace

TEST(BillingReportPdfSummary, LinesOfTheRange)
{
    const SummaryFixture fixture;
    // Net margin is 50 / 180 = 27.8%. Tea earns 130 - 2 * 60 = 10, which is 7.7% of 130. Profit
    // items run from the highest profit down, shifts from the latest opening back.
    const std::vector<std::string> expected{
        "PELMAR Billing Report",
        "Range: 10 Mar 2026",
        "Generated: 2026-03-10T21:05:00.000",
        "",
        "Sales Summary",
        "Bills: 3 | Paid: 2 | Credit: 1",
        "Gross Sales: Rs 180.00",
        "Sales Returns: Rs 25.00",
        "Net Sales: Rs 155.00",
        "Cash Sales: Rs 100.00",
        "UPI Sales: Rs 50.00",
        "Credit Bills: Rs 30.00",
        "Collections: Rs 15.00",
        "",
        "Profit Summary",
        "Revenue: Rs 180.00",
        "Known Cost: Rs 120.00",
        "Gross Profit: Rs 60.00",
        "Expenses: Rs 10.00",
        "Net Profit: Rs 50.00",
        "Net Margin: 27.8%",
        "",
        "Stock Summary",
        "Products: 2",
        "Supplier Returns: Rs 11.80",
        "Counter Value: Rs 120.00",
        "Godown Value: Rs 180.00",
        "Total Stock Value: Rs 300.00",
        "",
        "GST / Tax Summary",
        "Output Tax: Rs 0.00",
        "Input Credit: Rs 0.00",
        "Net Payable: Rs 0.00",
        "Credit Balance: Rs 0.00",
        "",
        "Top Profit Items",
        "Cake: Rs 50.00 profit | 100.0%",
        "Tea (Masala): Rs 10.00 profit | 7.7%",
        "",
        "Staff Sales",
        "Asha: Rs 105.00 | 2 paid | 0 credit",
        "Ravi: Rs 50.00 | 0 paid | 1 credit",
        "",
        "Shift Drawers",
        "Ravi: opening Rs 100.00 | expected Rs 100.00 | closing Open",
        "Asha: opening Rs 500.00 | expected Rs 580.00 | closing Rs 600.00",
    };
    EXPECT_EQ(summaryLinesOf(fixture.records()), expected);
}

TEST(BillingReportPdfSummary, EmptyRangeKeepsEveryHeading)
{
    const std::vector<std::string> lines = summaryLinesOf({.rangeLabel = "Today"});
    // The full summary above has 46 lines, six of them rows for items, staff and shifts. Without
    // those rows 40 remain, and the last three headings have only blank lines between them.
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[5], "Bills: 0 | Paid: 0 | Credit: 0");
    EXPECT_EQ(lines[8], "Net Sales: Rs 0.00");
    EXPECT_EQ(lines[35], "Top Profit Items");
    EXPECT_EQ(lines[37], "Staff Sales");
    EXPECT_EQ(lines[39], "Shift Drawers");
}

TEST(BillingReportPdfSummary, NegativeMoneyKeepsItsSignAfterRs)
{
    EXPECT_EQ(billing_reports_detail::moneyText(-25), "Rs -25.00");
    EXPECT_EQ(billing_reports_detail::moneyText(1250.5), "Rs 1250.50");
    EXPECT_EQ(billing_reports_detail::moneyText(0), "Rs 0.00");
}

#ifndef _WIN32
// A desktop session in a language that writes a decimal comma sets the C
// library's numbers that way; the summary's amounts keep their point.
TEST(BillingReportPdfSummary, MoneyKeepsItsPointUnderADecimalCommaLocale)
{
    const pelmar_test::DecimalCommaLocale commaLocale;
    // Where the locale cannot be set up, the test is skipped, since a pass would say nothing about
    // the decimal comma.
    if (!commaLocale.active())
        GTEST_SKIP() << "no decimal-comma locale could be built";
    EXPECT_EQ(billing_reports_detail::moneyText(1250.5), "Rs 1250.50");
}
#endif

TEST(BillingReportPdfSummary, FileReadsBack)
{
    const SummaryFixture fixture;
    const BillingReportExportService::Records records = fixture.records();
    const std::string pdf = billing_reports_detail::buildPdfSummary(
        records, billing_reports_detail::ReportFigures::of(records), BillingDateTime::local(2026, 3, 10, 21, 5));
    // The 46 lines are all shorter than 92 characters, so they fit on one page of 48 and give five
    // objects.
    expectSoundStructure(pdf, 5);
#ifndef _WIN32
    const std::string text = readBack(pdf);
    EXPECT_EQ(text.find("Error"), std::string::npos) << text;
    // The item with parentheses shows that the escaping is undone when the text is read back.
    for (const char* expected : {"PELMAR Billing Report", "Gross Sales: Rs 180.00", "Tea (Masala): Rs 10.00 profit",
                                 "Ravi: opening Rs 100.00 | expected Rs 100.00 | closing Open"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
#endif
}

} // namespace billing_report_pdf_summary_test
