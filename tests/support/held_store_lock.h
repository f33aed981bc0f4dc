#pragma once

// The store's own lock, taken by a thread of the test: a load or save of
// the store waits for it on its worker until the test releases it, as a
// busy shop's large store holds the dashboard's first load for seconds.

#include "services/billing_store/billing_store_service.h"
#include "support/release_gate.h"

#include <future>
#include <thread>

namespace pelmar_test {

class HeldStoreLock
{
public:
    HeldStoreLock()
    {
        std::promise<void> taken;
        std::future<void> isTaken = taken.get_future();
        thread_ = std::thread([&taken, held = gate_.released()] {
            billing_store_service::detail::storeLock().lock();
            taken.set_value();
            held.wait();
            billing_store_service::detail::storeLock().unlock();
        });
        isTaken.wait();
    }
    ~HeldStoreLock()
    {
        release();
        thread_.join();
    }
    HeldStoreLock(const HeldStoreLock&) = delete;
    HeldStoreLock& operator=(const HeldStoreLock&) = delete;

    void release() { gate_.release(); }

private:
    ReleaseGate gate_;
    std::thread thread_;
};

} // namespace pelmar_test
