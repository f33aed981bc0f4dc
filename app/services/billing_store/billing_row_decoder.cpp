#include "services/billing_store/billing_row_decoder.h"

#include <algorithm>
#include <iterator>

namespace billing_store_service::detail {

namespace {

constexpr std::size_t kRowsPerChunk = 512;
// Chunks read but not yet decoded, at most: the reading waits for the
// decoding beyond this, so the payload text of a whole table is never held
// at once.
constexpr std::size_t kMaxWaitingChunks = 4;

std::size_t workerCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // The reading thread keeps one core busy.
    return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, 7);
}

} // namespace

BillingRowDecoder::BillingRowDecoder(Decode decode) : decode_(std::move(decode)) {}

BillingRowDecoder::~BillingRowDecoder()
{
    {
        std::lock_guard guard(mutex_);
        closing_ = true;
        waiting_.clear();
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void BillingRowDecoder::add(std::string_view payload)
{
    if (!filling_)
        filling_ = std::make_unique<Chunk>();
    filling_->text.append(payload);
    filling_->ends.push_back(filling_->text.size());
    filling_->damaged.push_back(false);
    if (filling_->ends.size() == kRowsPerChunk)
        submit();
}

void BillingRowDecoder::addMalformed()
{
    if (!filling_)
        filling_ = std::make_unique<Chunk>();
    filling_->ends.push_back(filling_->text.size());
    filling_->damaged.push_back(true);
    if (filling_->ends.size() == kRowsPerChunk)
        submit();
}

void BillingRowDecoder::submit()
{
    if (!filling_)
        return;
    Chunk* chunk = filling_.get();
    chunks_.push_back(std::move(filling_));
    std::unique_lock guard(mutex_);
    // A small table is decoded by the caller alone, in finish().
    if (workers_.empty() && chunks_.size() > 1)
        for (std::size_t i = 0; i < workerCount(); ++i)
            workers_.emplace_back([this] { work(); });
    changed_.wait(guard, [&] { return waiting_.size() < kMaxWaitingChunks; });
    waiting_.push_back(chunk);
    guard.unlock();
    changed_.notify_all();
}

void BillingRowDecoder::work()
{
    FastJsonParser parser;
    const billing_date_time::detail::CachedZoneOffsets zoneOffsets;
    std::unique_lock guard(mutex_);
    while (true) {
        changed_.wait(guard, [&] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty())
            return;
        Chunk* chunk = waiting_.front();
        waiting_.pop_front();
        ++decoding_;
        guard.unlock();
        changed_.notify_all();
        decodeChunk(*chunk, parser);
        guard.lock();
        --decoding_;
        changed_.notify_all();
    }
}

void BillingRowDecoder::decodeChunk(Chunk& chunk, FastJsonParser& parser)
{
    chunk.rows.resize(chunk.ends.size());
    std::size_t begin = 0;
    for (std::size_t i = 0; i < chunk.ends.size(); ++i) {
        const std::size_t end = chunk.ends[i];
        if (!chunk.damaged[i])
            chunk.rows[i] = decode_(std::string_view(chunk.text).substr(begin, end - begin), parser);
        begin = end;
    }
    // The text is done with; only the records stay.
    std::string().swap(chunk.text);
}

std::deque<DecodedRow> BillingRowDecoder::finish()
{
    submit();
    if (workers_.empty()) {
        FastJsonParser parser;
        const billing_date_time::detail::CachedZoneOffsets zoneOffsets;
        for (auto& chunk : chunks_)
            decodeChunk(*chunk, parser);
        waiting_.clear();
    } else {
        {
            std::unique_lock guard(mutex_);
            closing_ = true;
            changed_.notify_all();
        }
        for (std::thread& worker : workers_)
            worker.join();
        workers_.clear();
    }
    std::deque<DecodedRow> rows;
    for (auto& chunk : chunks_) {
        std::move(chunk->rows.begin(), chunk->rows.end(), std::back_inserter(rows));
        chunk.reset();
    }
    chunks_.clear();
    return rows;
}

} // namespace billing_store_service::detail
