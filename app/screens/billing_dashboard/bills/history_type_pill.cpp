/*
 * Turns a label into a pill through a style sheet built once from the given colour, with a fixed
 * size policy so that a row layout neither stretches nor squeezes it.
 */
#include "screens/billing_dashboard/bills/history_type_pill.h"

namespace billing_bills {

HistoryTypePill::HistoryTypePill(const QString& label, const QColor& color, QWidget* parent)
    : QLabel(label, parent), color_(color)
{
    setObjectName(QStringLiteral("historyTypePill"));
    setStyleSheet(QStringLiteral("QLabel#historyTypePill { color: white; background-color: %1; border-radius: 8px;"
                                 " padding: 1px 8px; font-weight: 900; font-size: 10px; }")
                      .arg(color.name()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace billing_bills
