/*
 * Builds two cards about purchases: one that sums up bills, quantity, total and due beside a
 * button that starts a new purchase, and one that lists past purchases. Both are filled completely
 * in their constructors and have no setters here, so new figures need new cards. The summary card
 * gets its numbers ready-made, while the history derives its summary line from the list it is
 * given. Amounts still due use the same warning colour in both.
 */
#include "screens/billing_dashboard/parties/purchase_panel_widgets.h"

#include "screens/billing_dashboard/core/dashboard_theme.h"
#include "screens/billing_dashboard/core/view_kit.h"
#include "screens/billing_dashboard/parties/logic/purchase_entry_rules.h"
#include "utils/billing_formatters.h"
#include "utils/stock_quantity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing_parties {

using namespace billing_dashboard_screen;

namespace {

const QColor kWarningColor(0xFFD97706);

// std::string text is read as UTF-8, so names in other scripts come through intact.
QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

// The card's object name must be set before this call: it is copied into the selectors, and
// without it the rules would not match the card. Naming the card also keeps the border off the
// frames nested inside it.
void styleCard(QFrame* card)
{
    card->setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 14px; }"
                                       "QFrame#%1 QLabel { background: transparent; color: %4; }")
                            .arg(card->objectName(), cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text)));
}

// Wraps instead of cutting, so long text makes the card taller rather than wider.
QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Invoices and names come from stored data: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cssColor(pcMutedTextColor())));
    label->setWordWrap(true);
    return label;
}

} // namespace

// The figures are copied into labels, and count, quantity, total and due are shown as given
// without being checked against each other.
PurchaseActionCard::PurchaseActionCard(const QString& locationLabel, std::size_t count, double quantity, double total,
                                       double due, std::function<void()> onPurchase, QWidget* parent)
    : QFrame(parent)
{
    setObjectName("purchaseActionCard");
    styleCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    auto* header = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Purchase Entry"), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    texts->addWidget(title);
    texts->addWidget(mutedLabel(
        QStringLiteral("Add stock into %1 with supplier, invoice and payment details.").arg(locationLabel), this));
    header->addLayout(texts, 1);
    auto* purchase = new QPushButton(QStringLiteral("Purchase"), this);
    purchase->setObjectName("purchaseActionButton");
    purchase->setStyleSheet(filledButtonStyle());
    // An empty callback is allowed here; the button then does nothing when clicked.
    connect(purchase, &QPushButton::clicked, this, [onPurchase = std::move(onPurchase)] {
        if (onPurchase)
            onPurchase();
    });
    header->addWidget(purchase);
    column->addLayout(header);
    auto* figures = new QHBoxLayout;
    // Adds one value with its caption below, each box taking an equal share of the row. Without a
    // warning no colour is written, so the value keeps the text colour set by styleCard().
    const auto figure = [&](const QString& caption, const QString& value, const char* name, bool warn) {
        auto* box = new QVBoxLayout;
        auto* valueLabel = new QLabel(value, this);
        valueLabel->setObjectName(QString::fromLatin1(name));
        valueLabel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;%1")
                                      .arg(warn ? QStringLiteral(" color: %1;").arg(cssColor(kWarningColor)) : QString()));
        box->addWidget(valueLabel);
        box->addWidget(mutedLabel(caption, this));
        figures->addLayout(box, 1);
    };
    figure(QStringLiteral("Bills"), QString::number(count), "purchaseActionBills", false);
    figure(QStringLiteral("Qty"), qText(stock_quantity::formatStockQty(quantity)), "purchaseActionQty", false);
    figure(QStringLiteral("Total"), qText(formatWholeRupees(total)), "purchaseActionTotal", false);
    // Only a due above zero is marked: 120 takes the warning colour, 0 looks like the other
    // figures.
    figure(QStringLiteral("Due"), qText(formatWholeRupees(due)), "purchaseActionDue", due > 0);
    column->addLayout(figures);
}

// Reads the purchases only during construction and keeps none of them. The entries are
// dereferenced without a test, so none may be null.
PurchaseHistoryReport::PurchaseHistoryReport(const QString& locationLabel,
                                             const std::vector<BillingRecordPtr<BillingPurchase>>& purchases,
                                             QWidget* parent)
    : QFrame(parent)
{
    setObjectName("purchaseHistoryReport");
    styleCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("%1 Purchase History").arg(locationLabel), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    column->addWidget(title);
    // The summary line comes before the check for an empty list, so it is present even when there
    // are no purchases.
    auto* line = mutedLabel(qText(purchaseHistoryLine(purchaseListFigures(purchases))), this);
    line->setObjectName("purchaseHistoryLine");
    column->addWidget(line);
    // An empty list gets a notice in place of tiles, and the constructor ends there.
    if (purchases.empty()) {
        column->addWidget(new InlineEmptyState(
            DashboardIcon::Inbox, QStringLiteral("No purchases in this range"),
            QStringLiteral("Purchases saved for the selected stock type and date range will appear here."), this));
        return;
    }
    const DashboardColors c = dashboardColors();
    // Tiles appear in the order of the list; nothing is sorted or filtered here, so the caller
    // decides both.
    for (const BillingRecordPtr<BillingPurchase>& purchase : purchases) {
        auto* tile = new QFrame(this);
        tile->setObjectName("purchaseHistoryTile");
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(QStringLiteral("QFrame#purchaseHistoryTile { background-color: %1; border-radius: 10px; }")
                                .arg(cssColor(c.surfaceAlt)));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 12, 8);
        auto* texts = new QVBoxLayout;
        auto* supplier = new QLabel(tile);
        supplier->setTextFormat(Qt::PlainText);
        supplier->setText(qText(purchase->supplierName));
        supplier->setStyleSheet(QStringLiteral("font-weight: bold;"));
        texts->addWidget(supplier);
        // A missing number is spelled out, so the detail line keeps its three parts: "No invoice",
        // or "Inv 42" for number 42.
        const std::string invoice =
            purchase->invoiceNumber.empty() ? "No invoice" : "Inv " + purchase->invoiceNumber;
        // The count is of bill lines, not units: three products with ten pieces each read as "3
        // items".
        texts->addWidget(mutedLabel(qText(billing_formatters::formatDateTime(purchase->date) + " | " + invoice + " | "
                                          + std::to_string(purchase->items.size()) + " items"),
                                    tile));
        row->addLayout(texts, 1);
        auto* amounts = new QVBoxLayout;
        auto* total = new QLabel(qText(formatWholeRupees(purchase->total())), tile);
        total->setAlignment(Qt::AlignRight);
        total->setStyleSheet(QStringLiteral("font-weight: bold;"));
        auto* payment = new QLabel(qText(purchasePaymentLabel(*purchase)), tile);
        payment->setObjectName("purchaseHistoryPaymentLabel");
        payment->setAlignment(Qt::AlignRight);
        // The payment label turns to the warning colour while anything is still due on that
        // purchase, and stays muted otherwise.
        payment->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;")
                                   .arg(cssColor(purchase->dueAmount() > 0 ? kWarningColor : pcMutedTextColor())));
        amounts->addWidget(total);
        amounts->addWidget(payment);
        row->addLayout(amounts);
        column->addWidget(tile);
    }
}

} // namespace billing_parties
