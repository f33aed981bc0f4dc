/*
 * Builds the fixed chrome around the open billing page and keeps it in step with the dashboard's
 * state. The constructor makes the widgets once, without a page; `rebuild` then pushes state into
 * them, and its first run builds the page. Clicks go the other way, as calls on the dashboard,
 * which stays the owner of the state. `updatePage` remembers what the page was built for and
 * refreshes it in place while that still holds, else swaps in a new one. Before an action opens
 * something, the keyboard focus is handed back to the page, so it is there again when that closes.
 */
#include "screens/billing_dashboard/controller/dashboard_shell.h"

#include "components/key_rules.h"
#include "components/progress_ring.h"
#include "components/room_bounded_stack.h"
#include "screens/billing_dashboard/bills/bills_guides.h"
#include "screens/billing_dashboard/catalogue/products_section.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/controller/dashboard_logs_page.h"
#include "screens/billing_dashboard/controller/dashboard_pages.h"
#include "screens/billing_dashboard/controller/dashboard_shortcuts.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/controller/dashboard_top_bar.h"
#include "screens/billing_dashboard/shared/guide_mode.h"
#include "screens/billing_dashboard/home/bill_entry_card.h"
#include "screens/billing_dashboard/home/billing_home_guides.h"
#include "screens/billing_dashboard/home/billing_home_page.h"
#include "screens/billing_dashboard/logs/logs_section.h"
#include "screens/billing_dashboard/parties/parties_page.h"
#include "screens/billing_dashboard/reports/report_guides.h"
#include "screens/billing_dashboard/controller/stock_alerts_sheet.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/stock/stock_section.h"
#include "services/shell/appearance_service.h"
#include "models/billing_formatters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace billing_dashboard_screen;

namespace {

// The two heights match the two layouts, and `updateAppBar` picks one on each rebuild. The
// 40-pixel action buttons fit into either.
constexpr int kDesktopAppBarHeight = 50;
constexpr int kCompactAppBarHeight = 56;
constexpr int kActionIconSize = 22;

using dialog_kit::qText;

// The page with the kit's guide banner over it while guide mode is on.
QWidget* withGuideBanner(BillingDashboardScreen& dashboard, int index, QWidget* page, QWidget* parent)
{
    // Takes over `page` and returns the column that now owns it, so the caller must go on with the
    // returned widget and no longer place `page` itself.
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("guidedPage%1").arg(index));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The billing home, the products and the stock page explain themselves
    // with their own guides; the other pages' banners explain their page.
    const auto bannerGuide = [index] {
        // Picked when the banner is clicked, not when it is built; just the index is fixed at
        // build time. Index 3 gives the products guide, while an index without a guide of its own,
        // such as 2, falls through to `bottomNavGuide(2)`.
        if (index == 0)
            return guideModeBannerGuide();
        if (index == 1)
            return billing_bills::billsPageGuide();
        if (index == 4)
            return stockPageGuide();
        if (index == 5)
            return billing_logs::logsPageGuide();
        if (index == 7)
            return billing_reports::guides::reportsGuide();
        return index == 3 ? productsPageGuide() : bottomNavGuide(index);
    };
    // The callback keeps the dashboard by reference and a copy of the guide picker, so it does not
    // depend on this function's locals once the page is up.
    auto* banner = new GuideModeBanner([&dashboard, bannerGuide] { dashboard.showGuide(bannerGuide()); }, column);
    banner->setObjectName("guideModeBanner");
    auto* bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(12, 10, 12, 0);
    bannerRow->addWidget(banner);
    layout->addLayout(bannerRow);
    page->setParent(column);
    // The stretch of 1 gives the page all the height the banner row leaves.
    layout->addWidget(page, 1);
    return column;
}

// Refreshes the shown page when it is a `Page`, bare or inside the desktop
// frame or under the guide banner; false when it is not one.
template <class Page>
bool refreshShownPage(QWidget* shown)
{
    // The widget itself is tried first because `findChild` looks only at descendants. A bare page
    // is found by the cast, and a wrapped one by the search, which goes down through all levels.
    auto* page = qobject_cast<Page*>(shown);
    if (!page)
        page = shown->findChild<Page*>();
    if (page)
        page->refresh();
    // The pointer turns into the result: null means no such page was there and nothing was
    // refreshed, which lets the caller try the next type with `||`.
    return page;
}

} // namespace

