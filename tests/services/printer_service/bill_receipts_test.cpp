/*
 * Checks the text and QR codes of printed bills, from the bill record to the rows on paper. Some
 * tests save settings in the fixture's store, print through the service and read back what the
 * printer received. Others pass a profile straight to the line builders and look at content,
 * weight and alignment. Settings must be saved before the print call, or the receipt is laid out
 * without them. Many cases start from one sample bill and change just the fields they need.
 */
#include "screens/billing_dashboard/shared/logic/billing_printer_settings.h"
#include "models/billing_bill_records.h"
#include "services/printer_service/bill_receipt_lines.h"
#include "services/printer_service/custom_receipt_template.h"
#include "support/receipt_figures.h"
#include "support/receipt_print_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bill_receipts_test {

using namespace printer_detail;
using pelmar_test::ReceiptPrintFixture;

namespace {

class BillReceiptsTest : public ReceiptPrintFixture
{
protected:
    void SetUp() override
    {
        // The base class has to be set up first, since the next lines write to its store.
        ReceiptPrintFixture::SetUp();
        EXPECT_TRUE(store()->setString("storeName", "Velno Mart"));
        EXPECT_TRUE(store()->setBool("billingPrinterShowStoreUid", false));
    }
    void usePaper(const std::string& paper) { EXPECT_TRUE(store()->setString("billingPrinterPaperSize", paper)); }

