#pragma once

#include "services/windows_print_service/windows_print_options.h"
#include "services/windows_print_service/windows_print_result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Everything the application knows about the shop's printer: the printer
// list, the stored printer name, RAW jobs, plain text and designed pages.
// Every job answers with a result and never throws.
//
// The checks every platform shares (a printer is chosen, there is something
// to print, a blank job name) live here; a platform implements only the
// sending. Calls block until the job was handed over or its time limit ran
// out, so callers run them off the UI thread.
class WindowsPrintService
{
public:
    static constexpr std::string_view kSelectedPrinterKey = "pcSelectedWindowsPrinterName";
    static constexpr std::string_view kDefaultJobName = "Pelmar Receipt";
    static constexpr std::string_view kDefaultDesignJobName = "Pelmar Designed Receipt";
    static constexpr std::string_view kNoPrinterMessage = "Select a Windows printer first.";
    static constexpr std::string_view kEmptyDataMessage = "Print data is empty.";
    static constexpr std::string_view kInvalidPrinterMessage = "Printer name is not valid.";
    static constexpr std::string_view kRawTimeoutMessage = "Windows raw print timed out.";

    virtual ~WindowsPrintService();

    // The one instance the application prints through; the platform's own
    // unless setInstance chose another (tests install a recording printer).
    static std::shared_ptr<WindowsPrintService> instance();
    static void setInstance(std::shared_ptr<WindowsPrintService> service);
    // Where the instance comes from when none was set: the program installs
    // its platform's printer access here at start (Windows has its own).
    using PlatformFactory = std::function<std::shared_ptr<WindowsPrintService>()>;
    static void setPlatformFactory(PlatformFactory factory);

    // The stored printer name, trimmed; none when absent or blank.
    static std::optional<std::string> loadSelectedPrinterName();
    // Stores the trimmed name, or removes the key for a blank one. False when
    // the preference file could not be written.
    [[nodiscard]] static bool saveSelectedPrinterName(std::string_view name);
    // Whether a printer's name looks like a thermal receipt printer's.
    static bool supportsFastRawText(std::string_view printerName);
    // Whether receipts for the printer go out as ESC/POS bytes when no print
    // engine is forced: its name looks like a receipt printer's, or the
    // platform knows it passes bytes through unchanged (a raw CUPS queue).
    bool isThermalPrinter(std::string_view printerName);
    // A printer the platform knows to pass jobs on unchanged, so that only
    // bytes in the printer's own language print: a PDF or drawn page comes
    // out as junk there. Windows drivers draw every page: none by default.
    virtual bool isRawQueue(const std::string& printerName);
    // Printer names as every list shows them: trimmed, blanks dropped, each
    // once, sorted ignoring case.
    static std::vector<std::string> printerNameList(const std::vector<std::string>& names);

    // Installed printer names, sorted ignoring case; empty on any failure.
    virtual std::vector<std::string> listPrinters() = 0;

    WindowsPrintResult printRawBytes(const std::vector<std::uint8_t>& bytes, std::string_view jobName,
                                     std::string_view printerName);
    // Prints on `printerName`, or on the stored printer when none is given.
    WindowsPrintResult printText(const std::string& text, std::string_view jobName,
                                 const WindowsPrintOptions& options,
                                 const std::optional<std::string>& printerName = std::nullopt);
    // Always prints on the stored printer.
    WindowsPrintResult printDesignJson(const std::string& json, std::string_view jobName,
                                       const WindowsPrintOptions& options);

protected:
    // The arguments are checked: a trimmed, non-blank printer name, a
    // non-blank job name and, for RAW jobs, at least one byte.
    virtual WindowsPrintResult sendRawBytes(const std::vector<std::uint8_t>& bytes, const std::string& jobName,
                                            const std::string& printerName) = 0;
    virtual WindowsPrintResult sendText(const std::string& text, const std::string& jobName,
                                        const WindowsPrintOptions& options, const std::string& printerName) = 0;
    virtual WindowsPrintResult sendDesignJson(const std::string& json, const std::string& jobName,
                                              const WindowsPrintOptions& options,
                                              const std::string& printerName) = 0;
};
