#include "screens/billing_dashboard/home/billing_home_print_actions.h"

#include "screens/billing_dashboard/core/billing_dashboard_screen.h"

#include <QPointer>

namespace billing_home {

BillingHomePrintActions makeBillingHomePrintActions(BillingDashboardScreen& dashboard)
{
    // The page may outlive a rebuild of the dashboard's pages, never the
    // dashboard; the guard keeps a late tap harmless all the same.
    QPointer<BillingDashboardScreen> screen(&dashboard);
    const auto action = [screen](auto run) {
        return [screen, run] {
            if (screen)
                run(*screen);
        };
    };
    return {action([](BillingDashboardScreen& s) { s.printSelectedEstimate(); }),
            action([](BillingDashboardScreen& s) { s.printSelectedBillingToken(); }),
            action([](BillingDashboardScreen& s) { s.printSelectedKot(); }),
            action([](BillingDashboardScreen& s) { s.printSelectedGtcDraft(); }),
            action([](BillingDashboardScreen& s) { s.saveSelectedGtc(false); }),
            action([](BillingDashboardScreen& s) { s.saveSelectedGtc(true); })};
}

} // namespace billing_home
