// The legacy store in the preference file, moved into a new database by the
// first load: the load either gives a snapshot, and then a save of it and a
// second load succeed and hold the same records, or refuses with the store's
// own exception. Nothing in between: never a half-written store.

#include "fuzz_support.h"

#include "services/billing_store/billing_store_service.h"
#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::size_t recordCount(const BillingStoreSnapshot& s)
{
    return s.products->size() + s.parties->size() + s.bills->size() + s.salesReturns->size() + s.drafts->size()
           + s.purchases->size() + s.purchaseReturns->size() + s.collections->size() + s.expenses->size()
           + s.supplierPayments->size() + s.dayCloses->size() + s.staffShifts->size() + s.gtcTransfers->size()
           + s.stockMovements->size() + s.kotCancelLogs->size() + s.productLogs->size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path folder = fuzz_support::scratchFolder() / "store";
    billing_store_service::detail::resetForTesting();
    fs::remove_all(folder);
    fs::create_directories(folder);
    SqlDatabase::setDatabasesPath(folder.string());
    const fs::path preferences = folder / "shared_preferences.json";
    PreferenceStore::setInstancePath(preferences.string());
    PreferenceStore::instance()->reload();
    // Without the legacy text in place nothing would be migrated: a scratch
    // folder that takes no file is a broken fuzz run, not an input to skip.
    if (!PreferenceStore::instance()->setString(BillingStoreService::kLegacyStoreKey,
                                                std::string(fuzz_support::text(data, size))))
        std::abort();

    BillingStoreSnapshot loaded;
    try {
        loaded = BillingStoreService::load();
    } catch (const BillingStoreLoadException&) {
        return 0;
    }
    BillingStoreService::save(loaded);
    billing_store_service::detail::resetForTesting();
    const BillingStoreSnapshot again = BillingStoreService::load();
    if (recordCount(again) != recordCount(loaded) || again.nextBillNumber != loaded.nextBillNumber)
        std::abort();
    return 0;
}
