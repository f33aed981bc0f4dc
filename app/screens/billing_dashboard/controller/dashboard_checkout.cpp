// The checkout of the selected slot's bill and the borrower collection from
// the billing home: guards, dialogs, then one whole-store save through the
// store queue, applied to the snapshot current when the save runs.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/home/credit_bill_dialog.h"
#include "screens/billing_dashboard/shared/payment_dialogs.h"
#include "screens/billing_dashboard/shared/logic/payment_entry.h"
#include "screens/billing_dashboard/shared/logic/settle_saved_draft.h"
#include "screens/billing_dashboard/parties/borrower_collection_dialogs.h"
#include "components/told_failure.h"

#include <QPointer>

using namespace billing_home;
using billing_dashboard_screen::readyFuture;
using billing_dashboard_screen::savedFlag;
using billing_dashboard_screen::dialog_kit::qText;

const BillingStaffShift* BillingDashboardScreen::activeStaffShift() const
{
    return billing_home::activeStaffShift(store());
}

BillingRecordList<BillingDraft> BillingDashboardScreen::storedDraftsWithout(int slot) const
{
    std::vector<BillingRecordPtr<BillingDraft>> stored;
    for (const auto& [number, draft] : drafts_)
        if (number != slot && !draft.isEmpty())
            stored.push_back(std::make_shared<const BillingDraft>(draft.toStoredDraft()));
    return makeRecordList(std::move(stored));
}

std::optional<PaymentSplit> BillingDashboardScreen::collectPaidPayment(double total, double initialTip)
{
    QPointer<BillingDashboardScreen> self(this);
    const std::optional<PaidPaymentChoice> choice = showPaidPaymentModeDialog(this, total, initialTip);
    if (!choice)
        return std::nullopt;
    if (choice->mode == "cash")
        return cashPayment(total, choice->waiterTip);
    if (choice->mode != "upi" || !self)
        return std::nullopt;
    return showUpiPaymentSplitDialog(this, paidBillSplitInput(payableWithTip(total, choice->waiterTip),
                                                              choice->waiterTip));
}

std::optional<CreditBillSelection> BillingDashboardScreen::collectCreditBillSelection(double total)
{
    std::vector<BillingParty> borrowers;
    for (const BillingRecordPtr<BillingParty>& party : *store().parties)
        if (party && party->type == BillingPartyType::borrower)
            borrowers.push_back(*party);
    return showCreditBillDialog(this, total, borrowers);
}

bool BillingDashboardScreen::confirmSaveBill(const BillingBill& bill)
{
    // The save gives the bill the next number of the snapshot it runs on.
    // That is the number read now unless something asked for earlier takes
    // it first or replaces the store: another checkout still saving, or a
    // load or restore. Nothing new can be asked for while this modal question
    // is open, and the save is asked for as soon as it is answered.
    const bool numberKnown = savingBills_.empty() && !storeQueue_->isReading();
    return showSaveBillConfirmation(this, saveBillConfirmation(bill, slotLabel(int(bill.slotNumber)), numberKnown));
}

