#pragma once

#include "services/billing_store/billing_store_snapshot.h"

#include <span>

// A borrowed run of stored records, as report and tax services read them: a
// snapshot list (`*snapshot.bills`) or any vector of the same record pointers
// the caller has picked, with nothing copied.
template <class T>
using BillingRecordSpan = std::span<const BillingRecordPtr<T>>;
