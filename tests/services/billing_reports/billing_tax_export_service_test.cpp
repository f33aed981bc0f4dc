/*
 * Checks the CSV writer cell by cell, then the sales, purchase and summary exports built as CSV,
 * mostly by comparing the whole text. Bills supply output tax; purchases less their returns supply
 * input tax; the summary sets one against the other and lists totals per tax group. Small builders
 * provide records whose amounts can be worked out by hand. Since the comparisons are exact, a
 * change to a column, a rounding rule or a line ending shows up here.
 */
#include "services/billing_reports/billing_csv_writer.h"
#include "services/billing_reports/billing_tax_export_service.h"

#include "report_test_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace billing_tax_export_service_test {

using namespace report_test;

namespace {

// Line amounts are 118, 100 and 120, together 338, so the discount of 16.90 is 5 percent and
// leaves 112.10, 95 and 114. The first two include tax: 112.10 / 1.18 = 95.00 and 95 / 1.40 =
// 67.86 taxable. The third has tax added on top, so 114 is already its taxable value.
BillingBill workedBill()
{
    return billOf({.id = "bill-1",
                   .items = {lineOf<BillingBillItem>({.quantity = 2, .rate = 59, .taxCategory = "gst", .taxRate = 18,
                                                      .hsnCode = "1905"}),
                             lineOf<BillingBillItem>({.quantity = 1, .rate = 100, .taxCategory = "gst",
                                                      .taxRate = 28, .cessRate = 12, .hsnCode = "2202"}),
                             lineOf<BillingBillItem>({.quantity = 3, .rate = 40, .taxCategory = "vat", .taxRate = 5,
                                                      .cessRate = 1, .taxIncluded = false})},
                   .discountAmount = 16.90});
}

BillingPurchase ricePurchase()
{
    BillingPurchase purchase;
    purchase.id = "pur-1";
    purchase.date = onDay(10, 0, 9);
    purchase.invoiceNumber = "INV-1";
    purchase.supplierName = "Agro";
    purchase.paymentMode = "credit";
    purchase.paidAmount = 50;
    BillingPurchaseItem item = lineOf<BillingPurchaseItem>(
        {.productName = "Rice", .quantity = 10, .rate = 11.80, .taxCategory = "gst", .taxRate = 18,
         .hsnCode = "1006"});
    // The stored split agrees with the price: 10 x 11.80 = 118 including 18 percent, which is 100
    // plus 18. With 50 paid, 68 stays due.
    item.taxableValue = 100;
    item.taxAmount = 18;
    purchase.items = {item};
    return purchase;
}

BillingPurchaseReturn riceReturn()
{
    BillingPurchaseReturn purchaseReturn;
    purchaseReturn.id = "ret-1";
    purchaseReturn.date = BillingDateTime::local(2026, 3, 11, 9, 30);
    purchaseReturn.originalInvoiceNumber = "INV-1";
    purchaseReturn.supplierName = "Agro";
    purchaseReturn.refundMode = "cash";
    purchaseReturn.cashRefund = 23.60;
    BillingPurchaseReturnItem item = lineOf<BillingPurchaseReturnItem>(
        {.productName = "Rice", .quantity = 2, .rate = 11.80, .taxCategory = "gst", .taxRate = 18,
         .hsnCode = "1006"});
    // Two of the ten units go back: 23.60 splits into 20 plus 3.60, all of it refunded in cash.
    item.taxableValue = 20;
    item.taxAmount = 3.60;
    purchaseReturn.items = {item};
    return purchaseReturn;
}

} // namespace

