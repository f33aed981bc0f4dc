/*
 * Composes one finished row of two texts when it is constructed; afterwards the widget offers only
 * reads of them, so a changed amount needs a new row.
 */
#include "screens/billing_dashboard/bills/bill_detail_amount_line.h"

#include "screens/billing_dashboard/bills/bills_view_kit.h"
#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"

#include <QBoxLayout>

namespace billing_bills {

BillDetailAmountLine::BillDetailAmountLine(const QString& label, double amount, bool deduction, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("billDetailAmountLine"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    label_ = view_kit::label(label, "billDetailAmountLabel", this, true);
    // The minus follows the flag, not the amount's sign, so a deduction is passed as a positive
    // number, as the bill dialog does with its discount.
    amount_ = view_kit::label((deduction ? QStringLiteral("-") : QString()) + view_kit::qs(rupees(amount)),
                              "billDetailAmountValue", this, true);
    row->addWidget(label_, 1);
    row->addWidget(amount_, 0, Qt::AlignRight);
}

QString BillDetailAmountLine::labelText() const
{
    return label_->text();
}

QString BillDetailAmountLine::amountText() const
{
    return amount_->text();
}

} // namespace billing_bills
