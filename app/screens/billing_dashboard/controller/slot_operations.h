#pragma once

#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QWidget;

// The four slot operations of the dashboard: select, rename, merge and
// shift. They run the dialogs and report refusals as snack bars; every
// change goes back to the controller through its hooks, which install it in
// one state change and store it. Rename, merge and shift ask no permission
// and ignore the closed-day lock; only selecting the transfer slot needs
// "useGtc".
namespace billing_dashboard_screen {

// What the operations read of the controller when they start.
struct SlotOperationState
{
    int slotCount = kDefaultSlotCount;
    int selectedSlot = 1;
    SlotNames slotNames;
    std::string businessPreset = "general";
    billing_home::BillDraftMap drafts;
};

struct SlotOperationHooks
{
    // Whether the dashboard is still shown. After a dialog, the rest of an
    // operation runs only while it is; none counts as shown.
    std::function<bool()> isShown;
    // The staff permission check: true lets the action go ahead.
    std::function<bool(std::string_view key, const QString& actionText)> requireStaffPermission;
    // Makes the slot the selected one.
    std::function<void(int slot)> setSelectedSlot;
    // Writes billingSlotNames, then (still shown) installs the labels.
    std::function<void(const SlotNames& names)> saveSlotNames;
    // Installs the drafts and the selected slot in one state change, then
    // stores the drafts (so a stored draft of an emptied slot disappears).
    std::function<void(const SlotDraftsChange& change)> applyDrafts;
};

// Selects a slot; the transfer slot asks for "useGtc" first. True when the
// selection was made (also when it did not change).
bool selectSlot(QWidget* context, int slot, std::string_view businessPreset, const SlotOperationHooks& hooks);

// Asks for the slot's label; a blank answer removes it, any other is stored
// trimmed. The transfer slot carries no label and is never renamed.
void renameSlot(QWidget* context, int slot, const SlotOperationState& state, const SlotOperationHooks& hooks);

// Merges the selected slot's bill into another slot that holds one, after a
// confirmation; the target is selected afterwards.
void mergeSelectedSlot(QWidget* context, const SlotOperationState& state, const SlotOperationHooks& hooks);

// Moves the selected slot's bill to a slot without lines; the target is
// selected afterwards.
void shiftSelectedSlot(QWidget* context, const SlotOperationState& state, const SlotOperationHooks& hooks);

} // namespace billing_dashboard_screen
