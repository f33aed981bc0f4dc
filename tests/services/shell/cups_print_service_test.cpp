// CUPS printing exists on Linux only; Windows prints through its spooler.
#ifndef _WIN32
#include "models/token_entry.h"
#include "models/billing_date_time.h"
#include "services/preferences/preference_store.h"
#include "services/printer_service/escpos_bytes.h"
#include "services/printer_service/printer_service.h"
#include "services/shell/cups_print_service.h"
#include "services/shell/design_page_renderer.h"
#include "support/cups_scheduler.h"
#include "support/escpos_decoder.h"
#include "support/hang_limit.h"
#include "support/receipt_road.h"
#include "support/silent_scheduler.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

namespace cups_print_service_test {

using pelmar_test::CupsScheduler;
using pelmar_test::TempDir;
namespace fs = std::filesystem;

using pelmar_test::expectReceiptArrivesByteForByte;
using pelmar_test::textLine;

namespace {

// Each test gets a scheduler of its own with one raw queue and one page queue, a preferences file
// in a temporary directory, and the CUPS service installed as the shared instance. Members are
// built in the order they are declared, so the scheduler exists before the print service is made
// and is destroyed after the fixture drops its reference to it.
class CupsPrintServiceTest : public ::testing::Test
{
protected:
    // A skip returns from here at once, so no queue is added and no instance installed. GoogleTest
    // then leaves out the test body but still runs TearDown, which must therefore cope with a
    // half-done setup.
    void SetUp() override
    {
        // This comes before anything that saves a printer choice, so the tests write into the
        // temporary directory and not into a real preferences file.
        PreferenceStore::setInstancePath((dir_.path() / "prefs.json").string());
        if (!cups_.running())
            GTEST_SKIP() << cups_.problem();
        cups_.addRawQueue("Receipt-58");
        cups_.addPageQueue("office");
        WindowsPrintService::setInstance(printer_);
    }
    // The instance is process-wide and would otherwise carry this test's service into the next
    // test.
    void TearDown() override { WindowsPrintService::setInstance(nullptr); }

    TempDir dir_;
    CupsScheduler cups_;
    std::shared_ptr<CupsPrintService> printer_ = std::make_shared<CupsPrintService>();
};

TEST_F(CupsPrintServiceTest, ThePrinterListShowsTheQueues)
{
    // The expected order is neither the order of creation (Receipt-58 is added first) nor byte
    // order, where a capital R comes before a small o. It is alphabetical with case ignored.
    EXPECT_EQ(printer_->listPrinters(), (std::vector<std::string>{"office", "Receipt-58"}));
}

TEST_F(CupsPrintServiceTest, AnEscPosReceiptArrivesByteForByte)
{
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Receipt-58"));
    // The helper receives the service and a way to collect what arrived. The lambda holds the
    // fixture by reference, so it may only be called while this test runs.
    expectReceiptArrivesByteForByte(printer_, [&] { return cups_.waitForJobs("Receipt-58", 1); });
}

TEST_F(CupsPrintServiceTest, PlainTextArrivesAsAReadablePage)
{
    // The queue is named in the call, so this test needs no saved printer choice.
    const WindowsPrintResult result =
        printer_->printText("VELNO MART\nTea x 2    30.00\nTOTAL      30.00\n", "Pelmar Receipt", {}, std::string("office"));
    EXPECT_EQ(result, (WindowsPrintResult{true, "Sent to office"}));
    const std::vector<std::string> jobs = cups_.waitForJobs("office", 1);
    ASSERT_EQ(jobs.size(), 1u);
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test.
    EXPECT_EQ(jobs[0].rfind("%PDF", 0), 0u);
    const std::string text = pelmar_test::pdfText(jobs[0]);
    EXPECT_NE(text.find("VELNO MART"), std::string::npos) << text;
    // The run of six spaces must survive, since the columns of a plain-text receipt are made of
    // spaces alone.
    EXPECT_NE(text.find("TOTAL      30.00"), std::string::npos) << text;
}

TEST_F(CupsPrintServiceTest, ADrawnPageArrivesWithItsText)
{
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("office"));
    // The design holds a text in each of two alignments, a rule and a QR code, but only the texts
    // can be looked up in the PDF afterwards.
    const std::string design = R"({"pageWidth":384,"pageHeight":680,"elements":[
        {"type":"text","x":18,"y":16,"w":348,"h":32,"text":"Velno Mart","fontSize":18,"bold":true,"align":"center"},
        {"type":"line","x":12,"y":106,"w":360,"h":1},
        {"type":"text","x":16,"y":574,"w":350,"h":30,"text":"TOTAL  520","fontSize":16,"align":"right"},
        {"type":"qrcode","x":120,"y":200,"w":140,"h":140,"text":"upi://pay?pa=shop%40bank"}]})";
    WindowsPrintOptions options;
    options.paperSize = "80mm";
    EXPECT_TRUE(printer_->printDesignJson(design, "Pelmar Designed Receipt", options).success);
    const std::vector<std::string> jobs = cups_.waitForJobs("office", 1);
    ASSERT_EQ(jobs.size(), 1u);
    const std::string text = pelmar_test::pdfText(jobs[0]);
    EXPECT_NE(text.find("Velno Mart"), std::string::npos) << text;
    // The design has two spaces between the words and the page text has one. Drawn text does not
    // keep runs of spaces here, unlike the plain-text page in the test before.
    EXPECT_NE(text.find("TOTAL 520"), std::string::npos) << text;
}

