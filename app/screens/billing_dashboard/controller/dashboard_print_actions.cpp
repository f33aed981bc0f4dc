// The counter's print actions: KOTs, billing tokens and estimates of the
// selected slot's open bill.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include "components/printer_access.h"
#include "components/snack_bar.h"
#include "components/told_failure.h"
#include "models/token_entry.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/controller/print_progress_overlay.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "screens/billing_dashboard/home/logic/counter_print_data.h"
#include "screens/billing_dashboard/shared/payment_dialogs.h"
#include "models/billing_bill_records.h"
#include "services/printer_service/printer_service.h"
#include "services/shell/long_work_pool.h"
#include "services/token/token_store_service.h"
#include "services/windows_print_service/print_debug_log.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <exception>
#include <thread>

using namespace billing_home;
using billing_dashboard_screen::printProgressText;
using billing_dashboard_screen::readyFuture;
using namespace billing_dashboard_screen::dialog_kit;

namespace {

// "Did the billing token print successfully?"; closing it answers no.
bool confirmTokenPrinted(QWidget* parent)
{
    QDialog dialog(parent);
    QVBoxLayout* column = prepareDialog(dialog, "confirmTokenPrintDialog", QStringLiteral("Confirm Token Print"), 360);
    column->addWidget(label(&dialog, "confirmTokenPrintText",
                            QStringLiteral("Did the billing token print successfully?")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* no = textButton(&dialog, "confirmTokenPrintNo", QStringLiteral("No"));
    QPushButton* yes = filledButton(&dialog, "confirmTokenPrintYes", QStringLiteral("Yes"));
    buttons->addWidget(no);
    buttons->addWidget(yes);
    column->addLayout(buttons);
    // "No" and closing the dialog both end in a rejected result, so a token counts as printed only
    // after an explicit yes.
    QObject::connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Enter answers yes, the usual case after a print.
    yes->setDefault(true);
    return dialog.exec() == QDialog::Accepted;
}

// Prints the token's status badge in the background, waited for no longer
// than a short while; the job itself may still finish later.
void startTokenStatusBadge(PrinterService& service, const std::string& word)
{
    // Two jobs go to the pool: this one prints and the next one only watches it and logs. The
    // caller is never held up. The word is copied into the job, but the service is held by
    // reference and must outlive it.
    QFuture<bool> badge =
        QtConcurrent::run(longWorkPool(), [&service, word] { return service.printStatusBadge(word); });
    (void)QtConcurrent::run(longWorkPool(), [badge]() mutable {
        // Checks every 20 ms for up to 4 seconds, then gives up watching. Giving up does not
        // cancel the print.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (!badge.isFinished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The finished check comes first because result() on an unfinished future would block and
        // defeat the time limit.
        if (!badge.isFinished())
            print_debug_log::write("Billing token status badge print skipped: timed out");
        else if (!badge.result())
            print_debug_log::write("Billing token status badge print skipped: the badge did not print");
    });
}

// Appends the token and reopens its business day in token mode.
void storeBillingToken(const TokenEntry& entry)
{
    // Loads the whole token store, changes it and saves it back. The date key comes from the
    // token's own time, so a token for an earlier business day reopens that day and not today.
    // Erasing a key that is not there changes nothing.
    TokenStoreSnapshot snapshot = TokenStoreService::load();
    snapshot.closedDateKeys.erase(TokenStoreService::dateKeyFor(entry.time));
    snapshot.entries.push_back(std::make_shared<TokenEntry>(entry));
    TokenStoreService::save(snapshot);
}

} // namespace

PrinterService& BillingDashboardScreen::printerService()
{
    // A service given through setPrinterService() wins; without one the shared instance is used.
    if (printerService_)
        return *printerService_;
    return PrinterService::instance();
}

void BillingDashboardScreen::setPrinterService(std::shared_ptr<PrinterService> service)
{
    // Passing null goes back to the shared instance. Running print jobs hold only a raw pointer to
    // the service, so change it while no print is under way.
    printerService_ = std::move(service);
}

// Prints the slot's items that were not yet sent to the kitchen. The data is gathered on the
// calling thread, the print runs on the pool, and the continuation marks the draft as sent, saves
// it and tells the outcome. If the save fails, the mark is taken back.
QFuture<void> BillingDashboardScreen::printSelectedKot()
{
    if (refuseWhileStoreOpens())
        return readyFuture();
    const auto found = drafts_.find(selectedSlot_);
    if (found == drafts_.end() || found->second.isEmpty()) {
        showSnackBar(this, QStringLiteral("Add at least one item before KOT."));
        return readyFuture();
    }
    // Filled by kotPrintLines() together with the lines. It is shared because the marking after
    // the print and the undoing after a failed save both need the same quantities, not those of a
    // draft edited meanwhile.
    auto sent = std::make_shared<std::vector<SentQuantity>>();
    const std::vector<BillingBillItem> lines = kotPrintLines(found->second, *sent);
    if (lines.empty()) {
        showSnackBar(this, QStringLiteral("No new KOT items for this slot."));
        return readyFuture();
    }
    // The slot, its label and the time are fixed now. The user may select another slot while the
    // job runs, and the result must still go to this one.
    const int slot = selectedSlot_;
    const std::string slotText = slotLabel(slot);
    const BillingDateTime time = activeDateTimeNow();
    const BillingPrintProfile profile = printerSettings_.printProfile();
    PrinterService* service = &printerService();
    // The worker fills this list and the continuation reads it after the job has ended, so the two
    // never use it at once. Shared ownership keeps it alive for both.
    auto printedTypes = std::make_shared<std::vector<std::string>>();
    QPointer<BillingDashboardScreen> self(this);

    QFuture<bool> job = withPrintProgress<bool>(
        printProgressText(*service, "KOT"),
        [self, service, lines, profile, time, slotText, slot, printedTypes]() -> QFuture<bool> {
            // A destroyed dashboard or a refused printer access gives a finished false, which is
            // then handled like a failed print.
            if (!self || !ensurePrinterAccess(*service, self))
                return readyFuture(false);
            // Captures by value, so the worker reads its own copies of lines and profile. The
            // profile's address is that of the copy inside the closure, which lives as long as the
            // call.
            return QtConcurrent::run(longWorkPool(), [=] {
                return service->printBillingKot(lines, &profile, time, slotText, slot, printedTypes.get());
            });
        });
    return job.then(this, toldOnFailure(this, "KOT print", [self, slot, slotText, sent,
                                                              printedTypes](QFuture<bool> done) {
        // Taking the future and not a bool makes this run after a job that threw as well. result()
        // then rethrows inside the toldOnFailure wrapper.
        const bool printed = done.result();
        if (!self)
            return;
        const QString outcome = QString::fromStdString(printed ? "KOT printed for " + slotText + "."
                                                               : "KOT print failed for " + slotText + ".");
        // A designed KOT may have sent some stations before one failed;
        // those must not be sent again.
        const auto draft = printedTypes->empty() ? self->drafts_.end() : self->drafts_.find(slot);
        // The decision rests on the printed types, not on the overall result. With two stations,
        // one printed and one failed, the job counts as failed, yet the first station's lines are
        // marked and the message still says the print failed.
        if (draft == self->drafts_.end()) {
            showSnackBar(self, outcome);
            return;
        }
        // The draft is marked before it is saved, so the save contains the mark. The outcome
        // message waits for that save.
        markKotSent(draft->second, *sent, *printedTypes);
        self->rebuild();
        // A mark that was never stored would be lost on a restart; the lines
        // stay pending instead and the user hears why, once.
        self->persistDrafts()
            .then(self, toldOnFailure(self, "KOT print", [self, outcome] {
                      if (self)
                          showSnackBar(self, outcome);
                  }))
            .onFailed(self, toldOnFailure(self, "KOT print", [self, slot, sent, printedTypes] {
            if (!self)
                return;
            // Looked up again because the slot's draft may have been removed while the save ran.
            // The final true reverses the mark made above.
            const auto failed = self->drafts_.find(slot);
            if (failed != self->drafts_.end()) {
                markKotSent(failed->second, *sent, *printedTypes, true);
                self->rebuild();
            }
            showSnackBar(self, QStringLiteral("KOT printed but draft save failed."));
        }));
    }));
}

// Prints a token for the slot's pending token items, asks whether it came out, and stores it in
// the token history either way. Only a confirmed token marks the draft. The history is saved
// before the draft, so a token that failed to reach the history never counts its items as sent.
QFuture<void> BillingDashboardScreen::printSelectedBillingToken()
{
    if (refuseWhileStoreOpens())
        return readyFuture();
    const auto found = drafts_.find(selectedSlot_);
    if (found == drafts_.end() || found->second.isEmpty()) {
        showSnackBar(this, QStringLiteral("Add at least one item before token."));
        return readyFuture();
    }
    const std::vector<BillItem> pending = found->second.pendingTokenItems();
    if (pending.empty()) {
        showSnackBar(this, QStringLiteral("No new token-enabled items."));
        return readyFuture();
    }
    const int slot = selectedSlot_;
    const std::string slotText = slotLabel(slot);
    const BillingDateTime time = activeDateTimeNow();
    // The id is built from the token's time. The same time and id go to the QR data, the printed
    // slip and the stored entry, so the three agree.
    const std::string tokenId = TokenEntry::buildTokenId(time);
    std::vector<const BillingProduct*> products;
    // These are borrowed pointers into the store's records, used at once for the QR data and not
    // handed to the job.
    if (store().products)
        for (const BillingRecordPtr<BillingProduct>& product : *store().products)
            products.push_back(product.get());
    const std::optional<std::string> qrData = billingTokenQrData(pending, tokenId, products);
    auto sent = std::make_shared<std::vector<SentQuantity>>();
    const std::vector<TokenItem> lines = tokenPrintLines(found->second, *sent);
    const BillingPrintProfile profile = printerSettings_.printProfile();
    PrinterService* service = &printerService();
    QPointer<BillingDashboardScreen> self(this);

    QFuture<bool> job = withPrintProgress<bool>(
        printProgressText(*service, "token"),
        [self, service, lines, profile, time, tokenId, qrData]() -> QFuture<bool> {
            if (!self || !ensurePrinterAccess(*service, self))
                return readyFuture(false);
            return QtConcurrent::run(longWorkPool(), [=] {
                // One line uses the single-item layout, two or more the multi-item one. Zero lines
                // are not expected, since pending was checked above.
                if (lines.size() == 1)
                    return service->printToken(lines[0].liquor, lines[0].quantity, time, tokenId, lines[0].price,
                                               &profile, qrData);
                return service->printMultiItemToken(lines, time, tokenId, &profile, qrData);
            });
        });
    return job.then(this, toldOnFailure(this, "Token print", [self, slot, slotText, sent, lines, time, tokenId,
                                                                service](QFuture<bool> done) {
        const bool printed = done.result();
        if (!self)
            return;
        // A failed print stores no entry and marks nothing, so the same items can be printed
        // again.
        if (!printed) {
            showSnackBar(self, QString::fromStdString("Token print failed for " + slotText + "."));
            return;
        }
        // The question runs its own event loop, in which the dashboard can be destroyed. Hence the
        // second check of self right after it.
        const bool confirmed = confirmTokenPrinted(self);
        if (!self)
            return;
        TokenEntry entry(lines, TokenEntry::kModeFromBilling, time, tokenId);
        // An unconfirmed token is still stored, as voided, so its id stays on record.
        if (!confirmed)
            entry.markVoided();
        try {
            storeBillingToken(entry);
        } catch (const std::exception& error) {
            // Returning here skips the badge and the draft's mark, which leaves the items pending.
            print_debug_log::write(std::string("Billing token history save failed: ") + error.what());
            showSnackBar(self, QStringLiteral("Token printed but history save failed."));
            return;
        }
        // The badge and the outcome follow the draft's mark: a token whose
        // mark cannot be stored is told once, as such, never first as saved.
        const auto finish = [self, service, confirmed] {
            startTokenStatusBadge(*service, confirmed ? "SAVED" : "VOIDED");
            if (self)
                showSnackBar(self, confirmed
                                       ? QStringLiteral("Token printed and saved from billing.")
                                       : QStringLiteral("Token saved as VOIDED. Pending items can be printed again."));
        };
        // A voided token takes the same path as a missing draft: nothing is marked and the outcome
        // is told at once. That is why its items can be printed again.
        const auto draft = confirmed ? self->drafts_.find(slot) : self->drafts_.end();
        if (draft == self->drafts_.end()) {
            finish();
            return;
        }
        markTokenSent(draft->second, *sent);
        self->rebuild();
        // As with a KOT: a mark that was never stored would be lost on a
        // restart, so the lines stay pending and the user hears why.
        self->persistDrafts()
            .then(self, toldOnFailure(self, "Token print", finish))
            .onFailed(self, toldOnFailure(self, "Token print", [self, slot, sent] {
                          if (!self)
                              return;
                          const auto failed = self->drafts_.find(slot);
                          if (failed != self->drafts_.end()) {
                              // The final true takes back the mark for the same quantities. The
                              // history entry stays, and no badge is printed because finish did
                              // not run.
                              markTokenSent(failed->second, *sent, true);
                              self->rebuild();
                          }
                          showSnackBar(self, QStringLiteral("Token printed but draft save failed."));
                      }));
    }));
}

// Asks for a tip, stores it in the draft and prints the bill as an estimate. The slot's draft
// stays open whether or not the print works.
QFuture<void> BillingDashboardScreen::printSelectedEstimate()
{
    if (refuseWhileStoreOpens())
        return readyFuture();
    const auto found = drafts_.find(selectedSlot_);
    if (found == drafts_.end() || found->second.isEmpty()) {
        showSnackBar(this, QStringLiteral("Add at least one item before printing."));
        return readyFuture();
    }
    // Fixed before the dialog opens, because the selection and the drafts may change while it is
    // up. The iterator above is not used after it; the draft is fetched anew by slot.
    const int slot = selectedSlot_;
    const std::optional<double> tip =
        showWaiterTipDialog(this, found->second.total(), found->second.waiterTip, QStringLiteral("Estimate tip"),
                            QStringLiteral("Print Estimate"));
    QPointer<BillingDashboardScreen> self(this);
    // Cancelling the tip dialog ends here with the draft unchanged.
    if (!tip || !self)
        return readyFuture();
    BillDraft& draft = draftFor(slot);
    draft.waiterTip = *tip;
    // Cleared before the print and set again only on success, so a failed reprint does not leave
    // the draft looking printed.
    draft.estimatePrinted = false;
    rebuild();
    persistDrafts();

    BillBuildOptions options;
    // The estimate shows the number the next bill would get. It is only read here, not used up.
    options.billNumber = store().nextBillNumber;
    options.slotNumber = slot;
    options.createdAt = activeDateTimeNow();
    options.tip = *tip;
    const BillingBill bill = buildBillFromDraft(draft, "estimate", options);
    const std::optional<std::string> qrData = estimateQrData(bill, printerSettings_);
    // A missing QR code is told to the user but does not stop the print.
    if (printerSettings_.qrOnEstimate && !qrData)
        showSnackBar(this, QStringLiteral("Estimate QR skipped. Add a valid UPI ID in Printer."));
    const std::string slotText = slotLabel(slot);
    const BillingPrintProfile profile = printerSettings_.printProfile();
    PrinterService* service = &printerService();

    QFuture<bool> job = withPrintProgress<bool>(
        printProgressText(*service, "estimate"),
        [self, service, bill, profile, slotText, qrData]() -> QFuture<bool> {
            if (!self || !ensurePrinterAccess(*service, self))
                return readyFuture(false);
            // The job prints its own copy of the bill, so edits to the draft during the print do
            // not reach the paper.
            return QtConcurrent::run(longWorkPool(),
                [=] { return service->printBillingReceipt(bill, &profile, slotText, "Estimate", qrData); });
        });
    return job.then(this, toldOnFailure(this, "Estimate print", [self, slot](QFuture<bool> done) {
        const bool printed = done.result();
        if (!self)
            return;
        if (printed) {
            // Uses find() because the slot may have been emptied during the print. In that case
            // there is nothing to mark, and only the message is shown.
            const auto draft = self->drafts_.find(slot);
            if (draft != self->drafts_.end()) {
                draft->second.estimatePrinted = true;
                self->rebuild();
                self->persistDrafts();
            }
        }
        showSnackBar(self, QString::fromStdString((printed ? "Estimate printed. Slot " : "Estimate print failed. Slot ") +
                                                  std::to_string(slot) + " stays active."));
    }));
}
