// The dashboard's operations on slots, the business date, alerts and the
// print overlay: each runs its dialog, then installs the outcome in one state
// change and stores what must survive a restart.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/business_date_widgets.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/shared/logic/stock_alerts.h"
#include "screens/billing_dashboard/controller/slot_operations.h"
#include "screens/billing_dashboard/controller/slot_settings_dialog.h"
#include "screens/billing_dashboard/shared/staff_permission_gate.h"
#include "screens/billing_dashboard/controller/stock_alerts_sheet.h"
#include "services/preferences/preference_store.h"
#include "models/billing_formatters.h"

#include <QPointer>

using namespace billing_dashboard_screen;

namespace {

// Callers pass an empty function for each callback their operation does not use. The ones they do
// pass capture the dashboard's this unguarded and are handed on as they are, so an operation must
// find isShown true before it calls them, above all after a dialog.
SlotOperationHooks slotOperationHooks(BillingDashboardScreen* dashboard,
                                      std::function<void(int)> setSelectedSlot,
                                      std::function<void(const SlotNames&)> saveSlotNames,
                                      std::function<void(const SlotDraftsChange&)> applyDrafts)
{
    QPointer<BillingDashboardScreen> self(dashboard);
    SlotOperationHooks hooks;
    // Turns false once the dashboard is destroyed. It tells whether the object still exists, not
    // whether its window is visible.
    hooks.isShown = [self] { return !self.isNull(); };
    hooks.requireStaffPermission = [self](std::string_view key, const QString& actionText) {
        return self && self->requireStaffPermission(key, actionText);
    };
    hooks.setSelectedSlot = std::move(setSelectedSlot);
    hooks.saveSlotNames = std::move(saveSlotNames);
    hooks.applyDrafts = std::move(applyDrafts);
    return hooks;
}

} // namespace

void BillingDashboardScreen::selectSlot(int slot)
{
    // Both ends are accepted: with 8 slots, 0 to 8 pass, while -1 and 9 are ignored without a
    // message.
    if (slot < 0 || slot > slotCount())
        return;
    billing_dashboard_screen::selectSlot(this, slot, businessPreset_,
                                         slotOperationHooks(
                                             this,
                                             [this](int selected) {
                                                 // The selection changes inside the callback and not
                                                 // before the call, so it stays as it was if the
                                                 // operation ends without choosing a slot.
                                                 selectedSlot_ = selected;
                                                 showSelectedSlot();
                                             },
                                             {}, {}));
}

void BillingDashboardScreen::renameSlot(int slot)
{
    // The operation works from this state and hands its outcome back through the hook, so the
    // members stay unchanged until the hook runs.
    const SlotOperationState state{slotCount(), selectedSlot_, slotLayout_.names, businessPreset_, drafts_};
    billing_dashboard_screen::renameSlot(
        this, slot, state,
        slotOperationHooks(this, {},
                           [this](const SlotNames& names) {
                               // The slot keeps the label the next start
                               // finds stored.
                               if (!PreferenceStore::instance()->setString(kSlotNamesPreferenceKey,
                                                                           encodeSlotNames(names))) {
                                   showSnackBar(this, QString::fromStdString(slotNameNotSavedMessage(businessPreset_)));
                                   return;
                               }
                               // Just the names are replaced; the rest of slotLayout_ stays as it
                               // was. They are set before rebuild so that it draws the new labels.
                               slotLayout_.names = names;
                               rebuild();
                           },
                           {}));
}

// Returns true when the operation must stop, with the message already shown, so a caller simply
// returns.
bool BillingDashboardScreen::refuseWhileBillsAreSaved()
{
    // Moving lines between slots now could carry a bill being saved to a
    // slot it would be checked out from again.
    if (savingBills_.empty())
        return false;
    showSnackBar(this, dialog_kit::qText(kBillsBeingSavedMessage));
    return true;
}

void BillingDashboardScreen::mergeSelectedSlot()
{
    // The store is asked about first, and the second check is skipped if that one refuses. Both
    // come before the state is gathered, so no dialog opens for an operation that cannot proceed.
    if (refuseWhileStoreOpens() || refuseWhileBillsAreSaved())
        return;
    const SlotOperationState state{slotCount(), selectedSlot_, slotLayout_.names, businessPreset_, drafts_};
    const auto applyDrafts = [this](const SlotDraftsChange& change) {
        // Drafts and selection come from one change and are both set before rebuild, which would
        // otherwise draw the new drafts with the old selection. persistDrafts comes last, once
        // drafts_ holds the new arrangement.
        drafts_ = change.drafts;
        selectedSlot_ = change.selectedSlot;
        rebuild();
        persistDrafts();
    };
    billing_dashboard_screen::mergeSelectedSlot(this, state, slotOperationHooks(this, {}, {}, applyDrafts));
}

void BillingDashboardScreen::shiftSelectedSlot()
{
    if (refuseWhileStoreOpens() || refuseWhileBillsAreSaved())
        return;
    const SlotOperationState state{slotCount(), selectedSlot_, slotLayout_.names, businessPreset_, drafts_};
    // Takes the same steps in the same order as the merge: both members, then the redraw, then the
    // stored drafts. A change to one of the two functions most likely belongs in the other too.
    const auto applyDrafts = [this](const SlotDraftsChange& change) {
        drafts_ = change.drafts;
        selectedSlot_ = change.selectedSlot;
        rebuild();
        persistDrafts();
    };
    billing_dashboard_screen::shiftSelectedSlot(this, state, slotOperationHooks(this, {}, {}, applyDrafts));
}

