/*
 * Carries out the slot actions: select, rename, merge and shift. The functions keep no state of
 * their own: they read the state they are given, ask the user through dialogs, work out the new
 * names or drafts and hand these to a hook. The view may go away while a dialog is open, so
 * stillShown() is asked after each answer and before any hook that changes something.
 */
#include "screens/billing_dashboard/controller/slot_operations.h"

#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/slot_operation_dialogs.h"

namespace billing_dashboard_screen {

namespace {

bool stillShown(const SlotOperationHooks& hooks)
{
    // Without an isShown hook the view counts as shown.
    return !hooks.isShown || hooks.isShown();
}

void tell(QWidget* context, const std::string& message)
{
    showSnackBar(context, QString::fromStdString(message));
}

} // namespace

bool selectSlot(QWidget* context, int slot, std::string_view businessPreset, const SlotOperationHooks& hooks)
{
    Q_UNUSED(context);
    // An empty result means this slot needs no permission, and the selection goes straight on.
    if (const auto permission = slotSelectionPermission(slot, businessPreset)) {
        if (hooks.requireStaffPermission
            && !hooks.requireStaffPermission(permission->key, QString::fromStdString(permission->actionText)))
            return false;
    }
    if (!stillShown(hooks))
        return false;
    if (hooks.setSelectedSlot)
        hooks.setSelectedSlot(slot);
    return true;
}

void renameSlot(QWidget* context, int slot, const SlotOperationState& state, const SlotOperationHooks& hooks)
{
    // kTransferSlot and the numbers below it cannot be renamed.
    if (slot <= kTransferSlot)
        return;
    const auto current = state.slotNames.find(slot);
    const std::string currentLabel = current == state.slotNames.end() ? std::string() : current->second;
    const std::optional<std::string> answer = showSlotRenameDialog(context, slot, currentLabel, state.businessPreset);
    // No answer at all ends the action, but an empty string is an answer and goes on to
    // renamedSlotNames().
    if (!answer || !stillShown(hooks))
        return;
    if (hooks.saveSlotNames)
        hooks.saveSlotNames(renamedSlotNames(state.slotNames, slot, *answer));
}

void mergeSelectedSlot(QWidget* context, const SlotOperationState& state, const SlotOperationHooks& hooks)
{
    const int source = state.selectedSlot;
    if (!slotHoldsLines(state.drafts, source)) {
        tell(context, slotWithoutBillMessage(state.businessPreset));
        return;
    }
    const std::string sourceLabel = slotLabelFor(source, state.slotNames, state.businessPreset);
    const std::optional<int> target =
        showSlotTargetDialog(context, {mergeTargetTitle(sourceLabel), state.slotCount, source, state.slotNames,
                                       state.drafts, true, state.businessPreset});
    if (!target || !stillShown(hooks))
        return;
    const std::string targetLabel = slotLabelFor(*target, state.slotNames, state.businessPreset);
    // The second question is another wait, so the view is checked again after it.
    if (!confirmSlotMerge(context, sourceLabel, targetLabel) || !stillShown(hooks))
        return;
    // An empty result from mergeSlotDrafts() leaves the drafts as they are, without a message.
    if (const auto change = mergeSlotDrafts(state.drafts, source, *target); change && hooks.applyDrafts)
        hooks.applyDrafts(*change);
}

void shiftSelectedSlot(QWidget* context, const SlotOperationState& state, const SlotOperationHooks& hooks)
{
    const int source = state.selectedSlot;
    if (!slotHoldsLines(state.drafts, source)) {
        tell(context, slotWithoutBillMessage(state.businessPreset));
        return;
    }
    const std::string sourceLabel = slotLabelFor(source, state.slotNames, state.businessPreset);
    const std::optional<int> target =
        showSlotTargetDialog(context, {shiftTargetTitle(sourceLabel), state.slotCount, source, state.slotNames,
                                       state.drafts, false, state.businessPreset});
    if (!target || !stillShown(hooks))
        return;
    // Shifting needs a target without lines; for one that holds lines the user is pointed to
    // merging and nothing changes.
    if (slotHoldsLines(state.drafts, *target)) {
        tell(context, useMergeForActiveTargetMessage(state.businessPreset));
        return;
    }
    if (const auto change = shiftSlotDrafts(state.drafts, source, *target); change && hooks.applyDrafts)
        hooks.applyDrafts(*change);
}

} // namespace billing_dashboard_screen
