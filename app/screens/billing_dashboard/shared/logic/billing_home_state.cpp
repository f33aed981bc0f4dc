/*
 * Works out the billing home page's slot figures from its drafts and keeps the rail's start
 * position within the range the slot count allows.
 */
#include "screens/billing_dashboard/shared/logic/billing_home_state.h"

#include <algorithm>

namespace billing_home {

BillingHomeSlotSummary billingHomeSlotSummary(const BillDraftMap& drafts)
{
    BillingHomeSlotSummary summary;
    for (const auto& [slot, draft] : drafts) {
        if (slot < 1)
            continue;
        // Added before the empty check, so an empty draft still passes through the sum but is
        // counted in neither bill count.
        summary.openBillsTotal += draft.total();
        if (draft.isEmpty())
            continue;
        if (draft.estimatePrinted)
            ++summary.estimateBillCount;
        else
            ++summary.runningBillCount;
    }
    return summary;
}

BillDraft BillingHomeInputs::selectedDraft() const
{
    const auto found = drafts.find(selectedSlot);
    if (found == drafts.end())
        return BillDraft(selectedSlot);
    return found->second;
}

int BillingHomeInputs::maxReverseLStartIndex() const
{
    return std::max(0, slotCount - kReverseLVisibleSlots);
}

bool BillingHomeState::scrollReverseL(int step, int maxStart)
{
    if (step == 0)
        return false;
    // From start 3, a step of 4 with maxStart 5 stops at 5.
    const int start = std::clamp(reverseLStart + step, 0, std::max(0, maxStart));
    if (start == reverseLStart)
        return false;
    // Step is not 0 here, so below 1 means backwards.
    reverseLDirection = step < 1 ? -1 : 1;
    reverseLStart = start;
    return true;
}

void BillingHomeState::applyInputs(const BillingHomeInputs& inputs)
{
    reverseLStart = std::min(reverseLStart, inputs.maxReverseLStartIndex());
}

} // namespace billing_home
