/*
 * Builds and drives the dark start page on which the user picks token mode or billing mode. The
 * constructor lays out logo, build badge and two ModuleCard buttons, with a hidden layer over them
 * that covers the page while billing opens. The first show queues one fetch of the remote
 * configuration; its result may put a notice banner above the cards and is then passed to the
 * update check. A click on a card pushes the matching screen on the AppNavigator. The
 * openingBilling_ flag links the two paths: while it is set, both cards are disabled and neither
 * mode can be opened.
 */
#include "main/mode_chooser_screen.h"

#include "components/layout_frames.h"
#include "components/notice_banner.h"
#include "components/progress_ring.h"
#include "components/theme/focus_ring.h"
#include "components/update_prompt_dialog.h"
#include "components/navigation/app_navigator.h"
#include "screens/token/token_mode_selection_screen.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "services/shell/remote_config_service.h"
#include "components/told_failure.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

#ifndef PELMAR_WEB_ADDRESS
// Has to stay a plain string literal when a build defines it, because the caption label passes it
// to QStringLiteral.
#define PELMAR_WEB_ADDRESS "www.pelmar.example"
#endif

namespace {

// The chooser keeps these colours in both appearances.
const QColor kText("#F4FAF9");
const QColor kMutedText("#A7B6B3");
// Each accent colours its card's border, icon, arrow and icon tile, and the tag where there is
// one; the paler shades are made from it with withAlpha.
const QColor kTokenAccent("#14B8A6");
const QColor kBillingAccent("#E5A443");

// The mark inside the logo is placed by fixed pixel offsets from the centre, so a change here
// resizes only the disc, not the letter.
constexpr int kLogoSize = 132;

// Takes its colour by value, so the shared constants stay opaque. The alpha runs from 0 to 1 and
// replaces the one the colour had.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The size is in logical pixels: 32 at a ratio of 2 gives a bitmap of 64 by 64, while the callback
// still draws on a square of 32. For that the ratio must be set before the painter is opened. The
// fill is needed too, since a new pixmap's contents are undefined.
QPixmap makePixmap(int size, qreal ratio, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

// A ticket with a notch on each side and a perforation, on a 28-unit square.
void drawTicket(QPainter& p, const QColor& color)
{
    QPainterPath ticket;
    ticket.addRoundedRect(QRectF(2, 6, 24, 16), 3, 3);
    QPainterPath notches;
    // The circles are centred on the ticket's left and right edges, x = 2 and x = 26, so only
    // their inner halves cut into it, 3.2 units deep.
    notches.addEllipse(QPointF(2, 14), 3.2, 3.2);
    notches.addEllipse(QPointF(26, 14), 3.2, 3.2);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(ticket.subtracted(notches));
    QPen perforation(QColor(0, 0, 0, 110), 1.4, Qt::CustomDashLine, Qt::FlatCap);
    // Dash lengths count in pen widths: at 1.4 wide, 1.6 and 1.8 give dashes of about 2.2 units
    // and gaps of about 2.5.
    perforation.setDashPattern({1.6, 1.8});
    p.setPen(perforation);
    p.drawLine(QPointF(18, 8), QPointF(18, 20));
}

// A long receipt with a torn bottom edge and printed lines.
void drawReceipt(QPainter& p, const QColor& color)
{
    QPainterPath receipt;
    receipt.moveTo(6, 2);
    receipt.lineTo(22, 2);
    receipt.lineTo(22, 25);
    // Runs right to left from (22, 25), each turn going up to 23 and back down to 25: the first
    // adds (20, 23) and (18, 25), the last (8, 23) and (6, 25). The left edge then starts at x =
    // 6, where the outline began.
    for (int i = 0; i < 4; ++i) {
        receipt.lineTo(20 - i * 4, 23);
        receipt.lineTo(18 - i * 4, 25);
    }
    receipt.lineTo(6, 23.5);
    receipt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(receipt);
    p.setPen(QPen(QColor(0, 0, 0, 120), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (const double y : {7.0, 11.0, 15.0})
        p.drawLine(QPointF(9.5, y), QPointF(y == 15.0 ? 15 : 18.5, y));
    // A short stroke at the right end of the row below the shortened third line, like a sum under
    // the printed items.
    p.drawLine(QPointF(16.5, 19), QPointF(18.5, 19));
}

// The round product mark.
class LogoMark : public QWidget
{
public:
    explicit LogoMark(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kLogoSize, kLogoSize);
        setAccessibleName(QStringLiteral("Pelmar logo"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the outline: half of the 3-pixel pen lies outside the circle
        // and would be clipped at the widget's edge without it. At a size of 132 the circle is 128
        // across.
        const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
        QLinearGradient fill(circle.topLeft(), circle.bottomRight());
        fill.setColorAt(0, QColor("#1FD1BC"));
        fill.setColorAt(1, QColor("#0B5D57"));
        p.setPen(QPen(withAlpha(kText, 0.22), 3));
        p.setBrush(fill);
        p.drawEllipse(circle);

        // A "P" whose bowl is a receipt roll.
        QPainterPath mark;
        const QPointF c = circle.center();
        mark.addRoundedRect(QRectF(c.x() - 24, c.y() - 34, 14, 68), 5, 5);
        QPainterPath bowl;
        bowl.addRoundedRect(QRectF(c.x() - 24, c.y() - 34, 52, 42), 21, 21);
        QPainterPath hole;
        hole.addRoundedRect(QRectF(c.x() - 10, c.y() - 21, 24, 16), 8, 8);
        // The hole is cut from the bowl before the stem is joined on. Its left edge, 10 left of
        // the centre, is also the stem's right edge (-24 + 14), so the stem keeps its full width.
        mark = mark.united(bowl.subtracted(hole));
        p.setPen(Qt::NoPen);
        p.setBrush(kText);
        p.drawPath(mark);
        p.setBrush(kBillingAccent);
        p.drawEllipse(QPointF(c.x() + 22, c.y() + 27), 7, 7);
    }
};

} // namespace

// A mode: its whole surface is one button, bordered in the accent colour.
// Disabled, it is drawn the same but dimmer and ignores clicks.
class ModuleCard : public QAbstractButton
{
public:
    // The icon callback is used only while the constructor runs, so it is not kept; the accent is,
    // because paintEvent needs it. An empty tag leaves the pill out.
    ModuleCard(const QString& title, const QString& description, const QString& tag, const QColor& accent,
               const std::function<void(QPainter&, const QColor&)>& drawIcon, QWidget* parent)
        : QAbstractButton(parent), accent_(accent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(title);
        setAccessibleDescription(description);
        // The card takes the width the column gives it, but spare height on the page does not
        // stretch it.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(18, 18, 18, 18);
        row->setSpacing(16);

        auto* tile = new QLabel(this);
        tile->setObjectName("moduleCardIcon");
        tile->setFixedSize(52, 52);
        tile->setAlignment(Qt::AlignCenter);
        tile->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 14px;")
                                .arg(withAlpha(accent, 0.16).name(QColor::HexArgb)));
        // The icon and the arrow are drawn once, here, at the ratio the widget has during
        // construction.
        const qreal ratio = devicePixelRatioF();
        tile->setPixmap(makePixmap(32, ratio, [&](QPainter& p) {
            // The icons are drawn on a 28-unit square.
            p.scale(32.0 / 28.0, 32.0 / 28.0);
            drawIcon(p, accent);
        }));
        row->addWidget(tile, 0, Qt::AlignTop);

        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        auto* titleLabel = new QLabel(title, this);
        titleLabel->setObjectName("moduleCardTitle");
        titleLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(kText.name()));
        auto* arrow = new QLabel(this);
        arrow->setObjectName("moduleCardArrow");
        arrow->setPixmap(makePixmap(20, ratio, [&](QPainter& p) {
            p.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(3, 10), QPointF(16, 10));
            p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(16, 10), QPointF(11, 15)}));
        }));
        titleRow->addWidget(titleLabel, 1);
        titleRow->addWidget(arrow);
        column->addLayout(titleRow);

        auto* text = new QLabel(description, this);
        text->setObjectName("moduleCardDescription");
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(kMutedText.name()));
        column->addWidget(text);

        if (!tag.isEmpty()) {
            auto* pill = new QLabel(tag, this);
            pill->setObjectName("moduleCardTag");
            pill->setStyleSheet(QStringLiteral("color: %1; background-color: %2; border: 1px solid %3;"
                                               " border-radius: 10px; padding: 2px 10px; font-size: 12px;"
                                               " font-weight: 600;")
                                    .arg(accent.name(), withAlpha(accent, 0.14).name(QColor::HexArgb),
                                         withAlpha(accent, 0.55).name(QColor::HexArgb)));
            column->addSpacing(2);
            column->addWidget(pill, 0, Qt::AlignLeft);
        }
        // The text column takes all the width the fixed icon tile leaves, which is what the
        // wrapped description is broken to.
        row->addLayout(column, 1);

        // The labels only draw; the card takes every click.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At rest the fill is 0.045 and the border 0.7. The pointer raises them to 0.075 and 1.0,
        // and a press takes the fill to 0.10. Keyboard focus alone keeps the resting fill but
        // gives a full border, 2 pixels wide instead of 1.5. A disabled card drops to a border of
        // 0.3 and does not react to the pointer.
        const bool active = isEnabled();
        const bool hot = active && (underMouse() || isDown());
        QColor fill = withAlpha(QColor("#FFFFFF"), isDown() ? 0.10 : hot ? 0.075 : 0.045);
        QColor border = withAlpha(accent_, active ? (hot || hasFocus() ? 1.0 : 0.7) : 0.3);
        p.setPen(QPen(border, hasFocus() ? 2.0 : 1.5));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    }

    void enterEvent(QEnterEvent* event) override
    {
        // The hover look is worked out from underMouse() while painting, so entering and leaving
        // each have to ask for a repaint.
        update();
        QAbstractButton::enterEvent(event);
    }

    void leaveEvent(QEvent* event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    QColor accent_;
};