// Looks only at the first four bytes; an empty or shorter job gives false.
bool isPdf(const std::string& job)
{
    return job.rfind("%PDF", 0) == 0;
}

// Decodes the job as ESC/POS and searches each printed text for the row as a substring, so padding
// or further columns around it do not matter. A row split over two printed texts would not be
// found.
bool printedRow(const std::string& job, const std::string& row)
{
    const std::vector<std::string> rows =
        pelmar_test::decodeEscPos(std::vector<std::uint8_t>(job.begin(), job.end())).printedTexts();
    return std::any_of(rows.begin(), rows.end(),
                       [&row](const std::string& printed) { return printed.find(row) != std::string::npos; });
}

TEST_F(CupsPrintServiceTest, CupsTellsARawQueueFromAPrinterWithADriver)
{
    cups_.addRawQueue("Counter");
    EXPECT_TRUE(printer_->isRawQueue("Counter"));
    EXPECT_FALSE(printer_->isRawQueue("office"));
    // An unknown queue is answered with false, not with an exception.
    EXPECT_FALSE(printer_->isRawQueue("No Such Printer"));
    // A raw queue is a thermal printer whatever its name; a page printer
    // only when its name says so.
    EXPECT_TRUE(printer_->isThermalPrinter("Counter"));
    EXPECT_FALSE(printer_->isThermalPrinter("office"));
    EXPECT_TRUE(printer_->isThermalPrinter("Receipt-58"));
}

