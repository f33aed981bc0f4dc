/*
 * Prints one paid bill through a real CUPS queue and checks the paper that comes out. The
 * preference store and the print service are process-wide, so both are pointed at the test's own
 * folder and printer before anything prints. The bill then passes from PrinterService through
 * CupsPrintService to a private scheduler, whose captured job is decoded back into rows. Where the
 * scheduler does not run, the test is skipped instead of failed.
 */
#include "models/billing_bill_records.h"
#include "services/preferences/preference_store.h"
#include "services/printer_service/printer_service.h"
#include "services/shell/cups_print_service.h"
#include "support/cups_scheduler.h"
#include "support/escpos_decoder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace paid_bill_cups_test {

namespace {

// A paid bill goes the whole road: the print service lays it out, the CUPS
// print access sends the RAW job to a private scheduler, and the bytes the
// queue captured read back as the receipt.
TEST(PaidBillCupsTest, APaidBillArrivesAsADecodableReceipt)
{
    pelmar_test::TempDir dir;
    PreferenceStore::setInstancePath((dir.path() / "prefs.json").string());
    pelmar_test::CupsScheduler cups;
    if (!cups.running())
        GTEST_SKIP() << cups.problem();
    cups.addRawQueue("Receipt-58");
    auto printer = std::make_shared<CupsPrintService>();
    WindowsPrintService::setInstance(printer);
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Receipt-58"));
    EXPECT_TRUE(PreferenceStore::instance()->setString("storeName", "Velno Mart"));

    BillingBill bill;
    bill.billNumber = 7;
    bill.slotNumber = 2;
    bill.createdAt = BillingDateTime::local(2025, 3, 5, 13, 45, 0);
    BillingBillItem line;
    line.productName = "Masala Tea";
    line.quantity = 2;
    line.rate = 15;
    bill.items = {line};
    // The totals are entered by hand and must agree with the line, 2 x 15 = 30; upiPaid covers the
    // same 30.
    bill.subtotal = bill.total = 30;
    bill.status = "paid";
    bill.upiPaid = 30;

    PrinterService service(printer);
    ASSERT_TRUE(service.printBillingReceipt(bill, nullptr, "Table 2", "Bill"));
    const std::vector<std::string> jobs = cups.waitForJobs("Receipt-58", 1);
    // Reset before the job count is asserted, because a failing ASSERT leaves the body at once.
    WindowsPrintService::setInstance(nullptr);
    ASSERT_EQ(jobs.size(), 1u);
    const pelmar_test::EscPosDecoded paper =
        pelmar_test::decodeEscPos(std::vector<std::uint8_t>(jobs[0].begin(), jobs[0].end()));
    const std::vector<std::string> rows = paper.printedTexts();
    // The title row fills the 32 columns: 4 for BILL, 18 spaces and 10 for the number and table.
    const auto title = std::find(rows.begin(), rows.end(), "BILL                  #7 Table 2");
    ASSERT_NE(title, rows.end());
    EXPECT_EQ(std::vector<std::string>(title, title + 6),
              (std::vector<std::string>{"BILL                  #7 Table 2", "05/03/2025 13:45:00", std::string(32, '-'),
                                        "Item          Qty   Rate   Total", "MASALA TEA      2     15      30",
                                        std::string(32, '-')}));
    EXPECT_NE(std::find(rows.begin(), rows.end(), "PAID UPI"), rows.end());
    // The large store label wraps on narrow paper.
    EXPECT_EQ(rows.front().rfind("* V E L N O", 0), 0u) << rows.front();
    EXPECT_TRUE(paper.cut);
}

} // namespace

} // namespace paid_bill_cups_test
