#pragma once

#include <QFrame>
#include <QWidget>

#include <optional>
#include <vector>

class BillingDashboardScreen;
class DashboardShortcuts;
class DesktopBillingTopBar;
class DesktopVersionBadge;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace billing_dashboard_screen {
class AlertBellButton;
}

// The visible frame of billing mode around the open page: the app bar with
// its actions (compact below 980 wide, desktop from 980 on, with the top bar
// of date chip, page menu and tools), the page, the bottom navigation of the
// compact layout and the keyboard shortcuts. It is rebuilt from the
// dashboard's state on every change.
class DashboardShell : public QWidget
{
    Q_OBJECT
public:
    DashboardShell(BillingDashboardScreen& dashboard, QWidget* parent = nullptr);

    void rebuild();
    // Refreshes the open page in place, as a rebuild does, when the page
    // built is still the one to show; false when it must be built anew.
    bool refreshBuiltPage();

    // The guide toggle when it is on the screen, else null.
    QWidget* guideToggle() const;
    QWidget* currentPage() const { return page_; }
    // Gives the keys to the open page's first control (see
    // focusFirstControl).
    void focusPage();
    // Gives the keys back to the page before something the app bar or a
    // shortcut opens takes them: a dialog, sheet or menu returns them to the
    // window's focused control as it closes, and a scanner types into
    // whatever has them. On the billing home they go to the product field;
    // on another page to the control that had them there last, else its
    // first. Keys already on the page stay where they are.
    void returnKeysToPage();
    DesktopBillingTopBar* topBar() const { return topBar_; }
    DashboardShortcuts* shortcuts() const { return shortcuts_; }

private:
    QToolButton* addAction(const char* objectName);
    void buildBottomNav();
    void updateAppBar(bool desktop, int alerts);
    void updateBottomNav(bool desktop);
    void updatePage(bool desktop);
    void applyColors();
    // Runs an app-bar action, or in guide mode shows its guide instead.
    void runAppBarAction(const char* guideKey, void (BillingDashboardScreen::*action)());

    BillingDashboardScreen& dashboard_;

    QFrame* appBar_;
    QToolButton* backButton_;
    QLabel* compactTitle_;
    QWidget* desktopTitle_;
    QLabel* desktopIcon_;
    QLabel* desktopTitleText_;
    DesktopVersionBadge* versionBadge_;
    DesktopBillingTopBar* topBar_;
    QToolButton* guideButton_;
    billing_dashboard_screen::AlertBellButton* alertsButton_;
    QToolButton* printerButton_;
    QToolButton* backupButton_;
    QToolButton* adminButton_;
    QToolButton* dateButton_;
    QToolButton* slotSettingsButton_;

    QStackedWidget* pageHost_;
    QWidget* page_ = nullptr;
    int builtPage_ = -1;
    bool builtDesktop_ = false;
    bool builtGuideMode_ = false;
    // The appearance the page was built in.
    bool builtLight_ = false;

    QFrame* bottomNav_;
    std::vector<QToolButton*> navButtons_;

    DashboardShortcuts* shortcuts_;

    // What the app bar's icons were last drawn for.
    struct AppBarLook
    {
        bool light = false;
        bool guide = false;
        bool admin = false;
        bool dateClosed = false;

        bool operator==(const AppBarLook&) const = default;
    };
    std::optional<AppBarLook> appBarLook_;
};