// The order matters: the app bar needs its layout before `addAction` can append to it, and the
// shortcuts come last because they are handed the finished shell. The dashboard is held by
// reference and must outlive the shell. `page_` stays null until the first `rebuild`.
DashboardShell::DashboardShell(BillingDashboardScreen& dashboard, QWidget* parent)
    : QWidget(parent), dashboard_(dashboard)
{
    setObjectName("dashboardShell");
    // A plain QWidget subclass paints no style sheet background without this attribute, so the
    // canvas colour set in `applyColors` would not show.
    setAttribute(Qt::WA_StyledBackground, true);

    appBar_ = new QFrame(this);
    appBar_->setObjectName("dashboardAppBar");
    auto* bar = new QHBoxLayout(appBar_);
    bar->setContentsMargins(4, 0, 8, 0);
    bar->setSpacing(4);

    // Leading, in both layouts, so the way back out needs no keyboard.
    backButton_ = makeAppBarBackButton(appBar_, "dashboardBackButton", kActionIconSize);
    // The keys go back to the page before the dashboard navigates, the same order `addAction` sets
    // up for the other buttons.
    connect(backButton_, &QToolButton::clicked, this, [this] {
        returnKeysToPage();
        dashboard_.navigateBack();
    });

    compactTitle_ = new QLabel(QStringLiteral("Billing Mode"), appBar_);
    compactTitle_->setObjectName("compactAppBarTitle");
    // With the Ignored width policy below, the title's text does not count towards the width the
    // bar asks for: a narrow window squeezes the title down to 40 pixels before it pushes the
    // buttons out.
    compactTitle_->setMinimumWidth(40);
    QFont titleFont = compactTitle_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    compactTitle_->setFont(titleFont);
    compactTitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    desktopTitle_ = new QWidget(appBar_);
    desktopTitle_->setObjectName("desktopAppBarTitle");
    auto* titleRow = new QHBoxLayout(desktopTitle_);
    titleRow->setContentsMargins(0, 0, 12, 0);
    titleRow->setSpacing(8);
    desktopIcon_ = new QLabel(desktopTitle_);
    desktopTitleText_ = new QLabel(QStringLiteral("Pelmar Billing"), desktopTitle_);
    desktopTitleText_->setObjectName("desktopAppBarTitleText");
    QFont desktopFont = desktopTitleText_->font();
    desktopFont.setPointSizeF(desktopFont.pointSizeF() * 1.15);
    desktopFont.setWeight(QFont::Bold);
    desktopTitleText_->setFont(desktopFont);
    versionBadge_ = new DesktopVersionBadge(desktopTitle_);
    titleRow->addWidget(desktopIcon_);
    titleRow->addWidget(desktopTitleText_);
    titleRow->addWidget(versionBadge_, 0, Qt::AlignVCenter);

    // The top bar gets three callbacks: one for a chosen page, one for a chosen tool and one that
    // hands the keys back to the page. It therefore changes nothing on the dashboard except
    // through these, as far as the shell wires it.
    topBar_ = new DesktopBillingTopBar(
        {[this](int index) { dashboard_.selectBottomIndex(index); },
         [this](DesktopTopToolAction tool) {
             switch (tool) {
             case DesktopTopToolAction::appearance:
                 // `toggle` returns false when the choice could not be saved, and the user is told
                 // so.
                 if (!AppearanceService::instance().toggle())
                     showSnackBar(&dashboard_, QString::fromLatin1(AppearanceService::kNotSavedMessage));
                 break;
             case DesktopTopToolAction::billingDate:
                 dashboard_.openBillingDatePicker();
                 break;
             case DesktopTopToolAction::slotSettings:
                 dashboard_.openSlotSettings();
                 break;
             case DesktopTopToolAction::printer:
                 dashboard_.openPrinterSettingsSheet();
                 break;
             case DesktopTopToolAction::backup:
                 dashboard_.openBackupRestoreSheet();
                 break;
             }
         },
         [this] { returnKeysToPage(); }},
        appBar_);

    bar->addWidget(backButton_);
    // The compact title and the top bar both stretch, but `updateAppBar` shows just one of them at
    // a time. A hidden widget takes no room in the layout, so the shown one gets all the spare
    // width and the actions stay at the right edge.
    bar->addWidget(compactTitle_, 1);
    bar->addWidget(desktopTitle_);
    bar->addWidget(topBar_, 1);
    bar->addSpacing(6);

    // Each action is appended to the bar as it is made, so the order of these calls is the order
    // on screen from left to right.
    guideButton_ = addAction("guideToggleButton");
    connect(guideButton_, &QToolButton::clicked, this, [this] { dashboard_.setGuideMode(!dashboard_.guideMode()); });
    // The bell is a class of its own and so does not come from `addAction`; its click handler has
    // to return the keys to the page itself.
    alertsButton_ = new AlertBellButton(appBar_);
    appBar_->layout()->addWidget(alertsButton_);
    connect(alertsButton_, &QToolButton::clicked, this, [this] {
        returnKeysToPage();
        // The count is read at the click, so the guide speaks of the alerts there are now. When
        // the guide is shown, the sheet stays closed.
        if (!dashboard_.showGuideIfEnabled(appBarGuide(kAlertsGuideKey, dashboard_.alertCount())))
            dashboard_.openAlertsSheet();
    });
    printerButton_ = addAction("printerSettingsButton");
    printerButton_->setToolTip(QStringLiteral("Printer settings"));
    connect(printerButton_, &QToolButton::clicked, this,
            [this] { runAppBarAction(kPrinterGuideKey, &BillingDashboardScreen::openPrinterSettingsSheet); });
    backupButton_ = addAction("backupButton");
    backupButton_->setToolTip(QStringLiteral("Backup and restore"));
    connect(backupButton_, &QToolButton::clicked, this,
            [this] { runAppBarAction(kBackupGuideKey, &BillingDashboardScreen::openBackupRestoreSheet); });
    // No tooltip is set here because it depends on the admin state; `updateAppBar` writes it on
    // each rebuild, as it does for the guide and date buttons.
    adminButton_ = addAction("adminButton");
    connect(adminButton_, &QToolButton::clicked, this,
            [this] { runAppBarAction(kAdminGuideKey, &BillingDashboardScreen::openAdminSettingsDialog); });
    dateButton_ = addAction("billingDateButton");
    connect(dateButton_, &QToolButton::clicked, this,
            [this] { runAppBarAction(kDateGuideKey, &BillingDashboardScreen::openBillingDatePicker); });
    slotSettingsButton_ = addAction("slotSettingsButton");
    slotSettingsButton_->setToolTip(QStringLiteral("Slot settings"));
    connect(slotSettingsButton_, &QToolButton::clicked, this,
            [this] { runAppBarAction(kSlotsGuideKey, &BillingDashboardScreen::openSlotSettings); });

    // However much a page needs, the window keeps the size it has.
    pageHost_ = new RoomBoundedStack(this);
    pageHost_->setObjectName("dashboardPageHost");

    buildBottomNav();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(pageHost_, 1);
    layout->addWidget(bottomNav_);

    // Given the shell as well as the dashboard, and created after the page host and navigation so
    // that these exist by then. `rebuild` switches it off while recovery is showing.
    shortcuts_ = new DashboardShortcuts(dashboard_, *this);
}

