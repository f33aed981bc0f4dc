/*
 * Pins down how loosely typed JSON becomes typed values: numbers may arrive as text, unusable
 * input gives a fallback, and named modes must match exactly. The reader tests parse a short JSON
 * text, pass it to one reader and compare the result, many of them from a table whose row name is
 * printed on failure. The rest cover ids taken from the clock, dates written and read back, and
 * two money roundings that answer differently for the same value: 0.015 becomes 0.01 by text and
 * 0.02 by hundredths.
 */
#include "services/billing_store/billing_store_service.h"
#include "models/billing_value_readers.h"
#include "utils/money_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace billing_value_readers_test {

using namespace billing_store_service;

namespace {

// Takes JSON source, not a plain value: "42" gives a number, while a JSON string needs quotes of
// its own, as in "\"42\"".
BillingJson parse(const char* text)
{
    return BillingJson::parse(text);
}

} // namespace

TEST(ValueReaders, ReadInt)
{
    struct Case
    {
        const char* name;
        const char* json;
        // -1 is the fallback passed in the loop, so it marks input the reader refuses.
        std::int64_t expected;
    };
    // Text is held to a stricter rule than numbers: the text 42.0 is refused, while the number
    // 42.9 is cut to 42. The twenty-digit text exceeds the 64-bit maximum of 9223372036854775807
    // and gives the fallback, not a clamped value.
    const Case cases[] = {
        {"integer", "42", 42},
        {"numeric text", "\"42\"", 42},
        {"numeric text with spaces", "\" 42 \"", 42},
        {"signed text", "\"-7\"", -7},
        {"real text is not an integer", "\"42.0\"", -1},
        {"split digits", "\"4 2\"", -1},
        {"boolean", "true", -1},
        {"empty text", "\"\"", -1},
        {"null", "null", -1},
        {"real truncates toward zero", "42.9", 42},
        {"negative real truncates toward zero", "-7.9", -7},
        {"hex text is not decimal", "\"0x1F\"", -1},
        {"overflowing text", "\"99999999999999999999\"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readInt(parse(c.json), -1), c.expected) << c.name;
    EXPECT_EQ(readInt(BillingJson()), 0) << "default fallback";
}

TEST(ValueReaders, ReadDouble)
{
    struct Case
    {
        const char* name;
        const char* json;
        double expected;
    };
    // Common C parsing accepts "NaN" and "Infinity" and turns 1e999 into infinity, as a double
    // ends near 1.8e308. The reader must give the fallback for all three, so that no such value
    // reaches a sum.
    const Case cases[] = {
        {"decimal text", "\"12.50\"", 12.5},
        {"exponent text", "\"1e3\"", 1000},
        {"integer number", "7", 7.0},
        {"text with spaces", "\" -3.25 \"", -3.25},
        {"comma decimal", "\"12,5\"", -1},
        {"letters", "\"abc\"", -1},
        {"not a number text", "\"NaN\"", -1},
        {"infinity text", "\"Infinity\"", -1},
        {"overflowing text", "\"1e999\"", -1},
        {"boolean", "false", -1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(readDouble(parse(c.json), -1), c.expected) << c.name;
}

TEST(ValueReaders, TextFormsAndNonEmptyStrings)
{
    // The kind of number stays visible, 12.0 keeping its ".0" where 12 has none. Text keeps its
    // spaces, and null has no text form at all.
    EXPECT_EQ(textForm(parse("12")), "12");
    EXPECT_EQ(textForm(parse("12.5")), "12.5");
    EXPECT_EQ(textForm(parse("12.0")), "12.0");
    EXPECT_EQ(textForm(parse("true")), "true");
    EXPECT_EQ(textForm(parse("\" x \"")), " x ");
    EXPECT_FALSE(textForm(parse("null")).has_value());

    // Trimming comes before the emptiness test, so two spaces count as empty and give the
    // fallback, while " Snacks " loses its spaces. A number is taken by its text form.
    EXPECT_EQ(readNonEmptyString(parse("\"  \""), "General"), "General");
    EXPECT_EQ(readNonEmptyString(parse("\" Snacks \""), "General"), "Snacks");
    EXPECT_EQ(readNonEmptyString(parse("5"), "General"), "5");
    EXPECT_EQ(readNonEmptyString(BillingJson(), "General"), "General");
}

TEST(ValueReaders, ValueSetsCompareExactly)
{
    struct Case
    {
        const char* name;
        // A plain function pointer lets one table drive all the readers, so each must return
        // std::string and take just the JSON value.
        std::string (*reader)(const BillingJson&);
        const char* json;
        const char* expected;
    };
    // Anything outside a reader's own set gives that reader's default, with no trimming or case
    // folding. The sets differ: "credit" is kept as a purchase mode but becomes "cash" as a
    // collection mode.
    const Case cases[] = {
        {"purchase mode is case-sensitive", readPurchasePaymentMode, "\"Credit\"", "cash"},
        {"purchase mode credit", readPurchasePaymentMode, "\"credit\"", "credit"},
        {"refund mode keeps credit_adjustment", readRefundMode, "\"credit_adjustment\"", "credit_adjustment"},
        {"collection mode has no credit", readCollectionMode, "\"credit\"", "cash"},
        {"upper case UPI", readCollectionMode, "\"UPI\"", "cash"},
        {"untrimmed upi", readCollectionMode, "\" upi\"", "cash"},
        {"missing collection mode", readCollectionMode, "null", "cash"},
        {"stock location default", readStockLocation, "\"Counter\"", "godown"},
        {"stock location purchase", readStockLocation, "\"purchase\"", "purchase"},
        {"tax category", readTaxCategory, "\"vat\"", "vat"},
        {"discount type", readDiscountType, "\"percent\"", "percent"},
        {"party type", readPartyType, "\"Supplier\"", "borrower"},
        {"stock mode", readProductStockMode, "\"loose\"", "loose"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reader(parse(c.json)), c.expected) << c.name;
}

TEST(ValueReaders, DecodeListKeepsOnlyObjects)
{
    const auto reader = [](const BillingJson& object) { return readInt(valueAt(object, "v")); };
    // A lone object is not treated as a list of one; anything but an array gives an empty list.
    EXPECT_TRUE(decodeList(parse("{\"v\":1}"), reader).empty());
    EXPECT_TRUE(decodeList(parse("\"text\""), reader).empty());
    EXPECT_TRUE(decodeList(BillingJson(), reader).empty());
    // Elements that are not objects are dropped before the reader runs. Had they been passed on,
    // the list would hold four results instead of one.
    const auto list = decodeList(parse("[1, null, [2], {\"v\": 3}]"), reader);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], 3);
}

TEST(ValueReaders, FlagsAndClamps)
{
    // The two flag readers differ in what missing input means. One is true just for JSON true, the
    // other false just for JSON false, so null gives false from the first and true from the
    // second, and quoted words count as neither.
    EXPECT_TRUE(readTrueOnly(parse("true")));
    EXPECT_FALSE(readTrueOnly(parse("\"true\"")));
    EXPECT_FALSE(readTrueOnly(BillingJson()));
    EXPECT_FALSE(readFalseOnly(parse("false")));
    EXPECT_TRUE(readFalseOnly(parse("\"false\"")));
    EXPECT_TRUE(readFalseOnly(BillingJson()));
    // Rates are held between 0 and 100, while the check below shows amounts raised to 0 when
    // negative. Numbers written as text are accepted there too.
    EXPECT_EQ(readRate(parse("150")), 100);
    EXPECT_EQ(readRate(parse("-5")), 0);
    EXPECT_EQ(readNonNegative(parse("-5")), 0);
    EXPECT_EQ(readNonNegative(parse("\"7.5\"")), 7.5);
}

TEST(ValueReaders, Identifiers)
{
    // An id is kept as it stands, spaces and emptiness included, because trimming could break a
    // match with ids stored elsewhere. Null instead gets a new id, different on each call.
    EXPECT_EQ(readId(parse("17")), "17");
    EXPECT_EQ(readId(parse("\" a \"")), " a ");
    EXPECT_EQ(readId(parse("\"\"")), "");
    const std::string first = readId(BillingJson());
    const std::string second = readId(BillingJson());
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
}

TEST(NewId, StrictlyIncreasingDecimalMicroseconds)
{
    // Many ids in a tight loop land in the same microsecond; each must still
    // be new and larger than the one before.
    std::set<std::string> seen;
    long long previous = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string id = BillingStoreService::newId();
        // Checked before the conversion, since std::stoll stops quietly at the first character
        // that is not a digit.
        ASSERT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
        const long long value = std::stoll(id);
        ASSERT_GT(value, previous);
        previous = value;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 20000u);
    // Always counting upwards from 1 would pass the checks above, so the last id must also lie
    // within a minute of the clock, 60,000,000 microseconds either way.
    const long long nowMicros = BillingDateTime::now().microsecondsSinceEpoch();
    EXPECT_LT(std::llabs(previous - nowMicros), 60LL * 1000000) << "ids are present-time microseconds";
}

TEST(BillingDateTimeText, WrittenForms)
{
    // The last two arguments are milliseconds and microseconds. The fraction has six digits when
    // microseconds are present and three otherwise. UTC times end in Z, and local ones carry no
    // zone mark.
    EXPECT_EQ(BillingDateTime::local(2024, 5, 1, 13, 45, 12, 123, 456).toIsoString(), "2024-05-01T13:45:12.123456");
    EXPECT_EQ(BillingDateTime::local(2024, 5, 1, 9).toIsoString(), "2024-05-01T09:00:00.000");
    EXPECT_EQ(BillingDateTime::utc(2024, 5, 1, 10).toIsoString(), "2024-05-01T10:00:00.000Z");
    EXPECT_EQ(BillingDateTime::local(2024, 5, 1, 0, 0, 0, 7).toIsoString(), "2024-05-01T00:00:00.007");
}

TEST(BillingDateTimeText, ReadForms)
{
    struct Case
    {
        const char* text;
        bool readable;
        bool utc;
        const char* written; // how it is written back
    };
    // An offset is removed to reach UTC: 13:45:12,5 at +05:30 becomes 08:15:12.500Z, and 13:45 at
    // -0100 becomes 14:45Z. A seventh fraction digit is cut, not rounded, so .1234567 gives
    // .123456. A zone needs a time before it, hence the refusal of 2024-05-01Z.
    const Case cases[] = {
        {"2024-05-01", true, false, "2024-05-01T00:00:00.000"},
        {"2024-05-01 13:45", true, false, "2024-05-01T13:45:00.000"},
        {"20240501T134512", true, false, "2024-05-01T13:45:12.000"},
        {"2024-05-01T13:45:12.123456", true, false, "2024-05-01T13:45:12.123456"},
        {"2024-05-01T13:45:12.1234567", true, false, "2024-05-01T13:45:12.123456"},
        {"2024-05-01T13:45:12,5", true, false, "2024-05-01T13:45:12.500"},
        {"2024-05-01T10:00:00Z", true, true, "2024-05-01T10:00:00.000Z"},
        {"2024-05-01T13:45:12,5+05:30", true, true, "2024-05-01T08:15:12.500Z"},
        {"2024-05-01T13:45 -0100", true, true, "2024-05-01T14:45:00.000Z"},
        {"2024-05-01Z", false, false, nullptr},
        {"01/05/2024", false, false, nullptr},
        {"", false, false, nullptr},
        {"2024-05-01T", false, false, nullptr},
        {"2024-05-01T1", false, false, nullptr},
        {"2024-05-01T10:00:00Zx", false, false, nullptr},
    };
    for (const Case& c : cases) {
        const auto parsed = BillingDateTime::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.readable) << c.text;
        // Refused rows have no parsed value to read and a null written form, so they stop here.
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->isUtc(), c.utc) << c.text;
        EXPECT_EQ(parsed->toIsoString(), c.written) << c.text;
    }
}

