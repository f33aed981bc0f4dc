/*
 * Builds shared, read-only product records, lists and a store snapshot from short JSON field
 * lists, and reduces a list to its ids or names so that a test can compare a whole order in one
 * line.
 */
#pragma once

// Products for the catalogue tests, built from a few fields.

#include "models/billing_catalogue_records.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace catalogue_test {

inline BillingRecordPtr<BillingProduct> product(const BillingJson& fields)
{
    // The default price goes in first, so a "salePrice" among the given fields replaces it.
    BillingJson json = {{"salePrice", 10}};
    for (const auto& [key, value] : fields.items())
        json[key] = value;
    return std::make_shared<const BillingProduct>(BillingProduct::fromJson(json));
}

inline std::vector<BillingRecordPtr<BillingProduct>> products(std::initializer_list<BillingJson> list)
{
    std::vector<BillingRecordPtr<BillingProduct>> result;
    for (const BillingJson& fields : list)
        result.push_back(product(fields));
    return result;
}

inline std::vector<std::string> ids(BillingRecordSpan<BillingProduct> list)
{
    std::vector<std::string> result;
    // Order and duplicates are kept, so a comparison also checks the sequence.
    for (const auto& item : list)
        result.push_back(item->id);
    return result;
}

inline std::vector<std::string> names(BillingRecordSpan<BillingProduct> list)
{
    std::vector<std::string> result;
    for (const auto& item : list)
        result.push_back(item->name);
    return result;
}

inline BillingStoreSnapshot storeWith(std::vector<BillingRecordPtr<BillingProduct>> list)
{
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList(std::move(list));
    // Only the products are handed over as a change, so a test starts with no log entries.
    return BillingStoreSnapshot::empty().copyWith(changes);
}

} // namespace catalogue_test