// Makes a bare button owned by the app bar and appends it to the bar's layout. Icon and visibility
// are left to `updateAppBar`, and the click action to the caller.
QToolButton* DashboardShell::addAction(const char* objectName)
{
    auto* button = new QToolButton(appBar_);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // The fixed 40-pixel square goes with the 20-pixel corner radius in `applyColors`: half the
    // side makes the hover background a circle. Change both together.
    button->setFixedSize(40, 40);
    button->setIconSize(QSize(kActionIconSize, kActionIconSize));
    appBar_->layout()->addWidget(button);
    // Before the action the caller connects: what it opens hands the keys
    // back to the page as it closes.
    connect(button, &QToolButton::clicked, this, &DashboardShell::returnKeysToPage);
    // Qt runs directly connected slots in the order they were connected, so whatever the caller
    // connects to the returned button runs after the keys have moved.
    return button;
}

// Creates the buttons once, in page order, so a position in `navButtons_` is also the page index.
// Icons and check marks come later from `updateBottomNav`.
void DashboardShell::buildBottomNav()
{
    bottomNav_ = new QFrame(this);
    bottomNav_->setObjectName("bottomNavigation");
    auto* row = new QHBoxLayout(bottomNav_);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    for (int index = 0; index < BillingDashboardScreen::kPageCount; ++index) {
        auto* button = new QToolButton(bottomNav_);
        button->setObjectName(QStringLiteral("bottomNavButton%1").arg(index));
        button->setText(qText(dashboardPage(index).compactLabel));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(22, 22));
        // Expanding in width lets the buttons share the row, however wide the window is.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(58);
        // A checkable button has already flipped its own mark when `clicked` arrives, so the
        // handler first sets it back by the open page. With page 2 open, a click on button 5
        // checks it and this unchecks it again until a rebuild finds page 5 open; a click on
        // button 2 would uncheck it, and this restores the mark.
        connect(button, &QToolButton::clicked, this, [this, index] {
            // The check mark always follows the open page, never the click.
            navButtons_[std::size_t(index)]->setChecked(dashboard_.bottomIndex() == index);
            dashboard_.selectBottomIndex(index);
        });
        row->addWidget(button);
        navButtons_.push_back(button);
    }
}

