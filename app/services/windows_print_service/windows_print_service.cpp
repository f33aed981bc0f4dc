/*
 * Checks each print job, then hands it to the platform through the protected send methods. Plain
 * text has two roads: printText tries RAW bytes on a thermal printer and falls back to sendText
 * when that fails for a reason other than a time-out. One shared instance is created on first use,
 * behind a mutex that also guards the installed factory. The selected printer lives in the
 * preference store, so it is read again whenever a job needs it.
 */
#include "services/windows_print_service/windows_print_service.h"

#include "services/preferences/preference_store.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/raw_text_bytes.h"
#ifdef _WIN32
#include "services/windows_print_service/windows_spooler_print_service.h"
#endif
#include "utils/text_utils.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

namespace {

// Stands in until a platform printer is installed: it knows no printer and
// refuses every job with the message of a failed print.
class NoPlatformPrintService final : public WindowsPrintService
{
public:
    std::vector<std::string> listPrinters() override { return {}; }

protected:
    WindowsPrintResult sendRawBytes(const std::vector<std::uint8_t>&, const std::string&,
                                    const std::string&) override
    {
        // This is not the time-out message, so printText goes on to sendText after it.
        return {false, "Windows raw print write failed."};
    }
    WindowsPrintResult sendText(const std::string&, const std::string&, const WindowsPrintOptions&,
                                const std::string&) override
    {
        return {false, "Windows print failed."};
    }
    WindowsPrintResult sendDesignJson(const std::string&, const std::string&, const WindowsPrintOptions&,
                                      const std::string&) override
    {
        return {false, "Windows design print failed."};
    }
};

std::mutex& instanceMutex()
{
    // Function-local statics are built on first use, so these slots also work when called while
    // other globals are still being initialised.
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<WindowsPrintService>& instanceSlot()
{
    static std::shared_ptr<WindowsPrintService> slot;
    return slot;
}

WindowsPrintService::PlatformFactory& platformFactorySlot()
{
    static WindowsPrintService::PlatformFactory factory;
    return factory;
}

// Called by instance() with the instance mutex held. An installed factory therefore must not call
// instance(), setInstance() or setPlatformFactory(), since std::mutex cannot be locked twice by
// one thread.
std::shared_ptr<WindowsPrintService> makePlatformService()
{
#ifdef _WIN32
    return std::make_shared<WindowsSpoolerPrintService>();
#else
    if (platformFactorySlot())
        return platformFactorySlot()();
    return std::make_shared<NoPlatformPrintService>();
#endif
}

// A name that starts with "-" would read as a script parameter, and control
// characters have no place in a printer name.
bool isUsablePrinterName(std::string_view name)
{
    if (!name.empty() && name.front() == '-')
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// The fallback also replaces a name of blanks only, which keeps the promise that send methods get
// a non-blank job name.
std::string jobNameOr(std::string_view jobName, std::string_view fallback)
{
    std::string trimmed = text_utils::trim(jobName);
    return trimmed.empty() ? std::string(fallback) : trimmed;
}

} // namespace

WindowsPrintService::~WindowsPrintService() = default;

std::shared_ptr<WindowsPrintService> WindowsPrintService::instance()
{
    std::lock_guard lock(instanceMutex());
    std::shared_ptr<WindowsPrintService>& slot = instanceSlot();
    // Creation happens under the lock, so two threads calling at once share one service. If
    // creation throws, the slot stays empty and the next call tries again.
    if (!slot)
        slot = makePlatformService();
    return slot;
}

// Affects only a later creation: an instance already in the slot stays in use.
void WindowsPrintService::setPlatformFactory(PlatformFactory factory)
{
    std::lock_guard lock(instanceMutex());
    platformFactorySlot() = std::move(factory);
}

// Passing null empties the slot, and the next instance() call builds the platform's service again.
// Callers that still hold the previous pointer keep that service alive.
void WindowsPrintService::setInstance(std::shared_ptr<WindowsPrintService> service)
{
    std::lock_guard lock(instanceMutex());
    instanceSlot() = std::move(service);
}

std::optional<std::string> WindowsPrintService::loadSelectedPrinterName()
{
    const std::optional<std::string> stored = PreferenceStore::instance()->getString(kSelectedPrinterKey);
    if (!stored)
        return std::nullopt;
    // Trimmed on reading as well as on saving, so a value stored with stray blanks still gives a
    // usable name.
    std::string trimmed = text_utils::trim(*stored);
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

bool WindowsPrintService::saveSelectedPrinterName(std::string_view name)
{
    const std::string trimmed = text_utils::trim(name);
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
    if (trimmed.empty())
        return preferences->remove(kSelectedPrinterKey);
    return preferences->setString(kSelectedPrinterKey, trimmed);
}

std::vector<std::string> WindowsPrintService::printerNameList(const std::vector<std::string>& names)
{
    std::vector<std::string> list;
    std::set<std::string> seen;
    for (const std::string& raw : names) {
        std::string name = text_utils::trim(raw);
        // Duplicates are compared case-sensitively after trimming: " TVS" and "TVS" merge into one
        // entry, while "TVS" and "tvs" both stay.
        if (!name.empty() && seen.insert(name).second)
            list.push_back(std::move(name));
    }
    // The stable sort keeps names that differ only in case in the order they arrived.
    std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return text_utils::toLowerAscii(a) < text_utils::toLowerAscii(b);
    });
    return list;
}

bool WindowsPrintService::supportsFastRawText(std::string_view printerName)
{
    // Hints are matched anywhere in the lower-cased name, so they must be lower case themselves.
    // "EPSON TM-T82" matches through "epson tm". The trailing blank in "rp " counts, but a name
    // that ends in "rp" cannot match it because the name is trimmed first.
    static constexpr std::array<std::string_view, 14> kThermalHints = {
        "tvs", "thermal", "receipt", "pos", "esc", "epson tm", "xprinter",
        "xp-", "hprt", "rongta", "rp-", "rp ", "58mm", "80mm"};
    const std::string name = text_utils::toLowerAscii(text_utils::trim(printerName));
    if (name.empty())
        return false;
    for (std::string_view hint : kThermalHints)
        if (name.find(hint) != std::string::npos)
            return true;
    return false;
}

bool WindowsPrintService::isThermalPrinter(std::string_view printerName)
{
    // The name test comes first because it needs no platform call. isRawQueue is asked only about
    // a trimmed name that passed the same checks as a job's printer.
    if (supportsFastRawText(printerName))
        return true;
    const std::string printer = text_utils::trim(printerName);
    return !printer.empty() && isUsablePrinterName(printer) && isRawQueue(printer);
}

bool WindowsPrintService::isRawQueue(const std::string&)
{
    return false;
}

// The checks run in a fixed order, so with several things wrong the caller sees the missing
// printer first, then an invalid name, then empty data.
WindowsPrintResult WindowsPrintService::printRawBytes(const std::vector<std::uint8_t>& bytes,
                                                      std::string_view jobName, std::string_view printerName)
{
    const std::string printer = text_utils::trim(printerName);
    if (printer.empty())
        return {false, std::string(kNoPrinterMessage)};
    if (!isUsablePrinterName(printer))
        return {false, std::string(kInvalidPrinterMessage)};
    if (bytes.empty())
        return {false, std::string(kEmptyDataMessage)};
    return sendRawBytes(bytes, jobNameOr(jobName, kDefaultJobName), printer);
}

WindowsPrintResult WindowsPrintService::printText(const std::string& text, std::string_view jobName,
                                                  const WindowsPrintOptions& options,
                                                  const std::optional<std::string>& printerName)
{
    // The stored printer is used only when no name was passed at all. A name that is passed but
    // blank does not fall back to it and ends in kNoPrinterMessage.
    const std::optional<std::string> chosen = printerName ? printerName : loadSelectedPrinterName();
    const std::string printer = chosen ? text_utils::trim(*chosen) : std::string();
    if (printer.empty())
        return {false, std::string(kNoPrinterMessage)};
    if (!isUsablePrinterName(printer))
        return {false, std::string(kInvalidPrinterMessage)};
    // A receipt printer prints plain text fastest as a RAW job; the logo
    // needs the drawn road.
    if (!options.logoEnabled && isThermalPrinter(printer)) {
        // Goes through printRawBytes rather than sendRawBytes, so the empty-data check and the
        // default job name apply here too.
        const WindowsPrintResult raw = printRawBytes(windows_print_detail::rawTextBytes(text, options), jobName, printer);
        // A timed-out job may still print: sending it again by the drawn road
        // would print the receipt twice.
        if (raw.success || raw.message == kRawTimeoutMessage)
            return raw;
        // The RAW failure is only logged; the caller gets the result of sendText instead.
        print_debug_log::write("Windows raw print failed, falling back: " + raw.message);
    }
    return sendText(text, jobNameOr(jobName, kDefaultJobName), options, printer);
}

WindowsPrintResult WindowsPrintService::printDesignJson(const std::string& json, std::string_view jobName,
                                                        const WindowsPrintOptions& options)
{
    const std::optional<std::string> printer = loadSelectedPrinterName();
    // loadSelectedPrinterName answers with a trimmed, non-blank name or nothing, so no further
    // trimming or blank test is needed.
    if (!printer)
        return {false, std::string(kNoPrinterMessage)};
    if (!isUsablePrinterName(*printer))
        return {false, std::string(kInvalidPrinterMessage)};
    // The JSON is passed on unchecked, even when empty; judging its content is left to the
    // platform's sendDesignJson.
    return sendDesignJson(json, jobNameOr(jobName, kDefaultDesignJobName), options, *printer);
}
