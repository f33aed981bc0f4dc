/*
 * Converts five kinds of money and cash-drawer record between their structs and stored JSON. For
 * each kind one reader template decodes the fields, and both entry points, fromJson for the
 * ordered JSON and readRecord for FastJson, forward to it, so the two parsers cannot come to read
 * a record differently. toJson writes the same keys by hand. A new field therefore has to be added
 * to both the reader and the writer, or it is lost the next time a record is loaded and saved.
 */
#include "models/billing_payment_records.h"

#include "models/billing_fast_json.h"
#include "models/billing_value_readers.h"

#include <utility>

using namespace billing_store_service;

namespace {

// A template because the ordered JSON and FastJson are separate types; valueAt and the read
// helpers have to accept both. Each field of the default-built record is assigned here, so the
// struct's own defaults, such as a date of now, do not decide what a loaded record holds.
template <class Json>
BillingCollection readCollection(const Json& json)
{
    BillingCollection record;
    record.id = readId(valueAt(json, "id"));
    record.date = readDateTime(valueAt(json, "date"));
    record.borrowerId = readText(valueAt(json, "borrowerId"));
    record.borrowerName = readText(valueAt(json, "borrowerName"));
    // Read with readDouble and no lower bound, so a stored correction of -50 stays -50.
    record.amount = readDouble(valueAt(json, "amount"));
    // Supplier payments and expenses use this same mode reader, so a change to the modes it
    // accepts reaches all three kinds of record.
    record.paymentMode = readCollectionMode(valueAt(json, "paymentMode"));
    record.note = readText(valueAt(json, "note"));
    return record;
}

} // namespace

BillingCollection BillingCollection::fromJson(const BillingJson& json)
{
    return readCollection(json);
}

// The record is built completely before it is assigned, so nothing the caller had in it survives,
// and a reader that throws leaves it untouched.
void billing_store_service::readRecord(const FastJson& json, BillingCollection& record)
{
    record = readCollection(json);
}

// The ordered JSON keeps keys in the order they are inserted, so moving these lines changes the
// stored text even though it reads back the same.
BillingJson BillingCollection::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["date"] = date.toIsoString();
    json["borrowerId"] = borrowerId;
    json["borrowerName"] = borrowerName;
    json["amount"] = amount;
    json["paymentMode"] = paymentMode;
    json["note"] = note;
    return json;
}

namespace {

// Follows the collection reader with supplier keys in place of the borrower ones; the amount is
// signed here too.
template <class Json>
BillingSupplierPayment readSupplierPayment(const Json& json)
{
    BillingSupplierPayment record;
    record.id = readId(valueAt(json, "id"));
    record.date = readDateTime(valueAt(json, "date"));
    record.supplierId = readText(valueAt(json, "supplierId"));
    record.supplierName = readText(valueAt(json, "supplierName"));
    record.amount = readDouble(valueAt(json, "amount"));
    record.paymentMode = readCollectionMode(valueAt(json, "paymentMode"));
    record.note = readText(valueAt(json, "note"));
    return record;
}

} // namespace

BillingSupplierPayment BillingSupplierPayment::fromJson(const BillingJson& json)
{
    return readSupplierPayment(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingSupplierPayment& record)
{
    record = readSupplierPayment(json);
}

BillingJson BillingSupplierPayment::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["date"] = date.toIsoString();
    json["supplierId"] = supplierId;
    json["supplierName"] = supplierName;
    json["amount"] = amount;
    json["paymentMode"] = paymentMode;
    json["note"] = note;
    return json;
}

namespace {

template <class Json>
BillingExpense readExpense(const Json& json)
{
    BillingExpense record;
    record.id = readId(valueAt(json, "id"));
    record.date = readDateTime(valueAt(json, "date"));
    // Has to be read before the title, which falls back to it.
    record.category = readNonEmptyString(valueAt(json, "category"), "Other");
    // A category of "Rent" with a blank title gives the title "Rent"; with both blank, both read
    // as "Other".
    record.title = readNonEmptyString(valueAt(json, "title"), record.category);
    record.amount = readDouble(valueAt(json, "amount"));
    record.paymentMode = readCollectionMode(valueAt(json, "paymentMode"));
    record.note = readText(valueAt(json, "note"));
    return record;
}

} // namespace

BillingExpense BillingExpense::fromJson(const BillingJson& json)
{
    return readExpense(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingExpense& record)
{
    record = readExpense(json);
}

// The title is written as resolved, so one that was filled from the category becomes text of its
// own and does not follow a later change of category.
BillingJson BillingExpense::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["date"] = date.toIsoString();
    json["category"] = category;
    json["title"] = title;
    json["amount"] = amount;
    json["paymentMode"] = paymentMode;
    json["note"] = note;
    return json;
}

