#pragma once

#include "services/printer_service/billing_print_profile.h"
#include "services/printer_service/printer_device.h"
#include "services/windows_print_service/print_line.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class BillingDateTime;
class WindowsPrintService;
struct BillingBill;
struct BillingBillItem;
struct BillingGtcStockPrintRow;
struct BillingGtcTransfer;
struct BillingSalesReturn;
struct BillingPartyPrintRow;
struct BillingSalesPrintRow;
struct TokenEntry;
struct TokenItem;

// A text receipt that reached no printer. Its message is the last Windows
// step's message, ready to be shown.
class PrintDispatchError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The one print service of the program. It knows the chosen printer and
// whether the last job reached it; every printed document goes through it.
// Jobs block until the printer took them, so screens run them off the UI
// thread; the state below is guarded for that.
class PrinterService
{
public:
    static constexpr std::string_view kNoPrinterMessage = "Select a Windows printer in Printer Settings first.";
    static constexpr std::string_view kPrinterUnavailablePrefix = "Selected Windows printer is not available: ";
    static constexpr std::string_view kReceiptJobName = "Pelmar Receipt";

    // The shared instance, printing through WindowsPrintService::instance().
    static PrinterService& instance();
    // A service of its own on the given printer access (tests).
    explicit PrinterService(std::shared_ptr<WindowsPrintService> windows);
    PrinterService(const PrinterService&) = delete;
    PrinterService& operator=(const PrinterService&) = delete;

    std::optional<PrinterDevice> selectedPrinter() const;
    bool isConnected() const;
    // Print operations record here whether their job reached the printer.
    void setConnected(bool connected);
    WindowsPrintService& windowsPrintService() const;

    // Takes the stored printer as the selected one; false when none is
    // stored. A stored name counts as connected: Windows is not asked.
    bool verifyPrinterConnection();
    // What a screen must tell the user before it may print, or none when a
    // printer is chosen. The screen shows it only while it is still shown.
    std::optional<std::string> printerAccessProblem();

    // Sends receipt lines to the stored printer: ESC/POS bytes in a RAW job
    // when the printer takes them, else, or when that fails, plain text.
    // Without a profile the defaults apply. Throws PrintDispatchError when
    // nothing was sent.
    void printReceiptLines(const std::vector<PrintLine>& lines, const BillingPrintProfile* profile);
    // Whether a report that is otherwise drawn goes to the stored printer as
    // ESC/POS receipt lines: the engine "thermalRaw" was chosen, or on "auto"
    // the printer takes raw bytes only (a raw queue).
    bool printsDrawnReportsRaw(const BillingPrintProfile& profile);

    // A bill or an estimate in the profile's style, refreshed from the stored
    // settings; a QR text adds the payment code. A designed bill whose job
    // fails is not printed as text instead.
    bool printBillingReceipt(const BillingBill& bill, const BillingPrintProfile* profile, const std::string& slotLabel,
                             const std::string& title, const std::optional<std::string>& qrData = std::nullopt);

    // A sales return or exchange; a designed page that fails is printed as
    // text instead.
    bool printBillingSalesReturn(const BillingSalesReturn& salesReturn, const BillingPrintProfile* profile);

    // Kitchen order tickets of the given lines, one section per KOT type.
    // `printedTypes` receives the KOT types whose tickets went out, also
    // when a later station failed. False without a printer or lines.
    bool printBillingKot(const std::vector<BillingBillItem>& items, const BillingPrintProfile* profile,
                         const BillingDateTime& time, const std::string& slotLabel, long long slotNumber,
                         std::vector<std::string>* printedTypes = nullptr);
    // The godown-to-counter slip; without rows one row per transfer line.
    bool printBillingGtc(const BillingPrintProfile* profile, const std::vector<BillingGtcStockPrintRow>& rows,
                         const std::string& title, const BillingGtcTransfer& transfer,
                         const std::optional<std::string>& footer = std::nullopt);

    // Tokens. Each yields true when the job was sent and false, after a
    // debug line, when no printer is chosen or the job failed. Tokens and
    // the summary refresh the profile from the stored settings and print as
    // designed pages in the designer style; badges and audit copies print
    // with the defaults.
    bool printToken(const std::string& itemName, int quantity, const BillingDateTime& time,
                    const std::string& tokenId, double amount, const BillingPrintProfile* profile = nullptr,
                    const std::optional<std::string>& qrData = std::nullopt);
    bool printMultiItemToken(const std::vector<TokenItem>& items, const BillingDateTime& time,
                             const std::string& tokenId, const BillingPrintProfile* profile = nullptr,
                             const std::optional<std::string>& qrData = std::nullopt);
    bool printStatusBadge(const std::string& word);
    // Refuses a voided entry.
    bool printAuditToken(const TokenEntry& entry, const std::string& title, const std::string& watermark);
    // Catches nothing: a failed job throws. Without a printer nothing is sent.
    void printSummary(const std::vector<std::pair<std::string, int>>& itemQuantities,
                      const BillingPrintProfile* profile, const std::string& scopeLabel, int tokenCount,
                      double totalAmount);

    // The party list and the sold items report, with the profile handed
    // over. Each yields false without a printer or rows, and false after a
    // debug line when the job failed.
    bool printBillingPartyList(const BillingPrintProfile& profile, const std::vector<BillingPartyPrintRow>& rows,
                               const std::string& filterLabel, const std::string& title);
    bool printBillingSoldItemsReport(const BillingPrintProfile& profile, const std::string& periodLabel,
                                     const std::vector<BillingSalesPrintRow>& rows, double totalAmount,
                                     double totalQuantity);

private:
    bool takesEscPos(std::string_view printEngine, const std::optional<std::string>& printer);
    // printReceiptLines with the road chosen by `printEngine` rather than by
    // the profile's own.
    void printReceiptLinesBy(const std::vector<PrintLine>& lines, const BillingPrintProfile* profile,
                             std::string_view printEngine);
    // Sends a designed page to the stored printer; throws the job's message
    // when it failed.
    void printDesignedPage(const std::string& json, std::string_view jobName, const BillingPrintProfile& profile);
    // The debug line, the printer marked not connected, and false.
    bool failedJob(std::string_view debugPrefix, const std::exception& error);
    // Runs a print job once a printer is chosen: true when it went out,
    // false when no printer is chosen or the job threw.
    template <class Job>
    bool guardedJob(std::string_view debugPrefix, Job&& job)
    {
        if (!verifyPrinterConnection())
            return false;
        try {
            job();
            return true;
        } catch (const std::exception& error) {
            return failedJob(debugPrefix, error);
        }
    }

    const std::shared_ptr<WindowsPrintService> windows_;
    mutable std::mutex mutex_;
    std::optional<PrinterDevice> selectedPrinter_;
    bool isConnected_ = false;
};
