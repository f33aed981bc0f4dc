/*
 * Shows one saved bill as a history row with its amount and three action buttons.
 * savedBillRowTexts supplies the strings and a credit flag, and that flag selects accent colour,
 * background and icon together. The buttons run callbacks given by the page, while a click on the
 * row opens the bill details. Bill, slot label and due are kept as members so that the details
 * show the same values as the row.
 */
#include "screens/billing_dashboard/bills/saved_bill_history_tile.h"

#include "components/elided_label.h"
#include "screens/billing_dashboard/bills/bill_details_dialog.h"
#include "screens/billing_dashboard/bills/bills_view_kit.h"
#include "screens/billing_dashboard/bills/history_type_pill.h"
#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QBoxLayout>
#include <QToolButton>

namespace billing_bills {

using namespace view_kit;
using billing_dashboard_screen::cssColor;

// The callback captures this and is handed to the base before the members below exist, so it may
// run only after construction, on a click.
SavedBillHistoryTile::SavedBillHistoryTile(BillingRecordPtr<BillingBill> bill, double due, std::string slotLabel,
                                           SavedBillActions actions, QWidget* parent)
    : billing_parties::TappableFrame([this] { openDetails(); }, parent),
      bill_(std::move(bill)),
      due_(due),
      slotLabel_(std::move(slotLabel))
{
    setObjectName("savedBillHistoryTile");
    // Reads the members, not the parameters: bill and slotLabel were moved from in the initialiser
    // list and no longer hold their values.
    const SavedBillRowTexts texts = savedBillRowTexts(*bill_, slotLabel_, due_);
    const QColor accent(texts.credit ? kCreditColor : kBillColor);
    const auto colors = billing_dashboard_screen::dashboardColors();
    // The credit tint has its own light and dark value; other bills use the theme's surface
    // colour.
    const QColor background = texts.credit ? QColor(colors.light ? 0xFFFFF4DF : 0xFF261A09) : colors.surface;
    setStyleSheet(QStringLiteral("QFrame#savedBillHistoryTile { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 12px; }"
                                 "QLabel { background: transparent; color: %3; }"
                                 "QLabel#savedBillSubtitle { color: %4; }"
                                 "QToolButton { border: none; border-radius: 16px; }"
                                 "QToolButton:hover { background-color: %5; }")
                      .arg(cssColor(background), accent.name(), cssColor(colors.text), cssColor(colors.mutedText),
                           cssColor(colors.surfaceAlt)));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(10);
    if (texts.credit)
        row->addWidget(iconTile(CatalogueIcon::Wallet, accent, this), 0, Qt::AlignTop);
    else
        row->addWidget(iconTile(billing_dashboard_screen::DashboardIcon::Receipt, accent, this), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* title = ElidedLabel::make(qs(texts.title), QStringLiteral("savedBillTitle"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(new HistoryTypePill(qs(texts.pill), accent, this));
    column->addLayout(titleRow);
    column->addWidget(ElidedLabel::make(qs(texts.subtitle), QStringLiteral("savedBillSubtitle"), this, false, 2));
    row->addLayout(column, 1);

    auto* trailing = new QWidget(this);
    // A fixed width keeps the title column equally wide in rows of the same width, whether the
    // amount is short or long.
    trailing->setFixedWidth(150);
    auto* trailingColumn = new QVBoxLayout(trailing);
    trailingColumn->setContentsMargins(0, 0, 0, 0);
    trailingColumn->setSpacing(2);
    trailingColumn->addWidget(label(qs(texts.amount), "savedBillAmount", trailing, true, accent), 0, Qt::AlignRight);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addStretch(1);
    const QColor iconColor = colors.mutedText;
    QToolButton* returnButton =
        rowIconButton(CatalogueIcon::AssignmentReturn, iconColor, QStringLiteral("Return items"),
                      "savedBillReturnButton", trailing);
    QToolButton* exchangeButton = rowIconButton(CatalogueIcon::Exchange, iconColor, QStringLiteral("Exchange items"),
                                                "savedBillExchangeButton", trailing);
    QToolButton* swapButton = rowIconButton(CatalogueIcon::Swap, iconColor, QStringLiteral("Swap payment type"),
                                            "savedBillSwapButton", trailing);
    // One loop fills both the layout and buttons_, so the order on screen and the order buttons()
    // reports cannot drift apart.
    for (QToolButton* button : {returnButton, exchangeButton, swapButton}) {
        buttons->addWidget(button);
        buttons_.append(button);
    }
    trailingColumn->addLayout(buttons);
    row->addWidget(trailing, 0, Qt::AlignVCenter);

    // Wraps an action in a handler that owns a copy of it, since the actions parameter is gone
    // once the constructor returns. An action the page left empty makes its button do nothing
    // instead of throwing std::bad_function_call.
    const auto run = [](const std::function<void()>& action) {
        return [action] {
            if (action)
                action();
        };
    };
    connect(returnButton, &QToolButton::clicked, this, run(actions.returnItems));
    connect(exchangeButton, &QToolButton::clicked, this, run(actions.exchangeItems));
    connect(swapButton, &QToolButton::clicked, this, run(actions.swapPayment));
}

void SavedBillHistoryTile::openDetails()
{
    // The due is the one given at construction, not worked out again, so the dialog agrees with
    // the row that was clicked.
    BillDetailsDialog dialog(*bill_, slotLabel_, due_, this);
    dialog.exec();
}

} // namespace billing_bills
