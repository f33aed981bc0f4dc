/*
 * Builds a page with an app bar, holding a back button and a title, above a muted message. A click
 * on the back button runs goBack(), which looks up the navigator around the page at that moment
 * and asks it to pop. The labels are the only store of the two texts, so title() reads its label
 * back.
 */
#include "main/placeholder_page.h"

#include "main/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A back arrow in the button's text colour, so it follows the theme.
class BackArrowButton : public QToolButton
{
public:
    explicit BackArrowButton(QWidget* parent) : QToolButton(parent)
    {
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints the button first, so the arrow lies on top of its background.
        QToolButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText), 2.2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        // The points are offsets from the centre. In the 40 by 40 button that is (20, 20), so the
        // shaft runs from (28, 20) to (12, 20) and the head's ends lie at (18, 14) and (18, 26).
        const QPointF c = QRectF(rect()).center();
        QPainterPath arrow;
        arrow.moveTo(c.x() + 8, c.y());
        arrow.lineTo(c.x() - 8, c.y());
        arrow.moveTo(c.x() - 2, c.y() - 6);
        arrow.lineTo(c.x() - 8, c.y());
        arrow.lineTo(c.x() - 2, c.y() + 6);
        painter.drawPath(arrow);
    }
};

} // namespace

PlaceholderPage::PlaceholderPage(const QString& title, const QString& message, QWidget* parent) : QWidget(parent)
{
    auto* appBar = new QFrame(this);
    appBar->setObjectName("placeholderAppBar");
    appBar->setProperty("appBar", true);
    appBar->setFixedHeight(56);
    auto* barLayout = new QHBoxLayout(appBar);
    barLayout->setContentsMargins(8, 0, 16, 0);
    barLayout->setSpacing(8);

    backButton_ = new BackArrowButton(appBar);
    backButton_->setObjectName("placeholderBackButton");
    backButton_->setToolTip(QStringLiteral("Back"));
    backButton_->setAccessibleName(QStringLiteral("Back"));
    title_ = new QLabel(title, appBar);
    title_->setObjectName("placeholderTitle");
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    barLayout->addWidget(backButton_);
    barLayout->addWidget(title_, 1);

    message_ = new QLabel(message, this);
    message_->setObjectName("placeholderMessage");
    message_->setProperty("role", "muted");
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    QFont messageFont = message_->font();
    messageFont.setPointSizeF(messageFont.pointSizeF() * 1.1);
    message_->setFont(messageFont);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(32, 32, 32, 32);
    // One part of the spare height goes above the message and two below, so it sits a little above
    // the middle: 300 spare pixels split into 100 and 200.
    body->addStretch(1);
    body->addWidget(message_);
    body->addStretch(2);
    layout->addLayout(body, 1);

    connect(backButton_, &QToolButton::clicked, this, &PlaceholderPage::goBack);
}

QString PlaceholderPage::title() const
{
    return title_->text();
}

void PlaceholderPage::goBack()
{
    // Looked up at the click, because the page need not be in a navigator when it is constructed.
    // Without one the click does nothing.
    if (AppNavigator* navigator = AppNavigator::of(this))
        navigator->pop();
}
