#pragma once

#include <future>

namespace pelmar_test {

// What a test holds work on another thread with: the work waits on
// `released()` until the test calls `release()`, which may come more than
// once (the test's own call and its clean-up's) and lets go the first time.
class ReleaseGate
{
public:
    ReleaseGate() : released_(release_.get_future().share()) {}
    ~ReleaseGate() { release(); }
    ReleaseGate(const ReleaseGate&) = delete;
    ReleaseGate& operator=(const ReleaseGate&) = delete;

    std::shared_future<void> released() const { return released_; }

    void release()
    {
        if (done_)
            return;
        done_ = true;
        release_.set_value();
    }

private:
    std::promise<void> release_;
    std::shared_future<void> released_;
    bool done_ = false;
};

} // namespace pelmar_test
