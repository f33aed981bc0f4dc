/*
 * Builds the whole dialog in the constructor from a bill that it does not keep. The slot label and
 * the due are settled first, because the title and the payment lines rest on them. Texts from the
 * shared bill logic then fill a content widget from top to bottom, which is handed over for
 * scrolling, while the share and close buttons go below it in the dialog's own column.
 */
#include "screens/billing_dashboard/bills/bill_details_dialog.h"

#include "components/share_sheet.h"
#include "screens/billing_dashboard/bills/bill_detail_amount_line.h"
#include "screens/billing_dashboard/bills/bills_view_kit.h"
#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"
#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "models/billing_formatters.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace billing_bills {

namespace {

using billing_dashboard_screen::dialog_kit::label;
using view_kit::qs;

} // namespace

BillDetailsDialog::BillDetailsDialog(const BillingBill& bill, std::optional<std::string> slotLabel,
                                     std::optional<double> due, QWidget* parent)
    : QDialog(parent)
{
    // Only a missing label falls back; an empty one counts as given. The empty name list means
    // custom slot names are not looked up here, so a caller who wants them passes the finished
    // label.
    const std::string slot =
        slotLabel.value_or(billing_dashboard_screen::slotLabelFor(static_cast<int>(bill.slotNumber), {}));
    // A due of 0 passed by the caller is kept, since only an absent value is replaced by the
    // bill's own figure.
    const double amountDue = due.value_or(billing_store_service::billingBillDueAmount(bill));
    QVBoxLayout* column = billing_dashboard_screen::dialog_kit::prepareDialog(
        *this, "billDetailsDialog", QStringLiteral("Bill #%1 - %2").arg(bill.billNumber).arg(qs(slot)), 460);

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 8, 0);
    body->setSpacing(6);
    body->addWidget(label(content, "billDetailsDate", qs(billing_formatters::formatDateTime(bill.createdAt))));
    body->addWidget(label(content, "billDetailsSlot",
                          QStringLiteral("Slot: %1 (%2)").arg(qs(slot)).arg(bill.slotNumber), "caption"));

    for (const BillingBillItem& item : bill.items) {
        const BillDetailLineTexts texts = billDetailLineTexts(item);
        auto* line = new QWidget(content);
        line->setObjectName(QStringLiteral("billDetailsLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 2, 0, 2);
        auto* left = new QVBoxLayout;
        left->setSpacing(0);
        left->addWidget(label(line, "billDetailsLineName", qs(texts.name)));
        // An empty expression gets no label, so the name is not followed by a blank caption row.
        if (!texts.quantityExpression.empty())
            left->addWidget(label(line, "billDetailsLineExpression", qs(texts.quantityExpression), "caption"));
        row->addLayout(left, 1);
        // Top alignment keeps the amount level with the name when an expression stands below it.
        row->addWidget(label(line, "billDetailsLineAmount", qs(texts.amount)), 0, Qt::AlignRight | Qt::AlignTop);
        body->addWidget(line);
    }

    body->addWidget(view_kit::divider(content));
    body->addWidget(new BillDetailAmountLine(QStringLiteral("Subtotal"), bill.subtotal, false, content));
    if (bill.discountAmount > 0)
        body->addWidget(new BillDetailAmountLine(QStringLiteral("Discount"), bill.discountAmount, true, content));
    if (bill.waiterTip > 0)
        body->addWidget(new BillDetailAmountLine(QStringLiteral("Waiter tip"), bill.waiterTip, false, content));
    body->addWidget(view_kit::totalLabel(qs(billDetailTotalText(bill)), "billDetailsTotal", content));
    // These lines work from the due settled above, so a caller's figure takes precedence over the
    // bill's own.
    for (const std::string& text : billDetailPaymentLines(bill, amountDue))
        body->addWidget(label(content, "billDetailsPaymentLine", qs(text)));

    if (!bill.paymentSwapLogs.empty()) {
        body->addWidget(view_kit::divider(content));
        body->addWidget(label(content, "billDetailsSwapLogHeading", QStringLiteral("Payment Swap Log"), "", true));
        for (const BillingPaymentSwapLog& log : bill.paymentSwapLogs)
            body->addWidget(label(content, "billDetailsSwapLogLine", qs(paymentSwapLogLine(log)), "muted"));
    }
    // Takes up spare height, so the rows of a short bill stay together at the top.
    body->addStretch(1);

    billing_dashboard_screen::dialog_kit::addScrollingBody(this, column, content);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* share =
        billing_dashboard_screen::dialog_kit::outlinedButton(this, "billDetailsShareButton", QStringLiteral("Share"));
    share->setIcon(QIcon(billing_dashboard_screen::catalogueIconPixmap(
        billing_dashboard_screen::CatalogueIcon::Share, billing_dashboard_screen::pcAccentStrongColor(), 18)));
    QPushButton* close =
        billing_dashboard_screen::dialog_kit::textButton(this, "billDetailsCloseButton", QStringLiteral("Close"));
    actions->addWidget(share);
    actions->addWidget(close);
    column->addLayout(actions);
    // Both texts are made now and captured by value, because the bill is only a reference and may
    // be gone by the time the button is clicked.
    const QString shareBody = qs(buildBillShareText(bill));
    const QString subject = qs(billShareSubject(bill));
    connect(share, &QPushButton::clicked, this, [this, shareBody, subject] { shareText(this, shareBody, subject); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 620);
}

} // namespace billing_bills
