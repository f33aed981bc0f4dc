#pragma once

#include "screens/billing_dashboard/shared/catalogue_log_views.h"
#include "screens/billing_dashboard/logs/log_entry_box.h"
#include "screens/billing_dashboard/logs/logic/audit_log_texts.h"

namespace billing_logs {

// "Kitchen KOT Cancel Log ({count})": kitchen items taken off open bills,
// in two groups: already sent to the kitchen, and not yet sent. A log with
// both parts shows in both, each time with that group's quantity.
// Object names: kotCancelTotals, kotCancelLogEmpty.
class KotCancelLogScreen : public billing_dashboard_screen::CatalogueLogScreen
{
    Q_OBJECT
public:
    KotCancelLogScreen(const RecordPtrs<BillingKotCancelLog>& logs, const QString& rangeText,
                       QWidget* parent = nullptr);
};

// One group: header with its badge, description, then its tiles or its
// empty state. Object names: kotCancelGroup, kotCancelGroupTitle,
// kotCancelGroupBadge, kotCancelGroupEmpty.
class KotCancelLogGroup : public LogEntryBox
{
    Q_OBJECT
public:
    KotCancelLogGroup(const KotCancelGroupKind& kind, const RecordPtrs<BillingKotCancelLog>& logs,
                      QWidget* parent = nullptr);
};

// One cancelled item within a group. Not clickable.
// Object names: kotCancelTile, kotCancelTitle, kotCancelQuantity,
// kotCancelGroupPill, kotCancelDetail, kotCancelChange.
class KotCancelLogTile : public LogEntryBox
{
    Q_OBJECT
public:
    KotCancelLogTile(const BillingKotCancelLog& log, std::int64_t quantity, const std::string& groupTitle,
                     const QColor& accent, QWidget* parent = nullptr);
};

} // namespace billing_logs