// Dates far from the present convert alike on every system (the Windows C
// library alone converts only 1970 to 3000).
TEST(BillingDateTimeText, DatesFarFromThePresentKeepTheirParts)
{
    struct Case
    {
        const char* text;
        long long secondsSinceEpoch; // for the UTC forms
        // Monday is 1: 1969-12-31 was a Wednesday and gives 3. The local rows hold 0, which is not
        // compared.
        int weekday;
    };
    // Times before 1970 count down from zero, the last second of 1969 being -1. 1600 is a leap
    // year and 1900 is not, so the century rule matters to both rows.
    const Case cases[] = {
        {"1969-12-31T23:59:59.000Z", -1, 3},
        {"1900-03-01T00:00:00.000Z", -2203891200LL, 4},
        {"1600-02-29T12:00:00.000Z", -11670955200LL, 2},
        {"3001-01-01T00:00:00.000Z", 32535216000LL, 4},
        {"0001-01-01T00:00:00.000Z", -62135596800LL, 1},
        {"1969-07-20T20:17:40.000", 0, 0},
        {"3001-01-01T00:00:00.000", 0, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = BillingDateTime::parse(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->toIsoString(), c.text);
        // The epoch value of a local time depends on the machine's time zone, so local rows check
        // only the text.
        if (!parsed->isUtc())
            continue;
        EXPECT_EQ(parsed->microsecondsSinceEpoch(), c.secondsSinceEpoch * 1000000) << c.text;
        EXPECT_EQ(parsed->weekday(), c.weekday) << c.text;
    }
    // Out-of-range parts carry over: month 13 of 2024 is January 2025, and its day 0 is the day
    // before, 31 December 2024.
    EXPECT_EQ(BillingDateTime::utc(2024, 13, 0).toIsoString(), "2024-12-31T00:00:00.000Z");
    EXPECT_EQ(BillingDateTime::local(1960, 6, 1, 12).toIsoString(), "1960-06-01T12:00:00.000");
}

TEST(BillingDateTimeText, RoundTripKeepsMicroseconds)
{
    const BillingDateTime now = BillingDateTime::now();
    const auto back = BillingDateTime::parse(now.toIsoString());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, now);
    const BillingDateTime utc = now.toUtc();
    EXPECT_EQ(*BillingDateTime::parse(utc.toIsoString()), utc);
    // A date without a time means local midnight, not UTC midnight.
    EXPECT_EQ(readDateTime(BillingJson("2024-05-01")), BillingDateTime::local(2024, 5, 1));
}

