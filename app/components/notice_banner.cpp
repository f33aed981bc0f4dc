/*
 * Shows one remotely configured notice as a coloured banner with an icon, texts, an optional
 * action button and an optional cross. Construction, a new notice and a dismissal all go through
 * rebuild, which either hides the banner or refreshes its colours, texts and buttons from notice_
 * and shows it. Whether it shows depends on two things: the notice's own canShow and the
 * dismissed_ flag, which is loaded from the stored id of a dismissed notice. The severity text
 * picks a palette, and its foreground colour is shared by the texts, the icon, the cross and the
 * focus ring.
 */
#include "components/notice_banner.h"

#include "components/snack_bar.h"
#include "components/theme/focus_ring.h"
#include "services/preferences/preference_store.h"
#include "utils/text_utils.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 24;
constexpr int kActionMaxWidth = 260;

// Draws the icon in a fixed 24 by 24 coordinate space, whatever the screen's scale.
QPixmap noticeIcon(NoticePalette::Icon kind, const QColor& color, qreal ratio)
{
    // The pixmap holds real device pixels, 36 by 36 at a ratio of 1.5. Setting the ratio before
    // the painter opens keeps the coordinates below in logical units, so they need no scaling.
    QPixmap pixmap(QSize(kIconSize, kIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);

    switch (kind) {
    case NoticePalette::Icon::Warning: {
        QPainterPath triangle;
        triangle.moveTo(12, 3);
        triangle.lineTo(22, 20.5);
        triangle.lineTo(2, 20.5);
        triangle.closeSubpath();
        p.setBrush(color);
        p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(triangle);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        // A point drawn with a round cap comes out as a dot as wide as the pen, here the foot of
        // the exclamation mark.
        p.drawPoint(QPointF(12, 17.5));
        break;
    }
    case NoticePalette::Icon::Success:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)}));
        break;
    case NoticePalette::Icon::Critical:
        p.setPen(QPen(color, 3.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 4), QPointF(12, 14.5));
        p.drawPoint(QPointF(12, 20));
        break;
    case NoticePalette::Icon::Megaphone: {
        QPainterPath horn;
        horn.moveTo(4, 9);
        horn.lineTo(9, 9);
        horn.lineTo(17, 4.5);
        horn.lineTo(17, 19.5);
        horn.lineTo(9, 15);
        horn.lineTo(4, 15);
        horn.closeSubpath();
        p.setBrush(color);
        p.drawPath(horn);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(7.5, 15.5), QPointF(9, 20));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
        // runs from -60 to +60 degrees, so the curve bulges away from the horn's mouth.
        p.drawArc(QRectF(16, 8, 6, 8), -60 * 16, 120 * 16);
        break;
    }
    }
    return pixmap;
}

// A small cross in the banner's colour.
class DismissButton : public QToolButton
{
public:
    DismissButton(const QColor& color, QWidget* parent) : QToolButton(parent), color_(color)
    {
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        setAutoRaise(true);
    }

    void setColor(const QColor& color)
    {
        // The colour is used only while painting, so a change needs a repaint to be seen.
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The override draws the whole button without the base class, so hover and keyboard focus
        // have to be shown here, as a faint disc in the cross's own colour.
        if (underMouse() || hasFocus()) {
            QColor halo = color_;
            halo.setAlphaF(0.12);
            p.setPen(Qt::NoPen);
            p.setBrush(halo);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        p.setPen(QPen(color_, 1.8, Qt::SolidLine, Qt::RoundCap));
        // Taken from a QRectF, the centre of the 28 pixel button is exactly (14, 14), and the
        // strokes run between 9 and 19 on both axes.
        const QPointF c = QRectF(rect()).center();
        p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        p.drawLine(c + QPointF(5, -5), c + QPointF(-5, 5));
    }

private:
    QColor color_;
};

} // namespace

NoticePalette NoticePalette::forSeverity(const std::string& severity)
{
    // The match ignores ASCII case, so "Warning" and "warning" give the same palette. An empty or
    // unknown severity matches none of the three and gets the blue megaphone.
    const std::string key = text_utils::toLowerAscii(severity);
    if (key == "warning")
        return {QColor("#FFF3D8"), QColor("#6B3D00"), QColor("#E2AA45"), Icon::Warning};
    if (key == "success")
        return {QColor("#E4F8EA"), QColor("#075A2A"), QColor("#83C995"), Icon::Success};
    if (key == "critical")
        return {QColor("#FFE3E0"), QColor("#8B1F17"), QColor("#E0887F"), Icon::Critical};
    return {QColor("#E6F2FF"), QColor("#073B73"), QColor("#85B9E8"), Icon::Megaphone};
}

RemoteNoticeBanner::RemoteNoticeBanner(const RemoteNoticeConfig& notice, QWidget* parent)
    : QFrame(parent), notice_(notice)
{
    setObjectName("remoteNoticeBanner");
    setAttribute(Qt::WA_StyledBackground);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 8, 12);
    row->setSpacing(12);

    icon_ = new QLabel(this);
    icon_->setObjectName("noticeIcon");
    icon_->setFixedSize(kIconSize, kIconSize);
    row->addWidget(icon_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    title_ = new QLabel(this);
    title_->setObjectName("noticeTitle");
    title_->setWordWrap(true);
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    title_->setFont(titleFont);
    message_ = new QLabel(this);
    message_->setObjectName("noticeMessage");
    message_->setWordWrap(true);
    actionButton_ = new QPushButton(this);
    actionButton_->setObjectName("noticeActionButton");
    actionButton_->setCursor(Qt::PointingHandCursor);
    actionButton_->setMaximumWidth(kActionMaxWidth);
    column->addWidget(title_);
    column->addWidget(message_);
    column->addSpacing(2);
    column->addWidget(actionButton_, 0, Qt::AlignLeft);
    row->addLayout(column, 1);

    dismissButton_ = new DismissButton(QColor(), this);
    dismissButton_->setObjectName("noticeDismissButton");
    dismissButton_->setToolTip(QStringLiteral("Dismiss"));
    dismissButton_->setAccessibleName(QStringLiteral("Dismiss"));
    row->addWidget(dismissButton_, 0, Qt::AlignTop);

    connect(actionButton_, &QPushButton::clicked, this, &RemoteNoticeBanner::openAction);
    connect(dismissButton_, &QToolButton::clicked, this, &RemoteNoticeBanner::dismiss);

    // Has to come last: it ends in rebuild, which uses every child widget made above and gives the
    // cross its first valid colour.
    loadDismissedState();
}

