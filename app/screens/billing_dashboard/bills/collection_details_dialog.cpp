/*
 * Shows one collection as a dialog of text lines above a Close button. The lines come ready made
 * from collectionDetailLines(), and the constructor picks by position which of them to highlight,
 * so it depends on their order. The collection is read only while the dialog is being built.
 */
#include "screens/billing_dashboard/bills/collection_details_dialog.h"

#include "screens/billing_dashboard/bills/bills_view_kit.h"
#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace billing_bills {

CollectionDetailsDialog::CollectionDetailsDialog(const BillingCollection& collection, QWidget* parent)
    : QDialog(parent)
{
    namespace kit = billing_dashboard_screen::dialog_kit;
    QVBoxLayout* column = kit::prepareDialog(*this, "collectionDetailsDialog", QStringLiteral("Collection Bill"), 380);
    const std::vector<std::string> lines = collectionDetailLines(collection);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The receipt code and the amount stand out.
        const bool receipt = i == 0;
        // Index 4 is the fifth line. Adding or removing a line before it in
        // collectionDetailLines() moves the amount, and this number has to follow. With fewer than
        // five lines none is coloured.
        const bool amount = i == 4;
        QLabel* line = kit::label(this, "collectionDetailsLine", view_kit::qs(lines[i]), "", receipt || amount);
        if (amount)
            line->setStyleSheet(QStringLiteral("color: %1;").arg(
                billing_dashboard_screen::cssColor(billing_dashboard_screen::pcAccentColor())));
        column->addWidget(line);
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* close = kit::textButton(this, "collectionDetailsCloseButton", QStringLiteral("Close"));
    actions->addWidget(close);
    column->addLayout(actions);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace billing_bills