QWidget* DashboardShell::guideToggle() const
{
    // `isVisible` is also false while a parent is hidden, so null comes back too when the shell
    // itself is not shown.
    if (dashboard_.isShowingRecovery() || !guideButton_->isVisible())
        return nullptr;
    return guideButton_;
}

void DashboardShell::runAppBarAction(const char* guideKey, void (BillingDashboardScreen::*action)())
{
    // A true result means guide mode has answered the click with the guide, and the action must
    // not run as well.
    if (dashboard_.showGuideIfEnabled(appBarGuide(QString::fromLatin1(guideKey))))
        return;
    (dashboard_.*action)();
}

// Layout and alert count are read once and passed on, so the bar, the page and the navigation are
// all updated for the same layout.
void DashboardShell::rebuild()
{
    const bool desktop = dashboard_.isDesktopLayout();
    const int alerts = dashboard_.alertCount();
    applyColors();
    updateAppBar(desktop, alerts);
    updatePage(desktop);
    updateBottomNav(desktop);
    shortcuts_->setEnabled(!dashboard_.isShowingRecovery());
}

// Pushes the current state into the widgets the constructor made; none are created or removed
// here, so the connections made there stay valid.
void DashboardShell::updateAppBar(bool desktop, int alerts)
{
    const DashboardColors colors = dashboardColors();
    const bool homeOpen = dashboard_.bottomIndex() == 0;
    appBar_->setFixedHeight(desktop ? kDesktopAppBarHeight : kCompactAppBarHeight);
    compactTitle_->setVisible(!desktop);
    desktopTitle_->setVisible(desktop);
    topBar_->setVisible(desktop);
    const bool guide = dashboard_.guideMode();
    const bool admin = dashboard_.staffAccess().adminEnabled();
    const BillingDateTime& date = dashboard_.activeBillingDate();
    const bool closed = dashboard_.isBusinessDateClosed(date);
    // The dashboard is rebuilt after every save of the open bills: the icons
    // are drawn again only when what they show changed.
    const AppBarLook look{colors.light, guide, admin, closed};
    // The stored look is empty at first and an empty optional equals no look, so the first rebuild
    // draws the icons. `light` stands for the whole colour set. An icon that comes to depend on
    // further state needs a field in `AppBarLook`, or it will keep its old picture.
    if (look != appBarLook_) {
        appBarLook_ = look;
        desktopIcon_->setPixmap(dashboardIconPixmap(DashboardIcon::PointOfSale, colors.accentStrong, 24));
        backButton_->setIcon(dashboardIconSet(DashboardIcon::ArrowBack, colors.text, kActionIconSize));
        guideButton_->setIcon(dashboardIconSet(guide ? DashboardIcon::HelpFilled : DashboardIcon::Help,
                                               guide ? colors.accentStrong : colors.text, kActionIconSize));
        printerButton_->setIcon(dashboardIconSet(DashboardIcon::Printer, colors.text, kActionIconSize));
        backupButton_->setIcon(dashboardIconSet(DashboardIcon::Backup, colors.text, kActionIconSize));
        adminButton_->setIcon(dashboardIconSet(admin ? DashboardIcon::AdminFilled : DashboardIcon::Admin,
                                               admin ? colors.accentStrong : colors.text, kActionIconSize));
        dateButton_->setIcon(dashboardIconSet(closed ? DashboardIcon::CalendarOff : DashboardIcon::Calendar,
                                              closed ? QColor(0xD8, 0x45, 0x2F) : colors.text, kActionIconSize));
        slotSettingsButton_->setIcon(dashboardIconSet(DashboardIcon::Tune, colors.text, kActionIconSize));
    }
    // Outside the check above, so it runs on each rebuild.
    versionBadge_->applyColors();

    guideButton_->setToolTip(guide ? QStringLiteral("Turn Guide Mode off") : QStringLiteral("Turn Guide Mode on"));
    alertsButton_->setCount(alerts);
    // Printer, backup, date and slot settings are tools of the top bar in the desktop layout, so
    // their buttons here show in the compact one alone. Back, guide, alerts and admin stay in
    // both.
    printerButton_->setVisible(!desktop);
    backupButton_->setVisible(!desktop);
    adminButton_->setToolTip(admin ? QStringLiteral("Admin control on") : QStringLiteral("Admin control"));

    dateButton_->setToolTip(QStringLiteral("Billing date: ")
                            + QString::fromStdString(billing_formatters::formatDateOnly(date))
                            + (closed ? QStringLiteral(" (closed)") : QString()));
    dateButton_->setVisible(!desktop);
    // Slot settings belong to the billing home, so on other pages the compact bar drops this
    // button.
    slotSettingsButton_->setVisible(!desktop && homeOpen);

    if (desktop) {
        std::vector<DesktopNavItem> items;
        for (int index = 0; index < BillingDashboardScreen::kPageCount; ++index) {
            const DashboardPageInfo& page = dashboardPage(index);
            // Page 5 is the logs page: its menu entry alone carries the mark that the active date
            // has logs. `updateBottomNav` uses the same index for the dot, so both must follow if
            // the pages are reordered.
            items.push_back({index, qText(page.desktopLabel), page.icon, index == 5 && dashboard_.hasActiveDateLogs()});
        }
        topBar_->update(items, dashboard_.bottomIndex(), date, closed, AppearanceService::instance().isLightMode(),
                        homeOpen);
    }
}

