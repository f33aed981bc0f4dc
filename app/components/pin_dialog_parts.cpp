/*
 * Builds the widgets that the PIN dialogs are put together from: line-drawn icons, prepared input
 * fields, captions, headings and error labels. The field builders take their icons from fieldIcon,
 * which paints the icon afresh at each call. Nothing here keeps state: callers hold on to the
 * returned widgets, which belong to their Qt parents, and pass them back to the small setters when
 * the look must change.
 */
#include "components/pin_dialog_parts.h"

#include "components/field_button.h"

#include <QAction>

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

namespace pin_dialog_parts {

namespace {

constexpr int kIconSize = 24;
constexpr qreal kIconScale = 2;

// Coordinates lie on the 24 by 24 logical grid; pen, brush and antialiasing come from the caller.
// QPainter counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, hence
// the factors of 16.
void drawIcon(QPainter& p, FieldIcon kind)
{
    switch (kind) {
    case FieldIcon::Lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        p.drawArc(QRectF(8, 4, 8, 10), 0, 180 * 16);
        p.drawLine(QPointF(8, 9), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 9), QPointF(16, 10.5));
        p.drawPoint(QPointF(12, 15.5));
        break;
    case FieldIcon::Mail:
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 1.5, 1.5);
        p.drawPolyline(QList<QPointF>{{3.5, 6.5}, {12, 12.5}, {20.5, 6.5}});
        break;
    case FieldIcon::Password:
        p.drawEllipse(QPointF(8, 12), 4, 4);
        p.drawLine(QPointF(12, 12), QPointF(21, 12));
        p.drawLine(QPointF(18, 12), QPointF(18, 15.5));
        p.drawLine(QPointF(21, 12), QPointF(21, 15.5));
        break;
    case FieldIcon::Eye:
    case FieldIcon::EyeOff: {
        QPainterPath eye;
        eye.moveTo(2, 12);
        // A quadratic curve goes only halfway to its control point: with ends at y = 12 and
        // control points at 2 and 22 the lids reach 7 and 17, which leaves room for the pupil from
        // 9 to 15.
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (kind == FieldIcon::EyeOff)
            p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
        break;
    }
    case FieldIcon::Reset: {
        const QRectF ring(5, 5, 14, 14);
        // Starts at 120 degrees and sweeps 300, ending at 420, which is 60 again: the gap is the
        // top sixth of the ring.
        p.drawArc(ring, 120 * 16, 300 * 16);
        // The arrow head at the open end of the ring.
        p.drawPolyline(QList<QPointF>{{5.5, 4.5}, {8.5, 6.5}, {6.5, 9.5}});
        break;
    }
    }
}

} // namespace

QIcon fieldIcon(FieldIcon kind)
{
    QPixmap pixmap(QSize(kIconSize, kIconSize) * kIconScale);
    // The 24-unit icon gets 48 by 48 pixels; without the ratio set before painting, the drawing
    // would fill only the top left quarter.
    pixmap.setDevicePixelRatio(kIconScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x5f, 0x63, 0x68), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawIcon(painter, kind);
    painter.end();
    return QIcon(pixmap);
}

QLineEdit* makePinField(QWidget* parent, const QString& objectName, const QString& label)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    field->setEchoMode(QLineEdit::Password);
    // The limit counts characters before the dialogs trim, so a typed space uses up one of the
    // four. The input hints guide on-screen keyboards and reject nothing.
    field->setMaxLength(4);
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData);
    field->addAction(fieldIcon(FieldIcon::Lock), QLineEdit::LeadingPosition);
    return field;
}

QLineEdit* makeOwnerEmailField(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(objectName);
    field->setAccessibleName(QStringLiteral("Store owner email"));
    field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    field->addAction(fieldIcon(FieldIcon::Mail), QLineEdit::LeadingPosition);
    return field;
}

// The toggle pointer must not be null, as it is written unconditionally. The action belongs to the
// field but is not connected here: the caller connects it and keeps the hidden flag, which must
// start as true to match the state set up here.
QLineEdit* makeOwnerPasswordField(QWidget* parent, const QString& objectName, const QString& accessibleName,
                                  const QString& toggleName, QAction** toggle)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(accessibleName);
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    field->addAction(fieldIcon(FieldIcon::Password), QLineEdit::LeadingPosition);
    QAction* action = field->addAction(fieldIcon(FieldIcon::Eye), QLineEdit::TrailingPosition);
    action->setObjectName(toggleName);
    action->setToolTip(QStringLiteral("Show password"));
    letTabReachFieldButton(field, action);
    *toggle = action;
    return field;
}

void setPasswordHidden(QLineEdit* field, QAction* toggle, bool hidden)
{
    field->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    toggle->setIcon(fieldIcon(hidden ? FieldIcon::Eye : FieldIcon::EyeOff));
    toggle->setToolTip(hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}

QWidget* captioned(QWidget* parent, const QString& caption, QWidget* field)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(caption, box);
    label->setBuddy(field);
    layout->addWidget(label);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

QLabel* makeErrorLabel(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setStyleSheet("color: #d32f2f;");
    label->hide();
    return label;
}

void setErrorText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QLabel* makeHeading(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* heading = new QLabel(text, parent);
    heading->setObjectName(objectName);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    heading->setFont(font);
    return heading;
}

// Starts from the parent, not the dialog, since the dialog may be about to close. From a recovery
// dialog on a verification dialog on the main window it climbs to the main window; without a
// dialog or a parent it returns null.
QWidget* screenBelow(QWidget* dialog)
{
    QWidget* window = dialog ? dialog->parentWidget() : nullptr;
    window = window ? window->window() : nullptr;
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

} // namespace pin_dialog_parts