    // The printed rows from the title on.
    std::vector<std::string> rowsFrom(const std::string& first) const
    {
        const std::vector<std::string> rows = printedRows();
        // With position 0, rfind matches only at the start of a row, so a title such as BILL is
        // not picked up from the middle of other text.
        const auto at = std::find_if(rows.begin(), rows.end(),
                                     [&](const std::string& row) { return row.rfind(first, 0) == 0; });
        // A missing title is reported here without ending the test, and the result is then an
        // empty list.
        EXPECT_NE(at, rows.end()) << first;
        return {at, rows.end()};
    }
};

BillingBillItem item(std::string name, double quantity, double rate)
{
    BillingBillItem line;
    line.productName = std::move(name);
    line.quantity = quantity;
    line.rate = rate;
    return line;
}

// The items, 2 x 20 and 1 x 60, add up to the stored 100. Receipts print the stored totals and do
// not add up the items: the estimate test sets 500, leaves these items in place and still expects
// 500.
BillingBill paidBill()
{
    BillingBill bill;
    bill.billNumber = 42;
    bill.slotNumber = 3;
    bill.createdAt = BillingDateTime::local(2025, 3, 5, 9, 7, 45);
    bill.items = {item("Masala Tea", 2, 20), item("Veg Sandwich", 1, 60)};
    bill.subtotal = 100;
    bill.total = 100;
    bill.status = "paid";
    bill.cashPaid = 100;
    return bill;
}

// The 58 mm layout has 32 columns, with quantity, rate and total right-aligned to end at columns
// 17, 24 and 32. The 40-character footer does not fit and breaks at a space after 27 characters.
// No link is passed, so no QR code may appear.
TEST_F(BillReceiptsTest, PaidBillOn58mm)
{
    ASSERT_TRUE(service_.printBillingReceipt(paidBill(), nullptr, "Table 3", "Bill"));
    const std::string rule(32, '-');
    EXPECT_EQ(rowsFrom("BILL"),
              (std::vector<std::string>{"BILL                 #42 Table 3", "05/03/2025 09:07:45", rule,
                                        "Item          Qty   Rate   Total", "MASALA TEA      2     20      40",
                                        "VEG SANDWICH    1     60      60", rule, "SUB                          100",
                                        "TOTAL                        100", "CASH                         100",
                                        "PAID CASH", "Thank you", "Powered by Pelmar Billing |", "Android + PC"}));
    EXPECT_TRUE(onlyReceipt().qrCodes.empty());
}

// At 42 columns the footer fits in one row, the bill number moves below the title, and the sums
// carry Rs and two decimals. The empty slot label falls back to the slot number, which gives S3.
TEST_F(BillReceiptsTest, PaidBillOn80mm)
{
    usePaper("80mm");
    ASSERT_TRUE(service_.printBillingReceipt(paidBill(), nullptr, "", "Bill"));
    const std::string rule(42, '-');
    EXPECT_EQ(rowsFrom("BILL"),
              (std::vector<std::string>{"BILL", "#42 S3", "05/03/2025 09:07:45", rule,
                                        "Item                 Qty    Rate     Total",
                                        "MASALA TEA             2      20        40",
                                        "VEG SANDWICH           1      60        60", rule, "Subtotal: Rs 100.00",
                                        "TOTAL: Rs 100.00", "Cash: Rs 100.00", "PAID CASH", "Thank you",
                                        "Powered by Pelmar Billing | Android + PC"}));
}

// The tip goes on top of the bill, 500 + 20 = 520, and the payable row, the caption and the amount
// in the link all have to agree on that sum. An estimate with nothing paid prints no cash row.
TEST_F(BillReceiptsTest, EstimateWithTipCarriesTheUpiLinkInItsQr)
{
    BillingPrinterSettings settings = BillingPrinterSettings::load(std::string("Velno Mart"));
    settings.upiId = "velno@upi";
    ASSERT_TRUE(settings.hasPayableUpiId());
    BillingBill estimate = paidBill();
    estimate.status = "estimate";
    estimate.cashPaid = 0;
    estimate.subtotal = estimate.total = 500;
    estimate.waiterTip = 20;
    // The service is handed a finished link, and the QR code must carry it unchanged. The # in the
    // note has to be escaped as %23, because a bare # would start the fragment of the URI and cut
    // off what follows.
    const std::string link = settings.buildUpiUri("Estimate #42", 520);
    ASSERT_TRUE(service_.printBillingReceipt(estimate, nullptr, "Table 3", "Estimate", link));
    const std::vector<std::string> rows = rowsFrom("SUB");
    EXPECT_EQ(rows, (std::vector<std::string>{"SUB                          500", "BILL TOTAL                   500",
                                              "TIP                           20", "PAYABLE                      520",
                                              "ESTIMATE", "Pay Rs 520", "Thank you", "Powered by Pelmar Billing |",
                                              "Android + PC"}));
    // The first row that starts with ESTIMATE is the title; the status row with the same word
    // comes further down.
    EXPECT_EQ(rowsFrom("ESTIMATE").front(), "ESTIMATE             #42 Table 3");
    const pelmar_test::EscPosDecoded paper = onlyReceipt();
    ASSERT_EQ(paper.qrCodes.size(), 1u);
    EXPECT_EQ(paper.qrCodes[0].data, link);
    EXPECT_NE(link.find("%23"), std::string::npos) << link;
    EXPECT_EQ(paper.qrCodes[0].moduleSize, 6);
}

TEST_F(BillReceiptsTest, EightyMillimetreTipLinesAndQrAmount)
{
    BillingBill bill = paidBill();
    bill.subtotal = bill.total = 500;
    bill.waiterTip = 20;
    bill.cashPaid = 0;
    bill.upiPaid = 520;
    BillingPrintProfile profile;
    profile.paperSize = "80mm";
    // The spaces around the link are there to be trimmed before it becomes the content of the QR
    // line.
    const std::vector<PrintLine> lines = billingReceiptLines(bill, profile, "S3", "L", "Bill", std::string(" upi://x "));
    std::vector<std::string> texts;
    for (const PrintLine& line : lines)
        texts.push_back(line.content);
    const auto at = std::find(texts.begin(), texts.end(), "Bill Total: Rs 500.00");
    ASSERT_NE(at, texts.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 7),
              (std::vector<std::string>{"Bill Total: Rs 500.00", "Waiter Tip: Rs 20.00", "PAYABLE: Rs 520.00",
                                        "UPI: Rs 520.00", "PAID UPI", "upi://x", "Scan to pay Rs 520.00"}));
    const std::size_t payable = static_cast<std::size_t>(at - texts.begin()) + 2;
    EXPECT_EQ(lines[payable].weight, 2);
    EXPECT_EQ(lines[payable].align, 2);
    EXPECT_EQ(lines[payable + 3].type, "qrcode");
    EXPECT_EQ(lines[payable + 3].size, 8);
    EXPECT_EQ(lines[payable + 4].linefeed, 3);
}

struct StatusCase
{
    const char* status;
    double cash;
    double upi;
    const char* text;
};

