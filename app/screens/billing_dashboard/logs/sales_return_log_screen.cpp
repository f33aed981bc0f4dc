#include "screens/billing_dashboard/logs/sales_return_log_screen.h"

#include "screens/billing_dashboard/core/dashboard_icons.h"
#include "screens/billing_dashboard/core/view_kit.h"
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
        if (hooks.openDetails)
            onTap = [this, open = hooks.openDetails, salesReturn] { open(this, salesReturn); };
        const std::string label = hooks.settlementLabel ? hooks.settlementLabel(*salesReturn) : std::string();
        addEntry(new SalesReturnLogTile(*salesReturn, label, std::move(onTap)));
    }
}

SalesReturnLogTile::SalesReturnLogTile(const BillingSalesReturn& salesReturn, const std::string& settlementLabel,
                                       std::function<void()> onTap, QWidget* parent)
    : QFrame(parent)
{
    QVBoxLayout* column = nullptr;
    QFrame* box = entryBox("salesReturnLogTile", this, &column, std::move(onTap));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);

    auto* first = new QHBoxLayout;
    auto* icon = new QLabel(box);
    icon->setPixmap(dashboardIconPixmap(DashboardIcon::Receipt, kReturnRed, 20));
    first->addWidget(icon);
    first->addWidget(boldLabel(salesReturnTitle(salesReturn), "salesReturnTitle", box), 1);
    first->addWidget(amountLabel(salesReturnAmount(salesReturn), "salesReturnAmount", box, kReturnRed));
    column->addLayout(first);
    column->addWidget(mutedLabel(salesReturnDetail(salesReturn, settlementLabel), "salesReturnDetail", box));
    const std::string preview = salesReturnPreview(salesReturn);
    if (!preview.empty())
        column->addWidget(textLabel(preview, "salesReturnPreview", box, 2));
    const std::string note = noteLine(salesReturn.note);
    if (!note.empty())
        column->addWidget(mutedLabel(note, "salesReturnNote", box, 2));
}

} // namespace billing_logs
