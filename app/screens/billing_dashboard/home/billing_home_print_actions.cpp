#include "screens/billing_dashboard/home/billing_home_print_actions.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/core/billing_dashboard_screen.h"

namespace billing_home {

BillingHomePrintActions makeBillingHomePrintActions(BillingDashboardScreen& dashboard)
{
    // No printer is reachable from this build yet: each action says so
    // rather than pretending to have printed or saved.
    const auto notConnected = [&dashboard] { showOverlayMessage(&dashboard, QStringLiteral("Printer not connected")); };
    // Saving a transfer without printing is not a print action: it says
    // plainly that this build cannot do it yet.
    const auto transferSave = [&dashboard] {
        showOverlayMessage(&dashboard, QStringLiteral("Saving a stock transfer is not available in this build yet."));
    };
    return {notConnected, notConnected, notConnected, notConnected, transferSave, notConnected};
}

} // namespace billing_home