// The order matters at the end: the busy layer is created after the scroll frame and so lies above
// it, and the clicks are connected once everything their handlers touch exists.
StartupScreen::StartupScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName("startupScreen");
    // Fixed dark colours: nothing here follows the application theme.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor("#070B10"));
    dark.setColor(QPalette::WindowText, kText);
    dark.setColor(QPalette::Text, kText);
    dark.setColor(QPalette::ButtonText, kText);
    setPalette(dark);
    // The keyboard's ring must show on the dark page in either appearance.
    setProperty(app_main::kFocusRingColorProperty, kText);

    auto* column = new QWidget;
    column->setObjectName("startupColumn");
    column_ = new QVBoxLayout(column);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    auto* logo = new LogoMark(column);
    logo->setObjectName("pelmarLogo");
    column_->addWidget(logo, 0, Qt::AlignHCenter);
    column_->addSpacing(18);

    auto* name = new QLabel(QStringLiteral("PELMAR"), column);
    name->setObjectName("appNameLabel");
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 36px; font-weight: 800; letter-spacing: 4px;")
                            .arg(kText.name()));
    column_->addWidget(name);
    column_->addSpacing(4);

    auto* caption = new QLabel(QStringLiteral(PELMAR_WEB_ADDRESS), column);
    caption->setObjectName("webAddressLabel");
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(kMutedText.name()));
    column_->addWidget(caption);
    column_->addSpacing(12);

    auto* badge = new QLabel(buildText(), column);
    badge->setObjectName("buildBadge");
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("color: %1; background-color: %2; border: 1px solid %3; border-radius: 11px;"
                                        " padding: 3px 12px; font-size: 12px; font-weight: 600;")
                             .arg(kText.name(), withAlpha(kText, 0.08).name(QColor::HexArgb),
                                  withAlpha(kText, 0.18).name(QColor::HexArgb)));
    column_->addWidget(badge, 0, Qt::AlignHCenter);
    column_->addSpacing(28);

    tokenCard_ = new ModuleCard(QStringLiteral("Token Mode"),
                                QStringLiteral("Open the current token generation and printing system."),
                                QStringLiteral("Current workflow"), kTokenAccent, drawTicket, column);
    tokenCard_->setObjectName("tokenModeCard");
    billingCard_ = new ModuleCard(QStringLiteral("Billing Mode"),
                                  QStringLiteral("Full business billing, stock, parties and reports."), QString(),
                                  kBillingAccent, drawReceipt, column);
    billingCard_->setObjectName("billingModeCard");
    column_->addWidget(tokenCard_);
    column_->addSpacing(14);
    column_->addWidget(billingCard_);

    auto* frame = new ResponsiveScrollFrame(column, kColumnMaxWidth, QMargins(20, 36, 20, 36), true, this);
    frame->setObjectName("startupScrollFrame");
    // The gradient is painted by the screen itself, so the scroll area's surfaces must be
    // transparent for it to show. The rule names its targets by object name to keep it off the
    // cards and labels inside.
    frame->setStyleSheet(QStringLiteral("#startupScrollFrame, #responsiveScrollContent { background: transparent; }"));
    frame->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    // A direct child of the screen and in no layout, so that it can cover the page; resizeEvent
    // and setOpeningBilling give it its size.
    busyLayer_ = new QWidget(this);
    busyLayer_->setObjectName("billingOpeningLayer");
    busyLayer_->setAttribute(Qt::WA_StyledBackground);
    busyLayer_->setStyleSheet(QStringLiteral("#billingOpeningLayer { background-color: rgba(0, 0, 0, 150); }"
                                             "#billingOpeningPanel { background-color: #111820;"
                                             " border: 1px solid #34414D; border-radius: 14px; }"
                                             "#billingOpeningText { color: %1; font-size: 15px; }")
                                  .arg(kText.name()));
    auto* layerLayout = new QVBoxLayout(busyLayer_);
    auto* panel = new QFrame(busyLayer_);
    panel->setObjectName("billingOpeningPanel");
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(32, 24, 32, 24);
    panelLayout->setSpacing(14);
    auto* spinner = new ProgressRing(panel, 34);
    spinner->setObjectName("billingOpeningSpinner");
    spinner->setColor(kBillingAccent);
    auto* text = new QLabel(QStringLiteral("Opening billing mode..."), panel);
    text->setObjectName("billingOpeningText");
    panelLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    panelLayout->addWidget(text, 0, Qt::AlignHCenter);
    layerLayout->addWidget(panel, 0, Qt::AlignCenter);
    // Hidden explicitly, since a child that was not would appear along with the screen.
    busyLayer_->hide();

    connect(tokenCard_, &QAbstractButton::clicked, this, &StartupScreen::openTokenMode);
    connect(billingCard_, &QAbstractButton::clicked, this, &StartupScreen::openBillingMode);
}

