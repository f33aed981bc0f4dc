/*
 * Shows stock alerts as a bell button with a painted count badge and as a bottom sheet that lists
 * them by folder. The sheet passes its whole list to a counter card and a godown card, and each
 * card keeps copies of the alerts that name its folder. A card's header button opens and closes
 * it; rebuildList() then deletes the tiles or makes them anew, so tiles exist only while the card
 * is open. Without alerts, the sheet shows an empty state instead of the cards.
 */
#include "screens/billing_dashboard/controller/stock_alerts_sheet.h"

#include "components/elided_label.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace billing_dashboard_screen {
namespace {

constexpr QRgb kAlertRed = 0xFFD8452F;
constexpr int kBellSize = 24;

// Zero takes the "s" as well; only exactly 1 goes without it.
QString plural(int count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

// Replaces the colour's own alpha with the given one, a fraction from 0 to 1. The red 0xD8452F
// with 0.08 becomes "rgba(216, 69, 47, 0.08)". QString::arg writes the decimal point as a dot
// whatever the locale, as style sheets need.
QString rgba(const QColor& color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha, 0, 'f', 2);
}

// A round badge with white text on the colour; a pill when the text is long.
QLabel* makeBadge(const QString& text, const QColor& color, QWidget* parent)
{
    auto* badge = new QLabel(text, parent);
    badge->setAlignment(Qt::AlignCenter);
    // The minimum width equals the height, so one digit gives a circle; wider text plus 7 pixels
    // of padding on each side stretches it. The radius of 13 is half the height, so change the two
    // together to keep the ends round.
    badge->setMinimumWidth(26);
    badge->setFixedHeight(26);
    badge->setStyleSheet(QStringLiteral("background-color: %1; color: #FFFFFF; border-radius: 13px; border: none;"
                                        " font-weight: bold; padding: 0px 7px;")
                             .arg(cssColor(color)));
    return badge;
}

// The folder header is one button holding a row of labels; its size is the
// row's, which a plain push button would not report.
class FolderHeaderButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    // Falls back to the plain button's hint as long as no layout is installed.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
    }
};

} // namespace

// The result has at most three characters: 99 stays "99", while 100 and more become "99+". Zero
// and negative counts give an empty text.
QString alertBadgeText(int count)
{
    if (count < 1)
        return {};
    if (count < 100)
        return QString::number(count);
    return QStringLiteral("99+");
}

// Unlike the badge text, the number is not capped: 150 gives "150 active alerts".
QString activeAlertsText(int count)
{
    if (count <= 0)
        return QStringLiteral("No active alerts right now.");
    return QStringLiteral("%1 active alert%2").arg(count).arg(plural(count));
}

// ---------------------------------------------------------------------------

AlertBellButton::AlertBellButton(QWidget* parent) : QToolButton(parent)
{
    setObjectName("alertsButton");
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // The tooltip is still empty here, so setCount() does not return early even though the count
    // is 0. This gives the button its tooltip and accessible name from the start.
    setCount(0);
}

void AlertBellButton::setCount(int count)
{
    // Stated on every refresh of the dashboard, mostly unchanged.
    if (count == count_ && !toolTip().isEmpty())
        return;
    count_ = count;
    setToolTip(count_ > 0 ? QStringLiteral("%1 active alerts").arg(count_) : QStringLiteral("Alerts"));
    // The count is only painted, so assistive tools could not read it from the button; they get
    // the tooltip's text instead. For the same reason the badge needs update() to change on
    // screen.
    setAccessibleName(toolTip());
    update();
}

// Leaves room around the 24 pixel bell: 10 at each side and 8 above and below. The badge starts 4
// above the bell and so still lies inside the button.
QSize AlertBellButton::sizeHint() const
{
    return {44, 40};
}

