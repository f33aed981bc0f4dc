/*
 * Shows one sales return or exchange as a clickable row in the bills history. The constructor asks
 * salesReturnRowTexts for the strings and picks the colours from its exchange flag; the tile
 * itself works out no amounts. It keeps the record pointer so that a click can open the full
 * details later.
 */
#include "screens/billing_dashboard/bills/sales_return_history_tile.h"

#include "components/elided_label.h"
#include "screens/billing_dashboard/bills/bills_view_kit.h"
#include "screens/billing_dashboard/bills/history_type_pill.h"
#include "screens/billing_dashboard/bills/logic/sales_return_texts.h"
#include "screens/billing_dashboard/bills/sales_return_details_dialog.h"

#include <QBoxLayout>

namespace billing_bills {

using namespace view_kit;

// The base class is constructed before salesReturn_, so the callback it receives must not run
// until a click. The record is dereferenced at once and must not be null.
SalesReturnHistoryTile::SalesReturnHistoryTile(BillingRecordPtr<BillingSalesReturn> salesReturn, QWidget* parent)
    : billing_parties::TappableFrame([this] { openDetails(); }, parent), salesReturn_(std::move(salesReturn))
{
    setObjectName("salesReturnHistoryTile");
    const SalesReturnRowTexts texts = salesReturnRowTexts(*salesReturn_);
    const QColor red(kReturnColor);
    // The frame rule names this object, which keeps its border and background off other frames
    // inside the tile. The border is red for both kinds; the background tells them apart.
    setStyleSheet(QStringLiteral("QFrame#salesReturnHistoryTile { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 12px; }"
                                 "QLabel { background: transparent; color: white; }")
                      .arg(texts.exchange ? QStringLiteral("#0B3B36") : QStringLiteral("#3A1410"), red.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(iconTile(CatalogueIcon::AssignmentReturn, red, this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    auto* title = ElidedLabel::make(qs(texts.title), QStringLiteral("salesReturnTitle"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(new HistoryTypePill(qs(texts.pill), texts.exchange ? QColor(kBillColor) : red, this));
    column->addLayout(titleRow);
    column->addWidget(ElidedLabel::make(qs(texts.line), QStringLiteral("salesReturnLine"), this));
    if (!texts.summary.empty()) {
        auto* summary = ElidedLabel::make(qs(texts.summary), QStringLiteral("salesReturnSummary"), this);
        QFont small = summary->font();
        small.setBold(true);
        // One point smaller than the normal text but not below 6: 9 becomes 8, 6 stays 6. A font
        // sized in pixels reports -1 and also ends at 6.
        small.setPointSize(std::max(6, small.pointSize() - 1));
        summary->setFont(small);
        column->addWidget(summary);
    }
    row->addLayout(column, 1);
    row->addWidget(label(qs(texts.amount), "salesReturnAmount", this, true, texts.exchange ? QColor(Qt::white) : red),
                   0, Qt::AlignVCenter);
}

void SalesReturnHistoryTile::openDetails()
{
    // The dialog lives on the stack and exec() blocks until it is closed, so nothing has to be
    // deleted.
    SalesReturnDetailsDialog dialog(*salesReturn_, this);
    dialog.exec();
}

} // namespace billing_bills
