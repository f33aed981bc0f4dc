#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace billing_dashboard_screen {

// A pill-shaped badge: its text on one line in small bold `color`, over a
// `tint` of that colour with a 22 % border of it.
QLabel* makeStatusBadge(const QString& text, const QString& objectName, const QColor& color, QWidget* parent,
                        double tint = 0.12);

} // namespace billing_dashboard_screen
