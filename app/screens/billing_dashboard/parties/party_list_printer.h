#pragma once

#include "screens/billing_dashboard/parties/logic/billing_party_print_row.h"

#include <string>
#include <vector>

class QWidget;

namespace billing_parties {

// Prints the party list under its title and filter label; true once the job
// was sent. This build has no printer connection for party lists yet: with
// rows it tells the user "Printer not connected" and answers false.
bool printPartyListOrReport(QWidget* context, const std::vector<BillingPartyPrintRow>& rows,
                            const std::string& filterLabel, const std::string& title);

} // namespace billing_parties
