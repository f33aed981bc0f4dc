#pragma once

#include "services/billing_store/billing_store_service.h"
#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

namespace pelmar_test {

// A fresh folder for one test's billing store and preference file: the
// store's handle is closed, and the SQL layer's databases path and the shared
// preference store point into the folder. Going, it closes the handle again
// and puts the previous databases path back.
class BillingStoreFolder
{
public:
    BillingStoreFolder() : previousPath_(SqlDatabase::databasesPath())
    {
        billing_store_service::detail::resetForTesting();
        SqlDatabase::setDatabasesPath(dir_.path().string());
        PreferenceStore::setInstancePath(dir_.file("shared_preferences.json").string());
    }
    ~BillingStoreFolder()
    {
        billing_store_service::detail::resetForTesting();
        SqlDatabase::setDatabasesPath(previousPath_);
    }
    BillingStoreFolder(const BillingStoreFolder&) = delete;
    BillingStoreFolder& operator=(const BillingStoreFolder&) = delete;

    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::string previousPath_;
};

// The ids of a list's records, in its order.
template <class T>
std::vector<std::string> idsOf(const BillingRecordList<T>& list)
{
    std::vector<std::string> ids;
    for (const auto& record : *list)
        ids.push_back(record->id);
    return ids;
}

} // namespace pelmar_test