// Receipt lines, a token reprint and plain text on a raw queue and on a page
// printer, for each print engine: what reaches the queue.
TEST_F(CupsPrintServiceTest, EveryPrintFollowsTheEngineAndARawQueueGetsEscPos)
{
    // The name Counter gives no hint of a receipt printer, so ESC/POS output on it under the
    // automatic engine has to come from the queue being raw.
    cups_.addRawQueue("Counter");
    enum class Print { receipt, tokenReprint };
    struct Case
    {
        const char* queue;
        const char* engine;
        Print print;
        bool escPos;
    };
    // The rows run in order against the same two queues, and earlier jobs stay in the lists.
    // Counter ends with four jobs and office with six.
    const Case cases[] = {
        {"Counter", "auto", Print::receipt, true},
        {"Counter", "auto", Print::tokenReprint, true},
        {"office", "auto", Print::receipt, false},
        {"office", "auto", Print::tokenReprint, false},
        {"office", "thermalRaw", Print::receipt, true},
        {"office", "thermalRaw", Print::tokenReprint, true},
        {"Counter", "thermalRaw", Print::tokenReprint, true},
        {"office", "windowsGraphics", Print::receipt, false},
        // The chosen drawn road still reaches a raw queue in its own
        // language: the receipt's text, as for a receipt printer's name.
        {"Counter", "windowsGraphics", Print::receipt, true},
        {"office", "windowsGraphics", Print::tokenReprint, false},
    };
    const BillingDateTime time = BillingDateTime::now();
    std::map<std::string, std::size_t> sent;
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.queue) + " / " + row.engine + (row.print == Print::receipt ? " / receipt" : " / reprint"));
        EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName(row.queue));
        // A reprint is given no profile, so this preference is the only way the engine reaches it.
        // A receipt also gets the engine through its profile, and the two are kept equal.
        EXPECT_TRUE(PreferenceStore::instance()->setString("billingPrinterWindowsPrintMode", row.engine));
        // Made anew for each row, after the printer and engine are saved, so no row works with a
        // service set up for the row before.
        PrinterService service(printer_);
        std::string expectedRow;
        if (row.print == Print::receipt) {
            BillingPrintProfile profile;
            profile.windowsPrintMode = row.engine;
            service.printReceiptLines({textLine("VELNO MART", 1, 1), textLine("TOTAL Rs 30", 2, 1)}, &profile);
            expectedRow = "TOTAL Rs 30";
        } else {
            const TokenEntry entry({{"Masala Tea", 2, 30.0}}, TokenEntry::kModeFromBilling, time, "77");
            ASSERT_TRUE(service.printAuditToken(entry, "Duplicate Token", "DUPLICATE"));
            expectedRow = "Masala Tea";
        }
        // Counts the jobs expected on this queue so far; a new map entry starts at zero. The
        // seventh row, for example, is the third job on Counter, so the loop waits for three jobs
        // and checks the last.
        const std::size_t count = ++sent[row.queue];
        const std::vector<std::string> jobs = cups_.waitForJobs(row.queue, count);
        // A failed assertion ends the whole test and not just this row, because every later count
        // for the queue would be off too.
        ASSERT_EQ(jobs.size(), count);
        const std::string& job = jobs.back();
        if (row.escPos) {
            ASSERT_FALSE(isPdf(job));
            EXPECT_TRUE(printedRow(job, expectedRow));
        } else {
            // The format is settled first, since reading PDF text out of a job in another format
            // would tell nothing.
            ASSERT_TRUE(isPdf(job));
            EXPECT_NE(pelmar_test::pdfText(job).find(expectedRow), std::string::npos);
        }
    }
}

TEST_F(CupsPrintServiceTest, PlainTextOnARawQueueGoesAsPrinterText)
{
    cups_.addRawQueue("Counter");
    EXPECT_TRUE(printer_->printText("VELNO MART\nTOTAL 30.00\n", "Pelmar Receipt", {}, std::string("Counter")).success);
    const std::vector<std::string> jobs = cups_.waitForJobs("Counter", 1);
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_FALSE(isPdf(jobs[0]));
    EXPECT_TRUE(printedRow(jobs[0], "TOTAL 30.00"));
}

