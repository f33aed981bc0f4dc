#include "screens/billing_dashboard/shared/logic/billing_dashboard_bill_pass.h"

#include "models/billing_formatters.h"
#include "utils/text_utils.h"
#include "utils/usable_cores.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

// Asks the processor to start loading memory that will be read soon. A
// macro, since a function holding only prefetches counts as having no effect
// and its calls get optimised away.
#if defined(__GNUC__)
#define PELMAR_PREFETCH(address) __builtin_prefetch(address)
#else
#define PELMAR_PREFETCH(address) ((void)(address))
#endif

namespace billing_dashboard::detail {

namespace {

std::size_t threadLimit()
{
    return std::clamp<std::size_t>(usableCores(), 1, BillingDashboardBillPass::kMaxThreads);
}

} // namespace

// Sold quantities are counted by the line name trimmed and lower-cased. Only
// the names of catalogue products are ever read back, so only those get keys.
BillingDashboardBillPass::BillingDashboardBillPass(BillingRecordSpan<BillingProduct> products,
                                                   billing_returns::DueAdjustedByBillId dueAdjustedByBill)
    : dueAdjustedByBill_(std::move(dueAdjustedByBill))
{
    productKeys_.reserve(products.size());
    for (const BillingRecordPtr<BillingProduct>& product : products) {
        std::string key = text_utils::toLowerAscii(text_utils::trim(product->name));
        const auto [entry, added] = keyIndex_.try_emplace(std::move(key), static_cast<std::uint32_t>(keyCount_));
        if (added)
            ++keyCount_;
        productKeys_.push_back(entry->second);
    }
}

// Every line of every bill is looked up, so the key is built in a buffer the
// caller reuses rather than as a new string per line.
std::uint32_t BillingDashboardBillPass::keyOfLine(std::string_view lineName, std::string& key) const
{
    lineName = text_utils::trimmedView(lineName);
    if (lineName.empty())
        return kNoKey;
    key.assign(lineName);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    const auto found = keyIndex_.find(key);
    return found == keyIndex_.end() ? kNoKey : found->second;
}

// What a run of bills adds, in bill order, kept until the runs before it
// are added.
struct BillingDashboardBillPass::Findings
{
    // A line naming a catalogue product, by the product's key.
    struct SoldLine
    {
        std::uint32_t key;
        double quantity;
    };
    // What an unpaid bill adds to its borrower's balance.
    struct BorrowerCharge
    {
        // Position in `borrowers`.
        std::uint32_t borrower;
        double amount;
    };

    std::vector<SoldLine> soldLines;
    // The party ids of the run's charges, each once, in the order they first
    // appear. Adding the run up then reaches each borrower's total once
    // rather than once per bill, and never needs the bill again (which
    // another thread's cache holds).
    std::vector<std::string> borrowers;
    std::vector<BorrowerCharge> borrowerCharges;
    std::vector<std::string> logDateKeys;

    void addTo(const Totals& totals)
    {
        for (const SoldLine& line : soldLines)
            totals.sold[line.key] += line.quantity;
        // Each borrower's total is reached (and so entered) in the order the
        // borrower first appears, as when every bill goes to the map itself.
        std::vector<double*> borrowerTotals;
        borrowerTotals.reserve(borrowers.size());
        for (const std::string& borrower : borrowers)
            borrowerTotals.push_back(&totals.borrowerCharges[borrower]);
        for (const BorrowerCharge& charge : borrowerCharges)
            *borrowerTotals[charge.borrower] += charge.amount;
        for (std::string& key : logDateKeys)
            totals.logDateKeys.insert(std::move(key));
    }
};

// Adds each bill as it is read.
class BillingDashboardBillPass::AddingSink
{
public:
    explicit AddingSink(const Totals& totals) : totals_(totals) {}

    void sold(std::uint32_t key, double quantity) { totals_.sold[key] += quantity; }
    void borrowerCharge(const std::string& partyId, double amount) { totals_.borrowerCharges[partyId] += amount; }
    void logDay(std::string dateKey) { totals_.logDateKeys.insert(std::move(dateKey)); }

private:
    const Totals& totals_;
};

// Keeps what a chunk of bills adds for adding later.
class BillingDashboardBillPass::RecordingSink
{
public:
    explicit RecordingSink(Findings& findings, std::size_t billCount) : findings_(findings)
    {
        // Most bills have a few lines; growing past this is rare and cheap.
        findings_.soldLines.reserve(billCount * 4);
    }

