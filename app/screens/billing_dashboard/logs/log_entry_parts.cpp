/*
 * Makes the labels that log entries are composed of. Everything starts in textLabel, which chooses
 * between an eliding and a wrapping label; the other functions then adjust weight, colour,
 * wrapping or alignment. A label belongs to the parent it is given.
 */
#include "screens/billing_dashboard/logs/log_entry_parts.h"

#include "components/elided_label.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QLabel>

namespace billing_logs::log_entry_parts {

using namespace billing_dashboard_screen;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

QLabel* textLabel(const std::string& text, const char* objectName, QWidget* parent, int maxLines)
{
    QLabel* label = nullptr;
    if (maxLines > 0) {
        label = new ElidedLabel(qs(text), parent, maxLines);
    } else {
        label = new QLabel(parent);
        // QLabel guesses the format by default, so a product named "<b>Tea</b>" would be shown as
        // markup. Plain text shows it as typed.
        label->setTextFormat(Qt::PlainText);
        label->setText(qs(text));
        label->setWordWrap(true);
    }
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

QLabel* boldLabel(const std::string& text, const char* objectName, QWidget* parent, int maxLines, const QColor& color)
{
    QLabel* label = textLabel(text, objectName, parent, maxLines);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // The default QColor is invalid, which leaves the label with the colour it inherits.
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(color)));
    return label;
}

QLabel* amountLabel(const std::string& text, const char* objectName, QWidget* parent, const QColor& color)
{
    // A line limit of 0 takes the branch that never elides. That branch turns word wrap on, so it
    // is turned off again below to keep the amount on one line.
    QLabel* label = boldLabel(text, objectName, parent, 0, color);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* mutedLabel(const std::string& text, const char* objectName, QWidget* parent, int maxLines)
{
    QLabel* label = textLabel(text, objectName, parent, maxLines);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent; border: none;")
                             .arg(cssColor(pcMutedTextColor())));
    return label;
}

} // namespace billing_logs::log_entry_parts
