/*
 * Walks the user through changing how a saved bill was paid, as a chain of modal questions that
 * ends in one asynchronous save. runPaymentSwap turns the chosen payment type into a target,
 * compares it with the bill, asks for confirmation and builds the changed bill; saveSwappedBill
 * then hands it to the updateBill callback and reports success. Nothing is handed over for saving
 * before the last step, so stopping earlier needs no undo. Modal dialogs run their own event loop,
 * in which the page can be destroyed, so it is held in a QPointer and tested again after each
 * question.
 */
#include "screens/billing_dashboard/bills/payment_swap_flow.h"

#include "components/snack_bar.h"
#include "screens/billing_dashboard/bills/bills_guides.h"
#include "screens/billing_dashboard/bills/bills_view_kit.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/payment_dialogs.h"
#include "screens/billing_dashboard/shared/borrower_picker_dialog.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace billing_bills {

namespace {

namespace kit = billing_dashboard_screen::dialog_kit;

using view_kit::qs;

QWidget* dialogParent(QWidget* page)
{
    return page ? page->window() : nullptr;
}

// The save outlives this call, so the continuation shares ownership of the bill for its message
// and holds the page weakly. The page is also the continuation's context object, which makes it
// run in the page's thread, where widgets may be used.
void saveSwappedBill(QPointer<QWidget> page, std::shared_ptr<const BillingBill> swapped,
                     const std::optional<BillingParty>& newBorrower, const PaymentSwapCalls& calls)
{
    calls.updateBill(*swapped, newBorrower).then(page.data(), [page, swapped](QFuture<bool> done) {
        bool saved = false;
        try {
            // result() rethrows whatever the save failed with; saved then stays false and no
            // success message appears.
            saved = done.result();
        } catch (...) {
            // The store queue has told the user why.
        }
        if (saved && page)
            showSnackBar(page, qs(paymentSwappedMessage(*swapped)));
    });
}

} // namespace

std::optional<PaymentSwapChoice> showPaymentSwapChoiceDialog(QWidget* parent, const BillingBill& bill)
{
    // Must stay in the order of the buttons below, because the chosen index is looked up here: the
    // third button, "Split Cash / UPI", gives index 2 and so PaymentSwapChoice::split.
    static constexpr PaymentSwapChoice kChoices[] = {PaymentSwapChoice::cash, PaymentSwapChoice::upi,
                                                     PaymentSwapChoice::split, PaymentSwapChoice::credit};
    const std::optional<std::size_t> chosen = kit::chooseOne(
        parent, "paymentSwapChoiceDialog", qs(paymentSwapTitle(bill)), "paymentSwapCurrent",
        qs(paymentSwapCurrentLine(bill)),
        {{"paymentSwapCashButton", QStringLiteral("Cash"), true},
         {"paymentSwapUpiButton", QStringLiteral("UPI")},
         {"paymentSwapSplitButton", QStringLiteral("Split Cash / UPI")},
         {"paymentSwapCreditButton", QStringLiteral("Credit / Unpaid")}},
        "paymentSwapCancelButton");
    if (!chosen)
        return std::nullopt;
    return kChoices[*chosen];
}

bool confirmPaymentSwap(QWidget* parent, const BillingBill& bill, const PaymentSwapTarget& target)
{
    QDialog dialog(parent);
    QVBoxLayout* column =
        kit::prepareDialog(dialog, "paymentSwapConfirmDialog", QStringLiteral("Confirm payment swap"), 380);
    column->addWidget(
        kit::label(&dialog, "paymentSwapConfirmText", qs(paymentSwapConfirmationText(bill, target))));
    QPushButton* swap = kit::addCancelAndSave(dialog, column, "paymentSwapConfirmCancelButton",
                                              "paymentSwapConfirmButton", QStringLiteral("Swap"));
    // Accepting the dialog is what makes this function return true; Escape or closing the window
    // rejects it and gives false.
    QObject::connect(swap, &QPushButton::clicked, &dialog, &QDialog::accept);
    return dialog.exec() == QDialog::Accepted;
}

// Both references are used across several nested event loops, so the caller has to keep the bill
// and the calls alive until this returns.
void runPaymentSwap(QWidget* pageWidget, const BillingBill& bill, const PaymentSwapCalls& calls)
{
    QPointer<QWidget> page(pageWidget);
    // Tested before the permission, so guide mode neither asks for it nor opens a swap dialog.
    if (calls.guideMode) {
        if (calls.showGuide)
            calls.showGuide(paymentSwapGuide());
        return;
    }
    // The page is tested after the permission callback has returned, not before. Unlike showGuide,
    // this callback is not tested for being empty, so it must be set.
    if (!calls.requireStaffPermission(kSwapBillsPermissionKey, kit::qText(kSwapBillsActionText)) || !page)
        return;
    const std::optional<PaymentSwapChoice> choice = showPaymentSwapChoiceDialog(dialogParent(page), bill);
    if (!choice || !page)
        return;

    PaymentSwapTarget target;
    switch (*choice) {
    case PaymentSwapChoice::cash:
        target = cashSwapTarget(bill);
        break;
    case PaymentSwapChoice::upi:
        target = upiSwapTarget(bill);
        break;
    case PaymentSwapChoice::split: {
        const std::optional<billing_home::PaymentSplit> split = billing_home::showUpiPaymentSplitDialog(
            dialogParent(page), billing_home::paidBillSplitInput(paymentSwapPayable(bill), bill.waiterTip));
        if (!split || !page)
            return;
        target = splitSwapTarget(split->cashAmount, split->upiAmount);
        break;
    }
    case PaymentSwapChoice::credit: {
        // The picker gets a filtered copy, so parties of other types cannot be chosen as the one
        // who owes the bill.
        std::vector<BillingParty> borrowers;
        for (const BillingParty& party : calls.parties)
            if (party.type == BillingPartyType::borrower)
                borrowers.push_back(party);
        const std::optional<BillingParty> borrower =
            billing_parties::showBorrowerPickerDialog(dialogParent(page), borrowers);
        if (!borrower || !page)
            return;
        target = creditSwapTarget(*borrower);
        break;
    }
    }

    // Comes before the confirmation, so an unchanged payment is neither confirmed nor saved again.
    if (hasSamePayment(bill, target)) {
        showSnackBar(page, kit::qText(kSamePaymentMessage));
        return;
    }
    if (!confirmPaymentSwap(dialogParent(page), bill, target) || !page)
        return;

    auto swapped = std::make_shared<const BillingBill>(swappedBill(bill, target, BillingDateTime::now()));
    // A borrower whose id matches none of the given parties came from the picker. The test of
    // target.borrower stands first because the search dereferences it.
    const bool newBorrower =
        target.borrower && std::none_of(calls.parties.begin(), calls.parties.end(), [&](const BillingParty& party) {
            return party.id == target.borrower->id;
        });
    // A borrower added in the picker is stored with the bill that names it,
    // in one save and only once every question has been answered.
    saveSwappedBill(page, swapped, newBorrower ? target.borrower : std::nullopt, calls);
}

} // namespace billing_bills
