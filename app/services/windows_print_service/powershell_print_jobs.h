#pragma once

#include "services/windows_print_service/process_runner.h"
#include "services/windows_print_service/windows_print_options.h"
#include "services/windows_print_service/windows_print_result.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The script roads of the Windows printer: the printer list, plain text and
// designed pages, each one PowerShell process with its own time limit. Each
// print job writes its files into a fresh private folder that is removed
// whatever happens; a script past its limit is killed (with the processes
// it started) before the folder goes. Arguments always go as a list.
class PowerShellPrintJobs
{
public:
    static constexpr std::chrono::seconds kListLimit{8};
    static constexpr std::chrono::seconds kTextLimit{20};
    static constexpr std::chrono::seconds kDesignLimit{25};

    // `powerShell` is the absolute path of powershell.exe; `tempRoot` where
    // job folders are made (the system temporary folder when empty).
    PowerShellPrintJobs(std::shared_ptr<ProcessRunner> runner, std::string powerShell,
                        std::filesystem::path tempRoot = {});

    std::vector<std::string> listPrinters();
    // The printer and job name are already checked and trimmed.
    WindowsPrintResult printText(const std::string& text, const std::string& jobName,
                                 const WindowsPrintOptions& options, const std::string& printerName);
    WindowsPrintResult printDesignJson(const std::string& json, const std::string& jobName,
                                       const WindowsPrintOptions& options, const std::string& printerName);

    // "9.0": the font size as the text script takes it.
    static std::string fontSizeArgument(double fontSize);

private:
    const std::shared_ptr<ProcessRunner> runner_;
    const std::string powerShell_;
    const std::filesystem::path tempRoot_;
};
