#pragma once

#include "services/windows_print_service/windows_print_service.h"

#include <string>
#include <vector>

namespace pelmar_test {

// A printer that keeps every job it is given and answers with the results a
// test chose. Install it with WindowsPrintService::setInstance or hand it to
// a PrinterService of the test's own.
class RecordingPrintService : public WindowsPrintService
{
public:
    struct RawJob
    {
        std::vector<std::uint8_t> bytes;
        std::string jobName;
        std::string printerName;
    };
    struct TextJob
    {
        std::string text;
        std::string jobName;
        WindowsPrintOptions options;
        std::string printerName;
    };
    struct DesignJob
    {
        std::string json;
        std::string jobName;
        WindowsPrintOptions options;
        std::string printerName;
    };

    std::vector<std::string> printers;
    // Printers that answer as raw queues (a thermal printer set up raw).
    std::vector<std::string> rawQueues;
    // An empty message means success ("Sent to " and the printer).
    std::string rawFailure;
    std::string textFailure;
    std::string designFailure;

    std::vector<RawJob> rawJobs;
    std::vector<TextJob> textJobs;
    std::vector<DesignJob> designJobs;

    std::vector<std::string> listPrinters() override { return printers; }
    bool isRawQueue(const std::string& printerName) override;

protected:
    WindowsPrintResult sendRawBytes(const std::vector<std::uint8_t>& bytes, const std::string& jobName,
                                    const std::string& printerName) override;
    WindowsPrintResult sendText(const std::string& text, const std::string& jobName,
                                const WindowsPrintOptions& options, const std::string& printerName) override;
    WindowsPrintResult sendDesignJson(const std::string& json, const std::string& jobName,
                                      const WindowsPrintOptions& options, const std::string& printerName) override;
};

} // namespace pelmar_test
