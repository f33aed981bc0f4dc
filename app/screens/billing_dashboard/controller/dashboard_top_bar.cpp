/*
 * Builds the desktop bar of the billing dashboard, with its date chip, page menu and tools menu,
 * and draws the version badge and the page icons. The constructor creates the widgets once and
 * leaves both menus empty; update() then stores what the dashboard passes in and refills a menu
 * when that input has changed and the menu is closed. A chosen entry does not act at once: it
 * queues the owner's callback for the next turn of the event loop, after the closing menu has
 * given the keys back through returnKeys(). Style sheets follow the colours on every update,
 * whereas menu icons are painted with the colours of the moment and change only with a rebuild.
 */
#include "screens/billing_dashboard/controller/dashboard_top_bar.h"

#include "screens/billing_dashboard/shared/business_date_widgets.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "services/shell/appearance_service.h"
#include "components/literal_text.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <functional>

using namespace billing_dashboard_screen;

namespace {

// A QRgb holds alpha in its top byte and fromRgba() keeps it, so without the leading FF the dot
// would be fully transparent.
constexpr QRgb kLogDotColor = 0xFFF97316;
constexpr int kToolMenuEntryHeight = 48;

// A label that lets clicks reach the button it sits on.
QLabel* passiveLabel(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The arg() calls fill the markers in turn: the first sets %1 to %3, the second %4 with 48 - 12 =
// 36, the last %5 and %6. The 12 is the vertical padding of an entry, so the two change together.
// Unlit entries carry a transparent border of the same 3px, which keeps their text from moving
// sideways when the bar is coloured.
QString menuStyle(const DashboardColors& colors)
{
    // Entries are 48 high: 36 of content and 6 above and below. The lit
    // entry (under the pointer, or the arrows') stands out in the accent's
    // tint with a bar at its start, also on the alternative surface.
    return QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; padding: 4px 0px; }"
                          "QMenu::item { min-height: %4px; padding: 6px 28px 6px 11px; background: transparent;"
                          " border-left: 3px solid transparent; }"
                          "QMenu::item:selected { background-color: %5; border-left-color: %6; }"
                          "QMenu::icon { padding-left: 10px; }")
        .arg(cssColor(colors.surface), cssColor(colors.text), cssColor(colors.sectionBorder))
        .arg(kToolMenuEntryHeight - 12)
        .arg(cssColorWithAlpha(colors.accentStrong, colors.light ? 0.22 : 0.30), cssColor(colors.accentStrong));
}

// A menu opened from the keyboard (Enter or Space on its button) starts with
// an entry lit, as a menu bar's does: the one `current` answers, else the
// first. The arrows then move from what is seen, and Enter runs it. A click
// opens it with none lit, as menus open for the pointer.
void lightAnEntryWhenOpenedByKey(QMenu* menu, std::function<QAction*()> current)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, current = std::move(current)] {
        // Both buttons use InstantPopup, which opens the menu on the press, so after a click a
        // mouse button is still down here; after a key none is.
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        // Once shown: a menu clears its lit entry as it opens.
        QTimer::singleShot(0, menu, [menu, current] {
            // By the time the timer fires the menu may have closed again, or a key may already
            // have lit an entry, which is then kept.
            if (!menu->isVisible() || menu->activeAction())
                return;
            // An empty `current` is allowed, and so is a null answer. Both lead to the search
            // below, which takes the first entry that is enabled, visible and no separator; if
            // there is none, nothing is lit.
            QAction* lit = current ? current() : nullptr;
            if (!lit || !lit->isEnabled() || !lit->isVisible()) {
                lit = nullptr;
                for (QAction* action : menu->actions())
                    if (!action->isSeparator() && action->isEnabled() && action->isVisible()) {
                        lit = action;
                        break;
                    }
            }
            if (lit)
                menu->setActiveAction(lit);
        });
    });
}

} // namespace

QString dashboardVersionText()
{
    // QStringLiteral works at compile time, so PELMAR_VERSION_NAME has to be defined as a string
    // literal; the build number is formatted by arg().
    return QStringLiteral("v%1+%2").arg(QStringLiteral(PELMAR_VERSION_NAME)).arg(PELMAR_BUILD_NUMBER);
}

