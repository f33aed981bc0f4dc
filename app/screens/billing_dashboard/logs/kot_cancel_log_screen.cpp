/*
 * Shows cancelled kitchen items on three nested levels: page, group and tile. The page hands the
 * full list to each group kind, and the group picks its own records with the kind's quantity
 * function. That same function supplies the number on the tile, so what is selected and what is
 * shown agree. The group's title and accent colour are passed on to its tiles as well.
 */
#include "screens/billing_dashboard/logs/kot_cancel_log_screen.h"

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/status_badge.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/logs/log_entry_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace billing_logs {

using namespace billing_dashboard_screen;
using namespace log_entry_parts;

// The summary gives two lines: the first goes to the base class and the second becomes the first
// entry. Both are set before the empty check, so an empty list still shows its zero totals.
KotCancelLogScreen::KotCancelLogScreen(const RecordPtrs<BillingKotCancelLog>& logs, const QString& rangeText,
                                       QWidget* parent)
    : CatalogueLogScreen(QStringLiteral("Kitchen KOT Cancel Log (%1)").arg(logs.size()), rangeText,
                         qs(kotCancelSummary(logs).first), parent)
{
    setObjectName("kotCancelLogScreen");
    addEntry(mutedLabel(kotCancelSummary(logs).second, "kotCancelTotals", panel()));
    if (logs.empty()) {
        auto* empty = new InlineEmptyState(
            DashboardIcon::Close, QStringLiteral("No kitchen KOT cancel logs"),
            QStringLiteral("When a Kitchen KOT item is reduced or removed from an active bill, it will appear here."));
        empty->setObjectName("kotCancelLogEmpty");
        addEntry(empty);
        return;
    }
    // Once there is at least one log, both groups are added, and one without records shows its own
    // empty state. A log with 3 items sent and 2 unsent yields a "-3" tile in the first group and
    // a "-2" tile in the second.
    for (const KotCancelGroupKind& group : kotCancelGroups())
        addEntry(new KotCancelLogGroup(group, logs));
}

// The box gets an empty action, so a group does not react to clicks.
KotCancelLogGroup::KotCancelLogGroup(const KotCancelGroupKind& kind, const RecordPtrs<BillingKotCancelLog>& logs,
                                     QWidget* parent)
    : LogEntryBox("kotCancelGroup", {}, parent)
{
    // The kind's colour is read as 0xAARRGGBB, alpha included. A value written without the leading
    // FF would come out fully transparent.
    const QColor accent = QColor::fromRgba(kind.accent);
    const RecordPtrs<BillingKotCancelLog> groupLogs = kotCancelGroupLogs(kind, logs);
    QVBoxLayout* column = this->column();

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(dashboardIconPixmap(DashboardIcon::Receipt, accent, 20));
    header->addWidget(icon);
    header->addWidget(boldLabel(kind.title, "kotCancelGroupTitle", this), 1);
    // The badge is given the filtered logs, not the full list, so its count and sum match the
    // tiles below it.
    header->addWidget(
        makeStatusBadge(qs(kotCancelGroupBadge(kind, groupLogs)), QStringLiteral("kotCancelGroupBadge"), accent, this));
    column->addLayout(header);
    column->addWidget(mutedLabel(kind.description, "kotCancelGroupDescription", this));
    if (groupLogs.empty()) {
        auto* empty = new InlineEmptyState(DashboardIcon::Inbox, qs(kind.emptyTitle), qs(kind.emptyMessage), this);
        empty->setObjectName("kotCancelGroupEmpty");
        column->addWidget(empty);
        return;
    }
    // The record is read only while the tile is built; the tile's labels keep their own texts.
    for (const auto& log : groupLogs)
        column->addWidget(new KotCancelLogTile(*log, kind.quantityOf(*log), kind.title, accent, this));
}

KotCancelLogTile::KotCancelLogTile(const BillingKotCancelLog& log, std::int64_t quantity,
                                   const std::string& groupTitle, const QColor& accent, QWidget* parent)
    : LogEntryBox("kotCancelTile", {}, parent)
{
    QVBoxLayout* column = this->column();

    auto* first = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(dashboardIconPixmap(DashboardIcon::Close, accent, 18));
    first->addWidget(icon);
    first->addWidget(boldLabel(log.productName + " cancelled", "kotCancelTitle", this), 1);
    // Appended piece by piece: GCC 12 warns of an overflow, wrongly, in the
    // inlined "-" + std::to_string(...) once this source is batched.
    std::string quantityText = "-";
    // The group's filter lets through only quantities above zero, so the minus sign is never
    // doubled. A quantity of 3 with the unit "pcs" reads "-3 pcs".
    quantityText += std::to_string(quantity);
    quantityText += ' ';
    quantityText += log.unit;
    first->addWidget(amountLabel(quantityText, "kotCancelQuantity", this, accent));
    column->addLayout(first);
    // The left alignment keeps the badge at its natural width; without it the column would stretch
    // it across the tile.
    column->addWidget(makeStatusBadge(qs(groupTitle), QStringLiteral("kotCancelGroupPill"), accent, this), 0,
                      Qt::AlignLeft);
    column->addWidget(mutedLabel(kotCancelDetail(log), "kotCancelDetail", this));
    column->addWidget(mutedLabel(kotCancelQuantityChange(log), "kotCancelChange", this));
}

} // namespace billing_logs
