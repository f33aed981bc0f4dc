#pragma once

#ifndef _WIN32

#include "services/windows_print_service/windows_print_service.h"

#include <chrono>

// The shop's printer on Linux: a CUPS queue. RAW jobs go to the queue
// unchanged, text and designed pages are drawn as PDF pages (a monospaced
// font for text, the design page renderer for designs) and sent to the same
// queue, from the same inputs the Windows scripts take. Queues come from the
// CUPS destinations of the scheduler libcups finds (CUPS_SERVER or the
// system's).
class CupsPrintService final : public WindowsPrintService
{
public:
    static constexpr std::chrono::seconds kRawLimit{8};
    static constexpr std::chrono::seconds kTextLimit{20};
    static constexpr std::chrono::seconds kDesignLimit{25};

    std::vector<std::string> listPrinters() override;

    // Makes it the platform's printer access (done once when the library
    // loads).
    static void install();

protected:
    WindowsPrintResult sendRawBytes(const std::vector<std::uint8_t>& bytes, const std::string& jobName,
                                    const std::string& printerName) override;
    WindowsPrintResult sendText(const std::string& text, const std::string& jobName,
                                const WindowsPrintOptions& options, const std::string& printerName) override;
    WindowsPrintResult sendDesignJson(const std::string& json, const std::string& jobName,
                                      const WindowsPrintOptions& options, const std::string& printerName) override;
};

#endif
