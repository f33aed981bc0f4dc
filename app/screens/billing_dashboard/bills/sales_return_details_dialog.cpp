/*
 * Lays out one sales return or exchange as a read-only dialog, built completely in the
 * constructor. The wording comes from salesReturnDetailTexts, while the subtotal, discount and
 * exchange total are read directly from the record. The rows go top to bottom into a content
 * widget, which is then placed in a scrolling area above the Close button. Optional rows are left
 * out when their text is empty or their amount is not above 0, so the dialog shows no blank lines.
 */
#include "screens/billing_dashboard/bills/sales_return_details_dialog.h"

#include "screens/billing_dashboard/bills/bill_detail_amount_line.h"
#include "screens/billing_dashboard/bills/bills_view_kit.h"
#include "screens/billing_dashboard/bills/logic/sales_return_texts.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace billing_bills {

namespace {

using billing_dashboard_screen::dialog_kit::label;
using view_kit::qs;

// The name takes all spare width and the amount none, which lines the amounts up at the right
// edge. An empty list adds no rows.
void addLines(QWidget* content, QVBoxLayout* body, const std::vector<SalesReturnDetailLine>& lines)
{
    for (const SalesReturnDetailLine& line : lines) {
        auto* row = new QWidget(content);
        row->setObjectName(QStringLiteral("salesReturnDetailsLine"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 1, 0, 1);
        layout->addWidget(label(row, "salesReturnDetailsLineName", qs(line.name)), 1);
        layout->addWidget(label(row, "salesReturnDetailsLineAmount", qs(line.amount)), 0, Qt::AlignRight);
        body->addWidget(row);
    }
}

} // namespace

SalesReturnDetailsDialog::SalesReturnDetailsDialog(const BillingSalesReturn& salesReturn, QWidget* parent)
    : QDialog(parent)
{
    // Made before anything else because the dialog frame already needs the title.
    const SalesReturnDetailTexts texts = salesReturnDetailTexts(salesReturn);
    QVBoxLayout* column =
        billing_dashboard_screen::dialog_kit::prepareDialog(*this, "salesReturnDetailsDialog", qs(texts.title), 440);
    // Has no parent yet: it is filled first and handed to addScrollingBody below.
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 8, 0);
    body->setSpacing(6);
    body->addWidget(label(content, "salesReturnDetailsCode", qs(texts.code), "", true));
    body->addWidget(label(content, "salesReturnDetailsDate", qs(texts.date)));
    body->addWidget(label(content, "salesReturnDetailsSettlement", qs(texts.settlement)));
    if (!texts.borrower.empty())
        body->addWidget(label(content, "salesReturnDetailsBorrower", qs(texts.borrower)));
    body->addWidget(view_kit::divider(content));
    body->addWidget(label(content, "salesReturnDetailsReturnedHeading", QStringLiteral("Returned items"), "", true));
    addLines(content, body, texts.returnedLines);
    // Guards the heading as well as the rows; without it a plain return would show "Exchange
    // items" over an empty list.
    if (salesReturn.isExchange()) {
        body->addWidget(view_kit::divider(content));
        body->addWidget(
            label(content, "salesReturnDetailsExchangeHeading", QStringLiteral("Exchange items"), "", true));
        addLines(content, body, texts.exchangeLines);
    }
    body->addWidget(view_kit::divider(content));
    body->addWidget(new BillDetailAmountLine(QStringLiteral("Return subtotal"), salesReturn.subtotal, false, content));
    if (salesReturn.discountAmount > 0)
        body->addWidget(
            new BillDetailAmountLine(QStringLiteral("Discount reversed"), salesReturn.discountAmount, true, content));
    body->addWidget(view_kit::totalLabel(qs(texts.valueLine), "salesReturnDetailsValue", content));
    if (salesReturn.isExchange())
        body->addWidget(
            new BillDetailAmountLine(QStringLiteral("Exchange total"), salesReturn.exchangeTotal, false, content));
    for (const std::string& line : texts.moneyLines)
        body->addWidget(label(content, "salesReturnDetailsMoney", qs(line)));
    // The text is empty for a plain return, so this line appears for exchanges alone.
    if (!texts.differenceLine.empty())
        body->addWidget(label(content, "salesReturnDetailsDifference", qs(texts.differenceLine), "", true));
    if (!texts.note.empty())
        body->addWidget(label(content, "salesReturnDetailsNote", qs(texts.note)));
    // Takes up the spare height, so a short return keeps its rows together at the top.
    body->addStretch(1);

    billing_dashboard_screen::dialog_kit::addScrollingBody(this, column, content);
    // Added to the outer column after the scrolling body, not to the content, so Close stays in
    // view however long the lists are.
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* close = billing_dashboard_screen::dialog_kit::textButton(this, "salesReturnDetailsCloseButton",
                                                                          QStringLiteral("Close"));
    actions->addWidget(close);
    column->addLayout(actions);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(480, 600);
}

} // namespace billing_bills
