#pragma once

#include "screens/billing_dashboard/shared/logic/staff_permissions.h"

#include <QDialog>

#include <map>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;

namespace billing_dashboard_screen {

class ToggleSwitch;

// What the admin control dialog returns through "Save".
struct AdminSettingsResult
{
    bool enabled = false;
    // The trimmed PIN entry: empty keeps the stored admin PIN, anything else
    // is four or more digits that replace it.
    std::string pin;
    // Every table key in table order.
    StaffPermissionMap permissions;
};

// "Admin Control": the switch that turns the admin PIN on, the PIN field
// (always empty at first: the stored PIN is never shown) and one switch per
// staff permission under its group. Escape and the close button end it
// without a result, like Cancel.
class AdminSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // `storedPin` is the stored admin PIN value: a digest, a plain PIN of
    // older data, or empty when none is set. `permissions` is normalised on
    // opening.
    static std::optional<AdminSettingsResult> show(QWidget* context, bool enabled, const std::string& storedPin,
                                                   const StaffPermissionMap& permissions);
    using QDialog::show;

    AdminSettingsDialog(QWidget* parent, bool enabled, std::string storedPin, const StaffPermissionMap& permissions);

    bool adminEnabled() const { return enabled_; }
    // The dialog's own copy as now edited.
    const StaffPermissionMap& permissions() const { return permissions_; }
    // Set once "Save" accepted the entry.
    const std::optional<AdminSettingsResult>& result() const { return result_; }

private:
    void save();
    void restoreRecommended();
    void setAdminEnabled(bool enabled);
    // Whether the stored value can stand in for an empty entry: a digest, or
    // a plain PIN of older data with four or more digits.
    bool hasUsableStoredPin() const;

    bool enabled_;
    std::string storedPin_;
    StaffPermissionMap permissions_;
    std::optional<AdminSettingsResult> result_;

    ToggleSwitch* enabledSwitch_;
    QLineEdit* pinField_;
    std::map<std::string, ToggleSwitch*, std::less<>> permissionSwitches_;
};

} // namespace billing_dashboard_screen
