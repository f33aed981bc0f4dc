#pragma once

#ifdef _WIN32

#include "services/windows_print_service/powershell_print_jobs.h"
#include "services/windows_print_service/windows_print_service.h"

#include <chrono>

// The Windows printer: RAW jobs straight to the print spooler in a worker
// thread (8 seconds at most), everything else through the PowerShell
// scripts. PowerShell and the spooler library are taken from the system
// folder only.
class WindowsSpoolerPrintService final : public WindowsPrintService
{
public:
    static constexpr std::chrono::seconds kRawLimit{8};

    WindowsSpoolerPrintService();

    std::vector<std::string> listPrinters() override;

protected:
    WindowsPrintResult sendRawBytes(const std::vector<std::uint8_t>& bytes, const std::string& jobName,
                                    const std::string& printerName) override;
    WindowsPrintResult sendText(const std::string& text, const std::string& jobName,
                                const WindowsPrintOptions& options, const std::string& printerName) override;
    WindowsPrintResult sendDesignJson(const std::string& json, const std::string& jobName,
                                      const WindowsPrintOptions& options, const std::string& printerName) override;

private:
    PowerShellPrintJobs scripts_;
};

#endif