DesktopVersionBadge::DesktopVersionBadge(QWidget* parent) : QLabel(dashboardVersionText(), parent)
{
    setObjectName("desktopVersionBadge");
    QFont small = font();
    // Scales the inherited size, so 10 points become 8.
    small.setPointSizeF(small.pointSizeF() * 0.8);
    setFont(small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The radius of 9 in applyColors() is just under half of this height, which rounds the ends;
    // change the two together.
    setFixedHeight(20);
    setAlignment(Qt::AlignCenter);
    applyColors();
}

void DesktopVersionBadge::applyColors()
{
    // Asked on every rebuild of the dashboard: a style sheet set again, even
    // unchanged, restyles the badge; it is set only when new.
    setDashboardStyleSheet(this, [](const DashboardColors& colors) {
        return QStringLiteral("QLabel { color: %1; background-color: %2; border: 1px solid %3;"
                              " border-radius: 9px; padding: 0px 8px; }")
            .arg(cssColor(colors.mutedText), cssColor(colors.surfaceAlt), cssColor(colors.sectionBorder));
    });
}

QIcon navIconWithLogDot(DashboardIcon icon, const QColor& color, bool selected, bool logDot, int size)
{
    // Two device pixels for each logical one: size 24 makes a pixmap of 48 by 48. The ratio is set
    // before the painter starts, so all drawing below still uses coordinates from 0 to 24.
    const qreal ratio = 2.0;
    QPixmap pixmap(int(size * ratio), int(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintDashboardIcon(painter, icon, color, QRectF(0, 0, size, size));
    if (logDot) {
        const qreal diameter = selected ? 9 : 8;
        // Flush with the top right corner: for a selected icon of size 24 the box starts at x = 24
        // - 9 = 15 and spans 15 to 24 across and 0 to 9 down.
        const QRectF dot(size - diameter, 0, diameter, diameter);
        painter.setPen(QPen(Qt::white, 1.2));
        painter.setBrush(QColor::fromRgba(kLogDotColor));
        // The pen is centred on the outline, so an inset of half its 1.2 width keeps the ring
        // inside the box and off the pixmap's edge, where it would be cut.
        painter.drawEllipse(dot.adjusted(0.6, 0.6, -0.6, -0.6));
    }
    // Ended before the pixmap is handed to the icon, because a pixmap should not be copied while a
    // painter is active on it.
    painter.end();
    QIcon result;
    result.addPixmap(pixmap);
    return result;
}

DesktopBillingTopBar::DesktopBillingTopBar(Callbacks callbacks, QWidget* parent)
    : QFrame(parent), callbacks_(std::move(callbacks))
{
    setObjectName("desktopTopBar");

    dateChip_ = new BusinessDateChip(this);
    // Runs the tool within the click itself, unlike the menu entries, as no menu has to close
    // first.
    connect(dateChip_, &QAbstractButton::clicked, this, [this] {
        returnKeys();
        if (callbacks_.runTool)
            callbacks_.runTool(DesktopTopToolAction::billingDate);
    });

    pageMenuButton_ = new QToolButton(this);
    pageMenuButton_->setObjectName("pageMenuButton");
    pageMenuButton_->setToolTip(QStringLiteral("Open screen"));
    pageMenuButton_->setPopupMode(QToolButton::InstantPopup);
    pageMenuButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pageMenuButton_->setFixedHeight(36);
    pageMenuButton_->setCursor(Qt::PointingHandCursor);
    // The button has no text or icon of its own: three labels laid over it form its face, and the
    // stretch on the middle one pushes the arrow to the far end. rebuildPageMenu() finds them by
    // these object names and uses the results unchecked, so a rename must be made in both places.
    auto* pageRow = new QHBoxLayout(pageMenuButton_);
    pageRow->setContentsMargins(12, 0, 10, 0);
    pageRow->setSpacing(8);
    pageRow->addWidget(passiveLabel(pageMenuButton_, "pageMenuIcon"));
    pageRow->addWidget(passiveLabel(pageMenuButton_, "pageMenuLabel"), 1);
    pageRow->addWidget(passiveLabel(pageMenuButton_, "pageMenuArrow"));
    // setMenu() does not take ownership; the button deletes the menu because it is the menu's
    // parent.
    pageMenu_ = new QMenu(pageMenuButton_);
    pageMenu_->setObjectName("pageMenu");
    pageMenuButton_->setMenu(pageMenu_);
    // The entry is looked up by name at each opening, since a rebuild deletes the old actions and
    // a kept pointer would dangle. With openPage_ at 2 it seeks "pageMenuAction2"; no match
    // answers null, and the first usable entry is lit.
    lightAnEntryWhenOpenedByKey(pageMenu_, [this] {
        return pageMenu_->findChild<QAction*>(QStringLiteral("pageMenuAction%1").arg(openPage_));
    });

    toolsButton_ = new QToolButton(this);
    toolsButton_->setObjectName("toolsButton");
    toolsButton_->setText(QStringLiteral("Tools"));
    toolsButton_->setToolTip(QStringLiteral("More tools"));
    toolsButton_->setPopupMode(QToolButton::InstantPopup);
    toolsButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolsButton_->setFixedHeight(36);
    toolsButton_->setCursor(Qt::PointingHandCursor);
    toolsMenu_ = new QMenu(toolsButton_);
    toolsMenu_->setObjectName("toolsMenu");
    toolsButton_->setMenu(toolsMenu_);
    lightAnEntryWhenOpenedByKey(toolsMenu_, {});

    // A menu hands the keys back to the window's focused control as it
    // closes: chosen or not, they go to the page, and what its entry opens
    // gives them back there as it closes in turn.
    for (QMenu* menu : {pageMenu_, toolsMenu_})
        connect(menu, &QMenu::aboutToHide, this, [this] { returnKeys(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(dateChip_);
    layout->addWidget(pageMenuButton_, 1);
    layout->addWidget(toolsButton_);
}

void DesktopBillingTopBar::returnKeys()
{
    if (callbacks_.returnKeys)
        callbacks_.returnKeys();
}

// Takes the whole state on each call and must compare it before overwriting the members. The stale
// flags outlive the call: a change that arrives while a menu is open waits for the next update()
// that finds it closed, even if that call brings nothing new. Both flags start true, so the first
// call fills the menus whatever it is given.
void DesktopBillingTopBar::update(const std::vector<DesktopNavItem>& items, int openPage,
                                  const BillingDateTime& businessDate, bool dateClosed, bool lightMode,
                                  bool slotSettingsOffered)
{
    // The dashboard is rebuilt after every save of the open bills; the menus
    // are made again only when what they show changed.
    const bool changed = items != items_ || openPage != openPage_ || lightMode != lightMode_
                         || slotSettingsOffered != slotSettingsOffered_;
    items_ = items;
    openPage_ = openPage;
    lightMode_ = lightMode;
    slotSettingsOffered_ = slotSettingsOffered;
    dateChip_->setBusinessDate(businessDate, dateClosed);
    // Style sheets are renewed here, but not the icons; this is why a new lightMode counts as a
    // change and leads to a rebuild.
    applyColors();
    // Or-ing keeps a rebuild that is still pending from an earlier call; plain assignment would
    // lose it when this call changes nothing.
    pageMenuStale_ |= changed;
    toolsMenuStale_ |= changed;
    // A menu the user is looking at is left alone; it is rebuilt next time.
    if (pageMenuStale_ && !pageMenu_->isVisible()) {
        pageMenuStale_ = false;
        rebuildPageMenu();
    }
    if (toolsMenuStale_ && !toolsMenu_->isVisible()) {
        toolsMenuStale_ = false;
        rebuildToolsMenu();
    }
}

void DesktopBillingTopBar::rebuildPageMenu()
{
    const DashboardColors colors = dashboardColors();
    // Deletes the actions the menu owns, and their connections with them, so entries do not pile
    // up over rebuilds.
    pageMenu_->clear();
    // The button shows the first item when none has the index openPage_. The pointer leads into
    // items_, which stays untouched during this method.
    const DesktopNavItem* open = items_.empty() ? nullptr : &items_.front();
    for (const DesktopNavItem& item : items_) {
        const bool selected = item.index == openPage_;
        if (selected)
            open = &item;
        QAction* action = pageMenu_->addAction(
            navIconWithLogDot(item.icon, selected ? colors.accentStrong : colors.mutedText, selected, item.logDot),
            literalButtonText(item.label));
        action->setObjectName(QStringLiteral("pageMenuAction%1").arg(item.index));
        if (selected) {
            QFont heavier = action->font();
            heavier.setWeight(QFont::Bold);
            action->setFont(heavier);
        }
        // Copied out because `item` refers into items_, which a later update() replaces, while the
        // handler runs long after this loop.
        const int index = item.index;
        connect(action, &QAction::triggered, this, [this, index] {
            // The menu closes before the page (and any permission prompt) opens.
            QTimer::singleShot(0, this, [this, index] {
                if (callbacks_.selectPage)
                    callbacks_.selectPage(index);
            });
        });
    }
    // Without items the menu stays empty and the button keeps the face it had.
    if (!open)
        return;
    auto* icon = pageMenuButton_->findChild<QLabel*>("pageMenuIcon");
    auto* label = pageMenuButton_->findChild<QLabel*>("pageMenuLabel");
    auto* arrow = pageMenuButton_->findChild<QLabel*>("pageMenuArrow");
    // Painted as selected in every case, so a log dot has its larger size of 9 here, also when the
    // first item merely stands in.
    icon->setPixmap(navIconWithLogDot(open->icon, colors.accentStrong, true, open->logDot, 20).pixmap(20, 20));
    label->setText(open->label);
    arrow->setPixmap(dashboardIconPixmap(DashboardIcon::DropDown, colors.mutedText, 18));
}

void DesktopBillingTopBar::rebuildToolsMenu()
{
    const DashboardColors colors = dashboardColors();
    toolsButton_->setIcon(dashboardIconSet(DashboardIcon::Tune, colors.accent, 18));
    toolsMenu_->clear();
    // Capturing by reference is sound as `add` is used only within this call. The handlers outlive
    // it and therefore take `tool` by value.
    const auto add = [&](DashboardIcon icon, const QString& text, const char* name, DesktopTopToolAction tool) {
        QAction* action = toolsMenu_->addAction(dashboardIconSet(icon, colors.accent, 20), text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, tool] {
            // Deferred as in the page menu, so that the menu has closed before the tool opens
            // anything.
            QTimer::singleShot(0, this, [this, tool] {
                if (callbacks_.runTool)
                    callbacks_.runTool(tool);
            });
        });
    };
    // The entry names the mode it leads to, not the current one. Both branches share one object
    // name and one action, so the receiver of runTool has to work out the direction itself.
    if (lightMode_)
        add(DashboardIcon::DarkMode, QStringLiteral("Switch to dark mode"), "toolsAppearanceAction",
            DesktopTopToolAction::appearance);
    else
        add(DashboardIcon::LightMode, QStringLiteral("Switch to light mode"), "toolsAppearanceAction",
            DesktopTopToolAction::appearance);
    add(DashboardIcon::Calendar, QStringLiteral("Billing date"), "toolsBillingDateAction",
        DesktopTopToolAction::billingDate);
    // The entry is left out, not greyed, when slot settings are not offered.
    if (slotSettingsOffered_)
        add(DashboardIcon::Tune, QStringLiteral("Slot settings"), "toolsSlotSettingsAction",
            DesktopTopToolAction::slotSettings);
    add(DashboardIcon::Printer, QStringLiteral("Printer settings"), "toolsPrinterAction",
        DesktopTopToolAction::printer);
    add(DashboardIcon::Backup, QStringLiteral("Backup and restore"), "toolsBackupAction",
        DesktopTopToolAction::backup);
}

void DesktopBillingTopBar::applyColors()
{
    setDashboardStyleSheet(this, [](const DashboardColors& colors) {
        // One template serves both buttons: %1 is the object name, replaced wherever it occurs,
        // which confines each rule to its own button. The built-in menu indicator is hidden, as
        // the page button draws its own arrow.
        const QString button = QStringLiteral(
            "QToolButton#%1 { background-color: %2; color: %3; border: 1px solid %4; border-radius: 10px;"
            " padding: 0px 12px; }"
            "QToolButton#%1:hover { border-color: %5; }"
            "QToolButton#%1::menu-indicator { image: none; width: 0px; }");
        return button.arg("pageMenuButton", cssColor(colors.surfaceAlt), cssColor(colors.text),
                          cssColor(colors.slotBorder), cssColor(colors.accentStrong))
            + button.arg("toolsButton", cssColor(colors.surfaceAlt), cssColor(colors.text),
                         cssColor(colors.slotBorder), cssColor(colors.accentStrong))
            + QStringLiteral("QLabel#pageMenuLabel { color: %1; font-weight: 600; background: transparent; }"
                             "QLabel#pageMenuIcon, QLabel#pageMenuArrow { background: transparent; }")
                  .arg(cssColor(colors.text));
    });
    setDashboardStyleSheet(pageMenu_, menuStyle);
    setDashboardStyleSheet(toolsMenu_, menuStyle);
}
