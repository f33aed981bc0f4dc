#pragma once

#include "services/billing_store/billing_store_snapshot.h"

#include <memory>
#include <utility>
#include <vector>

namespace pelmar_test {

// A store list holding each record given, in order.
template <class T>
BillingRecordList<T> listOf(std::vector<T> records)
{
    std::vector<BillingRecordPtr<T>> shared;
    shared.reserve(records.size());
    for (T& record : records)
        shared.push_back(std::make_shared<const T>(std::move(record)));
    return makeRecordList<T>(std::move(shared));
}

} // namespace pelmar_test
