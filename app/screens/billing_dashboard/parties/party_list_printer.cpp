#include "screens/billing_dashboard/parties/party_list_printer.h"

#include "components/snack_bar.h"

#include <QString>

namespace billing_parties {

bool printPartyListOrReport(QWidget* context, const std::vector<BillingPartyPrintRow>& rows, const std::string&,
                            const std::string&)
{
    if (rows.empty())
        return false;
    // HOOK(party list print): the print service's party list job replaces
    // this once it is in the build.
    showSnackBar(context, QStringLiteral("Printer not connected"));
    return false;
}

} // namespace billing_parties
