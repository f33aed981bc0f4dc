// The Windows printer's RAW road through a real spooler: under wine the
// spooler hands each job to CUPS, so the Windows check runs this program
// inside cups_queue_host, whose private scheduler has one raw queue that
// writes every job it receives to a folder.

#include "services/preferences/preference_store.h"
#include "services/printer_service/escpos_bytes.h"
#include "services/printer_service/printer_service.h"
#include "services/windows_print_service/windows_spooler_print_service.h"
#include "support/escpos_decoder.h"
#include "support/hang_limit.h"
#include "support/receipt_road.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

using pelmar_test::expectReceiptArrivesByteForByte;
using pelmar_test::textLine;

namespace {

class SpoolerRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreferenceStore::setInstancePath((dir_.path() / "prefs.json").string());
        const char* queue = std::getenv("PELMAR_CUPS_QUEUE");
        const char* jobs = std::getenv("PELMAR_CUPS_JOBS");
        if (!queue || !jobs)
            GTEST_SKIP() << "runs inside cups_queue_host (scripts/windows-check.sh)";
        queue_ = queue;
        // The Linux folder as wine shows it: drive Z is the Linux root.
        jobsFolder_ = fs::path("Z:" + std::string(jobs));
        known_ = jobFiles().size();
    }

    std::vector<fs::path> jobFiles() const
    {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(jobsFolder_, error))
            if (entry.path().extension() == ".bin")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
            return std::stoi(a.stem().string().substr(4)) < std::stoi(b.stem().string().substr(4));
        });
        return files;
    }

    // The jobs that arrived since the test began, once `count` have (or the
    // wait ran out: by default only a hang runs it out).
    std::vector<std::string> newJobs(std::size_t count, std::chrono::milliseconds limit = pelmar_test::kHangLimit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::vector<fs::path> files = jobFiles();
        while (files.size() < known_ + count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            files = jobFiles();
        }
        std::vector<std::string> jobs;
        for (std::size_t i = known_; i < files.size(); ++i)
            jobs.push_back(pelmar_test::readFile(files[i]));
        return jobs;
    }

    pelmar_test::TempDir dir_;
    std::string queue_;
    fs::path jobsFolder_;
    std::size_t known_ = 0;
    std::shared_ptr<WindowsSpoolerPrintService> printer_ = std::make_shared<WindowsSpoolerPrintService>();
};

TEST_F(SpoolerRoadTest, AnEscPosReceiptArrivesByteForByte)
{
    ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName(queue_));
    expectReceiptArrivesByteForByte(printer_, [&] { return newJobs(1); });
}

TEST_F(SpoolerRoadTest, EveryByteValueArrivesUnchanged)
{
    std::vector<std::uint8_t> bytes;
    for (int round = 0; round < 4; ++round)
        for (int value = 0; value < 256; ++value)
            bytes.push_back(static_cast<std::uint8_t>(value));
    EXPECT_EQ(printer_->printRawBytes(bytes, "Pelmar Receipt", queue_),
              (WindowsPrintResult{true, "Sent to " + queue_}));
    const std::vector<std::string> jobs = newJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(std::vector<std::uint8_t>(jobs[0].begin(), jobs[0].end()), bytes);
}

TEST_F(SpoolerRoadTest, AMissingPrinterIsReportedAndNothingArrives)
{
    EXPECT_EQ(printer_->printRawBytes({27, 64}, "Pelmar Receipt", "No Such Printer"),
              (WindowsPrintResult{false, "Unable to open Windows printer."}));
    EXPECT_TRUE(newJobs(1, std::chrono::milliseconds(500)).empty());
}

} // namespace
