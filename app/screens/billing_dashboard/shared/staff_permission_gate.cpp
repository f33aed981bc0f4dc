/*
 * Decides whether a protected action may go ahead, asking for the admin PIN when StaffAccess
 * cannot settle it alone. The closed-day check leads into the permission check, and that into the
 * admin access check with its modal prompt. From the prompt the owner can start a PIN reset, which
 * passes through two futures and ends in the same saving step as the settings dialog. Settings go
 * to the preference store first and reach the shared StaffAccess only once that write has worked.
 * The dashboard can close while a modal dialog is open, so a QPointer taken beforehand is tested
 * before members are used again.
 */
#include "screens/billing_dashboard/shared/staff_permission_gate.h"

#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/admin_dialogs.h"
#include "services/pin_attempt_limit.h"
#include "services/pin_digest.h"
#include "services/preferences/preference_store.h"
#include "utils/text_utils.h"
#include "components/told_failure.h"

#include <QDebug>

#include <exception>

namespace billing_dashboard_screen {

namespace {

QString toQString(std::string_view text)
{
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// Only the two account calls are set here. The other two stay empty, which the gate allows: it
// tests each one before calling it.
StaffPermissionGate::Calls StaffPermissionGate::securityServiceCalls()
{
    Calls calls;
    calls.signedInEmail = &SecurityService::getSignedInEmailAsync;
    calls.verifyOwner = &SecurityService::verifyOwnerOfThisStore;
    return calls;
}

// The access is held by reference, not copied, so the caller's object has to outlive the gate and
// sees every change made here.
StaffPermissionGate::StaffPermissionGate(QWidget* context, StaffAccess& access, Calls calls)
    : context_(context), access_(access), calls_(std::move(calls))
{
}

// Works in two stages: permissionStep may grant at once, and any other answer falls through to the
// admin PIN. A grant from the second stage is reported back to the access, so that a later call
// with the same key can be answered by the first stage when rememberForSession is set.
bool StaffPermissionGate::requireStaffPermission(std::string_view key, std::string_view actionText,
                                                 bool rememberForSession)
{
    if (access_.permissionStep(key, rememberForSession) == StaffAccess::PermissionStep::granted)
        return true;
    // Kept on the stack: the gate itself goes with the dashboard if it
    // closes while the prompt is open.
    const QPointer<QWidget> guard = context_;
    const bool granted = requireAdminAccess(actionText);
    // With the dashboard gone, access_ may no longer be touched, so even a correct PIN ends as a
    // refusal here.
    if (!guard)
        return false;
    if (granted)
        access_.adminAccessGranted(key, rememberForSession);
    return granted;
}

bool StaffPermissionGate::requireAdminAccess(std::string_view actionText)
{
    // The first two cases answer without a dialog; only askPin leaves the switch and goes on to
    // the prompt.
    switch (access_.adminAccessStep()) {
    case StaffAccess::AdminAccessStep::granted:
        return true;
    case StaffAccess::AdminAccessStep::noPin:
        showSnackBar(context_, toQString(kSetAdminPinFirstMessage));
        return false;
    case StaffAccess::AdminAccessStep::askPin:
        break;
    }
    const QPointer<QWidget> guard = context_;
    const AdminPinPromptResult prompt =
        AdminPinDialog::show(context_, toQString(actionText), access_.adminPin(),
                             [this](QWidget* promptDialog) { return recoverAdminPinWithOwnerPassword(promptDialog); });
    if (!guard)
        return false;
    // The upgrade needs the PIN as typed, which is at hand only now that the prompt has matched
    // it. Its outcome does not change the answer: access stays granted even if the digest cannot
    // be stored.
    if (prompt.granted && prompt.needsUpgrade)
        upgradeStoredPin(prompt.matchedPin);
    return prompt.granted;
}

void StaffPermissionGate::upgradeStoredPin(const std::string& pin)
{
    // Only a plain value of older data is replaced; a reset meanwhile has
    // already stored a digest.
    if (!pin_digest::isPlainPinValue(text_utils::trim(access_.adminPin())))
        return;
    const std::optional<std::string> digest = pin_digest::makePinDigest(pin);
    if (!digest) {
        qDebug() << "Admin PIN upgrade failed: the digest could not be made";
        return;
    }
    // The file is written before the access is changed. If the write fails, both keep the plain
    // value and the next matching prompt can try again.
    if (!PreferenceStore::instance()->setString(kAdminPinPreferenceKey, *digest)) {
        qDebug() << "Admin PIN upgrade failed: the preference file could not be written";
        return;
    }
    access_.replaceStoredAdminPin(*digest);
}

// Chains the e-mail lookup to the reset form. The form is opened over the prompt that asked for
// it, or over the context when no dialog is given; with neither there is nothing to show it on,
// and the answer is false at once.
QFuture<bool> StaffPermissionGate::recoverAdminPinWithOwnerPassword(QWidget* dialogParent)
{
    QWidget* parent = dialogParent ? dialogParent : context_.data();
    if (!parent)
        return QtFuture::makeReadyFuture(false);
    // A call that throws straight away is turned into a failed future, so both kinds of failure
    // arrive at the one catch in the continuation.
    QFuture<std::optional<std::string>> lookup;
    try {
        lookup = calls_.signedInEmail ? calls_.signedInEmail()
                                      : QtFuture::makeReadyFuture(std::optional<std::string>());
    } catch (...) {
        lookup = QtFuture::makeExceptionalFuture<std::optional<std::string>>(std::current_exception());
    }
    // Continues only while the parent (and so the dashboard) is still shown.
    return lookup.then(parent, toldOnFailure(parent, "Admin PIN reset", [this, parent](
                                                                           QFuture<std::optional<std::string>> answer) {
        std::optional<std::string> email;
        try {
            // Rethrows whatever the lookup failed with. The e-mail then stays unset and the form
            // opens with an empty field.
            email = answer.result();
        } catch (const std::exception&) {
            // Without a known session the owner types the e-mail.
        }
        // The context is watched rather than the parent, because the parent may be just the PIN
        // prompt, while the gate lives and dies with the dashboard.
        const QPointer<QWidget> guard = context_;
        const bool reset = AdminPinRecoveryDialog::show(
            parent, email ? QString::fromStdString(*email) : QString(),
            [this](const std::string& ownerEmail, const std::string& password, const std::string& newPin) {
                return verifyOwnerAndResetPin(ownerEmail, password, newPin);
            });
        if (!guard)
            return false;
        if (reset)
            showSnackBar(context_, toQString(kAdminPinResetMessage));
        return reset;
    }, false));
}

// Checks the owner's account and then saves the new PIN. The future holds no value on success and
// a message on failure, so a caller must read an empty optional as "PIN reset".
QFuture<std::optional<std::string>> StaffPermissionGate::verifyOwnerAndResetPin(const std::string& email,
                                                                                const std::string& password,
                                                                                const std::string& newPin)
{
    if (!context_)
        return QtFuture::makeReadyFuture(std::optional<std::string>(kOwnerVerificationFailedMessage));
    QFuture<PinRecoveryResult> check;
    try {
        check = calls_.verifyOwner ? calls_.verifyOwner(email, password)
                                   : QtFuture::makeReadyFuture(PinRecoveryResult::failed(
                                         std::string(kOwnerVerificationFailedMessage)));
    } catch (...) {
        check = QtFuture::makeExceptionalFuture<PinRecoveryResult>(std::current_exception());
    }
    // The e-mail and PIN are captured by value, since the references passed in may be gone when
    // the answer arrives. Using the context as receiver drops the continuation if the dashboard is
    // destroyed first.
    return check.then(context_.data(), [this, email, newPin](QFuture<PinRecoveryResult> answer) {
        PinRecoveryResult result;
        try {
            result = answer.result();
        } catch (const std::exception&) {
            result = PinRecoveryResult::failed(std::string(kOwnerVerificationFailedMessage));
        }
        // A missing or empty message is replaced by the general one, so a refusal always carries
        // text.
        if (!result.success)
            return std::optional<std::string>(result.message && !result.message->empty()
                                                  ? *result.message
                                                  : std::string(kOwnerVerificationFailedMessage));
        // The empty message: the reset has a snack bar of its own.
        if (!saveAdminSettings(true, newPin, access_.permissions(), std::string()))
            return std::optional<std::string>(kAdminPinNotSavedMessage);
        if (calls_.addSecurityChangeLog) {
            // The PIN is reset either way; a store that cannot be saved only
            // loses the log line.
            try {
                calls_.addSecurityChangeLog(adminPinResetLogDetails(email));
            } catch (const std::exception& error) {
                qDebug() << "Admin PIN reset log failed:" << error.what();
            }
        }
        return std::optional<std::string>();
    });
}

// Everything that can fail comes first: making the digest, then the single write. An early return
// therefore leaves the access, the counted misses and the snack bar untouched.
bool StaffPermissionGate::saveAdminSettings(bool enabled, const std::string& newPin,
                                            const StaffPermissionMap& permissions,
                                            const std::optional<std::string>& successMessage)
{
    const StaffPermissionMap normalized = normalizeStaffPermissions(permissions);
    // Spaces around the PIN do not count: " 1234 " is stored as the digest of "1234", while "   "
    // becomes empty and keeps the stored PIN.
    const std::string pin = text_utils::trim(newPin);
    std::optional<std::string> digest;
    if (!pin.empty()) {
        digest = pin_digest::makePinDigest(pin);
        if (!digest) {
            qDebug() << "Admin settings save failed: the PIN digest could not be made";
            return false;
        }
    }
    // One write: admin control is never turned on with the PIN or the
    // permissions of before.
    std::vector<std::pair<std::string_view, BillingJson>> values = {{kAdminEnabledPreferenceKey, enabled}};
    // Without a new PIN its key is left out of the write, so the stored value is not overwritten
    // with an empty one.
    if (digest)
        values.emplace_back(kAdminPinPreferenceKey, *digest);
    values.emplace_back(kStaffPermissionsPreferenceKey, encodeStaffPermissions(normalized));
    if (!PreferenceStore::instance()->setValues(values)) {
        qDebug() << "Admin settings save failed: the preference file could not be written";
        return false;
    }
    // A new PIN, set by the owner or after the owner account was proved,
    // starts without the old one's misses.
    if (digest)
        PinAttemptLimit::adminPin().clear();
    // The access gets the same normalized permissions that were written, and its own PIN back when
    // no new one was given, so memory and file agree.
    access_.applySettings(enabled, digest ? *digest : access_.adminPin(), normalized);
    if (const std::optional<std::string> message = adminSettingsSavedMessage(enabled, successMessage))
        showSnackBar(context_, QString::fromStdString(*message));
    // Comes after applySettings, so that a listener reading the access finds the new values.
    if (calls_.settingsChanged)
        calls_.settingsChanged();
    return true;
}

void StaffPermissionGate::openAdminSettingsDialog()
{
    // Taken before the first of two possible dialogs, so the one guard covers both the PIN prompt
    // and the settings dialog.
    const QPointer<QWidget> guard = context_;
    if (access_.adminEnabled() && !requireAdminAccess(kAdminSettingsActionText))
        return;
    if (!guard)
        return;
    const std::optional<AdminSettingsResult> result =
        AdminSettingsDialog::show(context_, access_.adminEnabled(), access_.adminPin(), access_.permissions());
    if (!guard || !result)
        return;
    // No success message is passed, so saveAdminSettings picks one by the new flag; only the
    // failure has to be reported here.
    if (!saveAdminSettings(result->enabled, result->pin, result->permissions))
        showSnackBar(context_, toQString(kAdminSettingsNotSavedMessage));
}

bool StaffPermissionGate::requireClosedDayUnlock(const BillingStoreSnapshot& store, const BillingDateTime& dateTime,
                                                 std::string_view actionText)
{
    const ClosedDayUnlock unlock = closedDayUnlockFor(store, dateTime, actionText, access_.adminEnabled());
    switch (unlock.step) {
    case ClosedDayUnlock::Step::unlocked:
        return true;
    case ClosedDayUnlock::Step::refused:
        showSnackBar(context_, QString::fromStdString(unlock.refusalMessage));
        return false;
    case ClosedDayUnlock::Step::askPermission:
        break;
    }
    const QPointer<QWidget> guard = context_;
    // Passing true keeps the grant for the session, so saving several entries on closed days does
    // not ask for the PIN each time.
    const bool granted = requireStaffPermission(kUnlockClosedDayPermissionKey, unlock.permissionActionText, true);
    if (!guard)
        return false;
    if (!granted)
        showSnackBar(context_, QString::fromStdString(unlock.refusalMessage));
    return granted;
}

} // namespace billing_dashboard_screen
