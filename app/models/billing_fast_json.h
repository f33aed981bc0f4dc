#pragma once

// A second way to read a record's JSON text, for the store's load: the text is
// parsed by simdjson into one reused tape instead of a tree of nodes, and the
// records' own readers run over it (they are written once, for both views).
// Internal to the billing store library; its tests and benchmark use it.

#include "models/billing_bill_records.h"
#include "models/billing_catalogue_records.h"
#include "models/billing_payment_records.h"
#include "models/billing_purchase_records.h"

#include <simdjson.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace billing_store_service {

class FastJsonParser;

// One value of a parsed text, or null (a missing key reads as null, as with
// BillingJson). Valid while the FastJsonParser that made it parses nothing
// else.
class FastJson
{
public:
    FastJson() = default;
    FastJson(simdjson::dom::element element, FastJsonParser* parser)
        : element_(element), parser_(parser), present_(true)
    {
    }

    bool present() const { return present_; }
    simdjson::dom::element_type type() const
    {
        return present_ ? element_.type() : simdjson::dom::element_type::NULL_VALUE;
    }
    bool is_null() const { return type() == simdjson::dom::element_type::NULL_VALUE; }
    bool is_object() const { return type() == simdjson::dom::element_type::OBJECT; }
    bool is_array() const { return type() == simdjson::dom::element_type::ARRAY; }
    const simdjson::dom::element& element() const { return element_; }
    // The parser whose text this value is part of; none for a missing value.
    FastJsonParser* parser() const { return parser_; }

    class iterator
    {
    public:
        iterator(simdjson::dom::array::iterator at, FastJsonParser* parser) : at_(at), parser_(parser) {}
        FastJson operator*() const { return FastJson(*at_, parser_); }
        iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator!=(const iterator& other) const { return at_ != other.at_; }

    private:
        simdjson::dom::array::iterator at_;
        FastJsonParser* parser_;
    };
    // An array's elements; only for an array.
    std::size_t size() const { return array().size(); }
    iterator begin() const { return iterator(array().begin(), parser_); }
    iterator end() const { return iterator(array().end(), parser_); }

private:
    simdjson::dom::array array() const { return element_.get_array().value_unsafe(); }

    simdjson::dom::element element_{};
    FastJsonParser* parser_ = nullptr;
    bool present_ = false;
};

// The members of an object being read, gathered once: a record's reader asks
// for each key in turn, nearly in the order they are written, so each is
// found at or just after the one found before.
struct FastJsonObjectMembers
{
    // The text the members were gathered from, by the parser's count, and
    // where the object's first key lies in it.
    std::uint64_t parse = 0;
    const char* firstKey = nullptr;
    std::vector<std::pair<std::string_view, simdjson::dom::element>> members;
    bool repeatedKeys = false;
    std::size_t cursor = 0;
};

// The objects of the record being read: the record, its lines and theirs.
// A record keeps its place while all its lines are read.
struct FastJsonObjectCache
{
    std::array<FastJsonObjectMembers, 16> objects;
    std::array<std::uint64_t, 16> lastUse{};
    std::uint64_t clock = 0;
    // The entry found last: most lookups ask for the same object again.
    std::size_t last = 0;
};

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

    // Texts parsed so far; a value's members are known by it.
    std::uint64_t parseCount() const { return parseCount_; }
    // The members of the objects read lately, for valueAt.
    FastJsonObjectCache& objects() { return objects_; }

private:
    simdjson::dom::parser parser_;
    std::uint64_t parseCount_ = 0;
    FastJsonObjectCache objects_;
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
