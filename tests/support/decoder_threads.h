#pragma once

#include "services/billing_store/billing_row_decoder.h"

#include <cstddef>
#include <optional>

namespace pelmar_test {

// Records read on the reading thread alone (0) or with decoding threads, as
// one core or several would; the choice by the cores comes back after.
class DecoderThreads
{
public:
    explicit DecoderThreads(std::size_t threads)
    {
        billing_store_service::detail::setDecoderThreadsForTesting(threads);
    }
    ~DecoderThreads() { billing_store_service::detail::setDecoderThreadsForTesting(std::nullopt); }
    DecoderThreads(const DecoderThreads&) = delete;
    DecoderThreads& operator=(const DecoderThreads&) = delete;
};

inline constexpr std::size_t kDecoderThreadCounts[] = {0, 3};

} // namespace pelmar_test
