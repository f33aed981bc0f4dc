#pragma once

#include <QKeySequence>
#include <QObject>

#include <vector>

class BillingDashboardScreen;
class DashboardShell;
class QShortcut;
class QWidget;

// What a dashboard shortcut asks for.
enum class DashboardShortcutIntent
{
    selectBillingSection,
    openBillingBackup,
    openBillingPrinter,
    openBillingDate,
    openBillingSlotSettings,
};

struct DashboardShortcut
{
    QKeySequence keys;
    DashboardShortcutIntent intent = DashboardShortcutIntent::selectBillingSection;
    // The page of selectBillingSection.
    int page = 0;
};

// The twenty shortcuts: Ctrl and Alt with the main-row digits 1 to 8 open
// pages 0 to 7; Ctrl+B backup, Ctrl+P printer settings, Ctrl+D the billing
// date, Ctrl+Comma the slot settings (only while the billing home is open).
// A combination matches only with exactly these modifiers, so keypad digits
// do nothing.
const std::vector<DashboardShortcut>& dashboardShortcutTable();

// Installs the table on the dashboard's window, through its shell. Shortcuts
// act directly, without consulting guide mode; only a page change shows its
// guide.
class DashboardShortcuts : public QObject
{
    Q_OBJECT
public:
    DashboardShortcuts(BillingDashboardScreen& dashboard, DashboardShell& shell);

    // Off while the recovery screen shows.
    void setEnabled(bool enabled);
    const std::vector<QShortcut*>& shortcuts() const { return shortcuts_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(const DashboardShortcut& shortcut);

    BillingDashboardScreen& dashboard_;
    DashboardShell& shell_;
    std::vector<QShortcut*> shortcuts_;
};
