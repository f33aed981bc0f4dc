/*
 * Prints tokens, the token summary, status badges and audit copies, and holds the two helpers that
 * settle a job's outcome: printDesignedPage throws on failure, and failedJob turns an exception
 * into a log entry, a cleared flag and false. Tokens and the summary follow the resolved profile,
 * as a designed page or as receipt lines. Badges and audit copies pass no profile and take just
 * the engine from the stored settings.
 */
#include "services/printer_service/printer_service.h"

#include "models/token_entry.h"
#include "models/billing_date_time.h"
#include "services/print_design/designed_receipt_builders.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/designed_profile.h"
#include "services/printer_service/receipt_text_kit.h"
#include "services/printer_service/token_receipt_lines.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/windows_print_service.h"
#include "utils/text_utils.h"

using namespace printer_detail;

namespace {

// One row per item in the order given; the price is copied as it stands, not multiplied by the
// quantity.
std::vector<DesignedTokenLine> designedLines(const std::vector<TokenItem>& items)
{
    std::vector<DesignedTokenLine> lines;
    lines.reserve(items.size());
    for (const TokenItem& item : items)
        lines.push_back({item.liquor, item.quantity, item.price});
    return lines;
}

std::string tokenJobName(const std::string& tokenId)
{
    return "Pelmar Token " + tokenId;
}

// Badges and reprints keep their own fixed layout, but they reach the printer
// by the engine the user chose, as every other print does: a reprint sent as
// a drawn page to a raw thermal printer comes out as junk.
std::string storedPrintEngine()
{
    // Returned by value, because the resolved profile is a temporary that is gone when the
    // function ends.
    return resolveActivePrintProfile(nullptr).windowsPrintMode;
}

// The token's QR at the size a phone reads from the bill's payment code.
int tokenQrModuleSize(const std::optional<std::string>& qrData, const BillingPrintProfile& profile)
{
    // A missing QR text is treated as an empty one, so callers need not test for it before asking
    // for a size.
    return fittedQrModuleSize(qrData ? text_utils::trim(*qrData) : std::string(), profile);
}

} // namespace

void PrinterService::printDesignedPage(const std::string& json, std::string_view jobName,
                                       const BillingPrintProfile& profile)
{
    // The message is thrown so that the caller's remaining steps are skipped; a caller that wants
    // a fallback has to call printDesignJson itself. The connection flag is set after success and
    // left alone here on failure.
    const WindowsPrintResult sent = windows_->printDesignJson(json, jobName, profile.windowsOptions());
    if (!sent.success)
        throw PrintDispatchError(sent.message);
    setConnected(true);
}

bool PrinterService::failedJob(std::string_view debugPrefix, const std::exception& error)
{
    print_debug_log::write(std::string(debugPrefix) + error.what());
    // Called from the catch block of guardedJob, which returns this false as its own result. It
    // clears the flag that verifyPrinterConnection set before the job began.
    setConnected(false);
    return false;
}

bool PrinterService::printToken(const std::string& itemName, int quantity, const BillingDateTime& time,
                                const std::string& tokenId, double amount, const BillingPrintProfile* profile,
                                const std::optional<std::string>& qrData)
{
    return guardedJob("[PRINT ERROR]: ", [&] {
        const BillingPrintProfile resolved = resolveActivePrintProfile(profile);
        const std::string storeLabel = getStoreLabel();
        if (resolved.useDesignerReceiptTemplate()) {
            // A single token is a list of one item with the amount as its price, so it shares the
            // builder with the multi-item token.
            const std::string json = DesignedReceiptBuilders::buildTokenReceiptJson(
                designedLines({TokenItem(itemName, quantity, amount)}), designedReceiptProfile(resolved), time,
                qrData, storeLabel, tokenId);
            printDesignedPage(json, tokenJobName(tokenId), resolved);
            return;
        }
        printReceiptLines(singleTokenLines(storeLabel, itemName, quantity, time, tokenId, amount, qrData,
                                           tokenQrModuleSize(qrData, resolved), billingLineWidth(&resolved)),
                          &resolved);
    });
}

