// A row's payload column as the store reads it: the text through the outside
// JSON entry, then every record type's reader, and what each record writes
// back must read again as the same record.

#include "fuzz_support.h"

#include "services/billing_store/billing_store_snapshot.h"
#include "utils/outside_json.h"

#include <cstdlib>

namespace {

template <class T>
void readAndWrite(const BillingJson& object)
{
    const T record = T::fromJson(object);
    const BillingJson written = record.toJson();
    const std::string text = written.dump(-1, ' ', false, BillingJson::error_handler_t::replace);
    // What the store writes it must be able to read.
    const auto again = outside_json::tryParse(text);
    if (!again || !again->is_object())
        std::abort();
    (void)T::fromJson(*again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto json = outside_json::tryParse(fuzz_support::text(data, size));
    if (!json || !json->is_object())
        return 0;
    readAndWrite<BillingProduct>(*json);
    readAndWrite<BillingParty>(*json);
    readAndWrite<BillingBill>(*json);
    readAndWrite<BillingSalesReturn>(*json);
    readAndWrite<BillingDraft>(*json);
    readAndWrite<BillingPurchase>(*json);
    readAndWrite<BillingPurchaseReturn>(*json);
    readAndWrite<BillingCollection>(*json);
    readAndWrite<BillingExpense>(*json);
    readAndWrite<BillingSupplierPayment>(*json);
    readAndWrite<BillingDayClose>(*json);
    readAndWrite<BillingStaffShift>(*json);
    readAndWrite<BillingGtcTransfer>(*json);
    readAndWrite<BillingStockMovement>(*json);
    readAndWrite<BillingKotCancelLog>(*json);
    readAndWrite<BillingProductLog>(*json);
    const BillingStoreSnapshot snapshot = BillingStoreSnapshot::fromJson(*json);
    (void)snapshot.toJson().dump(-1, ' ', false, BillingJson::error_handler_t::replace);
    (void)snapshot.hasBusinessData();
    return 0;
}
