/*
 * Builds and runs the modal form for sending goods back to a supplier and turns what was typed
 * into a return record. Two locals hold the working state, the index of the chosen purchase and a
 * map of quantity texts by item key, and the widgets are views of them. Picking a purchase, All
 * and Clear change that state and then rebuild the line rows, while typing in a row writes to the
 * map and refreshes only the coloured band. Save hands the state to the return rules, which give
 * either a record that closes the dialog or a message that leaves it open.
 */
#include "screens/billing_dashboard/parties/purchase_return_dialog.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/parties/logic/purchase_return_rules.h"
#include "models/billing_formatters.h"
#include "models/stock_quantity.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace billing_parties {

namespace kit = billing_dashboard_screen::dialog_kit;
using kit::qText;
using namespace billing_dashboard_screen;

namespace {

// The stock page's name of a location.
QString locationLabel(std::string_view location)
{
    // Two locations are matched by name and any other value, an empty one included, falls through
    // to the godown label. A new location therefore needs its own branch here, or its purchases
    // would read "Godown Stock".
    if (location == BillingStockLocation::counter)
        return QStringLiteral("Counter Stock");
    if (location == BillingStockLocation::purchase)
        return QStringLiteral("Purchase");
    return QStringLiteral("Godown Stock");
}

} // namespace

