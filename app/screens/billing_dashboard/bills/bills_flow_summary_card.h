#pragma once

#include "screens/billing_dashboard/bills/logic/bills_page_figures.h"

#include <QFrame>

namespace billing_bills {

// "Bill Flow": paid, credit, cash and UPI, collections and transfers, and
// the returns when there were any, each a value in its colour over a muted
// label. Object names: billsFlowSummaryCard, one billsFlowMetric per metric
// (named billsFlowPaid, billsFlowCredit, billsFlowCashUpi, billsFlowCollect,
// billsFlowReturns) with billsFlowValue and billsFlowLabel inside.
class BillsFlowSummaryCard : public QFrame
{
    Q_OBJECT
public:
    explicit BillsFlowSummaryCard(const BillsFlowTexts& texts, QWidget* parent = nullptr);
};

} // namespace billing_bills
