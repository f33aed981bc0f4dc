#pragma once

#include "screens/billing_dashboard/shared/logic/staff_permissions.h"
#include "models/billing_date_time.h"
#include "services/billing_store/billing_store_snapshot.h"
#include "services/shell/security_service.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace billing_dashboard_screen {

// The dashboard's door keeper: every protected action asks it first. It
// follows the steps of StaffAccess, opens the admin PIN prompt when one is
// needed, resets a forgotten admin PIN through the store owner's account,
// saves the admin settings and guards closed business days.
//
// The dialogs are modal, so the checks answer synchronously. The gate shows
// its own refusals as snack bars on `context`. It must not outlive `context`
// (the dashboard owns it); when the dashboard goes away while a dialog is
// open, every check answers false and changes nothing.
class StaffPermissionGate
{
public:
    // What the gate needs of the outside world.
    struct Calls
    {
        // The signed-in owner's e-mail, none without a session.
        std::function<QFuture<std::optional<std::string>>()> signedInEmail;
        // Proves the owner of this PC's store by the account's e-mail and
        // password, leaving the PC's saved session as it is.
        std::function<QFuture<PinRecoveryResult>(const std::string& email, const std::string& password)> verifyOwner;
        // Puts a "security_changed" product log with these details first in
        // the store and saves it through the dashboard's common save. May
        // throw when the store cannot be saved.
        std::function<void(const std::string& details)> addSecurityChangeLog;
        // The admin settings were saved: the dashboard rebuilds its admin
        // button.
        std::function<void()> settingsChanged;
    };

    // signedInEmail and verifyOwner (verifyOwnerOfThisStore) from
    // SecurityService; the dashboard fills in the other two.
    static Calls securityServiceCalls();

    StaffPermissionGate(QWidget* context, StaffAccess& access, Calls calls);

    QWidget* context() const { return context_; }
    StaffAccess& access() const { return access_; }

    // May the action go ahead? True at once when admin control is off, when
    // the key is allowed, or (with rememberForSession) when it was granted
    // earlier in this session; otherwise the admin PIN decides, and with
    // rememberForSession a grant holds until the settings are next saved.
    bool requireStaffPermission(std::string_view key, std::string_view actionText, bool rememberForSession = false);

    // Admin access for `actionText`: true when admin control is off; refused
    // with "Set an admin PIN first." when no PIN is stored; otherwise the
    // admin PIN prompt decides. A plain PIN of older data that matches is
    // stored as its digest from then on.
    bool requireAdminAccess(std::string_view actionText);

    // Opens the PIN reset form over `dialogParent` (the context when null)
    // with the signed-in owner's e-mail. On a verified owner the new PIN is
    // saved with admin control on and the permissions kept, the security log
    // is written, and the snack bar "Admin PIN reset. Owner access
    // unlocked." shows. Answers whether the PIN was reset.
    QFuture<bool> recoverAdminPinWithOwnerPassword(QWidget* dialogParent = nullptr);

    // Writes the three admin settings in one write, all or none; `newPin`
    // empty (after trimming) keeps the stored PIN, anything else is stored
    // as its digest.
    // Then the access takes the new values, every session grant is dropped,
    // and the snack bar shows `successMessage`, or by the new flag "Admin
    // control enabled." / "Admin control off." when none is given (an empty
    // message shows nothing). False, with the access unchanged, when the
    // preferences could not be written.
    bool saveAdminSettings(bool enabled, const std::string& newPin, const StaffPermissionMap& permissions,
                           const std::optional<std::string>& successMessage = std::nullopt);

    // The admin button: admin access first while admin control is on, then
    // the settings dialog, whose result is saved.
    void openAdminSettingsDialog();

    // The guard of every dated save. True when the day of `dateTime` is not
    // closed. A closed day needs the permission "unlockClosedDay" (kept for
    // the session) with "<action> on closed day <date>"; without admin
    // control no one may change it. Refusals show their snack bar.
    bool requireClosedDayUnlock(const BillingStoreSnapshot& store, const BillingDateTime& dateTime,
                                std::string_view actionText);

private:
    QFuture<std::optional<std::string>> verifyOwnerAndResetPin(const std::string& email, const std::string& password,
                                                               const std::string& newPin);
    void upgradeStoredPin(const std::string& pin);

    QPointer<QWidget> context_;
    StaffAccess& access_;
    Calls calls_;
};

} // namespace billing_dashboard_screen
