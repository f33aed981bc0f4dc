/*
 * Checks the exported reports down to their exact text. Records are built in memory, the CSV
 * builders are compared with whole expected texts, and buildBundle is checked to place their
 * output in a fixed order after a PDF summary. The last test writes the bundle's CSV files to a
 * temporary folder and parses them again, so that quoting and the handling of formula-like text
 * are seen cell by cell. Because many expectations are complete strings, a changed heading,
 * column, number of decimals or line ending breaks them.
 */
#include "services/billing_reports/billing_report_export_service.h"
#include "services/billing_reports/billing_tax_export_service.h"

#include "report_test_records.h"

#include "screens/billing_dashboard/reports/logic/report_export_files.h"
#include "support/csv_reader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

namespace billing_report_export_service_test {

using namespace report_test;

namespace {

// The stock is the same for every product: 4 at the counter, 1.5 in the godown and a counter
// minimum of 2. Tests vary the price, the stock mode and the kitchen flag.
BillingRecordPtr<BillingProduct> productOf(std::string id, std::string name, std::optional<double> purchasePrice,
                                           std::string stockMode = "pack", bool kitchen = false)
{
    BillingProduct product;
    product.id = std::move(id);
    product.name = std::move(name);
    // Reads product.id because the parameter id has already been moved from.
    product.barcode = "890" + product.id;
    product.purchasePrice = purchasePrice;
    product.counterStock = 4;
    product.godownStock = 1.5;
    product.counterMinimumStock = 2;
    product.stockMode = std::move(stockMode);
    // The type is "Kitchen" in either case, so this flag alone decides. Rice in the stock report
    // is valued in spite of that type.
    product.kotEnabled = kitchen;
    product.kotType = "Kitchen";
    return share(product);
}

// The default refund mode is the one the credit report counts; a test passes another mode to show
// that such a return is left out.
BillingSalesReturn creditReturnOf(std::optional<std::string> partyId, std::optional<std::string> partyName,
                                  double total, std::string refundMode = "credit_adjustment")
{
    BillingSalesReturn salesReturn;
    salesReturn.date = onDay(15);
    salesReturn.originalBillNumber = 4;
    salesReturn.partyId = std::move(partyId);
    salesReturn.partyName = std::move(partyName);
    salesReturn.total = total;
    salesReturn.refundMode = std::move(refundMode);
    return salesReturn;
}

} // namespace

// Pins the order of the files, which other tests here rely on when they pick a file by position.
// Without records the reports still carry their headings, with no line break after the last one.
TEST(BillingReportExportService, EmptyRangeGivesNineFilesOfHeaders)
{
    const BillingReportExportBundle bundle = BillingReportExportService::buildBundle({.rangeLabel = "Today"});
    std::vector<std::string> names;
    for (const BillingReportExportFile& file : bundle.files())
        names.push_back(file.fileName);
    EXPECT_EQ(names, (std::vector<std::string>{"report_summary.pdf", "sales_report.csv", "stock_report.csv",
                                               "purchase_returns.csv", "profit_report.csv", "credit_report.csv",
                                               "gst_tax_summary.csv", "gst_tax_sales.csv",
                                               "gst_tax_purchases.csv"}));
    const auto& files = bundle.files();
    // With position 0, rfind can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(files[0].bytes.rfind("%PDF-1.4\n", 0), 0u);
    EXPECT_EQ(files[1].bytes,
              "Date,Bill No,Staff,Status,Party,Product,Category,Quantity,Unit,Rate,Line Total,Bill Subtotal,"
              "Bill Discount,Bill Total,Cash Paid,UPI Paid,Waiter Tip");
    EXPECT_EQ(files[2].bytes,
              "Product,Category,Unit,Barcode,Stock Mode,Counter Stock,Godown Stock,Counter Minimum,Godown Minimum,"
              "Purchase Price,Counter Value,Godown Value,Total Value");
    EXPECT_EQ(files[3].bytes,
              "Date,Original Invoice,Supplier,Refund Mode,Stock Location,Product,Quantity,Unit,Rate,Line Total,"
              "Input Tax Reversed,Return Total,Cash Refund,UPI Refund,Note");
    // The figures read 0.00 and not blank, and an empty line parts them from the product table.
    // The credit report separates its two tables in the same way.
    EXPECT_EQ(files[4].bytes,
              "Metric,Value\nRevenue,0.00\nKnown Cost,0.00\nGross Profit,0.00\nExpenses,0.00\nNet Profit,0.00\n"
              "Gross Margin %,0.00\nNet Margin %,0.00\n\n"
              "Product,Category,Quantity,Unit,Revenue,Known Cost,Gross Profit,Margin %,Cost Known");
    EXPECT_EQ(files[5].bytes,
              "Borrower,Credit Sales,Collections,Credit Returns,Outstanding\n\n"
              "Section,Date,Reference,Borrower,Mode,Amount");
    // The tax files must equal the tax service's own output for the same label, so their format is
    // not spelled out here.
    const BillingTaxCsvBundle tax = BillingTaxExportService::buildCsvBundle({.rangeLabel = "Today"});
    EXPECT_EQ(files[6].bytes, tax.summaryCsv);
    EXPECT_EQ(files[7].bytes, tax.salesCsv);
    EXPECT_EQ(files[8].bytes, tax.purchasesCsv);
}

// A row stands for a sold line and repeats the figures of its bill, so adding up the Bill Total
// column would count the 95 of bill 21 three times. Its subtotal is 30 + 40 + 30 = 100, less the
// discount of 5. Bill 22 has no lines and gives no row.
TEST(BillingReportExportService, SalesRowsRepeatTheBillOnEachLine)
{
    BillingBillItem tea = lineOf<BillingBillItem>({.productName = "Tea", .quantity = 2, .rate = 15});
    BillingBillItem cake = lineOf<BillingBillItem>({.productName = "Cake, plum", .quantity = 1, .rate = 40});
    BillingBillItem water = lineOf<BillingBillItem>({.productName = "Water", .quantity = 3, .rate = 10, .unit = "btl"});
    cake.category = "Bakery";
    const Records<BillingBill> bills{
        share(billOf({.billNumber = 21, .items = {tea, cake, water}, .discountAmount = 5, .status = "paid",
                      .cashPaid = 80, .upiPaid = 5, .waiterTip = 10, .staffName = "  Asha "})),
        share(billOf({.billNumber = 22, .status = "paid", .total = 0})),
        share(billOf({.billNumber = 23, .items = {tea}, .status = "unpaid", .partyName = "Rao, Sons"}))};

    // Staff names are trimmed, and a missing one reads Unassigned. Text holding a comma is quoted,
    // or it would be split over two columns.
    EXPECT_EQ(BillingReportExportService::buildSalesCsv(bills),
              "Date,Bill No,Staff,Status,Party,Product,Category,Quantity,Unit,Rate,Line Total,Bill Subtotal,"
              "Bill Discount,Bill Total,Cash Paid,UPI Paid,Waiter Tip\n"
              "2026-03-10T12:00:00.000,21,Asha,paid,,Tea,General,2.00,pcs,15.00,30.00,100.00,5.00,95.00,80.00,"
              "5.00,10.00\n"
              "2026-03-10T12:00:00.000,21,Asha,paid,,\"Cake, plum\",Bakery,1.00,pcs,40.00,40.00,100.00,5.00,95.00,"
              "80.00,5.00,10.00\n"
              "2026-03-10T12:00:00.000,21,Asha,paid,,Water,General,3.00,btl,10.00,30.00,100.00,5.00,95.00,80.00,"
              "5.00,10.00\n"
              "2026-03-10T12:00:00.000,23,Unassigned,unpaid,\"Rao, Sons\",Tea,General,2.00,pcs,15.00,30.00,30.00,"
              "0.00,30.00,0.00,0.00,0.00");
}

// Unlike the stock valuation, this report also lists loose and kitchen products, in the order
// given. Rice is worth 4 * 50 = 200 at the counter and 1.5 * 50 = 75 in the godown.
TEST(BillingReportExportService, StockRowsForEveryProduct)
{
    const Records<BillingProduct> products{productOf("a", "Rice", 50), productOf("b", "Loose rice", 50, "loose"),
                                           productOf("c", "Dal fry", 80, "pack", true),
                                           productOf("d", "Salt", std::nullopt)};
    // Two kinds of zero are told apart: loose and kitchen products show a bare 0, while Salt,
    // which has no price, shows 0.00 after an empty price cell.
    EXPECT_EQ(BillingReportExportService::buildStockCsv(products),
              "Product,Category,Unit,Barcode,Stock Mode,Counter Stock,Godown Stock,Counter Minimum,Godown Minimum,"
              "Purchase Price,Counter Value,Godown Value,Total Value\n"
              "Rice,General,pcs,890a,pack,4.00,1.50,2.00,0.00,50.00,200.00,75.00,275.00\n"
              "Loose rice,General,pcs,890b,loose,4.00,1.50,2.00,0.00,50.00,0,0,0\n"
              "Dal fry,General,pcs,890c,pack,4.00,1.50,2.00,0.00,80.00,0,0,0\n"
              "Salt,General,pcs,890d,pack,4.00,1.50,2.00,0.00,,0.00,0.00,0.00");
}

// Tax on top is added to the line, 100 + 5 + 1.5 = 106.50, while the 2 * 15 = 30 of Soap already
// holds its tax and stays 30.00. Together they make the return total of 136.50, repeated on both
// rows like the refund.
TEST(BillingReportExportService, PurchaseReturnLinesShowTaxOnTopInTheirTotal)
{
    BillingPurchaseReturn purchaseReturn;
    purchaseReturn.date = BillingDateTime::local(2026, 3, 10, 9, 0);
    purchaseReturn.originalInvoiceNumber = "INV-9";
    purchaseReturn.supplierName = "Agro";
    purchaseReturn.refundMode = "upi";
    purchaseReturn.stockLocation = "godown";
    purchaseReturn.upiRefund = 136.5;
    purchaseReturn.note = "damaged \"wet\"";
    BillingPurchaseReturnItem onTop = lineOf<BillingPurchaseReturnItem>(
        {.productName = "Oil", .quantity = 1, .rate = 100, .taxCategory = "gst", .taxRate = 5, .taxIncluded = false});
    // Tax and cess are stored amounts. The cess is given no rate here, so the 6.50 reversed has to
    // come from these two figures.
    onTop.taxAmount = 5;
    onTop.cessAmount = 1.5;
    BillingPurchaseReturnItem included = lineOf<BillingPurchaseReturnItem>(
        {.productName = "Soap", .quantity = 2, .rate = 15, .taxCategory = "gst", .taxRate = 18, .unit = "bar"});
    // The tax contained in a price of 30 at 18 % is 30 * 18 / 118, rounded to 4.58.
    included.taxAmount = 4.58;
    purchaseReturn.items = {onTop, included};
    const Records<BillingPurchaseReturn> returns{share(purchaseReturn)};

    // Quotes inside the note are doubled and the whole cell is quoted, which is how CSV keeps them
    // as text.
    EXPECT_EQ(BillingReportExportService::buildPurchaseReturnsCsv(returns),
              "Date,Original Invoice,Supplier,Refund Mode,Stock Location,Product,Quantity,Unit,Rate,Line Total,"
              "Input Tax Reversed,Return Total,Cash Refund,UPI Refund,Note\n"
              "2026-03-10T09:00:00.000,INV-9,Agro,upi,godown,Oil,1.00,pcs,100.00,106.50,6.50,136.50,0.00,136.50,"
              "\"damaged \"\"wet\"\"\"\n"
              "2026-03-10T09:00:00.000,INV-9,Agro,upi,godown,Soap,2.00,bar,15.00,30.00,4.58,136.50,0.00,136.50,"
              "\"damaged \"\"wet\"\"\"");
}

// Salt has no price, so its whole 30 counts as profit and it ranks above Rice with 120 - 100 = 20.
TEST(BillingReportExportService, ProfitReportByProfitThenRevenue)
{
    const Records<BillingProduct> products{productOf("a", "Rice", 50), productOf("b", "Salt", std::nullopt)};
    // The lines are given product ids but no names, so the names in the report are those of the
    // matched products.
    const Records<BillingBill> bills{share(billOf(
        {.items = {lineOf<BillingBillItem>({.productId = "a", .quantity = 2, .rate = 60}),
                   lineOf<BillingBillItem>({.productId = "b", .quantity = 1.5, .rate = 20})}}))};
    const Records<BillingExpense> expenses{share(paymentOf<BillingExpense>("e", onDay(), 12, "cash"))};

    // Gross profit is 150 - 100 = 50 and net profit 50 - 12 = 38, which are 33.33 % and 25.33 % of
    // 150. The N in the last column tells that Salt's margin of 100 % rests on a missing cost.
    EXPECT_EQ(BillingReportExportService::buildProfitCsv(bills, expenses, products),
              "Metric,Value\nRevenue,150.00\nKnown Cost,100.00\nGross Profit,50.00\nExpenses,12.00\n"
              "Net Profit,38.00\nGross Margin %,33.33\nNet Margin %,25.33\n\n"
              "Product,Category,Quantity,Unit,Revenue,Known Cost,Gross Profit,Margin %,Cost Known\n"
              "Salt,General,1.50,pcs,30.00,0.00,30.00,100.00,N\n"
              "Rice,General,2.00,pcs,120.00,100.00,20.00,16.67,Y");
}

// Borrowers are grouped by party id, and bills with a missing or blank id share the "Unknown
// borrower" row, 30 + 45 = 75. A credit sale is the unpaid rest, so bill 1 brings 100 - 20 = 80,
// and bill 5 brings 0 but still gets its row. Bill 4 is paid and appears in neither table.
TEST(BillingReportExportService, CreditReportByBorrower)
{
    const Records<BillingBill> bills{
        share(billOf({.id = "1", .billNumber = 1, .status = "unpaid", .upiPaid = 20, .partyId = "p1",
                      .partyName = " Meena ", .total = 100})),
        share(billOf({.id = "2", .billNumber = 2, .status = "unpaid", .total = 30})),
        share(billOf({.id = "3", .billNumber = 3, .status = "unpaid", .partyId = " ", .total = 45})),
        share(billOf({.id = "4", .billNumber = 4, .status = "paid", .cashPaid = 10, .partyId = "p1", .total = 10})),
        share(billOf({.id = "5", .billNumber = 5, .status = "unpaid", .cashPaid = 60, .partyId = "p3",
                      .partyName = "Gopal", .total = 60}))};
    // The name differs from the one on the bill: the money must reach the same borrower through
    // the id p1, and the summary row keeps the bill's name.
    BillingCollection fromMeena = paymentOf<BillingCollection>("c1", onDay(14), 100, "upi");
    fromMeena.borrowerId = "p1";
    fromMeena.borrowerName = "Meena K";
    // Ravi has no bill, so his row rests on this collection alone.
    BillingCollection fromRavi = paymentOf<BillingCollection>("c2", onDay(14), 25, "cash");
    fromRavi.borrowerId = "p2";
    fromRavi.borrowerName = "Ravi";
    const Records<BillingCollection> collections{share(fromMeena), share(fromRavi)};
    // Only the credit adjustment lowers the debt. The 99 given back in cash must not show up in
    // either table.
    const Records<BillingSalesReturn> returns{share(creditReturnOf("p1", "Meena", 15)),
                                              share(creditReturnOf("p1", "Meena", 99, "cash"))};

    // Outstanding stops at 0: 80 - 100 - 15 = -35 for Meena and -25 for Ravi both read 0.00. The
    // summary trims the name, while the detail rows print it as stored, spaces included. An unpaid
    // bill reads "part paid" once money came in, even if that covers the total as with bill 5, and
    // "credit" otherwise.
    EXPECT_EQ(BillingReportExportService::buildCreditCsv(bills, collections, returns),
              "Borrower,Credit Sales,Collections,Credit Returns,Outstanding\n"
              "Meena,80.00,100.00,15.00,0.00\n"
              "Unknown borrower,75.00,0.00,0.00,75.00\n"
              "Gopal,0.00,0.00,0.00,0.00\n"
              "Ravi,0.00,25.00,0.00,0.00\n"
              "\n"
              "Section,Date,Reference,Borrower,Mode,Amount\n"
              "Credit Bill,2026-03-10T12:00:00.000,Bill #1, Meena ,part paid,80.00\n"
              "Credit Bill,2026-03-10T12:00:00.000,Bill #2,,credit,30.00\n"
              "Credit Bill,2026-03-10T12:00:00.000,Bill #3,,credit,45.00\n"
              "Credit Bill,2026-03-10T12:00:00.000,Bill #5,Gopal,part paid,0.00\n"
              "Collection,2026-03-10T14:00:00.000,c1,Meena K,upi,100.00\n"
              "Collection,2026-03-10T14:00:00.000,c2,Ravi,cash,25.00\n"
              "Credit Return,2026-03-10T15:00:00.000,Return Bill #4,Meena,credit adjustment,15.00");
}

// Guards the wiring: a bundle file must equal what its builder returns for the same records. The
// lists left out of the bundle correspond to the empty ones passed as {}.
TEST(BillingReportExportService, BundleFilesAreTheBuildersOutput)
{
    const Records<BillingProduct> products{productOf("a", "Rice", 50)};
    const Records<BillingBill> bills{share(billOf(
        {.items = {lineOf<BillingBillItem>({.productId = "a", .productName = "Rice", .quantity = 2, .rate = 60})},
         .status = "unpaid",
         .partyName = "Asha"}))};
    const BillingReportExportBundle bundle = BillingReportExportService::buildBundle(
        {.bills = bills, .products = products, .rangeLabel = "March"});
    const auto& files = bundle.files();
    ASSERT_EQ(files.size(), 9u);
    EXPECT_EQ(files[1].bytes, BillingReportExportService::buildSalesCsv(bills));
    EXPECT_EQ(files[2].bytes, BillingReportExportService::buildStockCsv(products));
    EXPECT_EQ(files[4].bytes, BillingReportExportService::buildProfitCsv(bills, {}, products));
    EXPECT_EQ(files[5].bytes, BillingReportExportService::buildCreditCsv(bills, {}, {}));
    EXPECT_EQ(files[6].bytes,
              BillingTaxExportService::buildSummaryCsv({.bills = bills, .rangeLabel = "March"}));
    // The label is found by a plain search because this text stands uncompressed in the PDF, where
    // Tj is the operator that shows a string.
    EXPECT_NE(files[0].bytes.find("(Range: March) Tj"), std::string::npos);
    // No file may start with a UTF-8 byte order mark; in a CSV, a reader that does not strip it
    // would take it as part of the first heading.
    for (const BillingReportExportFile& file : files)
        EXPECT_NE(file.bytes.rfind("\xEF\xBB\xBF", 0), 0u) << file.fileName;
}

// Names typed by staff or suppliers reach the accountant's spreadsheet: a
// text that would start a formula must open as the text it is, while the
// amounts, negative ones included, stay numbers. Each exported file is
// written as the reports page writes it and read back cell by cell.
TEST(BillingReportExportService, FormulaLikeTextsOpenAsTextInEveryWrittenFile)
{
    // The quotes and the comma make this text need CSV quoting besides the leading apostrophe, so
    // both have to work on the same cell.
    const std::string hyperlink = "=HYPERLINK(\"http://pay.example\",\"Refund\")";
    // The records below spread the six first characters that the loop looks for, = + - @ tab and
    // carriage return, over names, units, codes, modes and notes.
    BillingProduct product;
    product.id = "p1";
    product.name = hyperlink;
    product.category = "+Snacks";
    product.unit = "-kg";
    product.barcode = "@890";
    product.purchasePrice = 10;
    product.counterStock = 3;
    const Records<BillingProduct> products{share(product)};
    // Being unpaid, this bill carries its party name into the credit report as well as the sales
    // report.
    const Records<BillingBill> bills{share(billOf(
        {.items = {lineOf<BillingBillItem>({.productId = "p1", .productName = hyperlink, .quantity = 2,
                                            .rate = 60, .taxCategory = "gst", .taxRate = 5, .hsnCode = "\t1905",
                                            .unit = "-kg"})},
         .status = "unpaid",
         .partyName = "@SUM(A1)"}))};
    // The carriage return in the mode must stay inside a quoted cell, or a CSV reader could take
    // it for the end of a row.
    BillingCollection collection = paymentOf<BillingCollection>("c1", onDay(13), 40, "\rcash");
    collection.borrowerName = "-Asha";
    const Records<BillingCollection> collections{share(collection)};
    BillingPurchaseReturn purchaseReturn;
    purchaseReturn.date = onDay(11);
    purchaseReturn.originalInvoiceNumber = "=1+1";
    purchaseReturn.supplierName = "+Agro";
    purchaseReturn.refundMode = "credit_adjustment";
    purchaseReturn.note = "@note";
    purchaseReturn.items = {lineOf<BillingPurchaseReturnItem>(
        {.productName = hyperlink, .quantity = 1, .rate = 8, .taxCategory = "gst", .taxRate = 5})};
    const Records<BillingPurchaseReturn> purchaseReturns{share(purchaseReturn)};

    const BillingReportExportBundle bundle = BillingReportExportService::buildBundle(
        {.bills = bills, .collections = collections, .products = products, .purchaseReturns = purchaseReturns,
         .rangeLabel = "-March"});
    // The PDF is filtered out, so positions in this list are one lower than in the bundle. The
    // time in the file name uses dashes because Windows does not allow colons there.
    std::vector<billing_reports::NamedExportFile> named;
    for (const BillingReportExportFile& file : bundle.files())
        if (file.fileName.ends_with(".csv"))
            named.push_back({billing_reports::reportBundleFileName("2026-03-10T12-00-00.000", file.fileName),
                             file.bytes});
    ASSERT_EQ(named.size(), 8u);
    // Kept until the end of the test, since the files are read back from this folder.
    const pelmar_test::TempDir dir;
    const std::vector<std::filesystem::path> written = billing_reports::writeExportFiles(dir.path(), named);

    // Every text the records hold, and how the spreadsheet must show it.
    const std::map<std::string, std::string> neutralised{
        {hyperlink, "'" + hyperlink}, {"+Snacks", "'+Snacks"}, {"-kg", "'-kg"},     {"@890", "'@890"},
        {"\t1905", "'\t1905"},        {"\rcash", "'\rcash"},   {"@SUM(A1)", "'@SUM(A1)"}, {"-Asha", "'-Asha"},
        {"=1+1", "'=1+1"},            {"+Agro", "'+Agro"},     {"@note", "'@note"},   {"-March", "'-March"}};
    // Counts the cells that begin with an apostrophe, keyed by their full text.
    std::map<std::string, int> seen;
    // Accepts a leading minus but no plus, so an amount written with a + would be reported as
    // well.
    const std::regex number("-?[0-9]+(\\.[0-9]+)?");
    for (const std::filesystem::path& path : written) {
        SCOPED_TRACE(path.filename().string());
        for (const std::vector<std::string>& row : pelmar_test::readCsv(pelmar_test::readFile(path)))
            for (const std::string& cell : row) {
                // The empty check must come first, because front() on an empty string is
                // undefined. Cells that start with none of the six characters need no number
                // check.
                if (cell.empty() || std::string_view("=+-@\t\r").find(cell.front()) == std::string_view::npos) {
                    if (cell.starts_with('\''))
                        ++seen[cell];
                    continue;
                }
                // Only amounts may start with a sign, and they stay plain numbers.
                EXPECT_TRUE(std::regex_match(cell, number)) << "live formula cell: " << cell;
            }
    }
    // Proves that the loop really met each text; otherwise a column dropped from the export would
    // pass unnoticed. Looking up a missing text in seen adds an entry of 0, which does not disturb
    // the next check because that one skips the expected texts.
    for (const auto& [original, shown] : neutralised)
        EXPECT_GT(seen[shown], 0) << "never written: " << shown;
    // The opposite check: no cell outside the expected list may carry the apostrophe, so an amount
    // turned into "'-8.00" would be caught here.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [&](const auto& entry) {
                                return std::none_of(neutralised.begin(), neutralised.end(),
                                                    [&](const auto& n) { return n.second == entry.first; });
                            }),
              0);

    // The negative amounts of a credit-adjusted supplier return stay numbers.
    const std::string purchasesText = pelmar_test::readFile(written[7]);
    // Position 7 is the purchases tax file, ninth in the bundle and eighth without the PDF. Its
    // two rows are the headings and the single returned line.
    const std::vector<std::vector<std::string>> purchasesRows = pelmar_test::readCsv(purchasesText);
    ASSERT_EQ(purchasesRows.size(), 2u);
    EXPECT_EQ(purchasesRows[1][1], "'=1+1");
    EXPECT_EQ(purchasesRows[1][10], "-1.00");
    // The returned line of 1 * 8 is entered with a minus sign and without an apostrophe, so a
    // spreadsheet can still add it up.
    EXPECT_EQ(purchasesRows[1][12], "-8.00");
    // Parsing removes the quotes, so the raw text is searched to show that this cell is also
    // quoted, although it holds no comma.
    EXPECT_NE(purchasesText.find(",\"'=1+1\","), std::string::npos);
}

} // namespace billing_report_export_service_test
