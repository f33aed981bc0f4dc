#pragma once

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "models/billing_date_time.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QString>
#include <QToolButton>

#include <functional>
#include <vector>

class QMenu;

namespace billing_dashboard_screen {
class BusinessDateChip;
}

// "v2.1.10+84": the application version as the desktop app bar shows it.
QString dashboardVersionText();

// The version as a small pill-shaped label in muted type.
class DesktopVersionBadge : public QLabel
{
    Q_OBJECT
public:
    explicit DesktopVersionBadge(QWidget* parent = nullptr);
    void applyColors();
};

// The icon of a page entry; with `logDot`, an orange dot with a thin white
// ring at its top right (9 across on the selected icon, 8 otherwise) says
// the business date has audit logs.
QIcon navIconWithLogDot(billing_dashboard_screen::DashboardIcon icon, const QColor& color, bool selected,
                        bool logDot, int size = 24);

// One entry of the desktop page menu.
struct DesktopNavItem
{
    int index = 0;
    QString label;
    billing_dashboard_screen::DashboardIcon icon = billing_dashboard_screen::DashboardIcon::Home;
    bool logDot = false;

    bool operator==(const DesktopNavItem&) const = default;
};

// The desktop tools, in menu order.
enum class DesktopTopToolAction
{
    appearance,
    billingDate,
    slotSettings,
    printer,
    backup,
};

// The desktop top bar, filling the app bar beside the title: the date chip,
// the page menu and the tools menu. Its actions run directly, also in guide
// mode.
class DesktopBillingTopBar : public QFrame
{
    Q_OBJECT
public:
    struct Callbacks
    {
        std::function<void(int index)> selectPage;
        std::function<void(DesktopTopToolAction action)> runTool;
        // Gives the keys back to the page before what the bar opens takes
        // them: as a menu closes, and before the date chip's picker opens.
        std::function<void()> returnKeys = {};
    };

    DesktopBillingTopBar(Callbacks callbacks, QWidget* parent = nullptr);

    // Everything the bar shows, set on every rebuild of the dashboard.
    void update(const std::vector<DesktopNavItem>& items, int openPage, const BillingDateTime& businessDate,
                bool dateClosed, bool lightMode, bool slotSettingsOffered);

    billing_dashboard_screen::BusinessDateChip* dateChip() const { return dateChip_; }
    QToolButton* pageMenuButton() const { return pageMenuButton_; }
    QToolButton* toolsButton() const { return toolsButton_; }
    QMenu* pageMenu() const { return pageMenu_; }
    QMenu* toolsMenu() const { return toolsMenu_; }

private:
    void returnKeys();
    void rebuildPageMenu();
    void rebuildToolsMenu();
    void applyColors();

    Callbacks callbacks_;
    std::vector<DesktopNavItem> items_;
    int openPage_ = 0;
    bool lightMode_ = false;
    bool slotSettingsOffered_ = false;
    // A menu is made again when what it shows changed.
    bool pageMenuStale_ = true;
    bool toolsMenuStale_ = true;

    billing_dashboard_screen::BusinessDateChip* dateChip_;
    QToolButton* pageMenuButton_;
    QMenu* pageMenu_;
    QToolButton* toolsButton_;
    QMenu* toolsMenu_;
};
