#pragma once

#include "models/billing_bill_records.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

// The row of one returnable bill line in the return dialog: what was sold,
// returned before and is still available, the quantity chosen now with
// whole-unit steps and "All", and its value. It keeps no choice of its own:
// each button hands the new quantity to the dialog, which sets the row's
// state again.
class SalesReturnItemPicker : public QFrame
{
    Q_OBJECT
public:
    SalesReturnItemPicker(BillingBillItem line, std::function<void(double)> onQuantity, QWidget* parent = nullptr);

    void setState(double returned, double available, double selected);

    double selected() const { return selected_; }

private:
    BillingBillItem line_;
    std::function<void(double)> onQuantity_;
    double available_ = 0;
    double selected_ = 0;
    QLabel* amount_;
    QLabel* figures_;
    QLabel* quantity_;
    QPushButton* minus_;
    QPushButton* plus_;
    QPushButton* all_;
};
