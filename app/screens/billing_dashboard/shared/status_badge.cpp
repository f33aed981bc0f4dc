/*
 * Builds a small rounded label whose text, background and border all come from one colour, with
 * the caller choosing only the strength of the background.
 */
#include "screens/billing_dashboard/shared/status_badge.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QLabel>

namespace billing_dashboard_screen {

QLabel* makeStatusBadge(const QString& text, const QString& objectName, const QColor& color, QWidget* parent,
                        double tint)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Plain text keeps characters such as "<" in the text from being read as markup. The Maximum
    // policy below stops a layout from stretching the badge.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; border: 1px solid %3;"
                                        " border-radius: 9px; padding: 1px 8px; font-size: 11px; font-weight: bold; }")
                             .arg(cssColor(color), cssColorWithAlpha(color, tint), cssColorWithAlpha(color, 0.22)));
    return label;
}

} // namespace billing_dashboard_screen
