/*
 * Checks the receipt figures on two paper widths, once with amounts too wide for ordinary columns
 * and once against a fixed byte stream. Each test runs once per PaperCase, whose paper name goes
 * into the preferences before printing and whose width and rows are what the result is held
 * against. The fixture sends bills through PrinterService and CupsPrintService to a private
 * scheduler and fetches the captured jobs by their running count. The print service and the
 * preference store are process-wide, so SetUp binds them anew for each test.
 */
#include "models/billing_bill_records.h"
#include "services/preferences/preference_store.h"
#include "services/printer_service/printer_service.h"
#include "services/shell/cups_print_service.h"
#include "support/cups_scheduler.h"
#include "support/escpos_decoder.h"
#include "support/receipt_figures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace receipt_figures_cups_test {

namespace {

BillingBillItem item(const char* name, double quantity, double rate)
{
    BillingBillItem line;
    line.productName = name;
    line.quantity = quantity;
    line.rate = rate;
    return line;
}

// Builds the bill from its lines so that the totals agree with them: lines of 1 x 12345.50, 3 x
// 4333.50 and 999 x 99999 give 99924347. Number, slot and time are fixed, which keeps the printed
// bytes the same from run to run.
BillingBill billOf(std::vector<BillingBillItem> items, const char* status)
{
    BillingBill bill;
    bill.billNumber = 7;
    bill.slotNumber = 2;
    bill.createdAt = BillingDateTime::local(2025, 3, 5, 13, 45, 0);
    for (const BillingBillItem& line : items)
        bill.subtotal += line.quantity * line.rate;
    bill.total = bill.subtotal;
    // Moved only after the loop above has read the lines for the subtotal.
    bill.items = std::move(items);
    bill.status = status;
    // Just a paid bill carries a payment, covering the whole total in cash; an estimate keeps its
    // payment fields as they were constructed.
    if (bill.status == "paid")
        bill.cashPaid = bill.total;
    return bill;
}

// Gives two lowercase digits for each byte, so that a mismatch in the binary job shows up as
// readable text and zero bytes are kept.
std::string hex(const std::string& bytes)
{
    std::string text;
    for (const char byte : bytes) {
        // Two digits and the terminating zero that snprintf writes.
        char pair[3];
        // Without the cast, a byte of 0x80 or above would be sign-extended where char is signed
        // and would no longer format as two digits.
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(byte));
        text += pair;
    }
    return text;
}

// One paper size with what is expected of it; the 58mm and 80mm layouts differ in wording and row
// count as well as in width.
struct PaperCase
{
    const char* paper;
    // Counted in characters, and used as the upper limit for each printed row.
    int lineWidth;
    // The rows of the ordinary bill from its title to its last item row, and
    // its whole byte stream, as the receipt printed before wide figures
    // were taken care of.
    std::vector<std::string> ordinaryRows;
    // Hex text as hex() writes it: lowercase, with no separators.
    const char* ordinaryBytes;
};

// Bills go the whole road: the print service lays them out, the CUPS print
// access sends the RAW job to a private scheduler, and the captured bytes are
// read back as the paper shows them.
class ReceiptFiguresCupsTest : public ::testing::TestWithParam<PaperCase>
{
protected:
    void SetUp() override
    {
        // The path is set before the first setting is saved, so the printer name, store name and
        // paper size land in this test's own folder.
        PreferenceStore::setInstancePath((dir_.path() / "prefs.json").string());
        if (!cups_.running())
            GTEST_SKIP() << cups_.problem();
        cups_.addRawQueue(kQueue);
        WindowsPrintService::setInstance(printer_);
        // The saved name has to be that of the queue just added, since this is the queue job()
        // waits on.
        EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName(kQueue));
        EXPECT_TRUE(PreferenceStore::instance()->setString("storeName", "Velno Mart"));
        EXPECT_TRUE(PreferenceStore::instance()->setString("billingPrinterPaperSize", GetParam().paper));
    }
    // Runs even when SetUp skipped the test, so no printer of this fixture stays behind in the
    // process-wide service.
    void TearDown() override { WindowsPrintService::setInstance(nullptr); }

    // The bytes of the `count`th job on the queue.
    std::string job(std::size_t count)
    {
        // The count is the number of jobs since the queue was added, not an index: after a bill
        // and an estimate, job(2) waits for two jobs and returns the estimate.
        const std::vector<std::string> jobs = cups_.waitForJobs(kQueue, count);
        EXPECT_EQ(jobs.size(), count);
        // On a wrong count the caller gets an empty string, so the test carries on and fails in
        // its own checks instead of reading a job that is not there.
        return jobs.size() == count ? jobs.back() : std::string();
    }

    static std::vector<std::string> rowsOf(const std::string& bytes)
    {
        return pelmar_test::decodeEscPos(std::vector<std::uint8_t>(bytes.begin(), bytes.end())).printedTexts();
    }

    static constexpr const char* kQueue = "Receipt-Thermal";
    pelmar_test::TempDir dir_;
    pelmar_test::CupsScheduler cups_;
    // Declared before service_, whose initializer uses it; members are initialized in the order of
    // declaration.
    std::shared_ptr<CupsPrintService> printer_ = std::make_shared<CupsPrintService>();
    PrinterService service_{printer_};
};