// The click and change handlers below capture the locals and parameters by reference. That holds
// because exec() blocks inside this function, so they run while these are still alive; showing the
// dialog without blocking would leave them dangling.
std::optional<BillingPurchaseReturn> showPurchaseReturnDialog(QWidget* parent, const BillingParty& supplier,
                                                              const std::vector<BillingPurchase>& purchases,
                                                              const std::vector<BillingPurchaseReturn>& returns,
                                                              const BillingDateTime& date)
{
    // A null parent is allowed and gives a dialog without an owner window. Otherwise the dialog
    // belongs to the top-level window rather than to the widget that asked for it.
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column =
        kit::prepareDialog(dialog, "purchaseReturnDialog", QStringLiteral("Return to ") + qText(supplier.name), 520);
    // Everything above the buttons scrolls where a netbook's screen has no
    // room for it all; the buttons stay in sight.
    auto* body = new QWidget(&dialog);
    body->setObjectName("purchaseReturnBody");
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(kit::label(body, "purchaseReturnPurchaseLabel", QStringLiteral("Original purchase"), "caption"));
    auto* purchaseCombo = new QComboBox(body);
    purchaseCombo->setObjectName("purchaseReturnPurchaseCombo");
    // With the size policy on the next line, the combo's width follows this character count
    // instead of its longest entry, so a long purchase label can't stretch the dialog.
    purchaseCombo->setMinimumContentsLength(30);
    purchaseCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Entries go in one for one and in the order of `purchases`, so a combo index is also an index
    // into that vector. The change handler relies on this; sorting or filtering the combo alone
    // would select the wrong purchase.
    for (const BillingPurchase& purchase : purchases)
        purchaseCombo->addItem(qText(purchaseChoiceLabel(purchase)));
    form->addWidget(purchaseCombo);

    const DashboardColors c = dashboardColors();
    // The band starts empty because updateBand() writes its text, and hides it while no purchase
    // is selected.
    auto* band = kit::label(body, "purchaseReturnBand", QString(), "", true);
    band->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 10px;"
                                       " padding: 8px; color: %3;")
                            .arg(cssColor(c.supplierPanel), cssColor(c.supplierAccent), cssColor(c.supplierText)));
    form->addWidget(band);
    auto* buttons = new QHBoxLayout;
    auto* all = kit::outlinedButton(body, "purchaseReturnAllButton", QStringLiteral("All"));
    auto* clear = kit::outlinedButton(body, "purchaseReturnClearButton", QStringLiteral("Clear"));
    buttons->addWidget(all);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    form->addLayout(buttons);

    auto* scroll = new QScrollArea(body);
    scroll->setObjectName("purchaseReturnLinesScroll");
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(160);
    auto* lines = new QWidget(scroll);
    lines->setObjectName("purchaseReturnLines");
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    // The layout is installed on `lines` before this call because QScrollArea needs it there to
    // size and show the contents. The scroll area owns `lines` from here on; later rebuilds empty
    // its layout and keep the widget.
    scroll->setWidget(lines);
    form->addWidget(scroll, 1);

    form->addWidget(kit::label(body, "purchaseReturnRefundLabel", QStringLiteral("Refund mode"), "caption"));
    auto* refund = new QComboBox(body);
    refund->setObjectName("purchaseReturnRefundCombo");
    // The first string is what the user reads and the second is the item data that Save puts in
    // the record as the refund mode. The wording can change freely, but the codes must stay as the
    // return rules expect them.
    refund->addItem(QStringLiteral("Adjust supplier due"), QStringLiteral("credit_adjustment"));
    refund->addItem(QStringLiteral("Cash refund from supplier"), QStringLiteral("cash"));
    refund->addItem(QStringLiteral("UPI refund from supplier"), QStringLiteral("upi"));
    form->addWidget(refund);
    QLineEdit* note = kit::field(body, form, "purchaseReturnNoteField", QStringLiteral("Note optional"));
    kit::addScrollingBody(&dialog, column, body);
    QPushButton* save = kit::addCancelAndSave(dialog, column, "purchaseReturnCancelButton", "purchaseReturnSaveButton", QStringLiteral("Save Return"));

    // Empty when no purchase is picked to start with. Otherwise it is a position in `purchases`,
    // which must not change while the dialog is open.
    std::optional<std::size_t> selected = initialReturnPurchase(purchases, returns);
    ReturnQuantityTexts quantities;
    std::vector<QLineEdit*> fields;

    // Looks the purchase up afresh at each call, so the handlers always see the current choice.
    // The result is null without a selection, and callers check for that or pass it on to the
    // return rules.
    const auto selectedPurchase = [&]() -> const BillingPurchase* {
        return selected ? &purchases[*selected] : nullptr;
    };
    const auto updateBand = [&] {
        const BillingPurchase* purchase = selectedPurchase();
        band->setVisible(purchase != nullptr);
        if (!purchase)
            return;
        // The returnable quantity depends only on the purchase and the earlier returns, so it
        // stays put while the user types. The total is worked out from the typed texts and moves
        // with each keystroke.
        band->setText(locationLabel(purchase->stockLocation) + QStringLiteral(" | Returnable qty ")
                      + qText(stock_quantity::formatStockQty(returnableQuantityForPurchase(*purchase, returns)))
                      + QStringLiteral(" | Total Rs ")
                      + qText(billing_formatters::formatTwoDecimals(
                          selectedReturnTotal(*purchase, returns, quantities))));
    };
    // Recreates the rows from the state, so it must run after a change to `selected` or a
    // wholesale change to `quantities`; the fields don't watch the map themselves.
    const auto rebuildLines = [&] {
        // Taking item 0 until none is left also removes the trailing stretch, which has no widget.
        // takeAt() passes ownership of the layout item to the caller, hence the delete, while the
        // row widget itself is destroyed later by the event loop.
        while (QLayoutItem* item = linesLayout->takeAt(0)) {
            if (QWidget* widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        fields.clear();
        const BillingPurchase* purchase = selectedPurchase();
        bool anyReturnable = false;
        if (purchase) {
            for (const BillingPurchaseItem& line : purchase->items) {
                const double returnable = returnableQuantityForItem(*purchase, line, returns);
                // A line whose remainder is within the tolerance counts as fully returned and gets
                // no row. This keeps tiny leftovers of floating-point subtraction from showing up
                // as something to return.
                if (returnable <= kReturnQuantityTolerance)
                    continue;
                anyReturnable = true;
                const std::string key = purchaseItemKey(line);
                auto* row = new QFrame(lines);
                row->setObjectName("purchaseReturnItemField");
                auto* rowLayout = new QHBoxLayout(row);
                rowLayout->setContentsMargins(0, 4, 0, 4);
                auto* texts = new QVBoxLayout;
                texts->addWidget(kit::label(row, "purchaseReturnItemName", qText(line.productName), "", true));
                texts->addWidget(kit::label(
                    row, "purchaseReturnItemMax",
                    QStringLiteral("Max %1 %2 | Rs %3")
                        .arg(qText(stock_quantity::formatStockQty(returnable)), qText(line.unit),
                             qText(billing_formatters::formatTwoDecimals(line.rate))),
                    "caption"));
                rowLayout->addLayout(texts, 1);
                auto* qty = new QLineEdit(row);
                qty->setObjectName(QStringLiteral("purchaseReturnQty_") + qText(line.productId));
                qty->setPlaceholderText(QStringLiteral("Qty"));
                qty->setMaximumWidth(110);
                qty->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
                // Looking up a key that isn't there adds an empty text, which leaves the field
                // blank with its placeholder showing. The text is set before the signal is
                // connected, so filling the rows doesn't recompute the band once per row; the
                // single updateBand() at the end does it.
                qty->setText(qText(quantities[key]));
                // `key` is captured by value because it is a local of this loop pass and would be
                // gone when the user types. The rest is captured by reference and outlives the
                // row.
                QObject::connect(qty, &QLineEdit::textChanged, &dialog, [&, key](const QString& text) {
                    quantities[key] = text.toStdString();
                    updateBand();
                });
                rowLayout->addWidget(qty);
                linesLayout->addWidget(row);
                fields.push_back(qty);
            }
        }
        // Reached when each line was skipped, when the purchase has no lines and when no purchase
        // is selected.
        if (!anyReturnable)
            linesLayout->addWidget(new InlineEmptyState(DashboardIcon::Inbox, QStringLiteral("No returnable items"),
                                                        QStringLiteral("All items from this purchase are already returned."),
                                                        lines));
        linesLayout->addStretch(1);
        all->setEnabled(anyReturnable);
        updateBand();
    };

    // Done before the change signal is connected, so the first selection doesn't trigger a
    // rebuild; the explicit rebuildLines() below draws the rows once.
    if (selected)
        purchaseCombo->setCurrentIndex(int(*selected));
    QObject::connect(purchaseCombo, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        // Qt reports -1 when the combo has no current entry. Cast to std::size_t that would become
        // a huge index past the end of `purchases`.
        if (index < 0)
            return;
        // Quantities typed for another bill never carry over.
        quantities.clear();
        selected = std::size_t(index);
        rebuildLines();
    });
    QObject::connect(all, &QPushButton::clicked, &dialog, [&] {
        if (const BillingPurchase* purchase = selectedPurchase()) {
            // The whole map is replaced, so quantities typed earlier are overwritten, and the
            // rebuild then shows the new texts in the fields.
            quantities = fillAllReturnQuantities(*purchase, returns);
            rebuildLines();
        }
    });
    QObject::connect(clear, &QPushButton::clicked, &dialog, [&] {
        quantities.clear();
        rebuildLines();
    });
    rebuildLines();

    std::optional<BillingPurchaseReturn> answer;
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        PurchaseReturnEntry entry;
        entry.supplier = supplier;
        entry.purchase = selectedPurchase();
        entry.quantities = quantities;
        entry.refundMode = refund->currentData().toString().toStdString();
        entry.noteText = note->text().toStdString();
        entry.date = date;
        // The checks on the quantities are left to this call, so the fields accept free text. The
        // result holds either a record or a message to show.
        PurchaseReturnOutcome outcome = purchaseReturnFromEntry(entry, returns);
        if (!outcome.purchaseReturn) {
            showOverlayMessage(&dialog, qText(outcome.message));
            return;
        }
        // The answer is stored before accept(), which ends exec() and lets the function return it.
        answer = std::move(outcome.purchaseReturn);
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

} // namespace billing_parties