    void sold(std::uint32_t key, double quantity) { findings_.soldLines.push_back({key, quantity}); }
    void borrowerCharge(std::string_view partyId, double amount)
    {
        const auto [entry, added] =
            borrowerPositions_.try_emplace(partyId, static_cast<std::uint32_t>(findings_.borrowers.size()));
        if (added)
            findings_.borrowers.emplace_back(partyId);
        findings_.borrowerCharges.push_back({entry->second, amount});
    }
    void logDay(std::string dateKey) { findings_.logDateKeys.push_back(std::move(dateKey)); }

private:
    Findings& findings_;
    std::unordered_map<std::string_view, std::uint32_t> borrowerPositions_;
};

template <class Sink>
void BillingDashboardBillPass::readInto(BillingRecordSpan<BillingBill> bills, std::size_t begin, std::size_t end,
                                        Sink& sink) const
{
    // Positions count from the oldest bill, the last of the list.
    const std::size_t count = bills.size();
    const auto billAt = [&bills, count](std::size_t position) -> const BillingBill* {
        return bills[count - 1 - position].get();
    };
    std::string key;
    for (std::size_t position = begin; position < end; ++position) {
        // The pass waits on memory more than it computes: each bill, its
        // line array and its longer line names are separate allocations
        // reached by one chain of loads. Starting those loads a few bills
        // ahead lets the waits overlap: the bill, then its lines, then names.
        if (position + 12 < count) {
            const BillingBill* ahead = billAt(position + 12);
            PELMAR_PREFETCH(&ahead->items);
            PELMAR_PREFETCH(&ahead->status);
            PELMAR_PREFETCH(&ahead->paymentSwapLogs);
        }
        if (position + 6 < count) {
            for (const BillingBillItem& item : billAt(position + 6)->items)
                PELMAR_PREFETCH(&item.productName);
        }
        if (position + 3 < count) {
            for (const BillingBillItem& item : billAt(position + 3)->items) {
                PELMAR_PREFETCH(&item.quantity);
                PELMAR_PREFETCH(std::string_view(item.productName).data());
            }
        }
        const BillingBill& bill = *billAt(position);

        for (const BillingBillItem& item : bill.items) {
            const std::uint32_t lineKey = keyOfLine(item.productName, key);
            if (lineKey != kNoKey)
                sink.sold(lineKey, item.quantity);
        }

        if (bill.status == BillingBillStatus::unpaid && bill.partyId && !bill.partyId->empty())
            sink.borrowerCharge(*bill.partyId, billing_returns::billOutstandingAfterReturns(bill, dueAdjustedByBill_));

        if (!bill.paymentSwapLogs.empty()) {
            sink.logDay(billing_formatters::dateKey(bill.createdAt));
            for (const BillingPaymentSwapLog& log : bill.paymentSwapLogs)
                sink.logDay(billing_formatters::dateKey(log.time));
        }
    }
}

void BillingDashboardBillPass::read(BillingRecordSpan<BillingBill> bills, std::size_t begin,
                                    std::size_t end, const Totals& totals) const
{
    AddingSink sink(totals);
    readInto(bills, begin, end, sink);
}

void BillingDashboardBillPass::readInChunks(BillingRecordSpan<BillingBill> bills,
                                            std::size_t begin, std::size_t end, const Totals& totals,
                                            const std::function<void()>& meanwhile) const
{
    const std::size_t chunkCount = (end - begin + kBillsPerChunk - 1) / kBillsPerChunk;
    std::vector<Findings> findings(chunkCount);
    const auto chunkRead = std::make_unique<std::atomic<bool>[]>(chunkCount);
    // Each thread takes the next chunk nobody has taken, so a thread the
    // system holds back on a busy machine delays the pass by one chunk at
    // most, not by a fixed share of the bills.
    std::atomic<std::size_t> nextChunk = 0;
    const auto readChunk = [&](std::size_t chunk) {
        const std::size_t first = begin + chunk * kBillsPerChunk;
        const std::size_t last = std::min(end, first + kBillsPerChunk);
        RecordingSink sink(findings[chunk], last - first);
        readInto(bills, first, last, sink);
        chunkRead[chunk].store(true, std::memory_order_release);
    };
    const auto readChunks = [&] {
        for (std::size_t chunk = nextChunk++; chunk < chunkCount; chunk = nextChunk++)
            readChunk(chunk);
    };
    // Declared after what the helpers use, so that leaving early (an
    // exception on this thread) waits for them before those go away.
    std::vector<std::future<void>> helpers;
    const std::size_t threads = std::min(chunkCount, threadLimit());
    for (std::size_t i = 1; i < threads; ++i) {
        try {
            helpers.push_back(std::async(std::launch::async, readChunks));
        } catch (const std::system_error&) {
            // No thread to be had: this one reads what the others leave.
            break;
        }
    }
    if (meanwhile)
        meanwhile();

    // This thread adds up the chunks read so far between chunks of its own,
    // so little is left to add once the last chunk is read.
    std::size_t added = 0;
    const auto addReadChunks = [&] {
        for (; added < chunkCount && chunkRead[added].load(std::memory_order_acquire); ++added) {
            findings[added].addTo(totals);
            findings[added] = {};
        }
    };
    for (std::size_t chunk = nextChunk++; chunk < chunkCount; chunk = nextChunk++) {
        readChunk(chunk);
        addReadChunks();
    }
    for (std::future<void>& helper : helpers)
        helper.get();
    addReadChunks();
}

} // namespace billing_dashboard::detail