void AlertBellButton::paintEvent(QPaintEvent* event)
{
    // The frame (hover, focus) comes from the style; the bell and badge are
    // drawn here so the badge can overlap the bell's corner.
    QToolButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor iconColor = isEnabled() ? pcTextColor() : pcMutedTextColor();
    const QRectF bell(QPointF((width() - kBellSize) / 2.0, (height() - kBellSize) / 2.0), QSizeF(kBellSize, kBellSize));
    paintDashboardIcon(painter, count_ > 0 ? DashboardIcon::BellRinging : DashboardIcon::Bell, iconColor, bell);
    const QString text = badgeText();
    if (text.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    // Measured only after the font is set on the painter, since the metrics belong to the
    // painter's current font. With the default font the pill would not fit its text.
    const int textWidth = painter.fontMetrics().horizontalAdvance(text);
    const double pillHeight = 16;
    // At least as wide as high, so a single digit sits in a circle: a text 6 wide would need 14
    // and gets 16, a text 20 wide gets 28.
    const double pillWidth = std::max(pillHeight, textWidth + 8.0);
    QRectF pill(bell.center().x() + 2, bell.top() - 4, pillWidth, pillHeight);
    // Painting is clipped at the button's edge, so a wide pill is pushed left. At a width of 44
    // the pill starts at x 24; if it is 28 wide it would end at 52 and is moved to end at 43.
    if (pill.right() > width() - 1)
        pill.moveRight(width() - 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(kAlertRed));
    painter.drawRoundedRect(pill, pillHeight / 2, pillHeight / 2);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, text);
}

// ---------------------------------------------------------------------------

