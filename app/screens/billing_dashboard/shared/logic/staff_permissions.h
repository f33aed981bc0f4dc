#pragma once

#include "models/billing_catalogue_records.h"
#include "models/billing_date_time.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Admin control lets the shop owner restrict what staff may do on the billing
// dashboard. When it is off every action is allowed. When it is on, an action
// whose permission key is allowed goes ahead, any other asks for the admin
// PIN, and a few actions keep that grant for the rest of the session.
//
// The dialogs (the admin PIN prompt, the settings and the PIN reset form) and
// the PIN digest live elsewhere; this holds the permission table, the stored
// forms and the decisions.
namespace billing_dashboard_screen {

inline constexpr std::string_view kAdminEnabledPreferenceKey = "billingAdminEnabled";
inline constexpr std::string_view kAdminPinPreferenceKey = "billingAdminPin";
inline constexpr std::string_view kStaffPermissionsPreferenceKey = "billingStaffPermissions";

// Opening the admin settings is not a table key: it always needs the PIN.
inline constexpr std::string_view kAdminSettingsActionText = "change admin control settings";

inline constexpr std::string_view kSetAdminPinFirstMessage = "Set an admin PIN first.";
inline constexpr std::string_view kAdminControlEnabledMessage = "Admin control enabled.";
inline constexpr std::string_view kAdminControlOffMessage = "Admin control off.";
inline constexpr std::string_view kAdminPinResetMessage = "Admin PIN reset. Owner access unlocked.";
inline constexpr std::string_view kOwnerVerificationFailedMessage = "Unable to verify store account.";
// The preference file refused the settings: the stored ones stay in force.
inline constexpr std::string_view kAdminSettingsNotSavedMessage = "Admin settings not saved. Please try again.";
inline constexpr std::string_view kAdminPinNotSavedMessage = "Admin PIN not saved. Please try again.";

struct StaffPermissionEntry
{
    std::string_view key;
    std::string_view label;
    std::string_view description;
    bool allowedByDefault = false;
};

struct StaffPermissionGroup
{
    std::string_view title;
    std::vector<StaffPermissionEntry> entries;
};

// The four groups ("Billing", "Products And Stock", "Parties", "Reports, Logs
// And Settings") with their 34 keys, in the order the settings show them.
const std::vector<StaffPermissionGroup>& staffPermissionGroups();
// The table entry of a key; null for a key the table does not know.
const StaffPermissionEntry* findStaffPermissionEntry(std::string_view key);

using StaffPermissionMap = std::map<std::string, bool, std::less<>>;

// Every table key with its default.
StaffPermissionMap recommendedStaffPermissions();
// The recommended map with the value of each table key the given map holds;
// keys the table does not know are dropped.
StaffPermissionMap normalizeStaffPermissions(const StaffPermissionMap& permissions);
// The stored text read back. Blank or unreadable text, or JSON that is not an
// object, gives the recommended map; only the JSON value true allows a key.
StaffPermissionMap decodeStaffPermissions(const std::optional<std::string>& text);
// Compact JSON object of the normalised map, every table key in table order.
std::string encodeStaffPermissions(const StaffPermissionMap& permissions);

// The line of the admin PIN prompt: "Required to open reports."
std::string adminPinPromptLine(std::string_view actionText);

// The snack bar after the admin settings were saved: the given message, or by
// the new flag "Admin control enabled." / "Admin control off."; none when the
// given message is empty.
std::optional<std::string> adminSettingsSavedMessage(bool enabled,
                                                     const std::optional<std::string>& successMessage = std::nullopt);

// The product log details of a PIN reset.
std::string adminPinResetLogDetails(std::string_view email);
// A "security_changed" product log entry named "Admin PIN reset", stamped
// with `time` (the business date with the present clock time).
BillingProductLog securityChangeLog(std::string_view details, const BillingDateTime& time);
// The snapshot with that entry first in its product log.
BillingStoreSnapshot snapshotWithSecurityChangeLog(const BillingStoreSnapshot& snapshot, std::string_view details,
                                                   const BillingDateTime& time);

// The dashboard's admin state: the flag, the stored PIN value (never a PIN
// typed this session), the normalised permission map and the keys granted
// for the rest of the session.
class StaffAccess
{
public:
    // Admin control off, no PIN, the recommended permissions.
    StaffAccess();
    StaffAccess(bool adminEnabled, std::string adminPin, const StaffPermissionMap& permissions);

    // The three stored settings as the dashboard reads them when it opens;
    // absent values read as off, no PIN and the recommended map.
    static StaffAccess fromStored(const std::optional<bool>& adminEnabled, const std::optional<std::string>& adminPin,
                                  const std::optional<std::string>& permissionsText);

    bool adminEnabled() const { return adminEnabled_; }
    const std::string& adminPin() const { return adminPin_; }
    const StaffPermissionMap& permissions() const { return permissions_; }
    const std::set<std::string, std::less<>>& sessionPermissions() const { return sessionPermissions_; }

    // True when admin control is off, else the key's value (false for a key
    // the table does not know).
    bool permissionAllowed(std::string_view key) const;

    enum class PermissionStep {
        granted,
        // Ask for admin access with the action text, then report the outcome
        // with adminAccessGranted.
        askAdminAccess,
    };
    PermissionStep permissionStep(std::string_view key, bool rememberForSession = false) const;
    // Admin access was granted for `key`; a remembered grant holds until the
    // settings are next saved or the dashboard is opened again.
    void adminAccessGranted(std::string_view key, bool rememberForSession);

    enum class AdminAccessStep {
        granted,
        // Refuse with kSetAdminPinFirstMessage.
        noPin,
        // Open the admin PIN prompt with the stored PIN value.
        askPin,
    };
    AdminAccessStep adminAccessStep() const;

    // The settings after they were saved: every session grant is dropped.
    void applySettings(bool adminEnabled, std::string adminPin, const StaffPermissionMap& permissions);
    // A plain PIN left by older data matched and is now stored as a digest.
    void replaceStoredAdminPin(std::string adminPin);

private:
    bool adminEnabled_ = false;
    std::string adminPin_;
    StaffPermissionMap permissions_;
    std::set<std::string, std::less<>> sessionPermissions_;
};

} // namespace billing_dashboard_screen
