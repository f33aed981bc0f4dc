/*
 * Builds the purchase card once, in its constructor: a title and text beside the button, and under
 * them a row of four figures. The values are turned into text on the spot and not kept, so changed
 * figures need a new card. A click on the button runs the callback handed in.
 */
#include "screens/billing_dashboard/stock/purchase_action_card.h"

#include "components/elided_label.h"
#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"
#include "models/stock_quantity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing_dashboard_screen {

PurchaseActionCard::PurchaseActionCard(const QString& locationLabel, std::size_t count, double quantity, double total,
                                       double due, std::function<void()> onPurchase, QWidget* parent)
    : QFrame(parent)
{
    setObjectName("purchaseActionCard");
    // Lets the background of the style sheet be painted for this QFrame subclass.
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    // The rules find their labels by object name or by the metricLabel property, so renaming one
    // here means changing the sheet too. The colours are read once, when the card is built.
    setStyleSheet(QStringLiteral("QFrame#purchaseActionCard { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 14px; }"
                                 "QFrame#purchaseActionCard QLabel { background: transparent; border: none; color: %3; }"
                                 "QFrame#purchaseActionCard QLabel#purchaseActionTitle { font-size: 16px; font-weight: bold; }"
                                 "QFrame#purchaseActionCard QLabel#purchaseActionLine,"
                                 " QFrame#purchaseActionCard QLabel[metricLabel=\"true\"] { color: %4; font-size: 12px; }")
                      .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text), cssColor(c.mutedText)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Purchase Entry"), this);
    title->setObjectName("purchaseActionTitle");
    texts->addWidget(title);
    auto* line = new ElidedLabel(
        QStringLiteral("Add stock into %1 with supplier, invoice and payment details.").arg(locationLabel), this, 2);
    line->setObjectName("purchaseActionLine");
    texts->addWidget(line);
    header->addLayout(texts, 1);
    auto* purchase = new QPushButton(QStringLiteral("Purchase"), this);
    purchase->setObjectName("purchaseActionButton");
    purchase->setIcon(QIcon(catalogueIconPixmap(CatalogueIcon::AddBox, Qt::white, 18)));
    purchase->setStyleSheet(filledButtonStyle());
    // Inside a dialog an auto-default button would be pressed by Enter from another field.
    purchase->setAutoDefault(false);
    // The callback is moved into the connection, which keeps it as long as the button lives. It
    // may be empty, and calling an empty std::function throws, hence the test.
    connect(purchase, &QPushButton::clicked, this, [onPurchase = std::move(onPurchase)] {
        if (onPurchase)
            onPurchase();
    });
    // The texts have the stretch, so the button keeps its own width, and the top alignment stops
    // it from growing to their height.
    header->addWidget(purchase, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* metrics = new QHBoxLayout;
    metrics->setSpacing(10);
    // Adds one figure, value above caption, with an equal share of the width. It captures by
    // reference and is only called inside this constructor.
    const auto metric = [&](const QString& label, const std::string& value, const char* name, bool danger) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        auto* valueLabel = new ElidedLabel(QString::fromStdString(value), this);
        valueLabel->setObjectName(QString::fromLatin1(name));
        // A sheet on the label itself wins over the card's general QLabel colour. The name goes
        // into the selector, so it has to be a valid style sheet identifier.
        valueLabel->setStyleSheet(QStringLiteral("QLabel#%1 { color: %2; font-weight: bold; font-size: 15px; }")
                                      .arg(valueLabel->objectName(),
                                           cssColor(QColor::fromRgba(danger ? kDangerColor : kValueColor))));
        auto* caption = new ElidedLabel(label, this);
        // Set before the card is shown, so the property selector already matches when the style is
        // first applied.
        caption->setProperty("metricLabel", true);
        box->addWidget(valueLabel);
        box->addWidget(caption);
        metrics->addLayout(box, 1);
    };
    metric(QStringLiteral("Bills"), std::to_string(count), "purchaseActionBills", false);
    metric(QStringLiteral("Qty"), stock_quantity::formatStockQty(quantity), "purchaseActionQty", false);
    metric(QStringLiteral("Total"), billing_parties::formatWholeRupees(total), "purchaseActionTotal", false);
    // The colour follows the amount and not the printed text: a due of 0.4 is red, while 0 or an
    // overpaid -5 keeps the normal colour.
    metric(QStringLiteral("Due"), billing_parties::formatWholeRupees(due), "purchaseActionDue", due > 0);
    column->addLayout(metrics);
}

} // namespace billing_dashboard_screen
