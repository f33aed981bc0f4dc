#pragma once

#include "screens/billing_dashboard/parties/logic/party_ledger.h"
#include "services/printer_service/report_print_lines.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace billing_parties {

// What the details dialog prints and shares through.
struct PartyDetailsHooks
{
    // Sends the ledger to the printer with the print profile; answers
    // whether the job went out.
    std::function<QFuture<bool>(QWidget* context, const printer_detail::BillingLedgerDocument& ledger)> printLedger;
    // Hands a text to the share sheet; its outcome is not reported.
    std::function<void(QWidget* context, const QString& text, const QString& subject)> shareText;
};

// A party's figures, its ledger flow with the running balance and, for a
// borrower, which collections paid which credit bills. It prints and shares
// while open and changes nothing: it answers the action word "collect",
// "pay_supplier", "purchase_return", "close" or "edit", or none when
// dismissed.
std::optional<std::string> showPartyDetailsDialog(QWidget* parent, const PartyLedgerRecords& records,
                                                  const PartyDetailsHooks& hooks);

} // namespace billing_parties
