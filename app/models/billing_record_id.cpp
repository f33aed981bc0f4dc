/*
 * Takes the system clock's microseconds as the id and keeps the last id given out in an atomic
 * shared by all threads, so no lock is needed.
 */
#include "models/billing_record_id.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace billing_record_id {

std::string newId()
{
    static std::atomic<std::int64_t> last{0};
    const std::int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    std::int64_t previous = last.load();
    std::int64_t next = 0;
    // A failed exchange reloads previous and next is worked out again; with previous 100 and now
    // 98, the id is 101.
    do {
        next = now > previous ? now : previous + 1;
    } while (!last.compare_exchange_weak(previous, next));
    return std::to_string(next);
}

} // namespace billing_record_id
