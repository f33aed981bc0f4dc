/*
 * Turns key combinations into actions on the billing dashboard. A table built once pairs each key
 * sequence with an intent, and the constructor makes one window-wide shortcut per entry, parented
 * to the shell. Activation passes through a zero-delay timer to run(), which gives focus back to
 * the page and then calls the dashboard. Alongside this, an application-wide event filter holds
 * back keypad digits before shortcut matching.
 */
#include "screens/billing_dashboard/controller/dashboard_shortcuts.h"

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/controller/dashboard_shell.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>

const std::vector<DashboardShortcut>& dashboardShortcutTable()
{
    static const std::vector<DashboardShortcut> table = [] {
        std::vector<DashboardShortcut> shortcuts;
        for (int page = 0; page < BillingDashboardScreen::kPageCount; ++page) {
            // Page 0 gives Key_1 and page 7 gives Key_8. Beyond nine pages the sum would run past
            // Key_9 into keys that are not digits.
            const auto digit = Qt::Key(Qt::Key_1 + page);
            shortcuts.push_back({QKeySequence(Qt::ControlModifier | digit),
                                 DashboardShortcutIntent::selectBillingSection, page});
            shortcuts.push_back({QKeySequence(Qt::AltModifier | digit),
                                 DashboardShortcutIntent::selectBillingSection, page});
        }
        shortcuts.push_back({QKeySequence(Qt::ControlModifier | Qt::Key_B), DashboardShortcutIntent::openBillingBackup});
        shortcuts.push_back(
            {QKeySequence(Qt::ControlModifier | Qt::Key_P), DashboardShortcutIntent::openBillingPrinter});
        shortcuts.push_back({QKeySequence(Qt::ControlModifier | Qt::Key_D), DashboardShortcutIntent::openBillingDate});
        shortcuts.push_back(
            {QKeySequence(Qt::ControlModifier | Qt::Key_Comma), DashboardShortcutIntent::openBillingSlotSettings});
        return shortcuts;
    }();
    return table;
}

DashboardShortcuts::DashboardShortcuts(BillingDashboardScreen& dashboard, DashboardShell& shell)
    : QObject(&shell), dashboard_(dashboard), shell_(shell)
{
    // Installed on the application because the override event goes to whichever object has focus,
    // not to this one.
    qApp->installEventFilter(this);
    for (const DashboardShortcut& entry : dashboardShortcutTable()) {
        auto* shortcut = new QShortcut(entry.keys, &shell);
        shortcut->setContext(Qt::WindowShortcut);
        // Holding the keys down must not queue the same action again and again.
        shortcut->setAutoRepeat(false);
        // The entry is captured by value, and `this` as context drops a queued call if this object
        // is destroyed first.
        connect(shortcut, &QShortcut::activated, this, [this, entry] {
            // A dialog a shortcut opens must not run inside the key event.
            QTimer::singleShot(0, this, [this, entry] { run(entry); });
        });
        shortcuts_.push_back(shortcut);
    }
}

bool DashboardShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    // Qt also matches a keypad key against a shortcut of the main-row key;
    // the page shortcuts take the main-row digits only. Claiming the key here
    // keeps it from the shortcut map and lets it reach the focused field.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::KeypadModifier) || key->key() < Qt::Key_0 || key->key() > Qt::Key_9)
        return false;
    const QWidget* window = shell_.window();
    // The filter sees events for other windows too, such as dialogs, so only this window's widgets
    // or its native window handle count.
    const bool ours = [&] {
        if (const auto* widget = qobject_cast<const QWidget*>(watched))
            return widget->window() == window;
        if (const auto* handle = qobject_cast<const QWindow*>(watched))
            return handle == window->windowHandle();
        return false;
    }();
    if (ours)
        event->accept();
    return false;
}

void DashboardShortcuts::setEnabled(bool enabled)
{
    // This stops new activations only; a run() already queued by the timer still comes, and the
    // event filter stays active.
    for (QShortcut* shortcut : shortcuts_)
        shortcut->setEnabled(enabled);
}

void DashboardShortcuts::run(const DashboardShortcut& shortcut)
{
    // Checked again here because recovery can begin between the key press and this deferred call.
    if (dashboard_.isShowingRecovery())
        return;
    // Pressed with the keys on the app bar, the shortcut still hands them
    // back to the page, as the bar's own controls do.
    shell_.returnKeysToPage();
    switch (shortcut.intent) {
    case DashboardShortcutIntent::selectBillingSection:
        dashboard_.selectBottomIndex(shortcut.page);
        break;
    case DashboardShortcutIntent::openBillingBackup:
        dashboard_.openBackupRestoreSheet();
        break;
    case DashboardShortcutIntent::openBillingPrinter:
        dashboard_.openPrinterSettingsSheet();
        break;
    case DashboardShortcutIntent::openBillingDate:
        dashboard_.openBillingDatePicker();
        break;
    case DashboardShortcutIntent::openBillingSlotSettings:
        // On any page but 0 the shortcut only returns the keys to the page.
        if (dashboard_.bottomIndex() == 0)
            dashboard_.openSlotSettings();
        break;
    }
}
