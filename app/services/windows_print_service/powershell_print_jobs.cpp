/*
 * Runs the PowerShell scripts through the ProcessRunner and turns their outcome into a printer
 * list or a WindowsPrintResult. A print job makes its private folder, writes the data and the
 * script into it, runs the script and reads the result before the folder goes out of scope.
 * Standard exceptions raised on the way are caught in the public print and list methods and
 * logged, so callers see a failed result or an empty list. The object keeps no state between jobs
 * beyond the runner and the two paths it was built with.
 */
#include "services/windows_print_service/powershell_print_jobs.h"

#include "services/windows_print_service/design_qr_assets.h"
#include "services/windows_print_service/powershell_print_scripts.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/printable_path.h"
#include "services/windows_print_service/private_temp_folder.h"
#include "services/windows_print_service/windows_print_service.h"
#include "utils/decimal_text.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <stdexcept>

namespace {

void writeUtf8File(const std::filesystem::path& path, const std::string& content)
{
    // Binary mode keeps line ends as they are. No byte order mark is written; the print scripts
    // name UTF-8 themselves when they read their data file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    file.close();
    // Checked after close, because buffered data may only fail when it is flushed. The one test
    // also covers a file that could not be opened.
    if (!file)
        throw std::runtime_error("A print file could not be written.");
}

// Maps one finished run to a result. The order matters: a timeout is reported first, then a failed
// start, and only then does the exit code mean anything.
WindowsPrintResult scriptResult(const ProcessRunner::Result& run, const std::string& printer,
                                std::string_view timeoutMessage, std::string_view failedMessage)
{
    if (run.timedOut)
        return {false, std::string(timeoutMessage)};
    // Thrown rather than returned, so that the catch block of the calling print method logs it and
    // makes the failed result.
    if (!run.started)
        throw std::runtime_error(run.error.empty() ? std::string(failedMessage) : run.error);
    if (run.exitCode == 0)
        return {true, "Sent to " + printer};
    // The script's own error text is preferred; the general message stands in when the error
    // stream holds only blanks.
    const std::string error = text_utils::trim(run.standardError);
    return {false, error.empty() ? std::string(failedMessage) : error};
}


} // namespace

PowerShellPrintJobs::PowerShellPrintJobs(std::shared_ptr<ProcessRunner> runner, std::string powerShell,
                                         std::filesystem::path tempRoot)
    : runner_(std::move(runner)), powerShell_(std::move(powerShell)), tempRoot_(std::move(tempRoot))
{
}

std::string PowerShellPrintJobs::fontSizeArgument(double fontSize)
{
    // A temporary options object lends its safeFontSize rule, so the limit is not repeated here.
    WindowsPrintOptions options;
    options.fontSize = fontSize;
    // The script reads its arguments with a point whatever the user's locale.
    return decimal_text::fixed(options.safeFontSize(), 1);
}

std::vector<std::string> PowerShellPrintJobs::listPrinters()
{
    try {
        const ProcessRunner::Result run =
            runner_->run(powerShell_,
                         {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", powershell_print_scripts::printerList()},
                         kListLimit);
        if (run.timedOut) {
            print_debug_log::write("Windows printer list timed out.");
            return {};
        }
        // Caught at the end of this same method, so a failed start also ends as a log line and an
        // empty list.
        if (!run.started)
            throw std::runtime_error(run.error);
        if (run.exitCode != 0) {
            print_debug_log::write("Windows printer list failed: " + run.standardError);
            return {};
        }
        std::vector<std::string> lines;
        std::size_t start = 0;
        const std::string& output = run.standardOutput;
        // Splits at LF; a CR before it stays on the line. With <= the rest after the last LF
        // counts as a line too: "A\nB\n" gives "A", "B" and "", and empty output gives one empty
        // line.
        while (start <= output.size()) {
            std::size_t end = output.find('\n', start);
            if (end == std::string::npos)
                end = output.size();
            lines.emplace_back(std::string_view(output).substr(start, end - start));
            start = end + 1;
        }
        return WindowsPrintService::printerNameList(lines);
    } catch (const std::exception& error) {
        print_debug_log::write(std::string("Windows printer list failed: ") + error.what());
    }
    return {};
}

WindowsPrintResult PowerShellPrintJobs::printText(const std::string& text, const std::string& jobName,
                                                  const WindowsPrintOptions& options, const std::string& printerName)
{
    try {
        // Declared first in the try block, so it outlives the run and is removed on return as well
        // as on an exception.
        const PrivateTempFolder folder("pelmar_print_", tempRoot_);
        const std::filesystem::path input = folder.path() / "receipt.txt";
        const std::filesystem::path script = folder.path() / "print_text.ps1";
        writeUtf8File(input, text);
        writeUtf8File(script, powershell_print_scripts::printText());
        // An empty path is what tells the script to print without a logo, so a switched-off logo
        // and a refused path act the same.
        const std::string logo = options.logoEnabled ? printable_path::localFileOrEmpty(options.logoPath) : std::string();
        const ProcessRunner::Result run = runner_->run(
            powerShell_,
            {"-NoProfile", "-ExecutionPolicy", "Bypass", "-File", script.string(), "-PrinterName", printerName,
             "-InputPath", input.string(), "-JobName", jobName, "-FontSize", fontSizeArgument(options.fontSize),
             "-MarginLeft", std::to_string(options.safeMarginLeft()), "-MarginRight",
             std::to_string(options.safeMarginRight()), "-MarginTop", std::to_string(options.safeMarginTop()),
             "-MarginBottom", std::to_string(options.safeMarginBottom()), "-LogoPath", logo, "-LogoWidth",
             std::to_string(options.safeLogoWidth())},
            kTextLimit);
        // A timeout or a non-zero exit code comes back as a failed result without a log line;
        // exceptions are logged below.
        return scriptResult(run, printerName, "Windows print timed out.", "Windows print failed.");
    } catch (const std::exception& error) {
        print_debug_log::write(std::string("Windows print failed: ") + error.what());
        return {false, error.what()};
    }
}

WindowsPrintResult PowerShellPrintJobs::printDesignJson(const std::string& json, const std::string& jobName,
                                                        const WindowsPrintOptions& options,
                                                        const std::string& printerName)
{
    try {
        const PrivateTempFolder folder("pelmar_design_print_", tempRoot_);
        // May throw for a bad design before a process is started; the folder made above is removed
        // then as well.
        const BillingJson design = windows_print_detail::printableDesign(json);
        const std::filesystem::path designFile = folder.path() / "receipt_design.json";
        const std::filesystem::path script = folder.path() / "print_design.ps1";
        // The design travels as a file, so its size and its quotes never touch the command line.
        writeUtf8File(designFile, design.dump(2));
        writeUtf8File(script, powershell_print_scripts::printDesign());
        const ProcessRunner::Result run = runner_->run(
            powerShell_,
            {"-NoProfile", "-ExecutionPolicy", "Bypass", "-File", script.string(), "-PrinterName", printerName,
             "-DesignPath", designFile.string(), "-JobName", jobName, "-PaperSize", options.safePaperSize(),
             "-MarginLeft", std::to_string(options.safeMarginLeft()), "-MarginRight",
             std::to_string(options.safeMarginRight()), "-MarginTop", std::to_string(options.safeMarginTop()),
             "-MarginBottom", std::to_string(options.safeMarginBottom())},
            kDesignLimit);
        return scriptResult(run, printerName, "Windows design print timed out.", "Windows design print failed.");
    } catch (const std::exception& error) {
        print_debug_log::write(std::string("Windows design print failed: ") + error.what());
        return {false, error.what()};
    }
}