// Cash of 0.004 counts as nothing paid, so beside 100 by UPI the text is PAID UPI and not PAID
// CASH+UPI. A paid bill with no amounts falls back to plain PAID.
TEST_F(BillReceiptsTest, PaymentStatusTexts)
{
    for (const StatusCase& c : {StatusCase{"estimate", 0, 0, "ESTIMATE"}, StatusCase{"printed", 0, 0, "PRINTED"},
                                StatusCase{"saved", 0, 0, "SAVED"}, StatusCase{"paid", 10, 5, "PAID CASH+UPI"},
                                StatusCase{"paid", 0.004, 100, "PAID UPI"}, StatusCase{"paid", 5, 0, "PAID CASH"},
                                StatusCase{"paid", 0, 0, "PAID"}, StatusCase{"unpaid", 0, 0, "CREDIT"}}) {
        BillingBill bill;
        bill.status = c.status;
        bill.cashPaid = c.cash;
        bill.upiPaid = c.upi;
        EXPECT_EQ(paymentStatusForPrint(bill), c.text) << c.status << c.cash;
    }
}

// With number and slot both off, the date must follow the title directly, with no blank line left
// in their place. On 58 mm they would share the title's row, so the exact match on BILL also
// proves that they are gone.
TEST_F(BillReceiptsTest, MetaFollowsTheSwitches)
{
    BillingPrintProfile profile;
    profile.showBillNumber = false;
    profile.showSlotLabel = false;
    for (const char* paper : {"58mm", "80mm"}) {
        profile.paperSize = paper;
        const std::vector<PrintLine> lines = billingReceiptLines(paidBill(), profile, "S3", "L", "Bill", std::nullopt);
        const auto title = std::find_if(lines.begin(), lines.end(), [](const PrintLine& l) { return l.content == "BILL"; });
        ASSERT_NE(title, lines.end()) << paper;
        EXPECT_EQ((title + 1)->content, "05/03/2025 09:07:45") << paper;
    }
    // A label made of spaces counts as empty, so slot number 3 supplies the text.
    EXPECT_EQ(receiptSlotText(paidBill(), "  "), "S3");
}

TEST_F(BillReceiptsTest, ClassicAndDetailedItemLines)
{
    BillingPrintProfile profile;
    profile.templateStyle = "classic";
    // Classic style splits an item into a heavier name line and a right-aligned line of figures,
    // with the amount worked out as 2 x 20 = 40.
    const std::vector<PrintLine> classic = classicBillItemLines(item("Masala Tea", 2, 20), 0, profile, 32);
    ASSERT_EQ(classic.size(), 2u);
    EXPECT_EQ(classic[0].content, "MASALA TEA");
    EXPECT_EQ(classic[0].weight, 1);
    EXPECT_EQ(classic[1].content, "Qty 2 Rate 20 Amt 40");
    EXPECT_EQ(classic[1].align, 2);
    // Classic items have no columns, so the Item heading of the table must not print above them.
    const std::vector<PrintLine> classicBill = billingReceiptLines(paidBill(), profile, "S3", "L", "Bill", std::nullopt);
    EXPECT_TRUE(std::none_of(classicBill.begin(), classicBill.end(),
                             [](const PrintLine& l) { return l.content.rfind("Item", 0) == 0; }));

    profile.templateStyle = "detailed";
    // An item without category, HSN code or tax gives no detail line at all, rather than an empty
    // one that would waste paper.
    BillingBillItem plain = item("Tea", 1, 10);
    EXPECT_TRUE(detailedBillItemLines(plain, profile, 32).empty());
    BillingBillItem taxed = item("Samosa", 1, 10);
    taxed.category = "Snacks";
    taxed.hsnCode = " 2106 ";
    taxed.taxCategory = "gst";
    taxed.taxRate = 5;
    ASSERT_EQ(detailedBillItemLines(taxed, profile, 32).size(), 1u);
    EXPECT_EQ(detailedBillItemLines(taxed, profile, 32)[0].content, "Snacks | HSN 2106 | GST 5%");
    // The same tax fields now give nothing: the style has to ask for details, having the data is
    // not enough.
    profile.templateStyle = "compact";
    EXPECT_TRUE(detailedBillItemLines(taxed, profile, 32).empty());
}