namespace {

// Takes the figures as they were stored and recomputes none of them, not even the difference from
// counted and expected cash, so a past close keeps what was recorded at the time.
template <class Json>
BillingDayClose readDayClose(const Json& json)
{
    BillingDayClose record;
    record.id = readId(valueAt(json, "id"));
    record.businessDate = readDateTime(valueAt(json, "businessDate"));
    // Needs businessDate to be assigned already. The struct's default for closedAt was copied from
    // the construction-time now, so without this fallback a close for 2024-03-05 with no readable
    // closing time would appear to have been made at loading.
    record.closedAt = readOptionalDateTime(valueAt(json, "closedAt")).value_or(record.businessDate);
    record.openingCash = readDouble(valueAt(json, "openingCash"));
    record.expectedClosingCash = readDouble(valueAt(json, "expectedClosingCash"));
    record.countedCash = readDouble(valueAt(json, "countedCash"));
    record.difference = readDouble(valueAt(json, "difference"));
    record.cashSales = readDouble(valueAt(json, "cashSales"));
    record.upiSales = readDouble(valueAt(json, "upiSales"));
    record.creditSales = readDouble(valueAt(json, "creditSales"));
    record.cashCollections = readDouble(valueAt(json, "cashCollections"));
    record.upiCollections = readDouble(valueAt(json, "upiCollections"));
    record.cashPurchasePayments = readDouble(valueAt(json, "cashPurchasePayments"));
    record.upiPurchasePayments = readDouble(valueAt(json, "upiPurchasePayments"));
    record.cashSupplierPayments = readDouble(valueAt(json, "cashSupplierPayments"));
    record.upiSupplierPayments = readDouble(valueAt(json, "upiSupplierPayments"));
    record.cashExpenses = readDouble(valueAt(json, "cashExpenses"));
    record.upiExpenses = readDouble(valueAt(json, "upiExpenses"));
    // Counts go through readInt and stay integers, which the store's JSON keeps distinct from
    // reals.
    record.paidBillCount = readInt(valueAt(json, "paidBillCount"));
    record.creditBillCount = readInt(valueAt(json, "creditBillCount"));
    record.purchaseCount = readInt(valueAt(json, "purchaseCount"));
    record.collectionCount = readInt(valueAt(json, "collectionCount"));
    record.expenseCount = readInt(valueAt(json, "expenseCount"));
    record.supplierPaymentCount = readInt(valueAt(json, "supplierPaymentCount"));
    record.note = readText(valueAt(json, "note"));
    return record;
}

} // namespace

BillingDayClose BillingDayClose::fromJson(const BillingJson& json)
{
    return readDayClose(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingDayClose& record)
{
    record = readDayClose(json);
}

// closedAt is written in every case, so a closing time that was filled from the business date is
// stored as an ordinary one from then on.
BillingJson BillingDayClose::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["businessDate"] = businessDate.toIsoString();
    json["closedAt"] = closedAt.toIsoString();
    json["openingCash"] = openingCash;
    json["expectedClosingCash"] = expectedClosingCash;
    json["countedCash"] = countedCash;
    json["difference"] = difference;
    json["cashSales"] = cashSales;
    json["upiSales"] = upiSales;
    json["creditSales"] = creditSales;
    json["cashCollections"] = cashCollections;
    json["upiCollections"] = upiCollections;
    json["cashPurchasePayments"] = cashPurchasePayments;
    json["upiPurchasePayments"] = upiPurchasePayments;
    json["cashSupplierPayments"] = cashSupplierPayments;
    json["upiSupplierPayments"] = upiSupplierPayments;
    json["cashExpenses"] = cashExpenses;
    json["upiExpenses"] = upiExpenses;
    json["paidBillCount"] = paidBillCount;
    json["creditBillCount"] = creditBillCount;
    json["purchaseCount"] = purchaseCount;
    json["collectionCount"] = collectionCount;
    json["expenseCount"] = expenseCount;
    json["supplierPaymentCount"] = supplierPaymentCount;
    json["note"] = note;
    return json;
}

namespace {

template <class Json>
BillingStaffShift readStaffShift(const Json& json)
{
    BillingStaffShift record;
    record.id = readId(valueAt(json, "id"));
    record.staffName = readNonEmptyString(valueAt(json, "staffName"), "Staff");
    record.openedAt = readDateTime(valueAt(json, "openedAt"));
    record.openingCash = readDouble(valueAt(json, "openingCash"));
    // No fallback here, unlike the day close: the missing value is itself what marks a shift as
    // open, and a substitute date would close it.
    record.closedAt = readOptionalDateTime(valueAt(json, "closedAt"));
    // Null means still open; any other value, even an unreadable text, means
    // the shift was closed, so it keeps a closing cash (0 when unreadable).
    const auto& closingCash = valueAt(json, "closingCash");
    // A stored 0 passes this test and becomes a counted, empty drawer, which is not the same as no
    // count at all.
    if (!closingCash.is_null())
        record.closingCash = readDouble(closingCash);
    record.note = readText(valueAt(json, "note"));
    return record;
}

} // namespace

BillingStaffShift BillingStaffShift::fromJson(const BillingJson& json)
{
    return readStaffShift(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingStaffShift& record)
{
    record = readStaffShift(json);
}

BillingJson BillingStaffShift::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["staffName"] = staffName;
    json["openedAt"] = openedAt.toIsoString();
    json["openingCash"] = openingCash;
    json["closedAt"] = optionalDateTimeJson(closedAt);
    // Tests whether a value is present, not its size: a count of 0 is written as 0, while none
    // becomes an explicit null, which the reader turns back into none.
    json["closingCash"] = closingCash ? BillingJson(*closingCash) : BillingJson();
    json["note"] = note;
    return json;
}

// All three arguments replace the old values, so passing none clears a closing field instead of
// keeping it. To change the note alone, pass the current closedAt and closingCash along with it.
BillingStaffShift BillingStaffShift::copyWith(std::optional<BillingDateTime> newClosedAt,
                                              std::optional<double> newClosingCash, std::string newNote) const
{
    BillingStaffShift copy = *this;
    copy.closedAt = newClosedAt;
    copy.closingCash = newClosingCash;
    copy.note = std::move(newNote);
    return copy;
}