// The version is read by its length and needs no terminating zero. A version of 1.2.0 with build
// number 45 reads "Build 1.2.0+45".
QString StartupScreen::buildText()
{
    return QStringLiteral("Build %1+%2")
        .arg(QString::fromUtf8(remote_config::kVersionName.data(), qsizetype(remote_config::kVersionName.size())))
        .arg(remote_config::kCurrentBuildNumber);
}

void StartupScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, but the configuration is asked for
    // once per screen. The flag is set before the timer is started, so a second show in between
    // queues nothing more.
    if (configRequested_)
        return;
    configRequested_ = true;
    // After the first frame: the chooser is on screen before the network is
    // asked anything.
    QTimer::singleShot(0, this, &StartupScreen::loadRuntimeConfigAndCheckUpdates);
}

void StartupScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the layer, so it has to follow the screen's size here, also while it is
    // hidden.
    busyLayer_->setGeometry(rect());
}

void StartupScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0.0, QColor("#0B1A24"));
    gradient.setColorAt(0.55, QColor("#070D14"));
    gradient.setColorAt(1.0, QColor("#0C2421"));
    p.fillRect(rect(), gradient);
}

void StartupScreen::loadRuntimeConfigAndCheckUpdates()
{
    AppRuntimeConfigService::fetch().then(this, toldOnFailure(this, "Update check", [this](const AppRuntimeConfig& config) {
        // The configuration is stored and the notice placed before the update check starts, so a
        // prompt comes up over a page that is already complete.
        runtimeConfig_ = config;
        showNotice(config.notice);
        PlayUpdateService::checkAndPrompt(this, config.update);
    }));
}