TEST(BillingCsvWriter, CellsRowsAndQuoting)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*write)(BillingCsvWriter&);
        const char* expected;
    };
    // Text that begins with =, +, -, @, a tab or a carriage return gets a leading apostrophe and
    // quotes, so a spreadsheet shows it rather than running it as a formula. Numbers written
    // through real and whole skip this, so -2.00 stays a number. The 1.005 case gives 1.00 because
    // the nearest double lies slightly below 1.005.
    const Case cases[] = {
        {"real with two decimals", [](BillingCsvWriter& csv) { csv.real(2); }, "2.00"},
        {"real rounded half away from zero", [](BillingCsvWriter& csv) { csv.real(-3.456); }, "-3.46"},
        {"negative zero keeps its sign", [](BillingCsvWriter& csv) { csv.real(-0.0); }, "-0.00"},
        {"no grouping", [](BillingCsvWriter& csv) { csv.real(1234567.891); }, "1234567.89"},
        {"1 x 1.005 stays 1.00", [](BillingCsvWriter& csv) { csv.real(1 * 1.005); }, "1.00"},
        {"whole number", [](BillingCsvWriter& csv) { csv.whole(12); }, "12"},
        {"plain text", [](BillingCsvWriter& csv) { csv.text("Tea; hot 'n' fresh"); }, "Tea; hot 'n' fresh"},
        {"comma quoted", [](BillingCsvWriter& csv) { csv.text("Rao, Sons"); }, "\"Rao, Sons\""},
        {"quote doubled", [](BillingCsvWriter& csv) { csv.text("5\" pipe"); }, "\"5\"\" pipe\""},
        {"line break kept inside quotes", [](BillingCsvWriter& csv) { csv.text("a\r\nb"); }, "\"a\r\nb\""},
        {"absent cell between cells", [](BillingCsvWriter& csv) { csv.text("a").absent().text("b"); }, "a,,b"},
        {"formula start kept as quoted text", [](BillingCsvWriter& csv) { csv.text("=1+2"); }, "\"'=1+2\""},
        {"plus, minus and at starts too",
         [](BillingCsvWriter& csv) { csv.text("+91").text("-5").text("@SUM(A1)"); },
         "\"'+91\",\"'-5\",\"'@SUM(A1)\""},
        {"tab and carriage return starts", [](BillingCsvWriter& csv) { csv.text("\tx").text("\ry"); },
         "\"'\tx\",\"'\ry\""},
        {"quotes inside a formula start still doubled", [](BillingCsvWriter& csv) { csv.text("=\"a\""); },
         "\"'=\"\"a\"\"\""},
        {"a formula sign later in the text changes nothing", [](BillingCsvWriter& csv) { csv.text("a=b-c"); },
         "a=b-c"},
        {"negative numbers stay numbers", [](BillingCsvWriter& csv) { csv.real(-2).whole(-3); }, "-2.00,-3"},
        {"rows joined by one line feed, none after the last",
         [](BillingCsvWriter& csv) {
             csv.text("a");
             csv.endRow();
             // A second endRow with no cells between gives an empty row, which the summary export
             // uses to separate its two tables.
             csv.endRow();
             csv.whole(1).whole(2);
         },
         "a\n\n1,2"},
        {"local date-time with milliseconds, microseconds only when set",
         [](BillingCsvWriter& csv) {
             csv.dateTime(BillingDateTime::local(2026, 3, 10, 7, 5, 9, 42));
             csv.dateTime(BillingDateTime::local(2026, 3, 10, 7, 5, 9, 42, 7));
         },
         "2026-03-10T07:05:09.042,2026-03-10T07:05:09.042007"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        BillingCsvWriter csv;
        testCase.write(csv);
        // Ends the last row in every case, so the expected texts also prove that no line feed is
        // left at the end.
        csv.endRow();
        EXPECT_EQ(csv.take(), testCase.expected);
    }

    // The bytes are plain UTF-8 with no byte order mark in front.
    const BillingReportExportFile file = BillingCsvWriter::csvFile("a.csv", "Café");
    EXPECT_EQ(file.fileName, "a.csv");
    EXPECT_EQ(file.bytes, "Caf\xC3\xA9");
}

#ifndef _WIN32
// Dates are written through a cache of the zone's offset per hour; across a
// change of the offset they must read as the C library's own local time.
TEST(BillingCsvWriter, DatesAcrossAZoneChangeReadAsLocalTime)
{
    const char* previous = std::getenv("TZ");
    // Copied because a later setenv may invalidate the text getenv returned. The pointer itself
    // then serves just to tell an unset variable from an empty one.
    const std::string saved = previous ? previous : "";
    // Half an hour forward at 02:00 local, which is 15:30 UTC: mid-hour.
    setenv("TZ", "LHST-10:30LHDT-11,M10.1.0,M4.1.0", 1);
    // Makes the C library read the changed TZ value; the same is needed after restoring it below.
    tzset();
    BillingCsvWriter csv;
    std::string expected;
    // 3 October 2026, 15:00 UTC, in steps of 7 minutes 13.5 seconds.
    const std::int64_t start = 1'791'039'600'000'000LL;
    // Forty steps cover more than four and a half hours, so the dates fall on both sides of the
    // change and in several later hours. Steps 4 and 5, at 15:28:54 and 15:36:07.5 UTC, share one
    // UTC hour but have different offsets.
    for (int step = 0; step < 40; ++step) {
        const BillingDateTime time = BillingDateTime::fromMicrosecondsSinceEpoch(start + step * 433'500'000LL);
        csv.dateTime(time);
        expected += (step ? "," : "") + time.toLocal().toIsoString();
    }
    csv.endRow();
    // Both texts are complete before the zone is put back, and the checks come after it, so a
    // failure cannot leave the changed zone behind for other tests.
    const std::string written = csv.take();
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(written, expected);
    // Equality alone would also hold if the zone rule had been ignored. The jump from 01:58 to
    // 02:36 in under eight minutes proves that the half hour was applied.
    EXPECT_NE(expected.find("2026-10-04T01:58:54.000,2026-10-04T02:36:07.500"), std::string::npos) << expected;
}
#endif

