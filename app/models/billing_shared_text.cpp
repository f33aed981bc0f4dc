#include "models/billing_shared_text.h"

#include "utils/thread_cache.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <unordered_map>
#include <vector>

namespace {

// Several shards, so threads decoding a load rarely wait on one another.
constexpr std::size_t kShards = 16;

struct Shard
{
    std::mutex mutex;
    // Keys view the entries' own text; an entry never moves once made.
    std::unordered_map<std::string_view, std::unique_ptr<const std::string>> entries;
};

struct Pool
{
    std::array<Shard, kShards> shards;
};

// Made once and never destroyed: records held in static objects may still
// point into it while the program ends.
Pool& pool()
{
    static Pool* const shared = new Pool;
    return *shared;
}

const std::string& emptyText()
{
    static const std::string* const empty = new std::string;
    return *empty;
}

// The texts this thread has used, found again without a lock: a load's
// lines name thousands of products, each thousands of times. Open addressing
// over (hash, entry) slots, grown as needed; it never holds more texts than
// the pool.
class ThreadTexts
{
public:
    const std::string* find(std::size_t hash, std::string_view text) const
    {
        if (slots_.empty())
            return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (!slot.text)
                return nullptr;
            if (slot.hash == hash && *slot.text == text)
                return slot.text;
        }
    }

    void add(std::size_t hash, const std::string* text)
    {
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        place(hash, text);
        ++used_;
    }

private:
    struct Slot
    {
        std::size_t hash = 0;
        const std::string* text = nullptr;
    };

    void place(std::size_t hash, const std::string* text)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash & mask;
        while (slots_[at].text)
            at = (at + 1) & mask;
        slots_[at] = {hash, text};
    }

    void grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(slots_.size() * 2, 256));
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.text)
                place(slot.hash, slot.text);
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// In front of it, the few texts a thread uses all the time (units, tax
// categories, statuses...): a direct-mapped table small enough to stay in
// the processor's nearest cache, where a newer text takes a slot over.
constexpr std::size_t kRecentSlots = 256;

struct RecentSlot
{
    std::size_t hash;
    const std::string* text;
};

thread_local std::array<RecentSlot, kRecentSlots> recent{};

} // namespace

BillingSharedText::BillingSharedText() noexcept : text_(&emptyText()) {}

const std::string& BillingSharedText::pooled(std::string_view text)
{
    if (text.empty())
        return emptyText();
    const std::size_t hash = std::hash<std::string_view>()(text);
    // The slot from bits the thread's table and the shards use least.
    RecentSlot& slot = recent[(hash >> 24) % kRecentSlots];
    if (slot.text && slot.hash == hash && *slot.text == text)
        return *slot.text;
    ThreadTexts& threadTexts = threadCache<ThreadTexts>();
    if (const std::string* known = threadTexts.find(hash, text)) {
        slot = {hash, known};
        return *known;
    }

    // The high bits pick the shard; the low ones pick the thread's slot.
    Shard& shard = pool().shards[(std::uint64_t(hash) >> 40 ^ std::uint64_t(hash) >> 8) % kShards];
    const std::string* entry = nullptr;
    {
        std::lock_guard guard(shard.mutex);
        const auto found = shard.entries.find(text);
        if (found != shard.entries.end()) {
            entry = found->second.get();
        } else {
            auto made = std::make_unique<const std::string>(text);
            entry = made.get();
            shard.entries.emplace(std::string_view(*entry), std::move(made));
        }
    }
    threadTexts.add(hash, entry);
    slot = {hash, entry};
    return *entry;
}

std::size_t BillingSharedText::pooledCount()
{
    std::size_t count = 0;
    for (Shard& shard : pool().shards) {
        std::lock_guard guard(shard.mutex);
        count += shard.entries.size();
    }
    return count;
}

std::string BillingSharedText::concat(std::string_view a, std::string_view b)
{
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    return joined;
}

std::ostream& operator<<(std::ostream& stream, const BillingSharedText& text)
{
    return stream << text.str();
}
