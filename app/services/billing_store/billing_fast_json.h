#pragma once

// A second way to read a record's JSON text, for the store's load: the text is
// parsed by simdjson into one reused tape instead of a tree of nodes, and the
// records' own readers run over it (they are written once, for both views).
// Internal to the billing store library; its tests and benchmark use it.

#include "services/billing_store/billing_bill_records.h"
#include "services/billing_store/billing_catalogue_records.h"
#include "services/billing_store/billing_payment_records.h"
#include "services/billing_store/billing_purchase_records.h"

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace billing_store_service {

// One value of a parsed text, or null (a missing key reads as null, as with
// BillingJson). Valid while the FastJsonParser that made it parses nothing
// else.
class FastJson
{
public:
    FastJson() = default;
    explicit FastJson(simdjson::dom::element element) : element_(element), present_(true) {}

    bool present() const { return present_; }
    simdjson::dom::element_type type() const
    {
        return present_ ? element_.type() : simdjson::dom::element_type::NULL_VALUE;
    }
    bool is_null() const { return type() == simdjson::dom::element_type::NULL_VALUE; }
    bool is_object() const { return type() == simdjson::dom::element_type::OBJECT; }
    bool is_array() const { return type() == simdjson::dom::element_type::ARRAY; }
    const simdjson::dom::element& element() const { return element_; }

    class iterator
    {
    public:
        explicit iterator(simdjson::dom::array::iterator at) : at_(at) {}
        FastJson operator*() const { return FastJson(*at_); }
        iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator!=(const iterator& other) const { return at_ != other.at_; }

    private:
        simdjson::dom::array::iterator at_;
    };
    // An array's elements; only for an array.
    std::size_t size() const { return array().size(); }
    iterator begin() const { return iterator(array().begin()); }
    iterator end() const { return iterator(array().end()); }

private:
    simdjson::dom::array array() const { return element_.get_array().value_unsafe(); }

    simdjson::dom::element element_{};
    bool present_ = false;
};

// Counts the texts parsed on this thread, so a value's position in the
// parser's buffers tells which text it belongs to.
std::uint64_t fastJsonParseCount();

// Parses texts one after another into the same buffers; one per thread.
class FastJsonParser
{
public:
    FastJsonParser();
    // The text's value, or none for text this view does not take: text that
    // is not JSON, and JSON whose reading could differ from BillingJson's
    // (integers beyond 64 bits, deep nesting, lone surrogates...). The
    // caller reads such text the reference way, which decides.
    std::optional<FastJson> parse(std::string_view text);

private:
    simdjson::dom::parser parser_;
};

// Each record from its parsed JSON object, exactly as T::fromJson reads the
// same text.
void readRecord(const FastJson& json, BillingProduct& record);
void readRecord(const FastJson& json, BillingParty& record);
void readRecord(const FastJson& json, BillingBill& record);
void readRecord(const FastJson& json, BillingSalesReturn& record);
void readRecord(const FastJson& json, BillingDraft& record);
void readRecord(const FastJson& json, BillingPurchase& record);
void readRecord(const FastJson& json, BillingPurchaseReturn& record);
void readRecord(const FastJson& json, BillingCollection& record);
void readRecord(const FastJson& json, BillingExpense& record);
void readRecord(const FastJson& json, BillingSupplierPayment& record);
void readRecord(const FastJson& json, BillingDayClose& record);
void readRecord(const FastJson& json, BillingStaffShift& record);
void readRecord(const FastJson& json, BillingGtcTransfer& record);
void readRecord(const FastJson& json, BillingStockMovement& record);
void readRecord(const FastJson& json, BillingKotCancelLog& record);
void readRecord(const FastJson& json, BillingProductLog& record);
// Sales returns hold bill lines as their exchange.
void readRecord(const FastJson& json, BillingBillItem& record);

} // namespace billing_store_service
