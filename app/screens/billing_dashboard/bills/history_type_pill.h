#pragma once

#include <QColor>
#include <QLabel>

namespace billing_bills {

// The coloured type label of a history row ("CASH", "CREDIT", "COLLECT",
// "RETURN"): small heavy white letters on a pill of the colour.
class HistoryTypePill : public QLabel
{
    Q_OBJECT
public:
    HistoryTypePill(const QString& label, const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return color_; }

private:
    QColor color_;
};

} // namespace billing_bills
