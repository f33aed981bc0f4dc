/*
 * Pins the exact text that billing dates and money amounts are written as, and the calendar day
 * that a stored date text is read back as. The date tests build their values field by field, so no
 * result depends on the clock. The money tests push tables of amounts through the formatters,
 * where rounding to two decimals comes before the decision how to write the number. Table rows
 * stream a label into the failure message, because one test body covers many inputs.
 */
#include "models/billing_formatters.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace billing_formatters_test {

using namespace billing_formatters;

namespace {

struct DateTimeCase
{
    const char* name;
    BillingDateTime dateTime;
    std::string date;
    std::string time;
    std::string key;
};

TEST(BillingFormattersTest, FormatsDatesTimesAndKeys)
{
    // The UTC row guards against converting to local time before formatting: 23:30 UTC has to stay
    // 23:30 on 1 January whatever zone the machine runs in. The leap day row also shows that
    // seconds and milliseconds are cut off, since 23:59:59.999 gives 23:59 and not 00:00.
    const DateTimeCase cases[] = {
        {"first of the year at midnight", BillingDateTime::local(2026, 1, 1), "01 Jan 2026", "00:00",
         "2026-01-01"},
        {"morning with padded day and minute", BillingDateTime::local(2025, 3, 5, 9, 5), "05 Mar 2025",
         "09:05", "2025-03-05"},
        {"last minute of the day", BillingDateTime::local(2024, 2, 29, 23, 59, 59, 999), "29 Feb 2024",
         "23:59", "2024-02-29"},
        {"end of the year", BillingDateTime::local(2025, 12, 31, 18, 7), "31 Dec 2025", "18:07",
         "2025-12-31"},
        {"a UTC value reads its own fields", BillingDateTime::utc(2025, 1, 1, 23, 30), "01 Jan 2025",
         "23:30", "2025-01-01"},
    };
    for (const DateTimeCase& c : cases) {
        EXPECT_EQ(formatDateOnly(c.dateTime), c.date) << c.name;
        EXPECT_EQ(formatTimeOnly(c.dateTime), c.time) << c.name;
        EXPECT_EQ(formatDateTime(c.dateTime), c.date + " " + c.time) << c.name;
        EXPECT_EQ(dateKey(c.dateTime), c.key) << c.name;
    }
    // The loop joins its expected text from two columns, so one full literal is checked as well.
    EXPECT_EQ(formatDateTime(BillingDateTime::local(2025, 12, 31, 18, 7)), "31 Dec 2025 18:07");
}

TEST(BillingFormattersTest, NamesEveryMonth)
{
    const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(formatDateOnly(BillingDateTime::local(2025, month, 15)),
                  std::string("15 ") + months[month - 1] + " 2025");
}

TEST(BillingFormattersTest, SameDayExactlyWhenKeysAreEqual)
{
    const BillingDateTime morning = BillingDateTime::local(2024, 3, 5, 0, 0);
    const BillingDateTime night = BillingDateTime::local(2024, 3, 5, 23, 59, 59, 999, 999);
    // Night is 23:59:59.999999, so a single microsecond more reaches 00:00 on 6 March and must
    // change the key.
    const BillingDateTime nextDay = night.addMicroseconds(1);
    EXPECT_EQ(dateKey(morning), dateKey(night));
    EXPECT_NE(dateKey(night), dateKey(nextDay));
    EXPECT_EQ(dateKey(nextDay), "2024-03-06");
}

// Only the leading year-first date counts, and any time after it is dropped, so a hit is local
// midnight. Text that does not start with such a date gives an empty optional, not an error.
TEST(BillingFormattersTest, ParsesDateKeys)
{
    struct Case
    {
        const char* text;
        std::optional<BillingDateTime> expected;
    };
    const Case cases[] = {
        {"2024-03-05", BillingDateTime::local(2024, 3, 5)},
        {"2024-03-05T13:45:12.123", BillingDateTime::local(2024, 3, 5)},
        {"2024-03-05 08:00", BillingDateTime::local(2024, 3, 5)},
        {"20240305", BillingDateTime::local(2024, 3, 5)},
        // A zoned text keeps the date it names.
        {"2024-03-05T23:30:00Z", BillingDateTime::local(2024, 3, 5)},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"05 Mar 2024", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDateKey(c.text), c.expected) << '"' << c.text << '"';
    // The key carries no time, so 17:45 is lost and midnight of the same day comes back.
    const BillingDateTime day = BillingDateTime::local(2025, 11, 9, 17, 45);
    EXPECT_EQ(parseDateKey(dateKey(day)), BillingDateTime::local(2025, 11, 9));
}

struct MoneyCase
{
    const char* name;
    double amount;
    std::string expected;
};

// Decimals are dropped only if the rounded amount is whole: 99.999 becomes 9999.9 hundredths,
// rounds to 10000 and is written as 100. A result of zero must not keep a minus sign, and NaN is
// written as 0.
TEST(BillingFormattersTest, FormatsMoneyInput)
{
    const MoneyCase cases[] = {
        {"whole amount has no decimals", 250, "250"},
        {"half rupee keeps two decimals", 12.5, "12.50"},
        {"below half a paisa rounds to zero", 0.004, "0"},
        {"half a paisa rounds up", 0.005, "0.01"},
        {"rounding can make a whole amount", 99.999, "100"},
        {"five paise", 0.05, "0.05"},
        {"zero", 0, "0"},
        {"negative whole amount", -3, "-3"},
        {"negative amount that rounds to zero", -0.004, "0"},
        {"sum with binary noise", 0.1 + 0.2, "0.30"},
        {"largest entered amount without grouping", 999999999, "999999999"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const MoneyCase& c : cases)
        EXPECT_EQ(formatMoneyInput(c.amount), c.expected) << c.name;
}

TEST(BillingFormattersTest, FormatsRupees)
{
    const MoneyCase cases[] = {
        {"whole amount", 250, "Rs 250.00"},
        {"half rupee", 12.5, "Rs 12.50"},
        {"zero", 0, "Rs 0.00"},
        {"half a paisa rounds up", 0.005, "Rs 0.01"},
        // Held just below 0.015 in binary; rounding the value times 100 still
        // takes it up, where writing it with two decimals would take it down.
        {"rounded before it is written", 0.015, "Rs 0.02"},
        {"negative amount", -45.678, "Rs -45.68"},
        {"negative amount that rounds to zero", -0.001, "Rs 0.00"},
        {"no digit grouping", 1234567.891, "Rs 1234567.89"},
    };
    for (const MoneyCase& c : cases)
        EXPECT_EQ(formatRupees(c.amount), c.expected) << c.name;
    EXPECT_EQ(formatTwoDecimals(12.5), "12.50");
    EXPECT_EQ(formatTwoDecimals(0.015), "0.02");
}

} // namespace

} // namespace billing_formatters_test