// Covers quoting, tax included in the price and a line without tax. Tea is 2 x 52.50 = 105, which
// at 5 percent included is 100 plus 5.
TEST(BillingTaxExportService, SalesRowsPerBillLine)
{
    BillingBillItem tea = lineOf<BillingBillItem>(
        {.productName = "Tea \"Special\"", .quantity = 2, .rate = 52.50, .taxCategory = "gst", .taxRate = 5,
         .hsnCode = "0902"});
    // This line is exported as "No Tax": its rate of 12.00 is still printed, but the tax is zero
    // and the full 10.00 is taxable value.
    BillingBillItem note = lineOf<BillingBillItem>({.productName = "Line\nbreak", .quantity = 1, .rate = 10,
                                                    .taxCategory = "GST", .taxRate = 12, .hsnCode = "ab12"});
    // Rows come from bill lines, so bill 14, which is given no items, leaves no trace in the
    // export. The unpaid bill is exported like the paid one.
    const Records<BillingBill> bills{
        share(billOf({.id = "a", .billNumber = 12, .items = {tea}, .partyName = "Rao, Sons"})),
        share(billOf({.id = "b", .billNumber = 13, .items = {note}, .status = "unpaid"})),
        share(billOf({.id = "c", .billNumber = 14}))};

    EXPECT_EQ(BillingTaxExportService::buildSalesCsv(bills),
              "Date,Bill No,Status,Party,Product,HSN/SAC,Tax Category,Tax Rate,Cess Rate,Tax Included,Quantity,"
              "Rate,Line Gross,Taxable Value,Tax,Cess,Total Tax,Bill Discount,Bill Total\n"
              "2026-03-10T12:00:00.000,12,paid,\"Rao, Sons\",\"Tea \"\"Special\"\"\",0902,GST,5.00,0.00,Y,2.00,"
              "52.50,105.00,100.00,5.00,0.00,5.00,0.00,105.00\n"
              "2026-03-10T12:00:00.000,13,unpaid,,\"Line\nbreak\",ab12,No Tax,12.00,0.00,Y,1.00,10.00,10.00,"
              "10.00,0.00,0.00,0.00,0.00,10.00");
}

// A stored taxable value of 1 is written as it is, while the gross is still quantity times rate,
// -1 x 20 = -20, and is not raised to zero.
TEST(BillingTaxExportService, SnapshotLineGrossIsNotFloored)
{
    BillingBillItem refund = lineOf<BillingBillItem>({.quantity = -1, .rate = 20});
    refund.taxableValue = 1;
    const Records<BillingBill> bills{share(billOf({.items = {refund}}))};
    const std::string csv = BillingTaxExportService::buildSalesCsv(bills);
    EXPECT_NE(csv.find(",-1.00,20.00,-20.00,1.00,"), std::string::npos) << csv;
}

// Purchases come before returns although the arguments are passed the other way round. Returns
// have their quantity and amounts negated but keep a positive rate, so the columns can simply be
// added up.
TEST(BillingTaxExportService, PurchasesThenReturnsNegated)
{
    BillingPurchaseReturn adjusted = riceReturn();
    adjusted.refundMode = "credit_adjustment";
    adjusted.cashRefund = 0;
    // Tax is on top of this price, so the line amount is -100.00 while the line total is -105.00.
    BillingPurchaseReturnItem oil = lineOf<BillingPurchaseReturnItem>(
        {.productName = "Oil", .quantity = 1, .rate = 100, .taxCategory = "gst", .taxRate = 5, .taxIncluded = false});
    oil.taxableValue = 100;
    oil.taxAmount = 5;
    adjusted.items = {oil};
    const Records<BillingPurchase> purchases{share(ricePurchase())};
    const Records<BillingPurchaseReturn> returns{share(riceReturn()), share(adjusted)};

    // Negating a zero cess gives "-0.00". The cash return shows its refund as paid and a bare "0"
    // as due; the credit adjustment has nothing paid and the whole -105.00 as due.
    EXPECT_EQ(BillingTaxExportService::buildPurchasesCsv(returns, purchases),
              "Date,Invoice,Supplier,Payment Mode,Product,HSN/SAC,Tax Category,Tax Rate,Cess Rate,Tax Included,"
              "Quantity,Rate,Line Amount,Taxable Value,Input Tax,Input Cess,Total Tax,Line Total,Purchase Total,"
              "Paid,Due\n"
              "2026-03-09T10:00:00.000,INV-1,Agro,credit,Rice,1006,GST,18.00,0.00,Y,10.00,11.80,118.00,100.00,"
              "18.00,0.00,18.00,118.00,118.00,50.00,68.00\n"
              "2026-03-11T09:30:00.000,INV-1,Agro,return:cash,Rice,1006,GST,18.00,0.00,Y,-2.00,11.80,-23.60,"
              "-20.00,-3.60,-0.00,-3.60,-23.60,-23.60,23.60,0\n"
              "2026-03-11T09:30:00.000,INV-1,Agro,return:credit_adjustment,Oil,,GST,5.00,0.00,N,-1.00,100.00,"
              "-100.00,-100.00,-5.00,-0.00,-5.00,-105.00,-105.00,0.00,-105.00");

    // With no records, the header stands alone without a line feed after it.
    EXPECT_EQ(BillingTaxExportService::buildPurchasesCsv({}, {}),
              "Date,Invoice,Supplier,Payment Mode,Product,HSN/SAC,Tax Category,Tax Rate,Cess Rate,Tax Included,"
              "Quantity,Rate,Line Amount,Taxable Value,Input Tax,Input Cess,Total Tax,Line Total,Purchase Total,"
              "Paid,Due");
}