void BillingDashboardScreen::saveBusinessPreset(const std::string& key)
{
    // An empty target ends the call before the user is asked for a permission.
    const std::optional<std::string> target = businessPresetChangeTarget(businessPreset_, key);
    if (!target)
        return;
    QPointer<BillingDashboardScreen> self(this);
    // The size is passed along because a string view need not end in a null character.
    const QString actionText =
        QString::fromUtf8(kBusinessPresetActionText.data(), qsizetype(kBusinessPresetActionText.size()));
    if (!requireStaffPermission(kBusinessPresetPermissionKey, actionText) || !self)
        return;

    // The store is saved before the preference: a failed save then leaves
    // the old preset everywhere, and no preset is in use that the product
    // log does not show. The queue has told the user of a failed save.
    const std::string oldKey = businessPreset_;
    const std::string newKey = *target;
    // The time is read at the request, so waiting behind other saves does not move the time given
    // to the change. The old key is likewise the one in use at the request.
    const BillingDateTime time = activeDateTimeNow();
    storeQueue_->saveWithoutIndex(
        [oldKey, newKey, time](const BillingStoreSnapshot& latest) {
            return snapshotWithBusinessPresetChange(latest, oldKey, newKey, time);
        },
        [this, newKey] {
            // If the preference cannot be written, businessPreset_ keeps the old key, so the
            // running dashboard agrees with what the next start will read.
            if (!PreferenceStore::instance()->setString(kBusinessPresetPreferenceKey, newKey)) {
                showSnackBar(this, QString::fromUtf8(kBusinessPresetNotStoredMessage.data(),
                                                     qsizetype(kBusinessPresetNotStoredMessage.size())));
                return;
            }
            businessPreset_ = newKey;
        });
}

void BillingDashboardScreen::openSlotSettings()
{
    QPointer<BillingDashboardScreen> self(this);
    const QString actionText =
        QStringLiteral("change %1 settings").arg(QString::fromStdString(businessPresetSlotTerm(businessPreset_)));
    if (!requireStaffPermission("changeSlotSettings", actionText) || !self)
        return;

    SlotSettingsDialogInput input;
    input.slotCount = slotCount();
    input.sections = slotSectionsForEditing(slotLayout_, businessPreset_);
    input.verticalSlots = verticalSlots_;
    // Without a device profile the dialog gets a default one, so it needs no case for a missing
    // profile.
    input.profile = deviceProfile_.value_or(DeviceCapabilityProfile{});
    input.businessPreset = businessPreset_;
    // self is tested before the result, since the dashboard may be destroyed while the dialog is
    // open. An empty result leaves everything as it was.
    const std::optional<SlotSettingsResult> result = showSlotSettingsDialog(this, input);
    if (!self || !result)
        return;

    // The plan is made after the dialog closes, from the layout, selection and drafts as they are
    // then. It changes no member itself: what to store, what to show and the slot to select come
    // back in one change.
    const SlotSettingsChange change =
        planSlotSettingsChange(slotLayout_, verticalSlots_, selectedSlot_, *result, drafts_, businessPreset_);
    switch (change.kind) {
    case SlotSettingsChange::Kind::Unchanged:
        return;
    case SlotSettingsChange::Kind::Refused:
        showSnackBar(this, QString::fromStdString(change.message));
        return;
    // Leaves the switch and goes on to the write; the other two kinds return, Unchanged silently
    // and Refused with the plan's message.
    case SlotSettingsChange::Kind::Apply:
        break;
    }
    // The four keys are one change, written whole or not at all; a failed
    // write leaves the stored settings and the dashboard as they were.
    if (!storeSlotLayout(change.stored, change.verticalSlots)) {
        showSnackBar(this, QString::fromStdString(slotSettingsNotSavedMessage(businessPreset_)));
        return;
    }
    // Reached once the settings are stored. Layout, orientation and selection are all set before
    // the one rebuild, so it never draws a mix of old and new settings.
    slotLayout_ = change.layout;
    verticalSlots_ = change.verticalSlots;
    selectedSlot_ = change.selectedSlot;
    rebuild();
}

// The picker's handler answers false both when the dashboard has gone and when the date could not
// be stored, so the picker can tell that the date was not taken.
void BillingDashboardScreen::openBillingDatePicker()
{
    QPointer<BillingDashboardScreen> self(this);
    billing_dashboard_screen::openBillingDatePicker(*gate_, activeBillingDate_, hasActiveBills(),
                                                    [self](const BillingDateTime& date) {
                                                        return self && self->saveActiveBillingDate(date);
                                                    });
}

bool BillingDashboardScreen::saveActiveBillingDate(const BillingDateTime& date)
{
    // The dashboard works on the date the next start finds stored.
    const BillingDateTime day = dateOnly(date);
    // The stored key and the member are made from the same day value, so the two agree. On failure
    // false is returned with the date unchanged and no message shown here; telling the user is
    // left to the caller.
    if (!PreferenceStore::instance()->setString(kActiveBillingDatePreferenceKey, billing_formatters::dateKey(day)))
        return false;
    activeBillingDate_ = day;
    rebuild();
    return true;
}

void BillingDashboardScreen::openAlertsSheet()
{
    // The alerts are worked out afresh at each opening, from the stored products together with the
    // drafts now open in the slots.
    showBillingAlertsSheet(this, billing_dashboard::billingAlerts(*store().products, drafts_));
}

void BillingDashboardScreen::setPrintProgress(bool inProgress, const QString& message)
{
    printInProgress_ = inProgress;
    // An empty message keeps the previous text. A call with true and "Printing bill", then one
    // with false and no text, ends the progress but leaves "Printing bill" in place.
    if (!message.isEmpty())
        printProgressMessage_ = message;
    rebuild();
}