bool PrinterService::printMultiItemToken(const std::vector<TokenItem>& items, const BillingDateTime& time,
                                         const std::string& tokenId, const BillingPrintProfile* profile,
                                         const std::optional<std::string>& qrData)
{
    return guardedJob("Multi-item print failed: ", [&] {
        const BillingPrintProfile resolved = resolveActivePrintProfile(profile);
        const std::string storeLabel = getStoreLabel();
        if (resolved.useDesignerReceiptTemplate()) {
            const std::string json = DesignedReceiptBuilders::buildTokenReceiptJson(
                designedLines(items), designedReceiptProfile(resolved), time, qrData, storeLabel, tokenId);
            printDesignedPage(json, tokenJobName(tokenId), resolved);
            return;
        }
        // The QR size and the line width are worked out from the resolved profile, the same one
        // that goes to the printer, so layout and job agree.
        printReceiptLines(
            multiItemTokenLines(storeLabel, items, time, tokenId, qrData, tokenQrModuleSize(qrData, resolved),
                                billingLineWidth(&resolved)),
            &resolved);
    });
}

bool PrinterService::printStatusBadge(const std::string& word)
{
    return guardedJob("Status badge print failed: ", [&] {
        // The null profile selects the default layout and the engine is passed separately, since
        // printReceiptLines would read a null profile as "auto". The returned string lives until
        // the call ends, so the view taken of it stays valid.
        printReceiptLinesBy({statusBadgeLine(word)}, nullptr, storedPrintEngine());
    });
}

bool PrinterService::printAuditToken(const TokenEntry& entry, const std::string& title, const std::string& watermark)
{
    // Refused before guardedJob, so a voided entry neither looks up the printer nor changes the
    // connection flag.
    if (entry.voided)
        return false;
    return guardedJob("Audit token print failed: ", [&] {
        printReceiptLinesBy(auditTokenLines(getStoreLabel(), entry, title, watermark, BillingDateTime::now()), nullptr,
                            storedPrintEngine());
    });
}

void PrinterService::printSummary(const std::vector<std::pair<std::string, int>>& itemQuantities,
                                  const BillingPrintProfile* profile, const std::string& scopeLabel, int tokenCount,
                                  double totalAmount)
{
    // guardedJob is not used here, so its printer check is repeated by hand and an exception from
    // a step below passes to the caller, who must be ready to catch it.
    if (!verifyPrinterConnection())
        return;
    const BillingDateTime now = BillingDateTime::now();
    const std::string heading = tokenSummaryHeading(storedStoreName());
    const std::string storeLabel = getStoreLabel();
    const BillingPrintProfile resolved = resolveActivePrintProfile(profile);
    if (resolved.useDesignerReceiptTemplate()) {
        // A scope of nothing but blanks becomes "All cycles" on the designed page; the receipt
        // lines below get the label untrimmed.
        const std::string scope = text_utils::trim(scopeLabel).empty() ? "All cycles" : text_utils::trim(scopeLabel);
        std::vector<std::pair<std::string, std::int64_t>> quantities;
        // The designed summary takes 64-bit quantities, so the pairs are copied and widened in
        // their given order.
        for (const auto& [name, quantity] : itemQuantities)
            quantities.emplace_back(name, quantity);
        const std::string json = DesignedReceiptBuilders::buildTokenSummaryJson(
            designedReceiptProfile(resolved), now, storeLabel, quantities, scope, totalAmount, tokenCount);
        printDesignedPage(json, "Pelmar Token Summary", resolved);
        return;
    }
    printReceiptLines(tokenSummaryLines(heading, now, scopeLabel, tokenCount, itemQuantities, totalAmount,
                                        billingLineWidth(&resolved)),
                      &resolved);
}