BillingAlertTile::BillingAlertTile(const BillingAlert& alert, QWidget* parent) : QFrame(parent)
{
    setObjectName("billingAlertTile");
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    const QColor color = QColor::fromRgba(alert.colorArgb);
    // The selectors match the object names given to the tile and its labels below, so a renamed
    // label loses its colour and weight without any error. The alert's own colour marks the border
    // and the detail line.
    setStyleSheet(QStringLiteral("#billingAlertTile { background-color: %1; border: 1px solid %2; border-radius: 12px; }"
                                 "#billingAlertTile QLabel { background: transparent; border: none; }"
                                 "#billingAlertTitle { color: %3; font-weight: bold; }"
                                 "#billingAlertDetail { color: %4; font-weight: 600; }"
                                 "#billingAlertHint { color: %5; }")
                      .arg(cssColor(c.surface), rgba(color, 0.55), cssColor(c.text), cssColor(color),
                           cssColor(c.mutedText)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setObjectName("billingAlertIcon");
    icon->setFixedSize(24, 24);
    icon->setPixmap(dashboardIconPixmap(
        alert.icon == billing_dashboard::BillingAlertIcon::warehouse ? DashboardIcon::Warehouse : DashboardIcon::Warning,
        color, 24, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    // Holds pointers to the alert's strings, not copies. That is enough because the labels are
    // made before the constructor returns, while the alert still exists.
    const std::pair<const char*, const std::string*> lines[] = {
        {"billingAlertTitle", &alert.title}, {"billingAlertDetail", &alert.detail}, {"billingAlertHint", &alert.hint}};
    for (const auto& [name, text] : lines) {
        // Compares the pointers, not the characters. This works because name is copied from the
        // same array, so only the first entry can match; a separate literal with the same text
        // might not.
        if (name == lines[0].first) {
            // The title holds the product's name as typed: three lines at
            // most, broken anywhere, then an ellipsis.
            column->addWidget(ElidedLabel::make(qs(*text), QString::fromLatin1(name), this, false, 3));
            continue;
        }
        auto* label = new QLabel(qs(*text), this);
        label->setObjectName(name);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    row->addLayout(column, 1);
}

// ---------------------------------------------------------------------------

BillingAlertSectionCard::BillingAlertSectionCard(const QString& folder, const std::vector<BillingAlert>& alerts,
                                                 QWidget* parent)
    : QFrame(parent), folder_(folder)
{
    // The folder constant is passed with its length, so nothing relies on a terminating zero. Any
    // folder other than this one gets the counter's name, colour and texts.
    const bool godown = folder_ == QLatin1String(billing_dashboard::kGodownAlertFolder.data(), qsizetype(billing_dashboard::kGodownAlertFolder.size()));
    // Has to be set before the style sheet and the labels are made: the sheet's first rule uses
    // objectName(), and summaryText() tells godown from counter by this exact name.
    setObjectName(godown ? "godownAlertFolder" : "counterAlertFolder");
    setAttribute(Qt::WA_StyledBackground);
    color_ = QColor::fromRgba(godown ? billing_dashboard::kGodownAlertColor : billing_dashboard::kCounterAlertColor);
    // Keeps copies in the order given, because rebuildList() makes tiles from them each time the
    // folder opens, long after the constructor's argument may be gone. Alerts of other folders are
    // skipped.
    for (const BillingAlert& alert : alerts) {
        if (qs(alert.folder) == folder_)
            alerts_.push_back(alert);
    }
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("#%1 { background-color: %2; border: 1px solid %3; border-radius: 14px; }"
                                 "#alertFolderHeader { background: transparent; border: none; text-align: left;"
                                 " border-radius: 14px; padding: 0px; }"
                                 "#alertFolderHeader:hover { background-color: %4; }"
                                 "#alertFolderTitle { color: %5; font-weight: bold; font-size: 15px; }"
                                 "#alertFolderSummary { color: %6; }")
                      .arg(objectName(), cssColor(c.surfaceAlt), cssColor(c.sectionBorder), rgba(color_, 0.08),
                           cssColor(c.text), cssColor(c.mutedText)));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);

    header_ = new FolderHeaderButton(this);
    header_->setObjectName("alertFolderHeader");
    header_->setCursor(Qt::PointingHandCursor);
    header_->setAutoDefault(false);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    folderIcon_ = new QLabel(header_);
    folderIcon_->setObjectName("alertFolderIcon");
    folderIcon_->setFixedSize(30, 30);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(godown ? QStringLiteral("Godown") : QStringLiteral("Counter"), header_);
    title->setObjectName("alertFolderTitle");
    auto* summary = new QLabel(summaryText(), header_);
    summary->setObjectName("alertFolderSummary");
    titles->addWidget(title);
    titles->addWidget(summary);
    QLabel* badge = makeBadge(QString::number(alertCount()), color_, header_);
    badge->setObjectName("alertFolderBadge");
    row->addWidget(folderIcon_);
    row->addLayout(titles, 1);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    // The labels cover most of the header button. Making them transparent for the mouse lets
    // hover, press and release reach the button as if they were not there.
    for (QWidget* part : {static_cast<QWidget*>(folderIcon_), static_cast<QWidget*>(title),
                          static_cast<QWidget*>(summary), static_cast<QWidget*>(badge)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(header_);

    list_ = new QWidget(this);
    list_->setObjectName("alertFolderList");
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(8, 4, 8, 8);
    listLayout_->setSpacing(10);
    column->addWidget(list_);

    connect(header_, &QPushButton::clicked, this, &BillingAlertSectionCard::toggle);
    // Comes last because it needs folderIcon_, list_ and listLayout_. It sets the folder icon and
    // brings the list in line with the initial expanded_.
    rebuildList();
}

QString BillingAlertSectionCard::summaryText() const
{
    const bool godown = objectName() == QLatin1String("godownAlertFolder");
    const int count = alertCount();
    if (count == 0)
        return godown ? QStringLiteral("No godown stock alerts") : QStringLiteral("No counter stock alerts");
    return QStringLiteral("%1 active %2 alert%3")
        .arg(count)
        .arg(godown ? QStringLiteral("godown") : QStringLiteral("counter"))
        .arg(plural(count));
}

void BillingAlertSectionCard::setExpanded(bool expanded)
{
    // Rebuilding deletes and re-creates the tiles, so a call that changes nothing stops here.
    if (expanded_ == expanded)
        return;
    expanded_ = expanded;
    rebuildList();
}

// Counts the tiles that exist as direct children of list_. A closed folder gives 0 because its
// tiles are deleted, not just hidden, and the label of an empty folder is no tile.
int BillingAlertSectionCard::shownTileCount() const
{
    return int(list_->findChildren<BillingAlertTile*>(QString(), Qt::FindDirectChildrenOnly).size());
}

void BillingAlertSectionCard::rebuildList()
{
    folderIcon_->setPixmap(dashboardIconPixmap(expanded_ ? DashboardIcon::FolderOpen : DashboardIcon::Folder, color_,
                                               30, devicePixelRatioF()));
    // takeAt() hands over the layout item, and deleting the item does not delete its widget, so
    // both are deleted. Without the first delete, old tiles would stay children of list_ and be
    // counted by shownTileCount().
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    list_->setVisible(expanded_);
    if (!expanded_)
        return;
    if (alerts_.empty()) {
        auto* none = new QLabel(QStringLiteral("No active alerts in this folder."), list_);
        none->setObjectName("alertFolderEmpty");
        none->setStyleSheet(QStringLiteral("color: %1; background: transparent; padding: 4px 6px;")
                                .arg(cssColor(pcMutedTextColor())));
        listLayout_->addWidget(none);
        return;
    }
    // list_ is the parent on purpose: shownTileCount() looks only at its direct children.
    for (const BillingAlert& alert : alerts_)
        listLayout_->addWidget(new BillingAlertTile(alert, list_));
}

// ---------------------------------------------------------------------------

BillingAlertsSheet::BillingAlertsSheet(QWidget* context, std::vector<BillingAlert> alerts)
    : DashboardBottomSheet(context, kHeightFraction, Sizing::FixedFraction), alerts_(std::move(alerts))
{
    setObjectName("billingAlertsSheet");
    const DashboardColors c = dashboardColors();
    // Read from the member, because the alerts parameter was moved from in the initializer list.
    const int count = int(alerts_.size());

    auto* header = new QWidget;
    header->setObjectName("alertsSheetHeader");
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new QLabel(header);
    icon->setObjectName("alertsSheetIcon");
    icon->setFixedSize(30, 30);
    icon->setPixmap(count > 0 ? dashboardIconPixmap(DashboardIcon::BellRinging, QColor::fromRgb(kAlertRed), 30)
                              : dashboardIconPixmap(DashboardIcon::Bell, c.accent, 30));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Alerts"), header);
    title->setObjectName("alertsSheetTitle");
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px; color: %1;").arg(cssColor(c.text)));
    auto* subtitle = new QLabel(activeAlertsText(count), header);
    subtitle->setObjectName("alertsSheetCount");
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(c.mutedText)));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto* close = new QToolButton(header);
    close->setObjectName("alertsSheetCloseButton");
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setIcon(dashboardIconSet(DashboardIcon::Close, c.text, 20));
    close->setIconSize(QSize(20, 20));
    close->setCursor(Qt::PointingHandCursor);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(titles, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    setHeader(header);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    auto* body = new QWidget;
    body->setObjectName("alertsSheetBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 4, 4, 4);
    column->setSpacing(12);
    if (alerts_.empty()) {
        column->addWidget(new InlineEmptyState(DashboardIcon::Verified, QStringLiteral("No alerts"),
                                               QStringLiteral("Low stock and future business alerts will appear here."),
                                               body));
    } else {
        // Both cards get the full list and filter it themselves: of five alerts, three for the
        // counter and two for the godown, this card keeps three. A folder without alerts still
        // gets its card, with a count of 0.
        column->addWidget(new BillingAlertSectionCard(QString::fromLatin1(billing_dashboard::kCounterAlertFolder.data(),
                                                                          billing_dashboard::kCounterAlertFolder.size()),
                                                      alerts_, body));
        column->addWidget(new BillingAlertSectionCard(QString::fromLatin1(billing_dashboard::kGodownAlertFolder.data(),
                                                                          billing_dashboard::kGodownAlertFolder.size()),
                                                      alerts_, body));
    }
    // The sheet's height is a fixed fraction, so the stretch takes up the spare space and keeps
    // the cards at the top at their own height.
    column->addStretch(1);
    setBody(body);
}

BillingAlertsSheet* showBillingAlertsSheet(QWidget* context, std::vector<BillingAlert> alerts,
                                           std::function<void()> onClosed)
{
    // The list is moved along into the sheet, not copied. Nothing here deletes the sheet, so its
    // lifetime rests with DashboardBottomSheet, and callers should not delete the returned pointer
    // on the strength of this function.
    auto* sheet = new BillingAlertsSheet(context, std::move(alerts));
    sheet->openSheet(std::move(onClosed));
    return sheet;
}

} // namespace billing_dashboard_screen