// A raw queue prints nothing but its printer's commands, so a designed page
// (a token in the designer style) and text under a logo reach it as
// pictures and printer text, never as PDF.
TEST_F(CupsPrintServiceTest, DesignedPagesAndLogosReachARawQueueAsPictures)
{
    cups_.addRawQueue("Counter");
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Counter"));
    // With this style a token is drawn as a designed page, which puts the first of the two jobs on
    // the picture road.
    EXPECT_TRUE(PreferenceStore::instance()->setString("billingPrinterTemplateStyle", "designer"));
    PrinterService service(printer_);
    ASSERT_TRUE(service.printToken("Masala Tea", 2, BillingDateTime::now(), "T-9", 30.0));

    const fs::path logo = dir_.file("logo.png");
    // Solid black, so a dot taken from the middle of the printed logo must be set if the picture
    // was really drawn.
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(QString::fromStdString(logo.string())));
    WindowsPrintOptions options;
    options.logoEnabled = true;
    options.logoPath = logo.string();
    options.logoWidth = 120;
    ASSERT_TRUE(printer_->printText("VELNO MART\nTOTAL 30.00\n", "Pelmar Receipt", options).success);

    // The jobs are told apart by order alone: the token was sent first, the text with the logo
    // second.
    const std::vector<std::string> jobs = cups_.waitForJobs("Counter", 2);
    ASSERT_EQ(jobs.size(), 2u);
    for (const std::string& job : jobs)
        ASSERT_FALSE(isPdf(job));
    const auto token = pelmar_test::decodeEscPos(std::vector<std::uint8_t>(jobs[0].begin(), jobs[0].end()));
    ASSERT_FALSE(token.rasters.empty());
    // The picture may come in several bands, so the height is summed over them. Ink in one band is
    // enough, and it rules out a picture of the right size that is blank.
    int rows = 0;
    bool inked = false;
    for (const auto& band : token.rasters) {
        EXPECT_EQ(band.bytesPerRow, 48); // 384 dots of 58 mm paper
        rows += band.rows;
        inked = inked || std::any_of(band.data.begin(), band.data.end(), [](std::uint8_t b) { return b != 0; });
    }
    EXPECT_GT(rows, 300);
    EXPECT_TRUE(inked);
    EXPECT_TRUE(printedRow(jobs[1], "TOTAL 30.00"));
    const auto text = pelmar_test::decodeEscPos(std::vector<std::uint8_t>(jobs[1].begin(), jobs[1].end()));
    // Exactly one picture means that only the logo was sent as dots and the text below it stayed
    // printer text.
    ASSERT_EQ(text.rasters.size(), 1u);
    // 120 dots at eight to a byte make 15 bytes. The dot checked next is the centre of the 120 by
    // 60 picture.
    EXPECT_EQ(text.rasters[0].bytesPerRow, 15);
    EXPECT_TRUE(text.rasters[0].dot(60, 30));
}

TEST_F(CupsPrintServiceTest, AStoppedQueueAndAMissingPrinterAreReported)
{
    // The two roads word a missing printer differently: raw bytes fail on opening it, while text
    // names the printer it could not find.
    EXPECT_EQ(printer_->printRawBytes({27, 64}, "Pelmar Receipt", "No Such Printer"),
              (WindowsPrintResult{false, "Unable to open Windows printer."}));
    EXPECT_EQ(printer_->printText("x", "job", {}, std::string("No Such Printer")),
              (WindowsPrintResult{false, "Printer not valid: No Such Printer"}));
    cups_.stopQueue("Receipt-58");
    // This queue exists, so opening it succeeds and the failure comes one step later, when the job
    // is started.
    EXPECT_EQ(printer_->printRawBytes({27, 64}, "Pelmar Receipt", "Receipt-58"),
              (WindowsPrintResult{false, "Unable to start Windows print job."}));
    // An absence can only be checked by waiting, so a job that was queued despite the reported
    // failure gets 300 ms to show up.
    EXPECT_TRUE(cups_.waitForJobs("Receipt-58", 1, std::chrono::milliseconds(300)).empty());
}

} // namespace

namespace {

using pelmar_test::SilentScheduler;

// Stands outside the fixture because it needs a scheduler that does not answer, and so it sets its
// own preferences path.
TEST(CupsPrintServiceHang, AHangingRawJobTimesOutAndIsNotSentAgain)
{
    TempDir dir;
    PreferenceStore::setInstancePath((dir.path() / "prefs.json").string());
    SilentScheduler silent;
    auto printer = std::make_shared<CupsPrintService>();
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58"));
    PrinterService service(printer);
    // A steady clock, so a change of the system time during the wait cannot distort the measured
    // span.
    const auto started = std::chrono::steady_clock::now();
    try {
        service.printReceiptLines({textLine("Bill 42")}, nullptr);
        // Reached only if printing returns normally. An exception of another type passes the catch
        // below and fails the test as well.
        FAIL() << "a hanging printer must be reported";
    } catch (const PrintDispatchError& error) {
        EXPECT_STREQ(error.what(), "Windows raw print timed out.");
    }
    // It ends by its limit, not by a hang; how long the job took beside the
    // limit depends on the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, CupsPrintService::kRawLimit + pelmar_test::kHangLimit);
    // Only the RAW job reached the printer: no plain-text copy followed.
    EXPECT_EQ(silent.connections(), 1);
}

} // namespace

} // namespace cups_print_service_test
#endif
