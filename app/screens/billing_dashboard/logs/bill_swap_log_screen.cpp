/*
 * Fills a log page with payment swaps that were selected and sorted beforehand. The page's
 * constructor builds everything in one pass: a larger heading, a count line, then either an empty
 * state or one tile per entry in the order given. Each tile takes its wording from the audit log
 * text functions and its frame and click handling from LogEntryBox. The opener given to the page
 * becomes a separate click action for each tile, bound to that tile's bill.
 */
#include "screens/billing_dashboard/logs/bill_swap_log_screen.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/logs/log_entry_parts.h"
#include "screens/billing_dashboard/logs/logic/audit_log_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace billing_logs {

using namespace billing_dashboard_screen;
using namespace log_entry_parts;

BillSwapLogScreen::BillSwapLogScreen(const std::vector<BillSwapLogEntry>& entries, const QString& rangeText,
                                     OpenBillDetails openBill, QWidget* parent)
    : CatalogueLogScreen(QStringLiteral("Bill Swap Log (%1)").arg(entries.size()), rangeText,
                         QStringLiteral("Bill Swap Log"), parent)
{
    setObjectName("billSwapLogScreen");
    // The heading is looked up by object name among the children the base constructor made, so
    // this has to follow it. If the name no longer matches, the heading just keeps its usual size;
    // a 10 point font becomes 13 point.
    if (auto* heading = findChild<QLabel*>("logScreenHeading")) {
        QFont large = heading->font();
        large.setPointSizeF(large.pointSizeF() * 1.3);
        heading->setFont(large);
    }
    addEntry(mutedLabel(std::to_string(entries.size()) + " payment swap records", "billSwapLogCount", panel()));
    if (entries.empty()) {
        auto* empty = new InlineEmptyState(
            DashboardIcon::History, QStringLiteral("No bill swap logs"),
            QStringLiteral("When a saved bill payment type is swapped, the record will appear here."));
        empty->setObjectName("billSwapLogEmpty");
        addEntry(empty);
        return;
    }
    for (const BillSwapLogEntry& entry : entries) {
        // Stays empty without an opener, because LogEntryBox decides by testing this function. A
        // lambda around an empty opener would test as set, show the hand cursor and throw on the
        // first click.
        std::function<void()> onTap;
        if (openBill)
            onTap = [this, openBill, bill = entry.bill] { openBill(this, bill); };
        addEntry(new BillSwapLogTile(entry, std::move(onTap)));
    }
}

BillSwapLogTile::BillSwapLogTile(const BillSwapLogEntry& entry, std::function<void()> onTap, QWidget* parent)
    : LogEntryBox("billSwapLogTile", std::move(onTap), parent)
{
    QVBoxLayout* column = this->column();

    auto* first = new QHBoxLayout;
    first->addWidget(boldLabel(billSwapTitle(entry), "billSwapTitle", this), 1);
    first->addWidget(amountLabel(billSwapAmount(entry), "billSwapAmount", this, pcAccentColor()));
    column->addLayout(first);
    column->addWidget(mutedLabel(billSwapDetail(entry), "billSwapDetail", this));
    // The label's own style sheet takes precedence over the box's rule that strips borders from
    // its labels, so the outline shows. The selector must repeat the object name given here.
    auto* change = textLabel(billSwapChange(entry), "billSwapChange", this);
    change->setStyleSheet(QStringLiteral("QLabel#billSwapChange { border: 1px solid %1; border-radius: 8px;"
                                         " padding: 6px 10px; font-weight: bold; }")
                              .arg(cssColor(pcSectionBorderColor())));
    column->addWidget(change);
}

} // namespace billing_logs
