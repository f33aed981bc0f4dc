/*
 * Provides the widgets, button styles and delete prompt that dashboard pages share.
 * PcConstrainedBody places one child by hand instead of through a layout, so it passes the child's
 * size hints and layout requests outward itself; DesktopSecondaryPageFrame adds a width limit
 * chosen by page index. InlineEmptyState makes its style sheet again whenever AppearanceService
 * reports a change, InlineNoticeCard keeps fixed colours, and the style functions return text
 * holding the colours of the moment. confirmDeleteAction() blocks until the user has answered.
 */
#include "screens/billing_dashboard/shared/view_kit.h"

#include <QStyle>
#include <QToolButton>

#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "services/shell/appearance_service.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace billing_dashboard_screen {
namespace {

constexpr int kEmptyIconSize = 40;
constexpr int kNoticeIconSize = 22;

QColor deleteRed()
{
    return pcLightMode() ? QColor(0xC6, 0x28, 0x28) : QColor(0xFF, 0x6B, 0x6B);
}

// The text colour that goes with pcAccentStrongColor() as the background in filledButtonStyle();
// both depend on the appearance, so a change to one has to be checked against the other.
QColor onAccentColor()
{
    return pcLightMode() ? QColor(Qt::white) : QColor(0x05, 0x08, 0x0D);
}

} // namespace

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

void setStyleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    // An unset property reads as an invalid QVariant, so the first call with a real value goes
    // through; a repeat of the same value stops here and spares the restyling.
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    // Qt does not match property selectors again when a dynamic property changes; taking the style
    // off and putting it back forces that. The property must already hold its new value by then.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// ---------------------------------------------------------------------------

PcConstrainedBody::PcConstrainedBody(QWidget* child, int maxWidth, QWidget* parent)
    : QWidget(parent), child_(child), maxWidth_(maxWidth)
{
    setObjectName("pcConstrainedBody");
    // The body becomes the child's parent and deletes it with itself. Should the child be deleted
    // earlier, the QPointer turns null, which is why the other methods test it.
    if (child_)
        child_->setParent(this);
    // A body whose height follows its width (lines that wrap) tells the
    // scroll area round it, which otherwise gives it the height of its
    // narrowest form and squeezes its fields.
    QSizePolicy policy = sizePolicy();
    // Read once, here: the child needs its layout before it is handed over, as a later change of
    // its hasHeightForWidth() does not reach this policy.
    policy.setHeightForWidth(child_ && child_->hasHeightForWidth());
    setSizePolicy(policy);
}

// Turns the body's width into the child's before asking for a height: with a limit of 1280, a
// width of 1400 asks the child for its height at 1280. A child without height for width answers
// with its minimum height, and a missing child gives -1, Qt's value for no preference.
int PcConstrainedBody::heightForWidth(int width) const
{
    if (!child_)
        return -1;
    const int childWidth = childWidthFor(width, maxWidth_);
    return child_->hasHeightForWidth() ? child_->heightForWidth(childWidth) : child_->minimumSizeHint().height();
}

// With a limit of 1280 the child gets 1328 of 1328 but 1280 of 1329: past the slack it snaps back
// to the limit, so the side margins appear at once with about 24 px each instead of growing from
// nothing.
int PcConstrainedBody::childWidthFor(int availableWidth, int maxWidth)
{
    return availableWidth <= maxWidth + kSlack ? availableWidth : maxWidth;
}

// The width limit is not applied to the hint; it takes effect when the child is placed.
QSize PcConstrainedBody::sizeHint() const
{
    return child_ ? child_->sizeHint() : QWidget::sizeHint();
}

QSize PcConstrainedBody::minimumSizeHint() const
{
    return child_ ? child_->minimumSizeHint() : QWidget::minimumSizeHint();
}

bool PcConstrainedBody::event(QEvent* event)
{
    // The child stands in no layout of this body: a change of what it needs
    // (lines added below) comes here, and goes on to whatever holds the
    // body, a scroll area that must make room for it.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // The body may keep its size after the request, and then no resizeEvent() follows to place
        // the child.
        placeChild();
    }
    return QWidget::event(event);
}

void PcConstrainedBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChild();
}

// Centres the child across the body: at a width of 1400 and a limit of 1280 it starts at x = (1400
// - 1280) / 2 = 60. When the child fills the width, x is 0.
void PcConstrainedBody::placeChild()
{
    if (!child_)
        return;
    const int childWidth = childWidthFor(width(), maxWidth_);
    child_->setGeometry((width() - childWidth) / 2, 0, childWidth, height());
}

