/*
 * Checks how payment, expense, day close and staff shift records are read from JSON and written
 * back. Most tests walk a table of small JSON texts, pass each through a record's fromJson and
 * compare the fields, while the round trip tests also send the record through toJson. Bad or
 * missing input is expected to turn into a defined fallback and not an error. Where that fallback
 * is the present time, the tests take a clock reading before the read and accept any value from
 * then on up to now.
 */
#include "models/billing_payment_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace billing_payment_records_test {

namespace {

BillingJson parse(const char* text)
{
    return BillingJson::parse(text);
}

// True when `value` lies between two readings of the clock taken around it.
bool isPresentTime(const BillingDateTime& value, const BillingDateTime& before)
{
    // Both bounds are inclusive because two clock readings in quick succession can be equal. The
    // caller must take the earlier reading before it parses the record, or a correct value could
    // fall below it.
    return value >= before && value <= BillingDateTime::now();
}

// --- Round trip: keys in table order, reals stay reals, integers stay integers.

struct RoundTripCase
{
    const char* name;
    const char* json;
    // A plain function pointer is enough to choose the record type per row, because each
    // instantiation of the roundTrip template has this same signature.
    BillingJson (*roundTrip)(const BillingJson&);
};

template <class Record>
BillingJson roundTrip(const BillingJson& json)
{
    return Record::fromJson(json).toJson();
}

// Reals are spelled with a decimal point and times with three or six fraction digits, because the
// written text has to match exactly. The day close figures also agree with each other: 500 + 1800
// + 200 - 10 - 5 - 4.5 gives the expected 2480.5, and the counted 2460.5 is 20 short of it.
const RoundTripCase kRoundTripCases[] = {
    {"collection",
     R"({"id":"c1","date":"2024-05-01T13:45:12.123456","borrowerId":"p7","borrowerName":"Ravi",)"
     R"("amount":12.0,"paymentMode":"upi","note":"part payment"})",
     &roundTrip<BillingCollection>},
    {"supplier payment",
     R"({"id":"s1","date":"2024-05-01T09:00:00.000","supplierId":"p9","supplierName":"Agro Foods",)"
     R"("amount":-20.0,"paymentMode":"cash","note":""})",
     &roundTrip<BillingSupplierPayment>},
    {"expense",
     R"({"id":"e1","date":"2024-05-01T10:00:00.000Z","category":"Rent","title":"May rent",)"
     R"("amount":15000.5,"paymentMode":"upi","note":"landlord"})",
     &roundTrip<BillingExpense>},
    {"day close",
     R"({"id":"d1","businessDate":"2024-05-01T00:00:00.000","closedAt":"2024-05-01T22:15:30.000250",)"
     R"("openingCash":500.0,"expectedClosingCash":2480.5,"countedCash":2460.5,"difference":-20.0,)"
     R"("cashSales":1800.0,"upiSales":950.25,"creditSales":300.0,"cashCollections":200.0,)"
     R"("upiCollections":50.0,"cashPurchasePayments":10.0,"upiPurchasePayments":0.0,)"
     R"("cashSupplierPayments":5.0,"upiSupplierPayments":0.0,"cashExpenses":4.5,"upiExpenses":12.0,)"
     R"("paidBillCount":14,"creditBillCount":2,"purchaseCount":1,"collectionCount":3,)"
     R"("expenseCount":2,"supplierPaymentCount":1,"note":"short 20"})",
     &roundTrip<BillingDayClose>},
    {"open staff shift",
     R"({"id":"sh1","staffName":"Asha","openedAt":"2024-05-01T08:00:00.000","openingCash":1000.0,)"
     R"("closedAt":null,"closingCash":null,"note":""})",
     &roundTrip<BillingStaffShift>},
    {"closed staff shift",
     R"({"id":"sh2","staffName":"Asha","openedAt":"2024-05-01T08:00:00.000","openingCash":1000.0,)"
     R"("closedAt":"2024-05-01T16:00:00.000","closingCash":1500.0,"note":"short 20"})",
     &roundTrip<BillingStaffShift>},
};

TEST(BillingPaymentRecordsTest, RoundTripKeepsKeyOrderAndNumberKinds)
{
    for (const RoundTripCase& row : kRoundTripCases) {
        SCOPED_TRACE(row.name);
        const BillingJson input = parse(row.json);
        // Comparing dumped text is stricter than comparing JSON values: 12.0 and 12 are equal as
        // numbers but differ as text, and a changed key order shows up too.
        EXPECT_EQ(row.roundTrip(input).dump(), input.dump());
    }
}

TEST(BillingPaymentRecordsTest, MissingKeysAreWrittenBackWithEveryKey)
{
    const BillingJson written = BillingDayClose::fromJson(BillingJson::object()).toJson();
    // The 25 keys are the id, two dates, fifteen amounts, six counts and the note. The assert ends
    // the test early if the count is off, before the lookups below, which need their keys to
    // exist.
    ASSERT_EQ(written.size(), 25u);
    EXPECT_TRUE(written["openingCash"].is_number_float());
    EXPECT_TRUE(written["paidBillCount"].is_number_integer());
    EXPECT_EQ(written["note"], "");

    const BillingJson shift = BillingStaffShift::fromJson(BillingJson::object()).toJson();
    ASSERT_EQ(shift.size(), 7u);
    // An open shift writes its closing keys as null instead of leaving them out, so the set of
    // keys is the same for open and closed shifts.
    EXPECT_TRUE(shift["closedAt"].is_null());
    EXPECT_TRUE(shift["closingCash"].is_null());
}

TEST(BillingPaymentRecordsTest, AbsentIdGetsAFreshIdEachRead)
{
    // The same JSON is read twice in a row, so the new id has to differ even when two records are
    // made almost at the same moment.
    const BillingJson json = parse(R"({"amount":5})");
    const std::string first = BillingCollection::fromJson(json).id;
    const std::string second = BillingCollection::fromJson(json).id;
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
    // An id stored as a number counts as present and is kept as its text, so it is not replaced by
    // a new one.
    EXPECT_EQ(BillingDayClose::fromJson(parse(R"({"id":17})")).id, "17");
}

// --- Expense category and title.

struct ExpenseCase
{
    const char* name;
    const char* json;
    const char* category;
    const char* title;
};

// The category is settled first and the title second, since a blank title borrows the finished
// category. With category " Rent " and an empty title, trimming gives Rent, and the title then
// becomes Rent as well. A blank category never borrows from the title; it becomes Other.
const ExpenseCase kExpenseCases[] = {
    {"neither category nor title reads as Other", R"({})", "Other", "Other"},
    {"null category and title read as Other", R"({"category":null,"title":null})", "Other", "Other"},
    {"category is trimmed and empty title takes it", R"({"category":" Rent ","title":""})", "Rent", "Rent"},
    {"blank title takes the category", R"({"category":"Rent","title":"   "})", "Rent", "Rent"},
    {"title is trimmed and kept", R"({"title":" Tea "})", "Other", "Tea"},
    {"blank category falls back even with a title", R"({"category":"  ","title":"Tea"})", "Other", "Tea"},
    {"numbers read as their text", R"({"category":5,"title":2.5})", "5", "2.5"},
};

TEST(BillingPaymentRecordsTest, ExpenseCategoryAndTitle)
{
    for (const ExpenseCase& row : kExpenseCases) {
        SCOPED_TRACE(row.name);
        const BillingExpense expense = BillingExpense::fromJson(parse(row.json));
        EXPECT_EQ(expense.category, row.category);
        EXPECT_EQ(expense.title, row.title);
    }
    // A record made in code must start with the same texts as one read from an empty object.
    const BillingExpense fresh{};
    EXPECT_EQ(fresh.category, "Other");
    EXPECT_EQ(fresh.title, "Other");
}

// --- Payment mode and unclamped amounts, alike for the three payment types.

struct PaymentCase
{
    const char* name;
    const char* json;
    const char* paymentMode;
    double amount;
};

// Only the exact text upi is kept as upi. There is no trimming and no case folding here, unlike
// the expense category, so " upi" and "UPI" both end up as cash.
const PaymentCase kPaymentCases[] = {
    {"cheque reads as cash", R"({"paymentMode":"cheque","amount":10})", "cash", 10},
    {"upper-case UPI reads as cash", R"({"paymentMode":"UPI","amount":10})", "cash", 10},
    {"padded upi reads as cash", R"({"paymentMode":" upi","amount":10})", "cash", 10},
    {"upi is kept", R"({"paymentMode":"upi","amount":10})", "upi", 10},
    {"missing mode reads as cash", R"({})", "cash", 0},
    {"negative amount stays negative", R"({"amount":-20})", "cash", -20},
    {"numeric text amount", R"({"amount":"12.50"})", "cash", 12.5},
    {"unreadable amount gives 0", R"({"amount":"abc"})", "cash", 0},
};

TEST(BillingPaymentRecordsTest, PaymentModeAndAmount)
{
    for (const PaymentCase& row : kPaymentCases) {
        SCOPED_TRACE(row.name);
        // One JSON value feeds all three readers, so a rule changed in only one of them fails
        // here. None of them refuses the keys it lacks.
        const BillingJson json = parse(row.json);

        const BillingCollection collection = BillingCollection::fromJson(json);
        EXPECT_EQ(collection.paymentMode, row.paymentMode);
        EXPECT_EQ(collection.amount, row.amount);

        const BillingSupplierPayment payment = BillingSupplierPayment::fromJson(json);
        EXPECT_EQ(payment.paymentMode, row.paymentMode);
        EXPECT_EQ(payment.amount, row.amount);

        const BillingExpense expense = BillingExpense::fromJson(json);
        EXPECT_EQ(expense.paymentMode, row.paymentMode);
        EXPECT_EQ(expense.amount, row.amount);
    }
}

TEST(BillingPaymentRecordsTest, UnreadableMainDateIsThePresentTime)
{
    // One early reading serves all four checks, since it stays a valid lower bound for every later
    // read. The inputs cover a day-first date, a missing key, an empty text and a number, and all
    // of them count as unreadable.
    const BillingDateTime before = BillingDateTime::now();
    EXPECT_TRUE(isPresentTime(BillingCollection::fromJson(parse(R"({"date":"01/05/2024"})")).date, before));
    EXPECT_TRUE(isPresentTime(BillingSupplierPayment::fromJson(parse(R"({})")).date, before));
    EXPECT_TRUE(isPresentTime(BillingExpense::fromJson(parse(R"({"date":""})")).date, before));
    EXPECT_TRUE(isPresentTime(BillingStaffShift::fromJson(parse(R"({"openedAt":7})")).openedAt, before));
}

// --- Day close dates.

struct DayCloseDateCase
{
    const char* name;
    const char* json;
    std::optional<BillingDateTime> businessDate; // none: the present time
    std::optional<BillingDateTime> closedAt;     // none: the business date as read
};

// An empty optional in a row does not mean that the record has no date. It tells the test which
// fallback to expect, as there is no fixed value to write down. In the row with 10:00 UTC, the
// closing time must take over the whole business date, with its time and zone, and not just the
// day.
const DayCloseDateCase kDayCloseDateCases[] = {
    {"both dates kept", R"({"businessDate":"2024-05-01","closedAt":"2024-05-01T22:00:00.000"})",
     BillingDateTime::local(2024, 5, 1), BillingDateTime::local(2024, 5, 1, 22)},
    {"missing closing time reads as the business date", R"({"businessDate":"2024-05-01"})",
     BillingDateTime::local(2024, 5, 1), std::nullopt},
    {"null closing time reads as the business date", R"({"businessDate":"2024-05-01","closedAt":null})",
     BillingDateTime::local(2024, 5, 1), std::nullopt},
    {"unreadable closing time reads as the business date",
     R"({"businessDate":"2024-05-01T10:00:00Z","closedAt":"01/05/2024"})", BillingDateTime::utc(2024, 5, 1, 10),
     std::nullopt},
    {"neither date readable: both the same present moment", R"({"businessDate":"x","closedAt":""})",
     std::nullopt, std::nullopt},
    {"neither date present: both the same present moment", R"({})", std::nullopt, std::nullopt},
};

TEST(BillingPaymentRecordsTest, DayCloseDates)
{
    for (const DayCloseDateCase& row : kDayCloseDateCases) {
        SCOPED_TRACE(row.name);
        // Taken before the read, so that a business date filled in from the clock cannot be
        // earlier than it.
        const BillingDateTime before = BillingDateTime::now();
        const BillingDayClose close = BillingDayClose::fromJson(parse(row.json));
        if (row.businessDate)
            EXPECT_EQ(close.businessDate, *row.businessDate);
        else
            EXPECT_TRUE(isPresentTime(close.businessDate, before));
        // When no closing time was readable, it must equal the business date exactly. If the
        // reader asked the clock once for each field, the two could differ by microseconds and
        // this check would fail.
        EXPECT_EQ(close.closedAt, row.closedAt.value_or(close.businessDate));
    }
    // The default record follows the same rule: both fields start from one and the same moment.
    const BillingDayClose fresh{};
    EXPECT_EQ(fresh.closedAt, fresh.businessDate);
}

// --- Day close counts and amounts.

struct DayCloseCountCase
{
    const char* name;
    // A piece of JSON and not the bare value: 3 is a number, while the same digit inside JSON
    // quotes is a text.
    const char* value;
    std::int64_t expected;
};

const DayCloseCountCase kDayCloseCountCases[] = {
    {"integer", "3", 3},
    {"numeric text", R"("3")", 3},
    {"padded numeric text", R"(" 3 ")", 3},
    {"text with a fraction gives 0", R"("3.0")", 0},
    {"real is truncated", "3.7", 3},
    {"negative real is truncated toward zero", "-3.7", -3},
    {"true gives 0", "true", 0},
    {"null gives 0", "null", 0},
};

TEST(BillingPaymentRecordsTest, DayCloseCounts)
{
    const char* keys[] = {"paidBillCount",   "creditBillCount", "purchaseCount",
                          "collectionCount", "expenseCount",    "supplierPaymentCount"};
    for (const DayCloseCountCase& row : kDayCloseCountCases) {
        SCOPED_TRACE(row.name);
        BillingJson json = BillingJson::object();
        // Every count key gets the same value, so one row checks the rule on all six fields.
        for (const char* key : keys)
            json[key] = parse(row.value);
        const BillingDayClose close = BillingDayClose::fromJson(json);
        EXPECT_EQ(close.paidBillCount, row.expected);
        EXPECT_EQ(close.creditBillCount, row.expected);
        EXPECT_EQ(close.purchaseCount, row.expected);
        EXPECT_EQ(close.collectionCount, row.expected);
        EXPECT_EQ(close.expenseCount, row.expected);
        EXPECT_EQ(close.supplierPaymentCount, row.expected);
    }
}

TEST(BillingPaymentRecordsTest, DayCloseAmountsAreNotClamped)
{
    // The difference is given without counted or expected cash. It still reads as -20.5, which
    // shows that it comes from its own key and is not worked out from the other two, which would
    // give 0.
    const BillingDayClose close = BillingDayClose::fromJson(
        parse(R"({"openingCash":-5,"difference":"-20.5","cashExpenses":"abc","upiSales":1e3})"));
    EXPECT_EQ(close.openingCash, -5);
    EXPECT_EQ(close.difference, -20.5);
    EXPECT_EQ(close.cashExpenses, 0);
    EXPECT_EQ(close.upiSales, 1000);
}

// --- Staff shifts.

struct StaffShiftCase
{
    const char* name;
    const char* json;
    const char* staffName;
    std::optional<BillingDateTime> closedAt;
    // No value and 0 are different results: none means that no closing cash was stored, while 0
    // can come from a stored value that could not be read.
    std::optional<double> closingCash;
};

// The two closing fields are read apart from each other and fall back differently. An unreadable
// closing time gives none, but unreadable closing cash gives 0, so a shift can hold closing cash
// without a closing time.
const StaffShiftCase kStaffShiftCases[] = {
    {"stored open reads back open", R"({"staffName":"Asha","closedAt":null,"closingCash":null})", "Asha",
     std::nullopt, std::nullopt},
    {"missing closing keys read as open", R"({"staffName":"Asha"})", "Asha", std::nullopt, std::nullopt},
    {"closed with 1500 reads back closed", R"({"closedAt":"2024-05-01T16:00:00.000","closingCash":1500})",
     "Staff", BillingDateTime::local(2024, 5, 1, 16), 1500.0},
    {"closing cash as numeric text", R"({"closedAt":"2024-05-01T16:00:00.000","closingCash":"1500.50"})",
     "Staff", BillingDateTime::local(2024, 5, 1, 16), 1500.5},
    {"unreadable closing cash gives 0", R"({"closingCash":"abc"})", "Staff", std::nullopt, 0.0},
    {"unreadable closing time gives none", R"({"closedAt":"soon"})", "Staff", std::nullopt, std::nullopt},
    {"blank staff name reads as Staff", R"({"staffName":"   "})", "Staff", std::nullopt, std::nullopt},
    {"staff name is trimmed", R"({"staffName":" Ravi "})", "Ravi", std::nullopt, std::nullopt},
};

TEST(BillingPaymentRecordsTest, StaffShiftReading)
{
    for (const StaffShiftCase& row : kStaffShiftCases) {
        SCOPED_TRACE(row.name);
        const BillingStaffShift shift = BillingStaffShift::fromJson(parse(row.json));
        EXPECT_EQ(shift.staffName, row.staffName);
        EXPECT_EQ(shift.closedAt, row.closedAt);
        EXPECT_EQ(shift.closingCash, row.closingCash);

        // Whatever was read survives a write and a second read.
        const BillingStaffShift again = BillingStaffShift::fromJson(shift.toJson());
        EXPECT_EQ(again.closedAt, shift.closedAt);
        EXPECT_EQ(again.closingCash, shift.closingCash);
    }
}

TEST(BillingPaymentRecordsTest, CopyWithClosesAShift)
{
    // The note starts as "x" so that the check on the copy can tell a replaced note from a kept
    // one.
    const BillingStaffShift open = BillingStaffShift::fromJson(parse(
        R"({"id":"sh1","staffName":"Asha","openedAt":"2024-05-01T08:00:00.000","openingCash":1000,"note":"x"})"));
    // If the shift were already closed, the checks after the copy would prove nothing, so the test
    // stops here.
    ASSERT_FALSE(open.closedAt);

    const BillingDateTime closingTime = BillingDateTime::local(2024, 5, 1, 16, 30);
    // The copy takes the three closing values by position: time, cash, note. Everything else, such
    // as the id and the opening cash, has to carry over from the open shift.
    const BillingStaffShift closed = open.copyWith(closingTime, 1500.0, "short 20");

    EXPECT_EQ(closed.id, "sh1");
    EXPECT_EQ(closed.staffName, "Asha");
    EXPECT_EQ(closed.openedAt, BillingDateTime::local(2024, 5, 1, 8));
    EXPECT_EQ(closed.openingCash, 1000);
    EXPECT_EQ(closed.closedAt, closingTime);
    EXPECT_EQ(closed.closingCash, 1500.0);
    EXPECT_EQ(closed.note, "short 20");
    // The original stays as it was.
    EXPECT_FALSE(open.closedAt);
    EXPECT_FALSE(open.closingCash);
    EXPECT_EQ(open.note, "x");
}

} // namespace

} // namespace billing_payment_records_test
