/*
 * Turns a whole billing snapshot into JSON and back, makes changed copies of it, and tells whether
 * it holds any business records. Loading and saving pass each list through one pair of templates,
 * so the list code here differs only in record type and key. The list handles must not be null:
 * decoding yields a list even for bad input, and copying ignores null replacements, because
 * encoding and the data check dereference the handles directly. A new list has to be added to
 * fromJson, toJson, copyWith and hasBusinessData alike, or it would be lost or overlooked in one
 * of them.
 */
#include "services/billing_store/billing_store_snapshot.h"

#include "models/billing_value_readers.h"

#include <algorithm>

namespace {

using namespace billing_store_service;

// Keeps the order of the array and drops entries that are not objects: [{a}, 5, {b}] gives two
// records, a then b. A value that is not an array leaves the vector empty, so the caller still
// gets a real, empty list.
template <class T>
BillingRecordList<T> decodeRecords(const BillingJson& json, const char* key)
{
    std::vector<BillingRecordPtr<T>> records;
    const BillingJson& value = valueAt(json, key);
    if (value.is_array()) {
        // An upper bound, since skipped entries leave part of it unused.
        records.reserve(value.size());
        for (const BillingJson& element : value)
            if (element.is_object())
                records.push_back(std::make_shared<const T>(T::fromJson(element)));
    }
    return makeRecordList<T>(std::move(records));
}

template <class T>
BillingJson encodeRecords(const BillingRecordList<T>& list)
{
    // Starting from an explicit array makes an empty list come out as [].
    BillingJson array = BillingJson::array();
    for (const BillingRecordPtr<T>& record : *list)
        array.push_back(record->toJson());
    return array;
}

// Leaves the field alone both when nothing was given and when the given handle is null, so a null
// can't get into a snapshot this way. To clear a list, pass an empty list, not a null handle.
template <class T>
void replaceIfGiven(BillingRecordList<T>& field, const std::optional<BillingRecordList<T>>& given)
{
    if (given && *given)
        field = *given;
}

} // namespace

const BillingStoreSnapshot& BillingStoreSnapshot::empty()
{
    // Built on the first call, and the language makes that initialisation safe across threads.
    // Later calls return the same object.
    static const BillingStoreSnapshot snapshot;
    return snapshot;
}

BillingStoreSnapshot BillingStoreSnapshot::fromJson(const BillingJson& json)
{
    BillingStoreSnapshot snapshot;
    snapshot.products = decodeRecords<BillingProduct>(json, "products");
    snapshot.parties = decodeRecords<BillingParty>(json, "parties");
    snapshot.bills = decodeRecords<BillingBill>(json, "bills");
    snapshot.salesReturns = decodeRecords<BillingSalesReturn>(json, "salesReturns");
    snapshot.drafts = decodeRecords<BillingDraft>(json, "drafts");
    snapshot.purchases = decodeRecords<BillingPurchase>(json, "purchases");
    snapshot.purchaseReturns = decodeRecords<BillingPurchaseReturn>(json, "purchaseReturns");
    snapshot.collections = decodeRecords<BillingCollection>(json, "collections");
    snapshot.expenses = decodeRecords<BillingExpense>(json, "expenses");
    snapshot.supplierPayments = decodeRecords<BillingSupplierPayment>(json, "supplierPayments");
    snapshot.dayCloses = decodeRecords<BillingDayClose>(json, "dayCloses");
    snapshot.staffShifts = decodeRecords<BillingStaffShift>(json, "staffShifts");
    snapshot.gtcTransfers = decodeRecords<BillingGtcTransfer>(json, "gtcTransfers");
    snapshot.stockMovements = decodeRecords<BillingStockMovement>(json, "stockMovements");
    snapshot.kotCancelLogs = decodeRecords<BillingKotCancelLog>(json, "kotCancelLogs");
    snapshot.productLogs = decodeRecords<BillingProductLog>(json, "productLogs");
    // Taken as stored; it is not compared with the bills loaded above.
    snapshot.nextBillNumber = readInt(valueAt(json, "nextBillNumber"), 1);
    return snapshot;
}

// The keys must match those in fromJson exactly, since a list under a key it doesn't look up would
// load as empty.
BillingJson BillingStoreSnapshot::toJson() const
{
    BillingJson json = BillingJson::object();
    json["products"] = encodeRecords(products);
    json["parties"] = encodeRecords(parties);
    json["bills"] = encodeRecords(bills);
    json["salesReturns"] = encodeRecords(salesReturns);
    json["drafts"] = encodeRecords(drafts);
    json["purchases"] = encodeRecords(purchases);
    json["purchaseReturns"] = encodeRecords(purchaseReturns);
    json["collections"] = encodeRecords(collections);
    json["expenses"] = encodeRecords(expenses);
    json["supplierPayments"] = encodeRecords(supplierPayments);
    json["dayCloses"] = encodeRecords(dayCloses);
    json["staffShifts"] = encodeRecords(staffShifts);
    json["gtcTransfers"] = encodeRecords(gtcTransfers);
    json["stockMovements"] = encodeRecords(stockMovements);
    json["kotCancelLogs"] = encodeRecords(kotCancelLogs);
    json["productLogs"] = encodeRecords(productLogs);
    json["nextBillNumber"] = nextBillNumber;
    return json;
}

BillingStoreSnapshot BillingStoreSnapshot::copyWith(const Changes& changes) const
{
    // Copies handles, not records, so the original is untouched and unchanged lists still pass
    // sameListObject.
    BillingStoreSnapshot copy = *this;
    replaceIfGiven(copy.products, changes.products);
    replaceIfGiven(copy.parties, changes.parties);
    replaceIfGiven(copy.bills, changes.bills);
    replaceIfGiven(copy.salesReturns, changes.salesReturns);
    replaceIfGiven(copy.drafts, changes.drafts);
    replaceIfGiven(copy.purchases, changes.purchases);
    replaceIfGiven(copy.purchaseReturns, changes.purchaseReturns);
    replaceIfGiven(copy.collections, changes.collections);
    replaceIfGiven(copy.expenses, changes.expenses);
    replaceIfGiven(copy.supplierPayments, changes.supplierPayments);
    replaceIfGiven(copy.dayCloses, changes.dayCloses);
    replaceIfGiven(copy.staffShifts, changes.staffShifts);
    replaceIfGiven(copy.gtcTransfers, changes.gtcTransfers);
    replaceIfGiven(copy.stockMovements, changes.stockMovements);
    replaceIfGiven(copy.kotCancelLogs, changes.kotCancelLogs);
    replaceIfGiven(copy.productLogs, changes.productLogs);
    // Tests whether a number was given, not its value, so a given 0 is stored too.
    if (changes.nextBillNumber)
        copy.nextBillNumber = *changes.nextBillNumber;
    return copy;
}

bool BillingStoreSnapshot::hasBusinessData() const
{
    if (!products->empty() || !parties->empty() || !bills->empty() || !salesReturns->empty())
        return true;
    // One draft with an item is enough; two drafts without items fall through to the checks below.
    if (std::any_of(drafts->begin(), drafts->end(), [](const auto& draft) { return !draft->items.empty(); }))
        return true;
    return !purchases->empty() || !purchaseReturns->empty() || !collections->empty() || !expenses->empty()
           || !supplierPayments->empty() || !dayCloses->empty() || !staffShifts->empty()
           || !gtcTransfers->empty() || !stockMovements->empty() || !kotCancelLogs->empty()
           || !productLogs->empty();
}