// ---------------------------------------------------------------------------

DesktopSecondaryPageFrame::DesktopSecondaryPageFrame(int pageIndex, QWidget* child, QWidget* parent)
    : PcConstrainedBody(child, maxWidthForPage(pageIndex), parent), pageIndex_(pageIndex)
{
    // Replaces the name the base constructor has set, so selectors and lookups for
    // pcConstrainedBody do not match this frame.
    setObjectName("desktopSecondaryPageFrame");
}

// Static, because the constructor needs the result for its base class before this object's own
// members exist.
int DesktopSecondaryPageFrame::maxWidthForPage(int pageIndex)
{
    switch (pageIndex) {
    case 1:
        return 1280;
    case 2:
        return 1180;
    case 3:
        return 1260;
    case 4:
        return 1280;
    case 5:
        return 1180;
    case 6:
        return 1120;
    case 7:
        return 1420;
    default:
        return 1280;
    }
}

// ---------------------------------------------------------------------------

InlineEmptyState::InlineEmptyState(DashboardIcon icon, const QString& title, const QString& message, QWidget* parent)
    : QFrame(parent), icon_(icon)
{
    setObjectName("inlineEmptyState");
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 28, 24, 28);
    layout->setSpacing(8);
    iconLabel_ = new QLabel(this);
    iconLabel_->setObjectName("inlineEmptyStateIcon");
    iconLabel_->setAlignment(Qt::AlignCenter);
    title_ = new QLabel(title, this);
    title_->setObjectName("inlineEmptyStateTitle");
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    message_ = new QLabel(message, this);
    message_->setObjectName("inlineEmptyStateMessage");
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    layout->addWidget(iconLabel_);
    layout->addSpacing(4);
    layout->addWidget(title_);
    layout->addWidget(message_);
    // Needs the labels created above. The connection below has this card as its receiver, so Qt
    // drops it when the card is destroyed.
    applyColors();
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, &InlineEmptyState::applyColors);
}

QString InlineEmptyState::title() const
{
    return title_->text();
}

QString InlineEmptyState::message() const
{
    return message_->text();
}

void InlineEmptyState::applyColors()
{
    const DashboardColors c = dashboardColors();
    // The icon is a bitmap in the accent colour, out of the style sheet's reach, so it has to be
    // drawn again along with it.
    iconLabel_->setPixmap(dashboardIconPixmap(icon_, c.accent, kEmptyIconSize, devicePixelRatioF()));
    setStyleSheet(QStringLiteral("#inlineEmptyState { background-color: %1; border: 1px solid %2; border-radius: 12px; }"
                                 "#inlineEmptyState QLabel { background: transparent; border: none; }"
                                 "#inlineEmptyStateTitle { color: %3; font-weight: bold; font-size: 15px; }"
                                 "#inlineEmptyStateMessage { color: %4; }")
                      .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text), cssColor(c.mutedText)));
}

// ---------------------------------------------------------------------------

