/*
 * Builds one row of the bills history for a borrower collection: icon, title with a type pill, a
 * line of text, an optional note and the amount. The constructor does all the work once, from the
 * texts collectionRowTexts derives, and no code here refreshes them, so a different collection
 * needs a new tile. The tile keeps its record pointer because the click callback handed to the
 * base class reads it later, to open the details dialog.
 */
#include "screens/billing_dashboard/bills/collection_history_bill_tile.h"

#include "components/elided_label.h"
#include "screens/billing_dashboard/bills/bills_view_kit.h"
#include "screens/billing_dashboard/bills/collection_details_dialog.h"
#include "screens/billing_dashboard/bills/history_type_pill.h"
#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QBoxLayout>

namespace billing_bills {

using namespace view_kit;

// The callback is handed over before collection_ is set; it captures just `this` and reads the
// member when it runs. The pointer must not be null, since the body dereferences it.
CollectionHistoryBillTile::CollectionHistoryBillTile(BillingRecordPtr<BillingCollection> collection, QWidget* parent)
    : billing_parties::TappableFrame([this] { openDetails(); }, parent), collection_(std::move(collection))
{
    setObjectName("collectionHistoryBillTile");
    const QColor teal(kCollectionColor);
    const auto colors = billing_dashboard_screen::dashboardColors();
    // The border is tied to the frame's object name so that child widgets don't draw it too. The
    // muted colour reaches the line and the note by the names given to them below.
    setStyleSheet(QStringLiteral("QFrame#collectionHistoryBillTile { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 12px; }"
                                 "QLabel { background: transparent; color: %3; }"
                                 "QLabel#collectionHistoryLine, QLabel#collectionHistoryNote { color: %4; }")
                      .arg(billing_dashboard_screen::cssColor(colors.surface), teal.name(),
                           billing_dashboard_screen::cssColor(colors.text),
                           billing_dashboard_screen::cssColor(colors.mutedText)));
    // Reads the member, because the parameter of the same record was moved from in the initialiser
    // list.
    const CollectionRowTexts texts = collectionRowTexts(*collection_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(iconTile(CatalogueIcon::Payments, teal, this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(label(QStringLiteral("Collection Bill"), "collectionHistoryTitle", this, true));
    titleRow->addWidget(new HistoryTypePill(QStringLiteral("COLLECT"), teal, this));
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addWidget(ElidedLabel::make(qs(texts.line), QStringLiteral("collectionHistoryLine"), this));
    if (!texts.note.empty())
        column->addWidget(ElidedLabel::make(qs(texts.note), QStringLiteral("collectionHistoryNote"), this));
    row->addLayout(column, 1);
    row->addWidget(label(qs(texts.amount), "collectionHistoryAmount", this, true, teal), 0, Qt::AlignVCenter);
}

void CollectionHistoryBillTile::openDetails()
{
    CollectionDetailsDialog dialog(*collection_, this);
    dialog.exec();
}

} // namespace billing_bills