void RemoteNoticeBanner::setNotice(const RemoteNoticeConfig& notice)
{
    // Compared before notice_ is overwritten. The same id with new wording keeps the current
    // dismissed_ state, so an edited notice does not reappear after the user closed it.
    const bool otherId = notice.id != notice_.id;
    notice_ = notice;
    if (!otherId) {
        rebuild();
        return;
    }
    // Cleared first because loadDismissedState leaves the flag alone for a notice that cannot be
    // dismissed, which would otherwise inherit the previous notice's state.
    dismissed_ = false;
    loadDismissedState();
}

bool RemoteNoticeBanner::showsNotice() const
{
    return notice_.canShow() && !dismissed_;
}

void RemoteNoticeBanner::loadDismissedState()
{
    // A notice that cannot be dismissed never looks at the stored id.
    if (notice_.dismissible) {
        const std::optional<std::string> dismissedId =
            PreferenceStore::instance()->getString(remote_config::kDismissedRemoteNoticeIdKey);
        // With nothing stored the optional is empty and equals no id, so the notice counts as not
        // dismissed.
        dismissed_ = dismissedId == notice_.id;
    }
    rebuild();
}

void RemoteNoticeBanner::rebuild()
{
    if (!showsNotice()) {
        hide();
        return;
    }
    const NoticePalette colours = NoticePalette::forSeverity(notice_.severity);
    const QString fg = colours.foreground.name();
    // The # selectors match the object names set in the constructor, so renaming a widget there
    // drops its styling.
    setStyleSheet(QStringLiteral("#remoteNoticeBanner { background-color: %1; border: 1px solid %2; border-radius: 12px; }"
                                 "#remoteNoticeBanner QLabel { color: %3; background: transparent; border: none; }"
                                 "#noticeActionButton { color: %3; background: transparent; border: 1px solid %3;"
                                 " border-radius: 6px; padding: 4px 12px; font-weight: 600; min-height: 0px; }"
                                 "#noticeActionButton:hover { background-color: rgba(0, 0, 0, 0.06); }")
                      .arg(colours.background.name(), colours.border.name(), fg));
    icon_->setPixmap(noticeIcon(colours.icon, colours.foreground, devicePixelRatioF()));
    // The banner keeps its own light colours on any page: the keyboard's
    // ring round its buttons is drawn in its text colour.
    setProperty(app_main::kFocusRingColorProperty, colours.foreground);

    const QString title = QString::fromStdString(notice_.title);
    const QString message = QString::fromStdString(notice_.message);
    title_->setText(title);
    // A hidden label takes no room in the column, so a notice without a title leaves no gap.
    title_->setVisible(!title.isEmpty());
    message_->setText(message);
    message_->setVisible(!message.isEmpty());

    // A button needs both a label and an address; either one missing or empty hides it.
    const bool hasAction = notice_.actionLabel && notice_.actionUrl && !notice_.actionLabel->empty()
                           && !notice_.actionUrl->empty();
    if (hasAction) {
        const QString label = QString::fromStdString(*notice_.actionLabel).simplified();
        // The style sheet's padding and border take 2 * 12 + 2 * 1 = 26 pixels of the width, so
        // 232 for the text leaves 2 to spare. The tooltip keeps the label whole when it is elided.
        const int room = kActionMaxWidth - 28;
        actionButton_->setText(actionButton_->fontMetrics().elidedText(label, Qt::ElideRight, room));
        actionButton_->setToolTip(label);
    }
    actionButton_->setVisible(hasAction);

    // The cast holds because the constructor makes this button as a DismissButton.
    static_cast<DismissButton*>(dismissButton_)->setColor(colours.foreground);
    dismissButton_->setVisible(notice_.dismissible);
    show();
}

void RemoteNoticeBanner::dismiss()
{
    // The guard turns null if the banner is destroyed during the call below; no member may be
    // touched after it until that is checked.
    QPointer<RemoteNoticeBanner> self(this);
    const bool stored = remote_config::dismissNotice(notice_);
    if (!self)
        return;
    // The user asked it gone, so it goes for this run even when that could
    // not be stored; the snack bar says it may come back.
    dismissed_ = true;
    // Hides the banner, so the message goes to the window rather than to the banner itself.
    rebuild();
    if (!stored)
        showSnackBar(window(), QString::fromLatin1(kDismissalNotSavedMessage));
}

void RemoteNoticeBanner::openAction()
{
    if (!notice_.actionUrl || notice_.actionUrl->empty())
        return;
    // Strict mode makes a malformed address invalid instead of letting Qt repair it. The second
    // check gets the configured text, not the parsed URL, and if either one fails the click does
    // nothing.
    const QUrl url(QString::fromStdString(*notice_.actionUrl), QUrl::StrictMode);
    if (!url.isValid() || !remote_config::isSafeOutsideUrl(*notice_.actionUrl))
        return;
    // Whether a browser opened is not reported.
    QDesktopServices::openUrl(url);
}