TEST_P(ReceiptFiguresCupsTest, WideFiguresOfABillAndAnEstimatePrintWholeWithinThePaper)
{
    // Amounts chosen to strain the columns: 3 x 4333.50 = 13000.50 still needs its decimals, and
    // 999 x 99999 = 99899001 takes eight digits.
    const std::vector<BillingBillItem> lines = {item("Tea", 1, 12345.50), item("Ghee", 3, 4333.50),
                                                item("Rice", 999, 99999)};
    ASSERT_TRUE(service_.printBillingReceipt(billOf(lines, "paid"), nullptr, "Table 2", "Bill"));
    const std::vector<std::string> bill = rowsOf(job(1));
    // The estimate numbers its lines.
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingPrinterShowItemSerial", true));
    ASSERT_TRUE(service_.printBillingReceipt(billOf(lines, "estimate"), nullptr, "Table 2", "Estimate"));
    // The bill is the first job on this queue, so the estimate is the second.
    const std::vector<std::string> estimate = rowsOf(job(2));

    // What a reader must find for each line, in this order: name, quantity, rate, line total.
    // Whole amounts are expected without decimals, others with two.
    const std::vector<std::vector<std::string>> billFigures = {{"TEA", "1", "12345.50", "12345.50"},
                                                               {"GHEE", "3", "4333.50", "13000.50"},
                                                               {"RICE", "999", "99999", "99899001"}};
    for (std::size_t i = 0; i < billFigures.size(); ++i) {
        EXPECT_TRUE(pelmar_test::readsInOrder(bill, billFigures[i])) << pelmar_test::joinedRows(bill);
        std::vector<std::string> numbered = billFigures[i];
        // The estimate shows the serial in front of the name, so the second line must read 2,
        // GHEE, 3, 4333.50, 13000.50.
        numbered.insert(numbered.begin(), std::to_string(i + 1));
        EXPECT_TRUE(pelmar_test::readsInOrder(estimate, numbered)) << pelmar_test::joinedRows(estimate);
    }
    // Finding the figures is not enough: a row longer than the paper would wrap or be cut, so the
    // row lengths are checked as well.
    pelmar_test::expectRowsWithin(bill, GetParam().lineWidth, "bill");
    pelmar_test::expectRowsWithin(estimate, GetParam().lineWidth, "estimate");
}

// Guards the common case against layout changes made for wide figures. The rows are compared first
// because their mismatch is easier to read than one in the hex text.
TEST_P(ReceiptFiguresCupsTest, AnOrdinaryBillPrintsByteForByteAsBefore)
{
    ASSERT_TRUE(service_.printBillingReceipt(billOf({item("Masala Tea", 2, 45.00)}, "paid"), nullptr, "Table 2",
                                             "Bill"));
    const std::string bytes = job(1);
    const std::vector<std::string> rows = rowsOf(bytes);
    // Rows before the title, such as the store label, are left to the byte comparison below.
    const auto title = std::find(rows.begin(), rows.end(), GetParam().ordinaryRows.front());
    ASSERT_NE(title, rows.end()) << pelmar_test::joinedRows(rows);
    // The number of rows compared comes from the case: ten for 58mm and eleven for 80mm, where
    // title and bill number take a row each.
    EXPECT_EQ(std::vector<std::string>(title, title + static_cast<long>(GetParam().ordinaryRows.size())),
              GetParam().ordinaryRows);
    EXPECT_EQ(hex(bytes), GetParam().ordinaryBytes);
}

