#include "models/billing_date_time.h"
#include "models/billing_value_readers.h"
#include "models/billing_formatters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace billing_date_time_test {

using namespace billing_store_service;

// Beyond 290,000 years from 1970 (about the years -288,030 to 291,970) a date
// cannot be held in microseconds with room to spare, so such text reads as unreadable, the same as any
// other unreadable text: the reader's fallback, never undefined arithmetic.
TEST(BillingDateTimeRange, YearsBeyondTheRangeAreUnreadable)
{
    const char* texts[] = {
        "3000000101",           // the year 300000, compact form
        "+300000-01-01",
        "-300000-01-01T00:00:00Z",
        "+999999-12-31T23:59:59.999999",
        "+292000-01-01T00:00:00+05:30",
        "-288100-06-01 12:00",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(BillingDateTime::parse(text).has_value());
        EXPECT_FALSE(readOptionalDateTime(BillingJson(text)).has_value());
        EXPECT_FALSE(billing_formatters::parseDateKey(text).has_value());
        // The present time stands in, as for any unreadable main date.
        const BillingDateTime before = BillingDateTime::now();
        EXPECT_GE(readDateTime(BillingJson(text)), before);
    }
}

TEST(BillingDateTimeRange, FarDatesInsideTheRangeReadAndWriteBack)
{
    const char* texts[] = {
        "+099999-12-31T23:59:59.999999Z",
        "+280000-02-29T12:00:00Z",
        "-280000-01-01T00:00:00.000Z",
        "+285000-07-01T10:00:00.000",
        "0000-01-01T00:00:00.000Z",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto parsed = BillingDateTime::parse(text);
        ASSERT_TRUE(parsed);
        const auto again = BillingDateTime::parse(parsed->toIsoString());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->microsecondsSinceEpoch(), parsed->microsecondsSinceEpoch());
        EXPECT_EQ(again->isUtc(), parsed->isUtc());
    }
}

TEST(BillingDateTimeRange, TheLargestZoneOffsetsAtTheEdgeStayReadable)
{
    // A zone moves the instant by up to 99 hours; whichever side of the edge
    // that lands, the result is either refused or written back unchanged.
    for (const char* text : {"+291970-01-01T00:00:00-99:99", "+291969-12-28T00:00:00+99:99",
                             "-288030-01-01T00:00:00+99:99", "-288029-12-31T00:00:00-99:99",
                             "+291969-12-31T23:59:59.999999", "-288030-06-01T00:00:00"}) {
        SCOPED_TRACE(text);
        if (const auto parsed = BillingDateTime::parse(text)) {
            const auto again = BillingDateTime::parse(parsed->toIsoString());
            ASSERT_TRUE(again);
            EXPECT_EQ(again->microsecondsSinceEpoch(), parsed->microsecondsSinceEpoch());
        }
    }
}

TEST(BillingNumberRange, NumbersAtTheEdgesReadWithoutOverflow)
{
    EXPECT_EQ(readInt(BillingJson("9223372036854775808")), 0);
    EXPECT_EQ(readInt(BillingJson("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(readInt(BillingJson(1e300)), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(readInt(BillingJson(-1e300)), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(readInt(BillingJson(std::numeric_limits<std::uint64_t>::max())),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(readDouble(BillingJson("1e999"), 7), 7);
    EXPECT_EQ(readDouble(BillingJson("-1e999"), 7), 7);
    EXPECT_EQ(readDouble(BillingJson("NaN"), 7), 7);
}

} // namespace billing_date_time_test
