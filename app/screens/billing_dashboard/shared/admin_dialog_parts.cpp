/*
 * Provides the helper functions from which admin PIN dialogs build their fields, notes, scrolling
 * body and icon, plus the test for an acceptable new PIN. Widgets go back to the caller, who
 * places them in a layout. Digit checking has two stages: the field's validator filters what is
 * typed, and isAdminPinEntry later decides whether the entry is long enough.
 */
#include "screens/billing_dashboard/shared/admin_dialog_parts.h"

#include "components/elided_label.h"
#include "components/pin_dialog_parts.h"
#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace billing_dashboard_screen::admin_dialog_parts {

QLineEdit* makeAdminPinField(QWidget* parent, const QString& objectName, const QString& label)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    field->setPlaceholderText(label);
    field->setEchoMode(QLineEdit::Password);
    // U+2022, the bullet, whatever the platform style would pick.
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    // The pattern also accepts an empty or short entry, so the minimum length has to be checked
    // separately. The field owns the validator.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData);
    field->addAction(pin_dialog_parts::fieldIcon(pin_dialog_parts::FieldIcon::Lock), QLineEdit::LeadingPosition);
    return field;
}

void setFieldError(QLineEdit* field, bool error)
{
    setStyleProperty(field, "error", error);
}

QLabel* makeNote(QWidget* parent, const QString& objectName, const QString& text, int maxLines)
{
    QLabel* note = maxLines > 0 ? new ElidedLabel(text, parent, maxLines) : new QLabel(text, parent);
    note->setObjectName(objectName);
    note->setProperty("role", "muted");
    note->setWordWrap(maxLines <= 0);
    QFont font = note->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    note->setFont(font);
    return note;
}

QScrollArea* makeScrollingColumn(QWidget* parent, QWidget* content, int maxWidth, int maxHeight)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->setMaximumWidth(maxWidth);
    scroll->setWidget(content);
    // Leaves room for the vertical scroll bar beside content of full width.
    scroll->setMaximumWidth(maxWidth + scroll->verticalScrollBar()->sizeHint().width() + 4);
    scroll->setMinimumWidth(content->minimumWidth());
    content->adjustSize();
    const int wanted = content->sizeHint().height();
    // With wanted 700 and maxHeight 560 the area is at least 560 and at most 702 high; with wanted
    // 300 it stays between 300 and 302.
    scroll->setMinimumHeight(qMin(wanted, maxHeight));
    scroll->setMaximumHeight(qMax(wanted, 0) + 2);
    // The dialog's own surface shows through.
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns this on for its widget, so it has to be switched off after that
    // call.
    content->setAutoFillBackground(false);
    return scroll;
}

QIcon verifiedUserIcon()
{
    // Backs the 24 by 24 drawing with 48 by 48 pixels, so it stays sharp on high-density screens;
    // the coordinates below use the 24 unit grid.
    constexpr qreal scale = 2;
    QPixmap pixmap(QSize(24, 24) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(app_main::pelmarTheme(pcLightMode()).onPrimary, 1.9, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    QPainterPath shield;
    shield.moveTo(12, 3);
    shield.lineTo(19.5, 6);
    shield.lineTo(19.5, 11.5);
    shield.cubicTo(19.5, 16, 16.5, 19.5, 12, 21);
    shield.cubicTo(7.5, 19.5, 4.5, 16, 4.5, 11.5);
    shield.lineTo(4.5, 6);
    shield.closeSubpath();
    painter.drawPath(shield);
    painter.drawPolyline(QList<QPointF>{{8.5, 12}, {11, 14.5}, {15.5, 9.5}});
    painter.end();
    return QIcon(pixmap);
}

// \A and \z tie the pattern to the whole text, where $ would let a final line break pass. "0042"
// is accepted, "123" and "12a4" are not.
bool isAdminPinEntry(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{4,}\\z"));
    return digits.match(text).hasMatch();
}

} // namespace billing_dashboard_screen::admin_dialog_parts
