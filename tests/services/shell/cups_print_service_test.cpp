// CUPS printing exists on Linux only; Windows prints through its spooler.
#ifndef _WIN32
#include "services/preferences/preference_store.h"
#include "services/printer_service/escpos_bytes.h"
#include "services/printer_service/printer_service.h"
#include "services/shell/cups_print_service.h"
#include "services/shell/design_page_renderer.h"
#include "support/cups_scheduler.h"
#include "support/escpos_decoder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using pelmar_test::CupsScheduler;
using pelmar_test::TempDir;

namespace {

class CupsPrintServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreferenceStore::setInstancePath((dir_.path() / "prefs.json").string());
        if (!cups_.running())
            GTEST_SKIP() << cups_.problem();
        cups_.addRawQueue("Receipt-58");
        cups_.addRawQueue("office");
        WindowsPrintService::setInstance(printer_);
    }
    void TearDown() override { WindowsPrintService::setInstance(nullptr); }

    TempDir dir_;
    CupsScheduler cups_;
    std::shared_ptr<CupsPrintService> printer_ = std::make_shared<CupsPrintService>();
};

PrintLine textLine(std::string content, int align = 0, int weight = 0)
{
    PrintLine line;
    line.content = std::move(content);
    line.align = align;
    line.weight = weight;
    return line;
}

TEST_F(CupsPrintServiceTest, ThePrinterListShowsTheQueues)
{
    EXPECT_EQ(printer_->listPrinters(), (std::vector<std::string>{"office", "Receipt-58"}));
}

TEST_F(CupsPrintServiceTest, AnEscPosReceiptArrivesByteForByte)
{
    WindowsPrintService::saveSelectedPrinterName("Receipt-58");
    PrinterService service(printer_);
    BillingPrintProfile profile;
    const std::vector<PrintLine> lines = {textLine("VELNO MART", 1, 1), textLine("Tea x 2      30.00"),
                                          textLine("TOTAL \u20B9 30", 2, 1)};
    service.printReceiptLines(lines, &profile);
    const std::vector<std::string> jobs = cups_.waitForJobs("Receipt-58", 1);
    ASSERT_EQ(jobs.size(), 1u);
    const auto expected = printer_detail::buildWindowsThermalReceiptBytes(lines, &profile);
    EXPECT_EQ(std::vector<std::uint8_t>(jobs[0].begin(), jobs[0].end()), expected);
    EXPECT_EQ(pelmar_test::decodeEscPos(expected).lines.at(2).text, "TOTAL Rs 30");
    EXPECT_TRUE(service.isConnected());
}

TEST_F(CupsPrintServiceTest, PlainTextArrivesAsAReadablePage)
{
    const WindowsPrintResult result =
        printer_->printText("VELNO MART\nTea x 2    30.00\nTOTAL      30.00\n", "Pelmar Receipt", {}, std::string("office"));
    EXPECT_EQ(result, (WindowsPrintResult{true, "Sent to office"}));
    const std::vector<std::string> jobs = cups_.waitForJobs("office", 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].rfind("%PDF", 0), 0u);
    const std::string text = pelmar_test::pdfText(jobs[0]);
    EXPECT_NE(text.find("VELNO MART"), std::string::npos) << text;
    EXPECT_NE(text.find("TOTAL      30.00"), std::string::npos) << text;
}

TEST_F(CupsPrintServiceTest, ADrawnPageArrivesWithItsText)
{
    WindowsPrintService::saveSelectedPrinterName("office");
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
    EXPECT_NE(text.find("TOTAL 520"), std::string::npos) << text;
}

TEST_F(CupsPrintServiceTest, AStoppedQueueAndAMissingPrinterAreReported)
{
    EXPECT_EQ(printer_->printRawBytes({27, 64}, "Pelmar Receipt", "No Such Printer"),
              (WindowsPrintResult{false, "Unable to open Windows printer."}));
    EXPECT_EQ(printer_->printText("x", "job", {}, std::string("No Such Printer")),
              (WindowsPrintResult{false, "Printer not valid: No Such Printer"}));
    cups_.stopQueue("Receipt-58");
    EXPECT_EQ(printer_->printRawBytes({27, 64}, "Pelmar Receipt", "Receipt-58"),
              (WindowsPrintResult{false, "Unable to start Windows print job."}));
    EXPECT_TRUE(cups_.waitForJobs("Receipt-58", 1, std::chrono::milliseconds(300)).empty());
}

} // namespace

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// A scheduler that takes connections and never answers: a printer that
// hangs.
class SilentScheduler
{
public:
    SilentScheduler()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socket_, 16);
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(port_)).c_str(), 1);
    }
    ~SilentScheduler()
    {
        unsetenv("CUPS_SERVER");
        for (int client : clients_)
            ::close(client);
        ::close(socket_);
    }
    // Connections made so far.
    int connections()
    {
        ::fcntl(socket_, F_SETFL, O_NONBLOCK);
        for (int client; (client = ::accept(socket_, nullptr, nullptr)) >= 0;)
            clients_.push_back(client);
        return static_cast<int>(clients_.size());
    }

private:
    int socket_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
};

TEST(CupsPrintServiceHang, AHangingRawJobTimesOutAndIsNotSentAgain)
{
    TempDir dir;
    PreferenceStore::setInstancePath((dir.path() / "prefs.json").string());
    SilentScheduler silent;
    auto printer = std::make_shared<CupsPrintService>();
    WindowsPrintService::saveSelectedPrinterName("POS-58");
    PrinterService service(printer);
    const auto started = std::chrono::steady_clock::now();
    try {
        service.printReceiptLines({textLine("Bill 42")}, nullptr);
        FAIL() << "a hanging printer must be reported";
    } catch (const PrintDispatchError& error) {
        EXPECT_STREQ(error.what(), "Windows raw print timed out.");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, CupsPrintService::kRawLimit + std::chrono::seconds(3));
    // Only the RAW job reached the printer: no plain-text copy followed.
    EXPECT_EQ(silent.connections(), 1);
}

} // namespace
#endif