void StartupScreen::showNotice(const RemoteNoticeConfig& notice)
{
    // The banner is inserted and put into the Tab order once; a later notice only replaces what it
    // shows.
    if (banner_) {
        banner_->setNotice(notice);
        return;
    }
    banner_ = new RemoteNoticeBanner(notice, column_->parentWidget());
    // Between the build badge and the cards.
    const int at = column_->indexOf(tokenCard_);
    // Inserting at the first card's index pushes the card down. With the column as built the card
    // is item 8, so the banner becomes item 8, the 18-pixel gap item 9 and the card item 10.
    column_->insertWidget(at, banner_);
    column_->insertSpacing(at + 1, 18);
    // Tab goes down the page as it is drawn: the notice's buttons, then the
    // cards. Made after the cards, the banner's buttons would come last. The
    // Tab chain is a ring, in which "after the last button" already means
    // "before the first card", so the buttons are threaded in behind the
    // first card and the cards then moved behind them.
    QList<QWidget*> stops;
    for (QWidget* child : banner_->findChildren<QWidget*>())
        if (child->focusPolicy() & Qt::TabFocus)
            stops.append(child);
    // Without a button to reach by Tab the order is already right, and stops.last() below needs a
    // list that is not empty.
    if (stops.isEmpty())
        return;
    QWidget* previous = tokenCard_;
    for (QWidget* stop : stops) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
    // With buttons A and B, the loop has made the chain token card, A, B, billing card. This call
    // moves the token card behind B, and the next keeps the billing card right after it: A, B,
    // token card, billing card.
    QWidget::setTabOrder(stops.last(), tokenCard_);
    QWidget::setTabOrder(tokenCard_, billingCard_);
}