void DashboardShell::updateBottomNav(bool desktop)
{
    bottomNav_->setVisible(!desktop);
    // The hidden buttons may go stale in the desktop layout; the rebuild that brings back the
    // compact one passes this point and updates them all.
    if (desktop)
        return;
    const DashboardColors colors = dashboardColors();
    const int open = dashboard_.bottomIndex();
    const bool logDot = dashboard_.hasActiveDateLogs();
    for (int index = 0; index < BillingDashboardScreen::kPageCount; ++index) {
        QToolButton* button = navButtons_[std::size_t(index)];
        const bool selected = index == open;
        const QColor color = selected ? colors.accentStrong : colors.mutedText;
        // This is where the mark moves after a page change: one button matches the open index and
        // the rest are cleared.
        button->setChecked(selected);
        button->setIcon(navIconWithLogDot(dashboardPage(index).icon, color, selected, index == 5 && logDot, 22));
    }
    // Without a device profile the tooltip falls back to 20 slots.
    const int recommended = dashboard_.deviceProfile() ? dashboard_.deviceProfile()->recommendedSlotCount : 20;
    navButtons_[0]->setToolTip(QStringLiteral("Recommended slots: %1").arg(recommended));
}

namespace {

// The pages that take a new appearance's colours in place (the billing home,
// the bills, the products, the stock and the reports follow it themselves,
// and keep their lists and where they were scrolled to); the others are
// built anew in it.
bool followsAppearanceInPlace(int page)
{
    // A page listed here must recolour itself, because a change of appearance alone no longer
    // replaces it.
    return page == 0 || page == 1 || page == 3 || page == 4 || page == 7;
}

} // namespace

// Keeps the page when index, layout, guide mode and appearance still fit, else builds a new one
// and swaps it in. Keeping it preserves what the user has typed, selected or scrolled to.
void DashboardShell::updatePage(bool desktop)
{
    const int index = dashboard_.bottomIndex();
    const bool guide = dashboard_.guideMode();
    const bool light = AppearanceService::instance().isLightMode();
    // Going from light to dark on page 5 makes this false and the page is rebuilt; on page 3 it
    // stays true. `builtLight_` then keeps the old value, which does no harm: another page is
    // built anew for its index anyway.
    const bool inItsAppearance = light == builtLight_ || followsAppearanceInPlace(index);
    if (page_ && index == builtPage_ && desktop == builtDesktop_ && guide == builtGuideMode_ && inItsAppearance) {
        refreshBuiltPage();
        return;
    }
    QWidget* page = buildDashboardPage(dashboard_, index, nullptr);
    // The wrapping goes from the inside out: page, desktop frame, guide banner. The billing home
    // gets no frame. `page_` is therefore often a wrapper, which is why later lookups of a page
    // type also search its children.
    if (desktop && index != 0)
        page = new DesktopSecondaryPageFrame(index, page);
    if (guide)
        page = withGuideBanner(dashboard_, index, page, nullptr);
    // A page opened while the keys were on the page before (Ctrl and a
    // digit) takes them on its own first control; the old page goes only
    // after, so its leaving never throws the focus up to the app bar.
    QWidget* focused = window()->focusWidget();
    // `isAncestorOf` is false for the widget itself, hence the separate comparison. The answer
    // must be taken before the swap, while `page_` is still the old page.
    const bool keysOnPage = page_ && focused && (page_ == focused || page_->isAncestorOf(focused));
    QWidget* old = page_;
    page_ = page;
    // The stack takes ownership of the page, which was built without a parent. It has to be in the
    // stack before it can be made current.
    pageHost_->addWidget(page_);
    pageHost_->setCurrentWidget(page_);
    if (keysOnPage && isVisible())
        focusFirstControl(page_);
    if (old) {
        // `removeWidget` only takes the page out of the stack and does not delete it. Deletion
        // waits for the event loop because this rebuild may have been started by a signal from a
        // control on that very page.
        pageHost_->removeWidget(old);
        old->deleteLater();
    }
    // Recorded together once the new page is in place; the next rebuild compares against these
    // four.
    builtPage_ = index;
    builtDesktop_ = desktop;
    builtGuideMode_ = guide;
    builtLight_ = light;
}