TEST(MoneyRounding, TwoDecimalsByTextUsesTheExactBinaryValue)
{
    struct Case
    {
        double value;
        double expected;
    };
    // The exact stored value decides. 0.125 and 0.375 are true ties in binary and go away from
    // zero, while 2.675 is stored slightly below its written value and so gives 2.67, as 1.005
    // gives 1.
    const Case cases[] = {
        {0.125, 0.13}, {0.015, 0.01}, {2.675, 2.67}, {-0.125, -0.13}, {100.004, 100},
        {1.005, 1.0},  {0.375, 0.38}, {12.5, 12.5},  {-2.675, -2.67}, {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(money_rounding::roundTwoDecimalsByText(c.value), c.expected) << c.value;
    // Negative zero equals zero under ==, so the kept sign shows only through signbit.
    const double negativeZero = money_rounding::roundTwoDecimalsByText(-0.001);
    EXPECT_EQ(negativeZero, 0);
    EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(MoneyRounding, RoundMoneyRoundsHundredthsHalfAwayFromZero)
{
    // 0.015 * 100 comes out as exactly 1.5 in double arithmetic, and half away from zero takes
    // that to 2, hence 0.02. Exchanging the two roundings would move such amounts by a hundredth.
    EXPECT_EQ(money_rounding::roundMoney(0.015), 0.02);
    EXPECT_EQ(money_rounding::roundMoney(0.125), 0.13);
    EXPECT_EQ(money_rounding::roundMoney(-0.125), -0.13);
    EXPECT_EQ(money_rounding::roundMoney(10.0 / 3), 3.33);
}

} // namespace billing_value_readers_test