// Test names get a suffix built from the paper, such as Paper58mm; GoogleTest accepts letters,
// digits and underscores there, so a paper name with other characters would not do.
INSTANTIATE_TEST_SUITE_P(
    Papers, ReceiptFiguresCupsTest,
    ::testing::Values(
        PaperCase{"58mm",
                  32,
                  {"BILL                  #7 Table 2", "05/03/2025 13:45:00", std::string(32, '-'),
                   "Item          Qty   Rate   Total", "MASALA TEA      2     45      90", std::string(32, '-'),
                   "SUB                           90", "TOTAL                         90",
                   "CASH                          90", "PAID CASH"},
                  "1b401b61011b45011b2d001d21002a20562045204c204e204f204d204120522054202a0a1d21001b45001b2d001b6100"
                  "1b45011b2d001d210042494c4c2020202020202020202020202020202020202337205461626c6520320a1d21001b4500"
                  "1b2d001b61001b45001b2d001d210030352f30332f323032352031333a34353a30300a1d21001b45001b2d001b61011b"
                  "45001b2d001d21002d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d0a1d21001b45001b"
                  "2d001b61001b45011b2d001d21004974656d2020202020202020202051747920202052617465202020546f74616c0a1d"
                  "21001b45001b2d001b61001b45001b2d001d21004d4153414c4120544541202020202020322020202020343520202020"
                  "202039300a1d21001b45001b2d001b61011b45001b2d001d21002d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d"
                  "2d2d2d2d2d2d2d2d2d2d0a1d21001b45001b2d001b61001b45001b2d001d210053554220202020202020202020202020"
                  "202020202020202020202020202039300a1d21001b45001b2d001b61001b45011b2d001d2100544f54414c2020202020"
                  "202020202020202020202020202020202020202039300a1d21001b45001b2d001b61001b45001b2d001d210043415348"
                  "202020202020202020202020202020202020202020202020202039300a1d21001b45001b2d001b61011b45011b2d001d"
                  "21005041494420434153480a1d21001b45001b2d001b61011b45001b2d001d21005468616e6b20796f750a1d21001b45"
                  "001b2d001b61011b45001b2d001d2100506f77657265642062792050656c6d61722042696c6c696e67207c0a1d21001b"
                  "45001b2d001b61011b45001b2d001d2100416e64726f6964202b2050430a1d21001b45001b2d001b64041d564200"},
        PaperCase{"80mm",
                  42,
                  {"BILL", "#7 Table 2", "05/03/2025 13:45:00", std::string(42, '-'),
                   "Item                 Qty    Rate     Total", "MASALA TEA             2      45        90",
                   std::string(42, '-'), "Subtotal: Rs 90.00", "TOTAL: Rs 90.00", "Cash: Rs 90.00", "PAID CASH"},
                  "1b401b61011b45011b2d001d21002a20562045204c204e204f204d204120522054202a0a1d21001b45001b2d001b6101"
                  "1b45011b2d001d210042494c4c0a1d21001b45001b2d001b61001b45001b2d001d21002337205461626c6520320a1d21"
                  "001b45001b2d001b61001b45001b2d001d210030352f30332f323032352031333a34353a30300a1d21001b45001b2d00"
                  "1b61011b45001b2d001d21002d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d"
                  "2d2d2d2d2d2d0a1d21001b45001b2d001b61001b45011b2d001d21004974656d20202020202020202020202020202020"
                  "2051747920202020526174652020202020546f74616c0a1d21001b45001b2d001b61001b45001b2d001d21004d415341"
                  "4c412054454120202020202020202020202020322020202020203435202020202020202039300a1d21001b45001b2d00"
                  "1b61011b45001b2d001d21002d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d"
                  "2d2d2d2d2d2d0a1d21001b45001b2d001b61021b45001b2d001d2100537562746f74616c3a2052732039302e30300a1d"
                  "21001b45001b2d001b61021b45011b2d001d2100544f54414c3a2052732039302e30300a1d21001b45001b2d001b6100"
                  "1b45001b2d001d2100436173683a2052732039302e30300a1d21001b45001b2d001b61011b45011b2d001d2100504149"
                  "4420434153480a1d21001b45001b2d001b61011b45001b2d001d21005468616e6b20796f750a0a1d21001b45001b2d00"
                  "1b61011b45001b2d001d2100506f77657265642062792050656c6d61722042696c6c696e67207c20416e64726f696420"
                  "2b2050430a1d21001b45001b2d001b64041d564200"}),
    [](const ::testing::TestParamInfo<PaperCase>& info) { return "Paper" + std::string(info.param.paper); });

} // namespace

} // namespace receipt_figures_cups_test
