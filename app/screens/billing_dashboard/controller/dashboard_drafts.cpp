// The dashboard's edits of the open bills: each changes the draft in memory
// at once, then stores every open bill through the store queue.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/home/logic/draft_edits.h"
#include "services/billing_store/billing_store_service.h"

#include <QPointer>

using namespace billing_home;
using billing_dashboard_screen::readyFuture;
using billing_dashboard_screen::dialog_kit::qText;

// An edit passes its guards, changes a draft in drafts_ and ends in applyDraftEdit, which redraws
// and hands back the future of the drafts save. Drafts are keyed by slot, and the edits work on
// selectedSlot_. A refused edit returns a ready future and leaves the draft alone.
BillDraft& BillingDashboardScreen::draftFor(int slot)
{
    // The first argument is the key and the second builds the draft: a missing slot 3 gets
    // BillDraft(3), while a draft already there is returned unchanged.
    return drafts_.try_emplace(slot, slot).first->second;
}

// The redraw comes first, so the edit shows without waiting for the store. Cancel logs go into the
// same persistDrafts call as the drafts they explain.
QFuture<void> BillingDashboardScreen::applyDraftEdit(BillingRecordList<BillingKotCancelLog> kotCancelLogs)
{
    rebuild();
    return persistDrafts(std::move(kotCancelLogs));
}

QFuture<void> BillingDashboardScreen::addItemToSelectedSlot(const BillItem& item, std::string_view source)
{
    if (refuseWhileStoreOpens())
        return readyFuture();
    draftFor(selectedSlot_).addItem(item, source);
    return applyDraftEdit();
}

QFuture<void> BillingDashboardScreen::changeSelectedSlotItemQuantity(int index, int delta)
{
    if (refuseWhileStoreOpens())
        return readyFuture();
    const auto found = drafts_.find(selectedSlot_);
    if (found == drafts_.end())
        return readyFuture();

    // Worked out before changeQuantity, while the draft still holds the quantities from before the
    // step.
    std::optional<BillingKotCancelLog> log = kotCancelLogForStep(found->second, index, delta);
    // A log with a generated quantity of 0 asks for no permission, yet it is still stamped and
    // stored below.
    if (log && log->generatedQuantity > 0) {
        // Units the kitchen already has are a cancellation, not a correction.
        QPointer<BillingDashboardScreen> self(this);
        const bool allowed = requireStaffPermission(kCancelKotItemsPermissionKey, qText(kCancelKotItemsActionText));
        if (!self || !allowed)
            return readyFuture();
    }
    // The permission prompt may have let other edits run: look the draft up
    // again.
    const auto draft = drafts_.find(selectedSlot_);
    if (draft == drafts_.end())
        return readyFuture();
    draft->second.changeQuantity(index, delta);
    // A slot without lines keeps no draft. The iterator is dead after the erase, so nothing below
    // uses it.
    if (draft->second.isEmpty())
        drafts_.erase(draft);

    BillingRecordList<BillingKotCancelLog> logs;
    if (log) {
        log->id = BillingStoreService::newId();
        log->time = activeDateTimeNow();
        log->slotNumber = selectedSlot_;
        logs = makeRecordList<BillingKotCancelLog>({std::make_shared<const BillingKotCancelLog>(*log)});
    }
    return applyDraftEdit(std::move(logs));
}

QFuture<void> BillingDashboardScreen::updateSelectedSlotDiscount(std::string_view discountType, double discountValue)
{
    if (refuseWhileStoreOpens())
        return readyFuture();
    // A value of 0 skips the prompt, so taking a discount off needs no permission.
    if (discountValue > 0) {
        QPointer<BillingDashboardScreen> self(this);
        const bool allowed =
            requireStaffPermission(kApplyDiscountPermissionKey, qText(kApplyDiscountActionText), true);
        if (!self || !allowed)
            return readyFuture();
    }
    // Looked up only after the prompt, so no draft reference is held while other edits may run.
    draftFor(selectedSlot_).setDiscount(discountType, discountValue);
    return applyDraftEdit();
}
