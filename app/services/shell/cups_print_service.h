#pragma once

#ifndef _WIN32

#include "services/windows_print_service/windows_print_service.h"

#include <chrono>

// The shop's printer on Linux: a CUPS queue. RAW jobs go to the queue
// unchanged, text and designed pages are drawn as PDF pages (a monospaced
// font for text, the design page renderer for designs) and sent to the same
// queue, from the same inputs the Windows scripts take. A raw queue counts as
// a thermal receipt printer, as a receipt printer's name does. Queues come from the
// CUPS destinations of the scheduler libcups finds (CUPS_SERVER or the
// system's).
class CupsPrintService final : public WindowsPrintService
{
public:
    static constexpr std::chrono::seconds kRawLimit{8};
    static constexpr std::chrono::seconds kTextLimit{20};
    static constexpr std::chrono::seconds kDesignLimit{25};
    // Asking the scheduler what kind of queue a printer is.
    static constexpr std::chrono::seconds kQueueQueryLimit{4};

    std::vector<std::string> listPrinters() override;
    // A queue without a driver, which passes jobs to the printer unchanged:
    // the way a thermal receipt printer is set up.
    bool isRawQueue(const std::string& printerName) override;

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
