#pragma once

#include "services/preferences/preference_store.h"
#include "services/printer_service/printer_service.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/escpos_decoder.h"
#include "support/recording_print_service.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pelmar_test {

// A print service on a recording printer with its own preference file: a
// thermal printer is chosen, so text receipts come out as ESC/POS bytes that
// the decoder reads back.
class ReceiptPrintFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreferenceStore::setInstancePath((dir_.path() / "shared_preferences.json").string());
        print_debug_log::setSink([this](const std::string& line) { debug_.push_back(line); });
        EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58 Thermal"));
    }
    void TearDown() override { print_debug_log::setSink({}); }

    static std::shared_ptr<PreferenceStore> store() { return PreferenceStore::instance(); }

    // The rows of the only RAW job.
    EscPosDecoded onlyReceipt() const
    {
        EXPECT_EQ(printer_->rawJobs.size(), 1u);
        if (printer_->rawJobs.empty())
            return {};
        return decodeEscPos(printer_->rawJobs.back().bytes);
    }
    // The decoded rows without the empty fed ones.
    std::vector<std::string> printedRows() const
    {
        return onlyReceipt().printedTexts();
    }

    TempDir dir_;
    std::vector<std::string> debug_;
    std::shared_ptr<RecordingPrintService> printer_ = std::make_shared<RecordingPrintService>();
    PrinterService service_{printer_};
};

} // namespace pelmar_test
