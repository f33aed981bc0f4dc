/*
 * Draws one returnable line as a row and turns its buttons into requests for a quantity. A click
 * computes the wanted quantity from the state last set and passes it to the callback, without
 * changing the row. The owner answers by calling setState, which stores the new figures and
 * derives the texts, the enabled buttons and the background from them. The row needs a first
 * setState after construction, since its labels start empty and its quantities at zero.
 */
#include "screens/billing_dashboard/returns/sales_return_item_picker.h"

#include "components/elided_label.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "models/billing_formatters.h"
#include "models/stock_quantity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit = billing_dashboard_screen::dialog_kit;
using kit::qText;

namespace {

QString quantityText(double quantity)
{
    return qText(stock_quantity::formatStockQty(quantity));
}

} // namespace

// The callback must not be empty: the buttons call it without a test, and an empty std::function
// throws when called.
SalesReturnItemPicker::SalesReturnItemPicker(BillingBillItem line, std::function<void(double)> onQuantity,
                                             QWidget* parent)
    : QFrame(parent), line_(std::move(line)), onQuantity_(std::move(onQuantity))
{
    setObjectName("salesReturnItemPicker");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->addWidget(ElidedLabel::make(qText(line_.productName), QStringLiteral("salesReturnItemName"), this, true), 1);
    amount_ = kit::label(this, "salesReturnItemAmount", QString(), "", true);
    top->addWidget(amount_);
    column->addLayout(top);

    figures_ = ElidedLabel::make(QString(), QStringLiteral("salesReturnItemFigures"), this, false, 2);
    figures_->setProperty("slotRole", QStringLiteral("caption"));
    column->addWidget(figures_);

    auto* controls = new QHBoxLayout;
    minus_ = kit::stepButton(this, "salesReturnDecreaseButton", QStringLiteral("-"));
    minus_->setToolTip(QStringLiteral("Decrease return quantity"));
    minus_->setFixedWidth(40);
    quantity_ = kit::label(this, "salesReturnItemQuantity", QString(), "", true);
    quantity_->setMinimumWidth(48);
    quantity_->setAlignment(Qt::AlignCenter);
    plus_ = kit::stepButton(this, "salesReturnIncreaseButton", QStringLiteral("+"));
    plus_->setToolTip(QStringLiteral("Increase return quantity"));
    plus_->setFixedWidth(40);
    all_ = kit::textButton(this, "salesReturnAllButton", QStringLiteral("All"));
    controls->addWidget(minus_);
    controls->addWidget(quantity_);
    controls->addWidget(plus_);
    controls->addStretch(1);
    controls->addWidget(all_);
    column->addLayout(controls);

    // The quantities are read at the click, not when the connection is made. With 2 selected,
    // minus asks for 1 and plus for 3. Steps are whole units even when stock is fractional: with
    // 2.5 available and 2 selected, plus is enabled and asks for 3, so the receiver settles what
    // is kept.
    connect(minus_, &QPushButton::clicked, this, [this] { onQuantity_(selected_ - 1); });
    connect(plus_, &QPushButton::clicked, this, [this] { onQuantity_(selected_ + 1); });
    connect(all_, &QPushButton::clicked, this, [this] { onQuantity_(available_); });
}

void SalesReturnItemPicker::setState(double returned, double available, double selected)
{
    // Kept for the next click: "All" asks for available_, and the steps count from selected_.
    available_ = available;
    selected_ = selected;
    // The line's rate times the quantity chosen now, without any bill discount: a rate of 40 with
    // 3 selected gives 120.
    amount_->setText(qText(billing_formatters::formatRupees(line_.rate * selected)));
    figures_->setText(QStringLiteral("Sold %1 | Returned %2 | Available %3")
                          .arg(quantityText(line_.quantity), quantityText(returned), quantityText(available)));
    quantity_->setText(quantityText(selected));
    // With 5 available and 5 selected, plus is off while minus and "All" stay on; with 0 available
    // and 0 selected all three are off.
    minus_->setEnabled(selected > 0);
    plus_->setEnabled(available > 0 && available > selected);
    all_->setEnabled(available > 0);
    // A line with nothing left stands back on the alternate surface.
    const auto colors = billing_dashboard_screen::dashboardColors();
    // The selector names this row's object, because QLabel is itself a QFrame and a plain QFrame
    // rule would draw the border around the labels inside too. The colours are read anew on each
    // call.
    setStyleSheet(QStringLiteral("QFrame#salesReturnItemPicker { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 10px; }")
                      .arg(billing_dashboard_screen::cssColor(available > 0 ? colors.surface : colors.surfaceAlt),
                           billing_dashboard_screen::cssColor(colors.sectionBorder)));
}
