#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include "screens/billing_dashboard/catalogue/logic/product_hooks.h"

// The catalogue hooks build on the snapshot that is current when their turn
// in the save queue comes, so an edit saved while an earlier one is still
// being written keeps that earlier change.

QFuture<void> BillingDashboardScreen::upsertProduct(const BillingProduct& product)
{
    const BillingDateTime time = activeDateTimeNow();
    return saveBillingStore([product, time](const BillingStoreSnapshot& latest) {
        return billing_dashboard_screen::snapshotWithUpsertedProduct(latest, product, time);
    });
}

QFuture<void> BillingDashboardScreen::deleteProduct(const std::string& productId)
{
    const BillingDateTime time = activeDateTimeNow();
    return saveBillingStore([productId, time](const BillingStoreSnapshot& latest) {
        return billing_dashboard_screen::snapshotWithoutProduct(latest, productId, time);
    });
}

QFuture<void> BillingDashboardScreen::replaceBillingProducts(std::vector<BillingRecordPtr<BillingProduct>> products)
{
    const BillingDateTime time = activeDateTimeNow();
    return saveBillingStore([products = std::move(products), time](const BillingStoreSnapshot& latest) {
        return billing_dashboard_screen::snapshotWithReplacedProducts(latest, products, time);
    });
}

BillingRecordPtr<BillingProduct> BillingDashboardScreen::productById(std::string_view id) const
{
    return billing_dashboard_screen::productById(store(), id);
}
