// The transfer slot's actions: save the godown-to-counter transfer, with or
// without its slip, and print the draft slip.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include "components/printer_access.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "screens/billing_dashboard/controller/print_progress_overlay.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/home/logic/gtc_transfer.h"
#include "screens/billing_dashboard/shared/logic/settle_saved_draft.h"
#include "services/billing_store/billing_store_service.h"
#include "services/printer_service/printer_service.h"
#include "services/shell/long_work_pool.h"
#include "components/told_failure.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

using namespace billing_home;
using billing_dashboard_screen::printProgressText;
using billing_dashboard_screen::readyFuture;
using billing_dashboard_screen::kTransferSlot;

// Both actions build a transfer from the draft on kTransferSlot, or show the problem text when it
// cannot be built. Saving passes two guards, queues the store change, and redraws and optionally
// prints once that save is done. Draft printing goes to the printer without changing the store or
// the drafts. The print calls run on the long work pool, so they carry their own copies, while the
// messages are shown from continuations bound to the screen.
QFuture<void> BillingDashboardScreen::saveSelectedGtc(bool print)
{
    if (refuseWhileStoreOpens())
        return readyFuture();
    QPointer<BillingDashboardScreen> self(this);
    if (!requireStaffPermission("saveGtc", QStringLiteral("save a GTC transfer")) || !self)
        return readyFuture();
    const auto found = drafts_.find(kTransferSlot);
    // Stands in for a missing draft, so a slot never typed into goes through the same checks in
    // buildGtcTransfer as any other.
    const BillDraft empty(kTransferSlot);
    const std::variant<BillingGtcTransfer, std::string> built = buildGtcTransfer(
        found == drafts_.end() ? empty : found->second, BillingStoreService::newId(), activeDateTimeNow(), store());
    if (const std::string* problem = std::get_if<std::string>(&built)) {
        showSnackBar(this, QString::fromStdString(*problem));
        return readyFuture();
    }
    const BillingGtcTransfer transfer = std::get<BillingGtcTransfer>(built);
    // This guard has to follow the build, because it tests the transfer's own date.
    if (!requireClosedDayUnlock(transfer.date, QStringLiteral("save GTC transfer")) || !self)
        return readyFuture();

    const BillDraft transferred = found == drafts_.end() ? empty : found->second;
    // Slip rows are taken from the store before the transfer is applied. Computed after the save,
    // they would be read from a store that already contains it.
    const std::vector<BillingGtcStockPrintRow> rows = gtcStockPrintRows(transfer, store());
    // Movement ids are made before queueing, so the job only applies values that are already
    // fixed.
    const std::vector<BillingStockMovement> movements = gtcMovements(transfer, [] { return BillingStoreService::newId(); });

    QFuture<void> saved = storeQueue_->save(
        [this, transfer, movements](const BillingStoreSnapshot& latest) {
            // The other open bills are collected when the job runs, so edits made to them while it
            // waited are stored too. The transfer slot is left out, so the snapshot that gains the
            // transfer no longer lists its draft.
            return applyGtcTransfer(latest, transfer, movements, storedDraftsWithout(kTransferSlot));
        },
        QString(),
        [this, transferred] {
            // Settled before the next queued save runs: lines typed into the
            // transfer slot while this save ran stay open, and a drafts save
            // started meanwhile cannot bring the transferred lines back.
            settleSavedDraft(drafts_, kTransferSlot, transferred);
        });
    // This step itself returns a future, so then() yields a future inside a future. The unwrap at
    // the end flattens it, and the caller's future finishes only after the print step has finished
    // too.
    return saved.then(this, toldOnFailure(this, "GTC save", [self, print, transfer, rows]() -> QFuture<void> {
        if (!self)
            return readyFuture();
        self->rebuild();
        if (!print) {
            showSnackBar(self, QStringLiteral("GTC saved."));
            return readyFuture();
        }
        PrinterService* service = &self->printerService();
        // Held by value because the pool job passes the address of its own copy, which lives as
        // long as the call.
        const BillingPrintProfile profile = self->printerSettings_.printProfile();
        QFuture<bool> job = self->withPrintProgress<bool>(
            printProgressText(*service, "GTC slip"),
            [self, service, profile, rows, transfer]() -> QFuture<bool> {
                // Printer access is checked here, before the work moves to the pool, because the
                // check takes the screen. A refusal gives false and ends in the same message as a
                // failed print.
                if (!self || !ensurePrinterAccess(*service, self))
                    return readyFuture(false);
                return QtConcurrent::run(longWorkPool(),
                    [=] { return service->printBillingGtc(&profile, rows, "SAVED GTC", transfer); });
            });
        // Taking the future instead of a bool lets this step run even when the job threw. result()
        // then rethrows inside the toldOnFailure wrapper. The transfer is already stored by now,
        // so both messages say it was saved.
        return job.then(self, toldOnFailure(self, "GTC print", [self](QFuture<bool> done) {
            const bool printed = done.result();
            if (self)
                showSnackBar(self, printed ? QStringLiteral("GTC saved and printed.")
                                           : QStringLiteral("GTC saved. Print failed."));
        }));
    }, readyFuture())).unwrap();
}

QFuture<void> BillingDashboardScreen::printSelectedGtcDraft()
{
    if (refuseWhileStoreOpens())
        return readyFuture();
    const auto found = drafts_.find(kTransferSlot);
    const BillDraft empty(kTransferSlot);
    // The fixed id "DRAFT" is enough because this transfer is never stored. For the same reason
    // neither the save permission nor the closed-day unlock is asked for.
    const std::variant<BillingGtcTransfer, std::string> built =
        buildGtcTransfer(found == drafts_.end() ? empty : found->second, "DRAFT", activeDateTimeNow(), store());
    if (const std::string* problem = std::get_if<std::string>(&built)) {
        showSnackBar(this, QString::fromStdString(*problem));
        return readyFuture();
    }
    const BillingGtcTransfer transfer = std::get<BillingGtcTransfer>(built);
    const std::vector<BillingGtcStockPrintRow> rows = gtcStockPrintRows(transfer, store());
    PrinterService* service = &printerService();
    const BillingPrintProfile profile = printerSettings_.printProfile();
    QPointer<BillingDashboardScreen> self(this);
    QFuture<bool> job = withPrintProgress<bool>(
        printProgressText(*service, "draft GTC"),
        [self, service, profile, rows, transfer]() -> QFuture<bool> {
            if (!self || !ensurePrinterAccess(*service, self))
                return readyFuture(false);
            return QtConcurrent::run(longWorkPool(), [=] {
                // Only the draft slip passes this extra text; the slip of a saved transfer goes
                // without it.
                return service->printBillingGtc(&profile, rows, "DRAFT GTC", transfer,
                                                std::string("PRINT ONLY - NOT SAVED"));
            });
        });
    // The step returns nothing, so no unwrap is needed here, unlike after the save.
    return job.then(this, toldOnFailure(this, "Draft GTC print", [self](QFuture<bool> done) {
        const bool printed = done.result();
        if (self)
            showSnackBar(self, printed ? QStringLiteral("Draft GTC printed. Stock is not changed.")
                                       : QStringLiteral("Draft GTC print failed."));
    }));
}
