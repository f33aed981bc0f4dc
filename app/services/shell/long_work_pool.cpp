#include "services/shell/long_work_pool.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <mutex>
#include <utility>

namespace {

// Work comes from what the cashier does and a few timers of its own, so
// this many threads at once would take a runaway; it then waits its turn
// rather than exhausting the process.
constexpr int kMostThreads = 256;

std::mutex& poolMutex()
{
    static std::mutex mutex;
    return mutex;
}

QThreadPool*& poolSlot()
{
    static QThreadPool* pool = nullptr;
    return pool;
}

// Called as the application object goes, after the windows: what is still
// running (a backup told to stop, a print waiting out its limit) ends before
// the library's statics and the process do.
void endLongWork()
{
    QThreadPool* ending = nullptr;
    {
        std::lock_guard lock(poolMutex());
        ending = std::exchange(poolSlot(), nullptr);
    }
    if (!ending)
        return;
    ending->waitForDone();
    delete ending;
}

} // namespace

QThreadPool* longWorkPool()
{
    std::lock_guard lock(poolMutex());
    QThreadPool*& pool = poolSlot();
    if (!pool) {
        pool = new QThreadPool;
        pool->setObjectName(QStringLiteral("longWorkPool"));
        pool->setMaxThreadCount(kMostThreads);
        qAddPostRoutine(endLongWork);
    }
    return pool;
}
