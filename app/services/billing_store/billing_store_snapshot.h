#pragma once

#include "models/billing_bill_records.h"
#include "models/billing_catalogue_records.h"
#include "models/billing_json.h"
#include "models/billing_payment_records.h"
#include "models/billing_purchase_records.h"
#include "services/billing_store/billing_record_sequence.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// A list of the store: shared, never changed after it is built. Records keep
// their identity from list to list; the store rewrites a row only when its
// record object changed.
template <class T>
using BillingRecordPtr = std::shared_ptr<const T>;
template <class T>
using BillingRecords = BillingRecordSequence<BillingRecordPtr<T>>;
template <class T>
using BillingRecordList = std::shared_ptr<const BillingRecords<T>>;

// `room` free slots before the first record let that many records be put
// before them later without copying the list (see BillingRecordSequence).
template <class T>
BillingRecordList<T> makeRecordList(std::vector<BillingRecordPtr<T>> records = {}, std::size_t room = 0)
{
    return std::make_shared<const BillingRecords<T>>(std::move(records), room);
}

// Whether two handles, owning or weak, name the same list object; a list
// let go is still told apart from one made later at the same address.
template <class A, class B>
bool sameListObject(const A& a, const B& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

// Where a list built by `prependRecords` came from: `prepended` new records
// followed by every record of the list `base`, in its order. The store reads
// it (through std::get_deleter) to save such a list without comparing its
// whole length with the list it last saved. The base is held weakly, so a new
// list never keeps the old one's records alive, and let go with the list.
struct BillingRecordListOrigin
{
    std::weak_ptr<const void> base;
    std::size_t prepended = 0;

    template <class V>
    void operator()(V* list)
    {
        delete list;
        base.reset();
    }
};

// `first`, then every record of `rest`: how a new bill, return, log or
// payment joins the head of its list. The new list shares `rest`'s records
// where it can rather than copying them, so its cost does not grow with the
// list.
template <class T>
BillingRecordList<T> prependRecords(std::vector<BillingRecordPtr<T>> first, const BillingRecordList<T>& rest)
{
    const std::size_t prepended = first.size();
    const BillingRecords<T> records =
        rest ? rest->withPrepended(std::move(first)) : BillingRecords<T>().withPrepended(std::move(first));
    return BillingRecordList<T>(new const BillingRecords<T>(records), BillingRecordListOrigin{rest, prepended});
}

// Where a list built by `replaceRecords` came from: the list `base` with new
// records in place of the ones at `positions` (ascending), every other
// record where it was. The store and the dashboard index read it (through
// std::get_deleter) to look at those positions only. The base is held
// weakly, as above.
struct BillingRecordListReplacement
{
    std::weak_ptr<const void> base;
    std::vector<std::size_t> positions;

    template <class V>
    void operator()(V* list)
    {
        delete list;
        base.reset();
    }
};

// `list` with `records[i]` in place of the record at `positions[i]`
// (ascending, each a position in `list`): how a sale's new counter stock
// joins the catalogue. The new list writes only the changed places and
// shares or reuses the rest (see BillingRecordSequence::withReplaced), so
// its cost does not grow with the list.
template <class T>
BillingRecordList<T> replaceRecords(const BillingRecordList<T>& list, std::vector<std::size_t> positions,
                                    std::vector<BillingRecordPtr<T>> records)
{
    for (std::size_t i = 1; i < positions.size(); ++i)
        if (positions[i - 1] >= positions[i])
            throw std::invalid_argument("replaced record positions must ascend");
    const BillingRecords<T> replaced =
        list ? list->withReplaced(positions, std::move(records)) : BillingRecords<T>().withReplaced(positions, std::move(records));
    return BillingRecordList<T>(new const BillingRecords<T>(replaced),
                                BillingRecordListReplacement{list, std::move(positions)});
}

// The whole billing store as one immutable value. Copies are cheap: only the
// list pointers are copied.
class BillingStoreSnapshot
{
public:
    BillingRecordList<BillingProduct> products = makeRecordList<BillingProduct>();
    BillingRecordList<BillingParty> parties = makeRecordList<BillingParty>();
    BillingRecordList<BillingBill> bills = makeRecordList<BillingBill>();
    BillingRecordList<BillingSalesReturn> salesReturns = makeRecordList<BillingSalesReturn>();
    BillingRecordList<BillingDraft> drafts = makeRecordList<BillingDraft>();
    BillingRecordList<BillingPurchase> purchases = makeRecordList<BillingPurchase>();
    BillingRecordList<BillingPurchaseReturn> purchaseReturns = makeRecordList<BillingPurchaseReturn>();
    BillingRecordList<BillingCollection> collections = makeRecordList<BillingCollection>();
    BillingRecordList<BillingExpense> expenses = makeRecordList<BillingExpense>();
    BillingRecordList<BillingSupplierPayment> supplierPayments = makeRecordList<BillingSupplierPayment>();
    BillingRecordList<BillingDayClose> dayCloses = makeRecordList<BillingDayClose>();
    BillingRecordList<BillingStaffShift> staffShifts = makeRecordList<BillingStaffShift>();
    BillingRecordList<BillingGtcTransfer> gtcTransfers = makeRecordList<BillingGtcTransfer>();
    BillingRecordList<BillingStockMovement> stockMovements = makeRecordList<BillingStockMovement>();
    BillingRecordList<BillingKotCancelLog> kotCancelLogs = makeRecordList<BillingKotCancelLog>();
    BillingRecordList<BillingProductLog> productLogs = makeRecordList<BillingProductLog>();
    std::int64_t nextBillNumber = 1;

    // Every list empty and the next bill number 1; one shared value.
    static const BillingStoreSnapshot& empty();

    // Never fails: a missing or malformed list reads as empty, entries that
    // are not objects are skipped, the next bill number falls back to 1.
    static BillingStoreSnapshot fromJson(const BillingJson& json);
    BillingJson toJson() const;

    struct Changes
    {
        std::optional<BillingRecordList<BillingProduct>> products = std::nullopt;
        std::optional<BillingRecordList<BillingParty>> parties = std::nullopt;
        std::optional<BillingRecordList<BillingBill>> bills = std::nullopt;
        std::optional<BillingRecordList<BillingSalesReturn>> salesReturns = std::nullopt;
        std::optional<BillingRecordList<BillingDraft>> drafts = std::nullopt;
        std::optional<BillingRecordList<BillingPurchase>> purchases = std::nullopt;
        std::optional<BillingRecordList<BillingPurchaseReturn>> purchaseReturns = std::nullopt;
        std::optional<BillingRecordList<BillingCollection>> collections = std::nullopt;
        std::optional<BillingRecordList<BillingExpense>> expenses = std::nullopt;
        std::optional<BillingRecordList<BillingSupplierPayment>> supplierPayments = std::nullopt;
        std::optional<BillingRecordList<BillingDayClose>> dayCloses = std::nullopt;
        std::optional<BillingRecordList<BillingStaffShift>> staffShifts = std::nullopt;
        std::optional<BillingRecordList<BillingGtcTransfer>> gtcTransfers = std::nullopt;
        std::optional<BillingRecordList<BillingStockMovement>> stockMovements = std::nullopt;
        std::optional<BillingRecordList<BillingKotCancelLog>> kotCancelLogs = std::nullopt;
        std::optional<BillingRecordList<BillingProductLog>> productLogs = std::nullopt;
        std::optional<std::int64_t> nextBillNumber = std::nullopt;
    };
    // Lists that are not given are the same list objects in the copy.
    BillingStoreSnapshot copyWith(const Changes& changes) const;

    // True when the store holds anything a user entered. Drafts without lines
    // and the next bill number do not count.
    bool hasBusinessData() const;
};
