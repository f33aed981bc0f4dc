/*
 * Prints kitchen tickets and godown slips. Both refuse empty input, resolve the profile inside
 * guardedJob, and try the designed form first when the profile asks for it, with receipt lines as
 * the fallback. Kitchen tickets go out as one designed job per group but as a single job of
 * receipt lines, so the fallback is open only while no group has been printed.
 */
#include "services/printer_service/printer_service.h"

#include "models/billing_bill_records.h"
#include "models/billing_catalogue_records.h"
#include "services/print_design/designed_receipt_builders.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/designed_profile.h"
#include "services/printer_service/receipt_text_kit.h"
#include "services/printer_service/slip_receipt_lines.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/windows_print_service.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

using namespace printer_detail;

bool PrinterService::printBillingKot(const std::vector<BillingBillItem>& items, const BillingPrintProfile* profile,
                                     const BillingDateTime& time, const std::string& slotLabel, long long slotNumber,
                                     std::vector<std::string>* printedTypes)
{
    if (items.empty())
        return false;
    return guardedJob("Billing KOT print failed: ", [&] {
        const BillingPrintProfile resolved = resolveActivePrintProfile(profile);
        const std::string storeLabel = getStoreLabel();
        const std::vector<KotGroup> groups = kotGroups(items);
        if (resolved.useDesignerReceiptTemplate()) {
            bool fallBack = false;
            // With groups A, B and C: if A fails, the loop stops and the receipt lines below print
            // all three. If B fails, A is already on paper, so the throw ends the job with A in
            // printedTypes and C not tried.
            for (std::size_t i = 0; i < groups.size(); ++i) {
                const KotGroup& group = groups[i];
                const std::string json = DesignedReceiptBuilders::buildKotJson(
                    group.items, designedReceiptProfile(resolved), time,
                    slotLabel + " | Slot " + std::to_string(slotNumber), storeLabel,
                    "KOT - " + utf16_text::toUpperUtf8(group.key));
                const WindowsPrintResult sent = windows_->printDesignJson(
                    json, "Pelmar KOT " + std::to_string(slotNumber) + " " + group.key, resolved.windowsOptions());
                if (sent.success) {
                    // Recorded as soon as the ticket is out, so the entry survives a throw for a
                    // later group and the caller can tell what was printed.
                    if (printedTypes)
                        printedTypes->push_back(group.key);
                    continue;
                }
                // Stations already printed must not come out a second time.
                if (i > 0)
                    throw PrintDispatchError(sent.message);
                print_debug_log::write("Billing KOT design print failed, using fallback: " + sent.message);
                fallBack = true;
                break;
            }
            if (!fallBack) {
                setConnected(true);
                return;
            }
        }
        std::vector<PrintLine> lines;
        // The sections are joined into one list and sent as one job. The loop keeps the returned
        // lines alive while they are moved out.
        for (const KotGroup& group : groups)
            for (PrintLine& line : kotSectionLines(group, resolved, storeLabel, time, slotLabel, slotNumber))
                lines.push_back(std::move(line));
        printReceiptLines(lines, &resolved);
        // Reached when the job did not throw, so the groups are reported together. A fallback
        // starts at the first group, before the loop above recorded a key, so none is added a
        // second time.
        if (printedTypes)
            for (const KotGroup& group : groups)
                printedTypes->push_back(group.key);
    });
}

bool PrinterService::printBillingGtc(const BillingPrintProfile* profile,
                                     const std::vector<BillingGtcStockPrintRow>& rows, const std::string& title,
                                     const BillingGtcTransfer& transfer, const std::optional<std::string>& footer)
{
    // The transfer decides, not the rows: rows handed over with an empty transfer print nothing.
    if (transfer.items.empty())
        return false;
    return guardedJob("Billing GTC print failed: ", [&] {
        const BillingPrintProfile resolved = resolveActivePrintProfile(profile);
        const std::string storeLabel = getStoreLabel();
        const std::vector<BillingGtcStockPrintRow> slipRows = rows.empty() ? gtcRowsFromTransfer(transfer) : rows;
        if (resolved.useDesignerReceiptTemplate()) {
            const std::string footerText = footer ? text_utils::trim(*footer) : std::string();
            std::vector<DesignedGtcRow> designedRows;
            for (const BillingGtcStockPrintRow& row : slipRows)
                designedRows.push_back({row.name, row.godown, row.outgoing, row.godownAfter});
            // A footer of nothing but blanks is trimmed to empty and gets the legend, the same as
            // no footer. The receipt lines below receive the footer as it was passed.
            const std::string json = DesignedReceiptBuilders::buildGtcJson(
                footerText.empty() ? "G=Godown OUT=Outgoing C=After" : footerText, designedReceiptProfile(resolved),
                designedRows, storeLabel, title, transfer);
            // The result is examined here instead of thrown, so a failed page can still come out
            // as receipt lines.
            const WindowsPrintResult sent =
                windows_->printDesignJson(json, "Pelmar GTC " + transfer.id, resolved.windowsOptions());
            if (sent.success) {
                setConnected(true);
                return;
            }
            print_debug_log::write("Billing GTC design print failed, using fallback: " + sent.message);
        }
        printReceiptLines(gtcSlipLines(resolved, storeLabel, slipRows, title, transfer, footer), &resolved);
    });
}