QFuture<bool> BillingDashboardScreen::saveSelectedBill(std::string_view status)
{
    if (refuseWhileStoreOpens())
        return readyFuture(false);
    const bool paid = status == BillingBillStatus::paid;
    const int slot = selectedSlot_;
    // The lines on the slot are still the bill being saved: checked out
    // again they would be sold twice.
    if (isSavingBill(slot)) {
        showSnackBar(this, qText(kBillBeingSavedMessage));
        return readyFuture(false);
    }
    const auto found = drafts_.find(slot);
    if (found == drafts_.end() || found->second.isEmpty()) {
        showSnackBar(this, qText(kAddItemBeforeSavingMessage));
        return readyFuture(false);
    }
    const BillingDateTime time = activeDateTimeNow();
    const QString actionText = paid ? QStringLiteral("save paid bill") : QStringLiteral("save credit bill");
    QPointer<BillingDashboardScreen> self(this);
    if (!requireClosedDayUnlock(time, actionText) || !self)
        return readyFuture(false);
    if (!requireStaffPermission(paid ? "savePaidBills" : "saveCreditBills", actionText) || !self)
        return readyFuture(false);

    // The dialogs read the draft as it stands now; it cannot change while
    // they are open.
    const BillDraft draft = drafts_.at(slot);
    std::optional<PaymentSplit> split;
    std::optional<BillingParty> party;
    if (paid) {
        split = collectPaidPayment(draft.total(), draft.waiterTip);
        if (!split || !self)
            return readyFuture(false);
    } else {
        std::optional<CreditBillSelection> selection = collectCreditBillSelection(draft.total());
        if (!selection || !self)
            return readyFuture(false);
        party = selection->party;
        split = selection->paymentSplit;
    }

    BillBuildOptions options;
    options.billNumber = store().nextBillNumber;
    options.slotNumber = slot;
    options.createdAt = time;
    if (split)
        options.tip = split->waiterTip;
    options.paymentSplit = split;
    options.creditParty = party;
    options.staffShift = activeStaffShift();
    const BillingBill bill = buildBillFromDraft(draft, status, options);
    if (!confirmSaveBill(bill) || !self)
        return readyFuture(false);
    if (isSavingBill(slot)) {
        showSnackBar(this, qText(kBillBeingSavedMessage));
        return readyFuture(false);
    }

    const int checkout = ++checkoutCount_;
    savingBills_[slot] = checkout;
    const auto endSaving = [this, slot, checkout] {
        const auto saving = savingBills_.find(slot);
        if (saving == savingBills_.end() || saving->second != checkout)
            return false;
        savingBills_.erase(saving);
        return true;
    };
    auto saved = std::make_shared<BillingRecordPtr<BillingBill>>();
    const std::vector<BillItem> lines = draft.items;
    QFuture<void> done = storeQueue_->save(
        [this, bill, lines, party, slot, saved](const BillingStoreSnapshot& latest) {
            CheckoutChange change = checkoutSnapshot(latest, bill, lines, party, storedDraftsWithout(slot));
            *saved = change.bill;
            return change.snapshot;
        },
        QStringLiteral("Bill"),
        [this, slot, saved, draft, endSaving] {
            // Settled before the next queued save runs, so a drafts save
            // started meanwhile cannot bring the sold bill back.
            settleSavedDraft(drafts_, slot, draft);
            endSaving();
            const int low = productsBelowCounterMinimum(store().products);
            showSnackBar(this, QString::fromStdString(checkoutSavedMessage(**saved, low)));
        });
    rebuild();
    // A failed save leaves the bill on its slot as it was, to check out
    // again.
    return savedFlag(std::move(done), this).then(this, [this, endSaving](bool ok) {
        // The result stays the save's, whatever the redraw meets.
        if (endSaving())
            toldOnFailure(this, "Checkout", [this] { rebuild(); })();
        return ok;
    });
}

// --- Borrower collection ---------------------------------------------------

std::vector<billing_parties::BorrowerCollectionOption> BillingDashboardScreen::collectableBorrowers() const
{
    return billing_parties::collectableBorrowers(store(), index());
}

double BillingDashboardScreen::borrowerOutstandingTotal(const BillingParty& borrower) const
{
    return index().borrowerOutstandingFor(borrower);
}

QFuture<bool> BillingDashboardScreen::saveCollection(const BillingCollection& collection, RefusedSave refused)
{
    QPointer<BillingDashboardScreen> self(this);
    if (!requireClosedDayUnlock(collection.date, qText(billing_parties::kSaveCollectionActionText)) || !self)
        return readyFuture(false);
    QFuture<void> done = storeQueue_->save(
        [collection](const BillingStoreSnapshot& latest) {
            return billing_parties::snapshotWithCollection(latest, collection);
        },
        QStringLiteral("Collection"));
    return savedFlag(std::move(done), this, refused);
}

QFuture<void> BillingDashboardScreen::openBorrowerCollectionFromHome()
{
    using namespace billing_parties;
    QPointer<BillingDashboardScreen> self(this);
    if (!requireStaffPermission(kCollectBorrowersPermissionKey, qText(kCollectBorrowersActionText)) || !self)
        return readyFuture();
    const std::vector<BorrowerCollectionOption> options = collectableBorrowers();
    if (options.empty()) {
        showSnackBar(this, qText(kNoCollectableBorrowerMessage));
        return readyFuture();
    }
    const std::optional<BorrowerCollectionOption> chosen = showBorrowerCollectionPickerDialog(this, options);
    if (!chosen || !self)
        return readyFuture();
    const double outstanding = borrowerOutstandingTotal(chosen->borrower);
    if (!(outstanding > 0)) {
        showSnackBar(this, QString::fromStdString(noOutstandingForMessage(chosen->borrower)));
        return readyFuture();
    }
    // The form saves the collection itself and closes once it is saved: a
    // refused save leaves it open with everything typed.
    const std::optional<BillingCollection> collection = showBorrowerCollectionDialog(
        this, chosen->borrower, outstanding, activeDateTimeNow(), [self](const BillingCollection& typed) {
            return self ? self->saveCollection(typed, RefusedSave::failsWithWords) : readyFuture(false);
        });
    if (!collection || !self)
        return readyFuture();
    showSnackBar(this, QString::fromStdString(collectedMessage(*collection)));
    return readyFuture();
}
