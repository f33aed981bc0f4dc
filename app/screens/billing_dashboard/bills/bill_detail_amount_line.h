#pragma once

#include <QWidget>

class QLabel;

namespace billing_bills {

// A bold label at the left and "Rs 12.00" in bold at the right; a deduction
// shows "-Rs 12.00". Object names: billDetailAmountLabel,
// billDetailAmountValue.
class BillDetailAmountLine : public QWidget
{
    Q_OBJECT
public:
    BillDetailAmountLine(const QString& label, double amount, bool deduction = false, QWidget* parent = nullptr);

    QString labelText() const;
    QString amountText() const;

private:
    QLabel* label_;
    QLabel* amount_;
};

} // namespace billing_bills