// A custom template stands for the whole receipt, so no heading, totals or footer are put around
// it. A link adds a QR line and its caption, making 1 + 2 = 3 lines, while a link of spaces leaves
// just the template's own line.
TEST_F(BillReceiptsTest, CustomTemplateGetsOnlyTheQrLinesAdded)
{
    BillingPrintProfile profile;
    profile.templateStyle = "custom";
    profile.customReceiptTemplate = "[C]{title} {bill_no}";
    const std::vector<PrintLine> lines = billingReceiptLines(paidBill(), profile, "S3", "L", "Estimate",
                                                             std::string("upi://pay"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].content, "ESTIMATE 42");
    EXPECT_EQ(lines[1].type, "qrcode");
    EXPECT_EQ(lines[2].content, "Pay Rs 100");
    EXPECT_EQ(billingReceiptLines(paidBill(), profile, "S3", "L", "E", std::string("   ")).size(), 1u);
}

// Values that look like placeholders must print as typed. If values were expanded again, the shop
// {address} Mart would come out as MG Road Mart, and the party would show the bill's total.
TEST_F(BillReceiptsTest, CustomTemplateNeverExpandsPlaceholdersInsideValues)
{
    EXPECT_TRUE(store()->setString("billingPrinterTemplateStyle", "custom"));
    EXPECT_TRUE(store()->setString("billingPrinterShopName", "{address} Mart"));
    EXPECT_TRUE(store()->setString("billingPrinterAddress", "MG Road"));
    // Keys are case-sensitive, so upper-casing would turn {qty} in the item name into an unknown
    // key. It would then stay as written even if values were expanded again, and the test would
    // prove nothing.
    EXPECT_TRUE(store()->setBool("billingPrinterUppercaseItemNames", false));
    EXPECT_TRUE(store()->setString("billingPrinterCustomReceiptTemplate",
                       "{shop_name}\nParty {party}\n{{items}}\n{item} {qty} {tax}\n{{/items}}\nTOTAL {total} {unknown}"));
    BillingBill bill = paidBill();
    bill.items = {item("{qty} pack", 1, 100)};
    bill.partyName = "{total} due";
    ASSERT_TRUE(service_.printBillingReceipt(bill, nullptr, "", "Bill"));
    EXPECT_EQ(printedRows(), (std::vector<std::string>{"{address} Mart", "Party {total} due", "{qty} pack 1 0",
                                                       "TOTAL 100 {unknown}"}));
}

// A failing design is tried once and is not followed by a raw or text job, so the customer gets no
// receipt in another layout. The caller sees false, the reason goes to the debug output, and the
// service does not report itself as connected.
TEST_F(BillReceiptsTest, FailedDesignedBillIsNotPrintedAsText)
{
    EXPECT_TRUE(store()->setString("billingPrinterTemplateStyle", "designer"));
    printer_->designFailure = "Design script failed.";
    EXPECT_FALSE(service_.printBillingReceipt(paidBill(), nullptr, "", "Bill"));
    ASSERT_EQ(printer_->designJobs.size(), 1u);
    EXPECT_EQ(printer_->designJobs[0].jobName, "Pelmar Bill 42");
    EXPECT_TRUE(printer_->rawJobs.empty());
    EXPECT_TRUE(printer_->textJobs.empty());
    EXPECT_EQ(debug_.back(), "Billing receipt print failed: Design script failed.");
    EXPECT_FALSE(service_.isConnected());
}

struct WideFiguresCase
{
    const char* paper;
    int lineWidthChars;
    const char* style;
};

// Both bases are needed: the fixture brings the store, service and printer, and the parameter
// interface brings GetParam for TEST_P.
class WideBillFigures : public BillReceiptsTest, public ::testing::WithParamInterface<WideFiguresCase>
{
};

