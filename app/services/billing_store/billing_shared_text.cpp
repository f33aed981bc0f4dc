#include "services/billing_store/billing_shared_text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <unordered_map>

namespace {

// Several shards, so threads decoding a load rarely wait on one another.
constexpr std::size_t kShards = 16;
// Recent texts of this thread, looked up without a lock. A direct-mapped
// table: a text's slot is fixed by its hash, a newer text takes it over.
constexpr std::size_t kCacheSlots = 256;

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

struct CacheSlot
{
    std::size_t hash;
    const std::string* text;
};

thread_local std::array<CacheSlot, kCacheSlots> recent{};

} // namespace

BillingSharedText::BillingSharedText() noexcept : text_(&emptyText()) {}

const std::string& BillingSharedText::pooled(std::string_view text)
{
    if (text.empty())
        return emptyText();
    const std::size_t hash = std::hash<std::string_view>()(text);
    CacheSlot& slot = recent[hash % kCacheSlots];
    if (slot.text && slot.hash == hash && *slot.text == text)
        return *slot.text;

    // The high bits pick the shard; the low ones already picked the slot.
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
