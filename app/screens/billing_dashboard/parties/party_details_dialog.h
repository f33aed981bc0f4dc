#pragma once

#include "services/billing_store/billing_catalogue_records.h"

#include <optional>
#include <string>

class QWidget;

namespace billing_parties {

// What the details of one party show and offer.
struct PartyDetailsSummary
{
    BillingParty party;
    // The payable of a supplier or the outstanding of a borrower.
    double balance = 0;
    std::string metricText;
    std::size_t purchaseCount = 0;
};

// The party's details with its balance and actions. Answers the action word
// "edit", "close", "collect" (borrowers), "pay_supplier" (suppliers with a
// payable above 0) or "purchase_return" (suppliers with purchases); none
// when dismissed.
std::optional<std::string> showPartyDetailsDialog(QWidget* parent, const PartyDetailsSummary& summary);

} // namespace billing_parties
