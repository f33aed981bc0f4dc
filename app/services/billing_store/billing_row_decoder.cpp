/*
 * Spreads two jobs over threads while keeping row order: decoding payloads into records, and
 * reading a large table's runs. In the decoder the calling thread copies payloads into chunks,
 * submit() queues each full chunk, worker threads fill its rows, and finish() gathers the chunks
 * in the order they were made. One mutex and one condition variable guard the queue, the closing
 * flag and the spare texts; the chunk list itself belongs to the calling thread. readRunsInOrder
 * shares no state with the decoder: its threads claim runs by number, and the calling thread takes
 * them strictly in sequence.
 */
#include "services/billing_store/billing_row_decoder.h"
#include "utils/usable_cores.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>


namespace billing_store_service::detail {

namespace {

// Also decides when threads start: 512 rows make one chunk and start none, while row 513 opens a
// second chunk, whose submit() starts them.
constexpr std::size_t kRowsPerChunk = 512;
// Chunks read but not yet decoded, at most: the reading waits for the
// decoding beyond this, so the payload text of a whole table is never held
// at once.
constexpr std::size_t kMaxWaitingChunks = 4;
constexpr std::size_t kMaxThreads = 7;

// Set by tests; kNotSet otherwise.
constexpr std::size_t kNotSet = ~std::size_t(0);
std::atomic<std::size_t> threadsForTesting{kNotSet};

} // namespace

std::size_t decoderThreads()
{
    if (const std::size_t forced = threadsForTesting.load(); forced != kNotSet)
        return forced;
    // On one core, threads would only take turns with the reading and copy
    // every payload for nothing. Otherwise the reading keeps one core busy.
    const std::size_t cores = usableCores();
    // One core is left for the reading: 4 cores give 3 threads, 16 give the cap of 7, and 1 gives
    // 0.
    return cores > 1 ? std::min(cores - 1, kMaxThreads) : 0;
}

void setDecoderThreadsForTesting(std::optional<std::size_t> threads)
{
    threadsForTesting.store(threads ? *threads : kNotSet);
}

std::size_t runReadingThreads()
{
    const std::size_t decoders = decoderThreads();
    return decoders == 0 ? 0 : decoders + 1;
}

BillingRowDecoder::BillingRowDecoder(Decode decode, std::size_t threads) : decode_(decode), threads_(threads)
{
    if (threads_ == 0) {
        inlineParser_ = std::make_unique<FastJsonParser>();
        inlineZoneOffsets_.emplace();
    }
}

BillingRowDecoder::~BillingRowDecoder()
{
    {
        std::lock_guard guard(mutex_);
        closing_ = true;
        // Dropping the queued chunks lets each worker leave after the chunk it is on, since work()
        // otherwise drains the queue before it ends. After finish() no workers are left to join.
        waiting_.clear();
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

std::string BillingRowDecoder::takeText()
{
    std::lock_guard guard(mutex_);
    if (spareTexts_.empty())
        return {};
    std::string text = std::move(spareTexts_.back());
    spareTexts_.pop_back();
    return text;
}

void BillingRowDecoder::add(std::string_view payload)
{
    if (threads_ == 0) {
        inline_.push_back(decode_(payload, *inlineParser_));
        return;
    }
    if (!filling_) {
        filling_ = std::make_unique<Chunk>();
        filling_->text = takeText();
    }
    filling_->text.append(payload);
    // Ends are running offsets: payloads of 2 and 3 bytes store 2 and 5, so the second row is read
    // from offset 2 with length 3.
    filling_->ends.push_back(filling_->text.size());
    filling_->damaged.push_back(false);
    if (filling_->ends.size() == kRowsPerChunk)
        submit();
}

void BillingRowDecoder::addMalformed()
{
    if (threads_ == 0) {
        inline_.emplace_back();
        return;
    }
    if (!filling_)
        filling_ = std::make_unique<Chunk>();
    // Repeats the previous end, giving the damaged row zero length and keeping the next row's
    // start right.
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
    // The queue holds bare pointers; they stay valid when this vector grows because each chunk has
    // its own allocation.
    chunks_.push_back(std::move(filling_));
    std::unique_lock guard(mutex_);
    // A small table is decoded by the caller alone, in finish().
    if (workers_.empty() && chunks_.size() > 1)
        for (std::size_t i = 0; i < threads_; ++i)
            workers_.emplace_back([this] { work(); });
    // Cannot block while there are no workers, as the queue is then empty. The wait releases the
    // mutex, which lets the new threads begin.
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
        // Closing alone does not end a worker: chunks still queued are decoded first, which
        // finish() relies on.
        if (waiting_.empty())
            return;
        Chunk* chunk = waiting_.front();
        waiting_.pop_front();
        guard.unlock();
        // The same condition variable serves idle workers and a submit() waiting for room, so all
        // are woken.
        changed_.notify_all();
        // Runs without the mutex, both so that chunks decode in parallel and because decodeChunk()
        // locks it itself at its end.
        decodeChunk(*chunk, parser);
        guard.lock();
    }
}

void BillingRowDecoder::decodeChunk(Chunk& chunk, FastJsonParser& parser)
{
    // New rows start as Malformed, so damaged ones need no further work below.
    chunk.rows.resize(chunk.ends.size());
    std::size_t begin = 0;
    for (std::size_t i = 0; i < chunk.ends.size(); ++i) {
        const std::size_t end = chunk.ends[i];
        if (!chunk.damaged[i])
            chunk.rows[i] = decode_(std::string_view(chunk.text).substr(begin, end - begin), parser);
        begin = end;
    }
    // The text is done with; only the records stay. Its memory goes to the
    // next chunk.
    chunk.text.clear();
    std::lock_guard guard(mutex_);
    spareTexts_.push_back(std::move(chunk.text));
}

void readRunsInOrder(std::size_t runs, std::size_t threads, const std::function<BillingRunReader()>& makeReader,
                     const BillingRunReader& ownReader, const std::function<void(std::size_t run)>& take,
                     const std::function<void()>& meanwhile)
{
    struct Runs
    {
        std::mutex mutex;
        std::condition_variable changed;
        // The first run no thread has started.
        std::size_t next = 0;
        std::vector<bool> done;
        std::vector<std::exception_ptr> errors;
        bool stopping = false;
    } shared;
    shared.done.resize(runs);
    shared.errors.resize(runs);

    const auto read = [&](const BillingRunReader& reader, std::size_t run) {
        std::exception_ptr error;
        try {
            reader(run);
        } catch (...) {
            error = std::current_exception();
        }
        {
            // Marking the run done under the mutex also makes what the reader stored visible to
            // the calling thread before it takes the run.
            std::lock_guard guard(shared.mutex);
            shared.done[run] = true;
            shared.errors[run] = error;
        }
        shared.changed.notify_all();
    };
    const auto claim = [&]() -> std::optional<std::size_t> {
        std::lock_guard guard(shared.mutex);
        if (shared.stopping || shared.next == runs)
            return std::nullopt;
        return shared.next++;
    };

    std::vector<std::thread> workers;
    // Joined however this returns: the readers fill the caller's runs.
    struct Joiner
    {
        Runs& shared;
        std::vector<std::thread>& workers;
        // Declared after the shared state and the thread list, so it runs before either is
        // destroyed, also when a reader, `take` or `meanwhile` throws. Threads finish the run they
        // are on and claim no more.
        ~Joiner()
        {
            {
                std::lock_guard guard(shared.mutex);
                shared.stopping = true;
            }
            for (std::thread& worker : workers)
                worker.join();
        }
    } joiner{shared, workers};
    // At most one thread fewer than there are runs, as the calling thread can read too: 3 runs
    // with 8 threads allowed start 2.
    for (std::size_t i = 0; i < threads && i + 1 < runs; ++i)
        workers.emplace_back([&] {
            BillingRunReader reader;
            try {
                reader = makeReader();
            } catch (...) {
                // Nothing has been claimed yet, so the runs are left to the other threads or the
                // calling thread.
                return;
            }
            while (const std::optional<std::size_t> run = claim())
                read(reader, *run);
        });
    if (meanwhile)
        meanwhile();

    for (std::size_t run = 0; run < runs; ++run) {
        std::unique_lock guard(shared.mutex);
        while (!shared.done[run]) {
            // Earlier runs have all been claimed by now, so equality means that nobody has started
            // this one. Claiming it under the same lock keeps a worker from reading it as well.
            if (shared.next == run) {
                ++shared.next;
                guard.unlock();
                read(ownReader, run);
                guard.lock();
                continue;
            }
            shared.changed.wait(guard);
        }
        const std::exception_ptr error = shared.errors[run];
        guard.unlock();
        if (error)
            std::rethrow_exception(error);
        take(run);
    }
}

std::deque<DecodedRow> BillingRowDecoder::finish()
{
    if (threads_ == 0)
        return std::move(inline_);
    submit();
    // No workers means at most one chunk, decoded here.
    if (workers_.empty()) {
        FastJsonParser parser;
        const billing_date_time::detail::CachedZoneOffsets zoneOffsets;
        for (auto& chunk : chunks_)
            decodeChunk(*chunk, parser);
        // The queued pointer would otherwise outlive its chunk, which is freed below.
        waiting_.clear();
    } else {
        {
            std::unique_lock guard(mutex_);
            closing_ = true;
            changed_.notify_all();
        }
        // After the joins every chunk is decoded, and its rows can be read without the lock.
        for (std::thread& worker : workers_)
            worker.join();
        workers_.clear();
    }
    spareTexts_.clear();
    std::deque<DecodedRow> rows;
    for (auto& chunk : chunks_) {
        // Follows the order of adding, whichever thread finished first.
        std::move(chunk->rows.begin(), chunk->rows.end(), std::back_inserter(rows));
        chunk.reset();
    }
    chunks_.clear();
    return rows;
}

} // namespace billing_store_service::detail