TEST_P(WideBillFigures, EveryFigurePrintsWholeOnAnyLineWidth)
{
    const WideFiguresCase& c = GetParam();
    usePaper(c.paper);
    EXPECT_TRUE(store()->setInt("billingPrinterLineWidthChars", c.lineWidthChars));
    EXPECT_TRUE(store()->setString("billingPrinterTemplateStyle", c.style));
    BillingBill bill = paidBill();
    // The amounts are 12345.50, 3 x 4333.50 = 13000.50 and 999 x 99999 = 99899001, which add up to
    // the 99924347 stored below. They are long on purpose: where columns are too narrow, the
    // layout has to make room, because a price with a digit cut off still looks like a valid
    // price.
    bill.items = {item("Tea", 1, 12345.50), item("Ghee", 3, 4333.50), item("Rice", 999, 99999)};
    bill.subtotal = bill.total = bill.cashPaid = 99924347;
    // The discount is not taken off the stored total; it is set so that its row prints with a wide
    // figure too.
    bill.discountAmount = 12345.50;
    ASSERT_TRUE(service_.printBillingReceipt(bill, nullptr, "Table 3", "Bill"));
    const std::vector<std::string> rows = printedRows();
    const bool classic = std::string(c.style) == "classic";
    const std::vector<std::vector<std::string>> figures = {
        {"TEA", "1", "12345.50", "12345.50"},
        {"GHEE", "3", "4333.50", "13000.50"},
        {"RICE", "999", "99999", "99899001"}};
    for (const std::vector<std::string>& line : figures) {
        // Classic prints a label before each figure, so the labels are part of the expected order;
        // the other styles print the bare figures after the name.
        const std::vector<std::string> wanted =
            classic ? std::vector<std::string>{line[0], "Qty", line[1], "Rate", line[2], "Amt", line[3]} : line;
        EXPECT_TRUE(pelmar_test::readsInOrder(rows, wanted)) << pelmar_test::joinedRows(rows);
    }
    // The wording follows the paper and not the line width: 80 mm paper keeps its long labels, Rs
    // and two decimals even when it is set to 24 columns.
    const bool is58 = std::string(c.paper) == "58mm";
    EXPECT_TRUE(pelmar_test::readsInOrder(rows, is58 ? std::vector<std::string>{"DISC", "-12345.50"}
                                                     : std::vector<std::string>{"Discount:", "-Rs", "12345.50"}))
        << pelmar_test::joinedRows(rows);
    EXPECT_TRUE(pelmar_test::readsInOrder(rows, is58 ? std::vector<std::string>{"TOTAL", "99924347"}
                                                     : std::vector<std::string>{"TOTAL:", "Rs", "99924347.00"}))
        << pelmar_test::joinedRows(rows);
    pelmar_test::expectRowsWithin(rows, c.lineWidthChars, c.style);
}

// The widths go past what each paper normally gets: 80 mm is squeezed from 42 columns to 24, and
// 58 mm is stretched from 32 to 48.
INSTANTIATE_TEST_SUITE_P(
    WidthsAndStyles, WideBillFigures,
    ::testing::Values(WideFiguresCase{"58mm", 24, "compact"}, WideFiguresCase{"58mm", 24, "classic"},
                      WideFiguresCase{"58mm", 28, "detailed"}, WideFiguresCase{"80mm", 24, "compact"},
                      WideFiguresCase{"80mm", 24, "classic"}, WideFiguresCase{"80mm", 36, "compact"},
                      WideFiguresCase{"58mm", 48, "compact"}, WideFiguresCase{"80mm", 64, "detailed"}));

// No template is saved, so the built-in one prints. Its line "Rate 12345.50  Amt 12345.50" has 27
// characters, and a cut at 24 would leave the amount as 12345, so it has to wrap.
TEST_F(BillReceiptsTest, CustomTemplateLinesTooWideForTheirFiguresWrapInsteadOfCutting)
{
    EXPECT_TRUE(store()->setString("billingPrinterTemplateStyle", "custom"));
    EXPECT_TRUE(store()->setInt("billingPrinterLineWidthChars", 24));
    BillingBill bill = paidBill();
    bill.items = {item("Tea", 1, 12345.50)};
    bill.subtotal = bill.total = bill.cashPaid = 12345.50;
    ASSERT_TRUE(service_.printBillingReceipt(bill, nullptr, "Table 3", "Bill"));
    const std::vector<std::string> rows = printedRows();
    EXPECT_TRUE(pelmar_test::readsInOrder(rows, {"Rate", "12345.50", "Amt", "12345.50"}))
        << pelmar_test::joinedRows(rows);
    // A line whose cut drops only letters is cut as before (the footer's
    // line break counts as a character).
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Powered by Pel"), rows.end())
        << pelmar_test::joinedRows(rows);
}

} // namespace

} // namespace bill_receipts_test
