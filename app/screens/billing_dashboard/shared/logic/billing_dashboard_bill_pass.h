#pragma once

// The bill pass of the dashboard index. Internal to the index; tests include
// it for its chunk size.

#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace billing_dashboard::detail {

// Reads bills for the dashboard index: what each line sold, what each unpaid
// bill adds to its borrower's balance, the days of swapped payments. Whatever
// thread reads a bill, its amounts are added in bill order, oldest first: a
// sum of fractional quantities depends on the order it is added in, and a
// bill put at the head of the list later is then simply added last.
class BillingDashboardBillPass
{
public:
    // Bills one thread reads at a time. A store needs more than one chunk
    // before a second thread is worth starting.
    static constexpr std::size_t kBillsPerChunk = 2048;
    // More threads gain little, as they wait on the same memory, and the
    // till shares the machine with whatever else the shop runs.
    static constexpr std::size_t kMaxThreads = 4;

    // Where the pass adds what it reads.
    struct Totals
    {
        // By key (see keyOfProduct), keyCount() of them.
        std::vector<double>& sold;
        std::unordered_map<std::string, double>& borrowerCharges;
        std::unordered_set<std::string>& logDateKeys;
    };

    // `dueAdjustedByBill` is what sales returns settled against each bill's due.
    BillingDashboardBillPass(BillingRecordSpan<BillingProduct> products,
                             billing_returns::DueAdjustedByBillId dueAdjustedByBill);

    // Sold quantities are counted by the line name trimmed and lower-cased;
    // products whose names trim and lower-case alike share a key.
    std::size_t keyCount() const { return keyCount_; }
    std::uint32_t keyOfProduct(std::size_t productPosition) const { return productKeys_[productPosition]; }

    // Positions count bills from the oldest, the last of the list: position
    // 0 is bills.back().

    // Bills [begin, end) read and added on the calling thread.
    void read(BillingRecordSpan<BillingBill> bills, std::size_t begin, std::size_t end,
              const Totals& totals) const;

    // Bills [begin, end) in chunks of kBillsPerChunk, read on up to
    // kMaxThreads threads (this one among them) and added on this one in
    // bill order. `meanwhile` runs on this thread before it joins in.
    void readInChunks(BillingRecordSpan<BillingBill> bills, std::size_t begin, std::size_t end,
                      const Totals& totals, const std::function<void()>& meanwhile) const;

private:
    struct Findings;
    class AddingSink;
    class RecordingSink;

    static constexpr std::uint32_t kNoKey = UINT32_MAX;

    // The key of a line's name, or kNoKey when no product has that name.
    std::uint32_t keyOfLine(std::string_view lineName, std::string& key) const;

    template <class Sink>
    void readInto(BillingRecordSpan<BillingBill> bills, std::size_t begin, std::size_t end,
                  Sink& sink) const;

    std::unordered_map<std::string, std::uint32_t> keyIndex_;
    std::size_t keyCount_ = 0;
    std::vector<std::uint32_t> productKeys_;
    billing_returns::DueAdjustedByBillId dueAdjustedByBill_;
};

} // namespace billing_dashboard::detail
