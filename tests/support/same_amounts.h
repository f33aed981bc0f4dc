#pragma once

#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace pelmar_test {

// Equal keys, and every amount equal to the last bit: sums kept up to date
// sale by sale must match a rebuild exactly, not just to the paisa.
inline void expectSameAmounts(const billing_dashboard::BillingAmountById& actual,
                              const billing_dashboard::BillingAmountById& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (const auto& [id, amount] : expected) {
        const auto found = actual.find(id);
        ASSERT_NE(found, actual.end()) << what << " " << id;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(found->second), std::bit_cast<std::uint64_t>(amount))
            << what << " " << id << ": " << found->second << " vs " << amount;
    }
}

} // namespace pelmar_test
