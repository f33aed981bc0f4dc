#include "services/shell/long_work_pool.h"
#include "support/hang_limit.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace long_work_pool_test {

// More pieces of blocking work than the machine has cores (stuck prints, a
// printer list, a backup, a save), each waiting for all the others to have
// started: each has a thread of its own at once, none waits for another to
// end, and none of them takes a thread of the shared pool.
TEST(LongWorkPool, EachPieceOfWorkGetsAThreadOfItsOwn)
{
    const int pieces = std::max(8, 2 * QThread::idealThreadCount());
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    // One limit for all, so a pool that made them wait in turns fails once.
    const auto limit = std::chrono::steady_clock::now() + pelmar_test::kHangLimit;
    std::vector<QFuture<bool>> work;
    for (int piece = 0; piece < pieces; ++piece)
        work.push_back(QtConcurrent::run(longWorkPool(), [&] {
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            const bool allStarted = changed.wait_until(lock, limit, [&] { return started == pieces; });
            return allStarted && !QThreadPool::globalInstance()->contains(QThread::currentThread());
        }));
    for (QFuture<bool>& piece : work)
        EXPECT_TRUE(piece.result());
    EXPECT_NE(longWorkPool(), QThreadPool::globalInstance());
}

} // namespace long_work_pool_test