void StartupScreen::openTokenMode()
{
    // The disabled cards already block clicks; this also holds when the slot is called in another
    // way.
    if (openingBilling_)
        return;
    AppNavigator* navigator = AppNavigator::of(this);
    if (!navigator)
        return;
    // Token mode's own buttons ask the app PIN, each time one is pressed.
    navigator->push(new TokenModeSelectionScreen);
}

void StartupScreen::openBillingMode()
{
    if (openingBilling_)
        return;
    AppNavigator* navigator = AppNavigator::of(this);
    setOpeningBilling(true);
    if (!navigator) {
        // Nothing was painted in between, so the layer does not flash up; the cards work again and
        // the focus is on the billing card.
        setOpeningBilling(false);
        return;
    }
    // The covering layer is drawn before the billing page is built.
    repaint();
    // The callback and the handler below can run after this screen has been destroyed, so both go
    // through a guarded pointer that turns null then.
    QPointer<StartupScreen> self(this);
    try {
        navigator->push(new BillingDashboardScreen, [self] {
            if (self)
                self->setOpeningBilling(false);
        });
    } catch (...) {
        // If the page cannot be built or pushed, the chooser must not stay covered with both cards
        // dead. The exception still goes on to the caller.
        if (self)
            self->setOpeningBilling(false);
        throw;
    }
}

// Switches the flag, the cards and the layer together, so they cannot disagree. On the way back
// the cards must be enabled before the focus is set, because a disabled widget does not accept it.
void StartupScreen::setOpeningBilling(bool opening)
{
    openingBilling_ = opening;
    tokenCard_->setEnabled(!opening);
    billingCard_->setEnabled(!opening);
    busyLayer_->setGeometry(rect());
    busyLayer_->setVisible(opening);
    if (opening) {
        // Siblings added or raised since the layer was made could lie above it, so it is brought
        // to the front each time.
        busyLayer_->raise();
        return;
    }
    // Billing mode goes while both cards are still disabled, so the keys
    // found no card to come back to: what they were passed on to as the
    // card was disabled (the scroll frame, a notice's button) depends on
    // the order in which the window system hands the window back its
    // focus. They go to the card that opened billing mode, always, so the
    // next Tab always goes on from there; set while the window is not yet
    // active again, the card is what takes the focus when it is.
    if (isVisible())
        billingCard_->setFocus(Qt::OtherFocusReason);
}