TEST(BillingTaxExportService, SummaryOfOutputInputAndNet)
{
    // 59 including 18 percent is 50 plus 9. It joins the first line of the worked bill in one
    // group: 95 + 50 = 145 taxable and 17.10 + 9 = 26.10 tax.
    BillingBillItem plain = lineOf<BillingBillItem>(
        {.quantity = 1, .rate = 59, .taxCategory = "gst", .taxRate = 18, .hsnCode = " 1905 "});
    const Records<BillingBill> bills{share(workedBill()), share(billOf({.id = "bill-2", .items = {plain}}))};
    const Records<BillingPurchase> purchases{share(ricePurchase())};
    const Records<BillingPurchaseReturn> returns{share(riceReturn())};

    const BillingTaxCsvBundle bundle = BillingTaxExportService::buildCsvBundle(
        {.bills = bills, .purchaseReturns = returns, .purchases = purchases, .rangeLabel = "Mar 1, 2026"});

    // Total output tax is 50.80 + 9.28 = 60.08 and input credit is 18 - 3.60 = 14.40, leaving
    // 45.68 payable. Returns lower the purchase amounts but add to the counts: 2 documents, and 10
    // + 2 = 12 items. The range label is quoted for its comma.
    EXPECT_EQ(bundle.summaryCsv,
              "Section,Metric,Value\n"
              "Range,Label,\"Mar 1, 2026\"\n"
              "Output,Taxable Value,326.86\n"
              "Output,Tax,50.80\n"
              "Output,Cess,9.28\n"
              "Output,Total Tax,60.08\n"
              "Input,Taxable Value,80.00\n"
              "Input,Tax Credit,14.40\n"
              "Input,Cess Credit,0.00\n"
              "Net,Tax Payable,45.68\n"
              "Net,Credit Balance,0.00\n"
              "\n"
              "Source,Tax Category,Tax Rate,Cess Rate,Taxable Value,Tax,Cess,Total Tax,Documents,Items\n"
              "Sales,GST,18.00,0.00,145.00,26.10,0.00,26.10,2,3\n"
              "Sales,GST,28.00,12.00,67.86,19.00,8.14,27.14,1,1\n"
              "Sales,VAT / State Tax,5.00,1.00,114.00,5.70,1.14,6.84,1,3\n"
              "Purchases,GST,18.00,0.00,80.00,14.40,0.00,14.40,2,12");
    // The bundle must hold the same text as the separate builders, so the two ways of exporting
    // cannot drift apart.
    EXPECT_EQ(bundle.salesCsv, BillingTaxExportService::buildSalesCsv(bills));
    EXPECT_EQ(bundle.purchasesCsv, BillingTaxExportService::buildPurchasesCsv(returns, purchases));
}

// Without records the metrics are still written as zeros and the group table keeps its header. The
// thirteen rows are eleven for the first table, one blank and one header.
TEST(BillingTaxExportService, EmptySummaryKeepsItsThirteenRows)
{
    EXPECT_EQ(BillingTaxExportService::buildSummaryCsv({.rangeLabel = "10 Mar 2026"}),
              "Section,Metric,Value\n"
              "Range,Label,10 Mar 2026\n"
              "Output,Taxable Value,0.00\n"
              "Output,Tax,0.00\n"
              "Output,Cess,0.00\n"
              "Output,Total Tax,0.00\n"
              "Input,Taxable Value,0.00\n"
              "Input,Tax Credit,0.00\n"
              "Input,Cess Credit,0.00\n"
              "Net,Tax Payable,0.00\n"
              "Net,Credit Balance,0.00\n"
              "\n"
              "Source,Tax Category,Tax Rate,Cess Rate,Taxable Value,Tax,Cess,Total Tax,Documents,Items");
}

} // namespace billing_tax_export_service_test
