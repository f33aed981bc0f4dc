#pragma once

// Turns the payloads of a table's rows into records while the rows are still
// being read: on several threads where the process may use several cores,
// otherwise at once on the reading thread. Internal to the billing store.

#include "models/billing_date_time.h"
#include "models/billing_fast_json.h"
#include "utils/outside_json.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace billing_store_service::detail {

// What became of one row's payload.
struct DecodedRow
{
    enum class Outcome
    {
        Record,
        // Valid JSON that is not an object.
        NotObject,
        // Missing, empty or unreadable.
        Malformed,
    };
    Outcome outcome = Outcome::Malformed;
    std::shared_ptr<const void> record;
};

// Decoding threads the decoder starts for a large table: 0 decodes on the
// reading thread. A value set for tests wins over what the cores suggest;
// none goes back to that.
std::size_t decoderThreads();
void setDecoderThreadsForTesting(std::optional<std::size_t> threads);
// Threads that read a large table's runs: one more than the decoding
// threads, since the calling thread only merges the runs they read (about a
// tenth of a reading thread's work); none where the decoding has none.
std::size_t runReadingThreads();

// Reads the runs of a large table (parts of its rows in its order) on
// several threads at once, each thread on a connection of its own, and hands
// each run to `take` on the calling thread, in order, once it is read.
// `makeReader` runs on each thread first and gives its reader, or throws when
// the thread cannot have one (it then reads nothing). The calling thread reads
// with `ownReader` a run that no thread has started by the time it is due.
// A reader's exception is raised here when its run is due; the threads are
// stopped first. `meanwhile`, when given, runs on the calling thread once the
// threads are started and before it takes any run: other work that need not
// wait for the runs.
using BillingRunReader = std::function<void(std::size_t run)>;
void readRunsInOrder(std::size_t runs, std::size_t threads, const std::function<BillingRunReader()>& makeReader,
                     const BillingRunReader& ownReader, const std::function<void(std::size_t run)>& take,
                     const std::function<void()>& meanwhile = {});

class BillingRowDecoder
{
public:
    // Reads one payload. Runs on any of the decoder's threads, each with a
    // parser of its own; must not throw.
    using Decode = DecodedRow (*)(std::string_view payload, FastJsonParser& parser);

    // With `threads` decoding threads (0 decodes on the reading thread).
    BillingRowDecoder(Decode decode, std::size_t threads);
    ~BillingRowDecoder();
    BillingRowDecoder(const BillingRowDecoder&) = delete;
    BillingRowDecoder& operator=(const BillingRowDecoder&) = delete;

    // Whether rows are decoded on the reading thread, as they come: then
    // decode() reads each row, and nothing waits for finish().
    bool decodesAtOnce() const { return threads_ == 0; }
    // One row's payload read at once; only where decodesAtOnce().
    DecodedRow decode(std::string_view payload) { return decode_(payload, *inlineParser_); }

    // The next row's payload. The caller's text may go as soon as this
    // returns: it is decoded at once or copied.
    void add(std::string_view payload);
    // The next row, known damaged without reading it.
    void addMalformed();
    // Every row's outcome, in the order the rows were added. A deque, so that
    // gathering half a million outcomes from the chunks reuses the memory of
    // the chunks already gathered.
    std::deque<DecodedRow> finish();

private:
    struct Chunk
    {
        std::string text;
        // Where each row's payload ends in `text`; a damaged row has no
        // payload and is marked in `damaged`.
        std::vector<std::size_t> ends;
        std::vector<bool> damaged;
        std::vector<DecodedRow> rows;
    };

    void submit();
    void work();
    void decodeChunk(Chunk& chunk, FastJsonParser& parser);
    std::string takeText();

    Decode decode_;
    std::size_t threads_;
    // Decoding on the reading thread: the rows' outcomes so far, its parser
    // and the zone offsets it keeps meanwhile.
    std::deque<DecodedRow> inline_;
    std::unique_ptr<FastJsonParser> inlineParser_;
    std::optional<billing_date_time::detail::CachedZoneOffsets> inlineZoneOffsets_;

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::unique_ptr<Chunk> filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk*> waiting_;
    // The texts of decoded chunks, kept for the next chunks: memory the
    // process has touched already costs nothing to fill again, where fresh
    // pages cost a fault each.
    std::vector<std::string> spareTexts_;
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

// One payload read into its record: the fast way, or the reference way for
// text the fast reader does not take. Never throws; a failure is a damaged row.
template <class T>
DecodedRow decodePayload(std::string_view payload, FastJsonParser& parser)
{
    using Outcome = DecodedRow::Outcome;
    try {
        if (const std::optional<FastJson> json = parser.parse(payload)) {
            if (!json->is_object())
                return {Outcome::NotObject, nullptr};
            auto record = std::make_shared<T>();
            readRecord(*json, *record);
            return {Outcome::Record, std::move(record)};
        }
        const std::optional<BillingJson> parsed = outside_json::tryParse(payload);
        if (!parsed)
            return {Outcome::Malformed, nullptr};
        if (!parsed->is_object())
            return {Outcome::NotObject, nullptr};
        return {Outcome::Record, std::make_shared<const T>(T::fromJson(*parsed))};
    } catch (...) {
        return {Outcome::Malformed, nullptr};
    }
}

} // namespace billing_store_service::detail
