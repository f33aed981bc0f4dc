/*
 * Builds the sales return log: a heading with the record count and a summary, then either one
 * empty-state notice or one tile per return in the order given. The screen turns the two optional
 * hooks into a settlement label and a tap handler for each tile, and the tile lays out the texts
 * that the audit log helpers derive from its record.
 */
#include "screens/billing_dashboard/logs/sales_return_log_screen.h"

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/logs/log_entry_parts.h"
#include "screens/billing_dashboard/logs/logic/audit_log_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace billing_logs {

using namespace billing_dashboard_screen;
using namespace log_entry_parts;

namespace {

const QColor kReturnRed(0xFFD8452F);

} // namespace

SalesReturnLogScreen::SalesReturnLogScreen(const RecordPtrs<BillingSalesReturn>& returns, const QString& rangeText,
                                           SalesReturnLogHooks hooks, QWidget* parent)
    : CatalogueLogScreen(QStringLiteral("Sales Return Log (%1)").arg(returns.size()), rangeText,
                         qs(salesReturnSummary(returns).first), parent)
{
    setObjectName("salesReturnLogScreen");
    // The summary is a pair: its first text went to the base class for the heading, its second is
    // this totals line, added before the empty check so that it shows for an empty range too.
    addEntry(mutedLabel(salesReturnSummary(returns).second, "salesReturnTotals", panel()));
    if (returns.empty()) {
        auto* empty = new InlineEmptyState(DashboardIcon::Receipt, QStringLiteral("No sales return logs"),
                                           QStringLiteral("Returned stock items for the selected date range will "
                                                          "appear here."));
        empty->setObjectName("salesReturnLogEmpty");
        addEntry(empty);
        return;
    }
    for (const BillingRecordPtr<BillingSalesReturn>& salesReturn : returns) {
        std::function<void()> onTap;
        // The lambda keeps its own copies of the hook and the record pointer, because `hooks` and
        // the loop are gone by the time a tile is clicked.
        if (hooks.openDetails)
            onTap = [this, open = hooks.openDetails, salesReturn] { open(this, salesReturn); };
        const std::string label = hooks.settlementLabel ? hooks.settlementLabel(*salesReturn) : std::string();
        addEntry(new SalesReturnLogTile(*salesReturn, label, std::move(onTap)));
    }
}

SalesReturnLogTile::SalesReturnLogTile(const BillingSalesReturn& salesReturn, const std::string& settlementLabel,
                                       std::function<void()> onTap, QWidget* parent)
    : LogEntryBox("salesReturnLogTile", std::move(onTap), parent)
{
    QVBoxLayout* column = this->column();

    auto* first = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(dashboardIconPixmap(DashboardIcon::Receipt, kReturnRed, 20));
    first->addWidget(icon);
    // Stretch 1 gives the title the spare width, which pushes the amount to the far edge.
    first->addWidget(boldLabel(salesReturnTitle(salesReturn), "salesReturnTitle", this), 1);
    first->addWidget(amountLabel(salesReturnAmount(salesReturn), "salesReturnAmount", this, kReturnRed));
    column->addLayout(first);
    column->addWidget(mutedLabel(salesReturnDetail(salesReturn, settlementLabel), "salesReturnDetail", this));
    const std::string preview = salesReturnPreview(salesReturn);
    // An empty text adds no label, so the column has no blank row.
    if (!preview.empty())
        column->addWidget(textLabel(preview, "salesReturnPreview", this, 2));
    const std::string note = noteLine(salesReturn.note);
    if (!note.empty())
        column->addWidget(mutedLabel(note, "salesReturnNote", this, 2));
}

} // namespace billing_logs