bool DashboardShell::refreshBuiltPage()
{
    // The appearance is not compared here: `updatePage` has checked it before calling, and a
    // direct caller asks only about page, layout and guide mode.
    if (!page_ || dashboard_.bottomIndex() != builtPage_ || dashboard_.isDesktopLayout() != builtDesktop_
        || dashboard_.guideMode() != builtGuideMode_)
        return false;
    // The pages that follow the state in place refresh; one page is shown,
    // and the billing home, the one refreshed most, is looked for first.
    refreshShownPage<BillingHomePage>(page_) || refreshShownPage<DashboardProductsPage>(page_)
        || refreshShownPage<DashboardStockPage>(page_) || refreshShownPage<DashboardLogsPage>(page_)
        || refreshShownPage<billing_parties::PartiesPage>(page_);
    // True means the built page is still the right one, even when it is none of the types above
    // and nothing was refreshed.
    return true;
}

void DashboardShell::focusPage()
{
    focusFirstControl(page_);
}

void DashboardShell::returnKeysToPage()
{
    // There is nothing to give the keys to before the first page is built, and during recovery
    // they are left where they are.
    if (!page_ || dashboard_.isShowingRecovery())
        return;
    QWidget* focused = window()->focusWidget();
    auto* home = qobject_cast<BillingHomePage*>(page_);
    if (!home)
        home = page_->findChild<BillingHomePage*>();
    // On the billing home the keys move to the product field even from another control of that
    // page, so scanned codes land there. If the field already has them it is left alone.
    if (home) {
        if (focused != home->entryCard()->productField())
            home->focusProductField();
        return;
    }
    // Within another page the focused control is kept; the first control is used when the focus is
    // outside, for example on an app-bar button just clicked.
    if (!focused || !page_->isAncestorOf(focused))
        focusFirstControl(page_);
}

void DashboardShell::applyColors()
{
    // Setting a style sheet restyles the whole page, so only a new one is set.
    setDashboardStyleSheet(this, [](const DashboardColors& colors) {
        // The numbers in the text follow the order of the arguments below, and a number used
        // twice, such as %2 for both bars, is filled in at each place. A new colour goes at the
        // end as %8, so the others keep their numbers.
        const QString hover = cssColor(colors.surfaceAlt);
        return QStringLiteral(
                   "QWidget#dashboardShell { background-color: %1; }"
                   "QFrame#dashboardAppBar { background-color: %2; border: none; border-bottom: 1px solid %3; }"
                   "QLabel#compactAppBarTitle, QLabel#desktopAppBarTitleText { color: %4; background: transparent; }"
                   "QFrame#dashboardAppBar QToolButton { border: none; border-radius: 20px; background: transparent; }"
                   "QFrame#dashboardAppBar QToolButton:hover { background-color: %5; }"
                   "QFrame#bottomNavigation { background-color: %2; border: none; border-top: 1px solid %3; }"
                   "QFrame#bottomNavigation QToolButton { color: %6; border: none; border-radius: 14px;"
                   " background: transparent; font-size: 11px; padding-top: 4px; }"
                   "QFrame#bottomNavigation QToolButton:checked { color: %7; font-weight: bold; }"
                   "QFrame#bottomNavigation QToolButton:hover { background-color: %5; }")
            .arg(cssColor(colors.canvas), cssColor(colors.header), cssColor(colors.sectionBorder),
                 cssColor(colors.text), hover, cssColor(colors.mutedText), cssColor(colors.accentStrong));
    });
}
