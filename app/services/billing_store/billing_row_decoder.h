#pragma once

// Turns the payloads of a table's rows into records on several threads while
// the rows are still being read. Internal to the billing store.

#include "services/billing_store/billing_fast_json.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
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

class BillingRowDecoder
{
public:
    // Reads one payload. Runs on any of the decoder's threads, each with a
    // parser of its own; must not throw.
    using Decode = std::function<DecodedRow(std::string_view payload, FastJsonParser& parser)>;

    explicit BillingRowDecoder(Decode decode);
    ~BillingRowDecoder();
    BillingRowDecoder(const BillingRowDecoder&) = delete;
    BillingRowDecoder& operator=(const BillingRowDecoder&) = delete;

    // The next row's payload (copied: the caller's text may go at once).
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

    Decode decode_;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::unique_ptr<Chunk> filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk*> waiting_;
    std::size_t decoding_ = 0;
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

} // namespace billing_store_service::detail