InlineNoticeCard::InlineNoticeCard(DashboardIcon icon, const QString& title, const QString& message, QWidget* parent)
    : QFrame(parent)
{
    setObjectName("inlineNoticeCard");
    setAttribute(Qt::WA_StyledBackground);
    const QColor amber = QColor::fromRgb(kTitleColor);
    // The border's rgba(255, 210, 122) is kTitleColor, 0xFFD27A, written out at 35 % opacity; a
    // new title colour has to be put in both places.
    setStyleSheet(QStringLiteral("#inlineNoticeCard { background-color: %1; border: 1px solid rgba(255, 210, 122, 0.35);"
                                 " border-radius: 12px; }"
                                 "#inlineNoticeCard QLabel { background: transparent; border: none; }"
                                 "#inlineNoticeCardTitle { color: %2; font-weight: bold; }"
                                 "#inlineNoticeCardMessage { color: #F3E6CC; }")
                      .arg(cssColor(QColor::fromRgb(kBackground)), cssColor(amber)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName("inlineNoticeCardIcon");
    iconLabel->setPixmap(dashboardIconPixmap(icon, amber, kNoticeIconSize, devicePixelRatioF()));
    iconLabel->setFixedSize(kNoticeIconSize, kNoticeIconSize);
    // Held at the top so that the icon stays beside the title when a long message wraps over
    // several lines.
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    title_ = new QLabel(title, this);
    title_->setObjectName("inlineNoticeCardTitle");
    title_->setWordWrap(true);
    message_ = new QLabel(message, this);
    message_->setObjectName("inlineNoticeCardMessage");
    message_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(message_);
    row->addLayout(column, 1);
}

QString InlineNoticeCard::title() const
{
    return title_->text();
}

QString InlineNoticeCard::message() const
{
    return message_->text();
}

// ---------------------------------------------------------------------------

QString filledButtonStyle()
{
    const QColor accent = pcAccentStrongColor();
    // darker(115) divides the colour's brightness by 1.15 and lighter(115) multiplies it by 1.15,
    // so a brightness of 200 becomes about 174 in light mode or 230 in dark mode.
    const QColor hover = pcLightMode() ? accent.darker(115) : accent.lighter(115);
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %1; border-radius: 8px;"
                          " padding: 8px 22px; font-weight: bold; }"
                          "QPushButton:hover { background-color: %3; border-color: %3; }"
                          "QPushButton:focus { border-color: %4; }")
        .arg(cssColor(accent), cssColor(onAccentColor()), cssColor(hover), cssColor(pcTextColor()));
}

QString textButtonStyle(const QColor& color)
{
    // Each arg() call fills the lowest marker still left, in every place it occurs, so the order
    // must stay colour, red, green, blue. For #FF6B6B the hover background becomes rgba(255, 107,
    // 107, 0.12).
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid transparent;"
                          " border-radius: 8px; padding: 8px 14px; font-weight: bold; }"
                          "QPushButton:hover { background-color: rgba(%2, %3, %4, 0.12); }"
                          "QPushButton:focus { border-color: rgba(%2, %3, %4, 0.45); }")
        .arg(cssColor(color))
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue());
}

// exec() runs its own event loop, so timers and signals are still handled while the question is
// open, and the caller's state may have changed when this returns. The labels, buttons and layouts
// belong to the dialog and go with it.
bool confirmDeleteAction(QWidget* context, const QString& title, const QString& message)
{
    const DashboardColors c = dashboardColors();
    // The context's top-level window becomes the parent, so the dialog stays above it; without a
    // context the dialog has no parent.
    QDialog dialog(context ? context->window() : nullptr);
    dialog.setObjectName("deleteConfirmDialog");
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    dialog.setAttribute(Qt::WA_StyledBackground);
    dialog.setStyleSheet(QStringLiteral("#deleteConfirmDialog { background-color: %1; border: 1px solid %2; }"
                                        "#deleteConfirmDialog QLabel { background: transparent; }"
                                        "#deleteConfirmTitle { color: %3; font-weight: bold; font-size: 17px; }"
                                        "#deleteConfirmMessage { color: %4; }")
                             .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text),
                                  cssColor(c.mutedText)));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, &dialog);
    heading->setObjectName("deleteConfirmTitle");
    heading->setWordWrap(true);
    auto* text = new QLabel(message, &dialog);
    text->setObjectName("deleteConfirmMessage");
    text->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addSpacing(6);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName("deleteConfirmCancelButton");
    cancel->setStyleSheet(textButtonStyle(c.accent));
    auto* remove = new QPushButton(QStringLiteral("Delete"), &dialog);
    remove->setObjectName("deleteConfirmDeleteButton");
    remove->setStyleSheet(textButtonStyle(deleteRed()));
    // Enter must never delete by accident: only the focused button answers
    // it, and the focus starts on Cancel.
    remove->setAutoDefault(false);
    cancel->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, &dialog, &QDialog::accept);

    // The labels wrap, so a long message makes the dialog taller instead of wider than 520 px.
    dialog.setMinimumWidth(380);
    dialog.setMaximumWidth(520);
    cancel->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

QToolButton* makeAppBarBackButton(QWidget* parent, const char* objectName, int iconSize)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(QStringLiteral("Back"));
    // The button is meant for an icon without text, so screen readers take its name from here.
    button->setAccessibleName(QStringLiteral("Back"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // The clickable square stays 40 px whatever iconSize is; only the drawing inside it varies.
    button->setFixedSize(40, 40);
    button->setIconSize(QSize(iconSize, iconSize));
    return button;
}

} // namespace billing_dashboard_screen
