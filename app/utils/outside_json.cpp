#include "utils/outside_json.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace outside_json {

namespace {

using Json = nlohmann::ordered_json;

// Builds the value as the parser walks the text (the parser itself keeps
// its own state on the heap, so it never recurses).
class Builder
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Json result;
    std::exception_ptr error;

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return put(Json(value)); }
    bool string(string_t& value) { return put(Json(std::move(value))); }
    bool binary(binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool key(string_t& name)
    {
        pendingKey_ = std::move(name);
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& exception)
    {
        error = std::make_exception_ptr(exception);
        return false;
    }

private:
    // Below this many members a repeated key is found by looking at each.
    static constexpr std::size_t kIndexedFrom = 16;

    using Members = std::deque<std::pair<std::string, Json>>;

    // Positions of an object's members by key: open addressing over the
    // positions, with each key's hash kept beside it. Far cheaper than a
    // node per key when an object has a million of them.
    class KeyIndex
    {
    public:
        bool empty() const { return hashes_.empty(); }

        // The position of `name`, or none after noting it at `position`
        // (which must be the next one).
        std::optional<std::size_t> findOrAdd(const Members& members, std::string_view name, std::size_t position)
        {
            const std::size_t hash = std::hash<std::string_view>{}(name);
            if ((hashes_.size() + 1) * 2 > slots_.size())
                grow();
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
                const std::size_t held = slots_[slot];
                if (held == 0) {
                    slots_[slot] = position + 1;
                    hashes_.push_back(hash);
                    return std::nullopt;
                }
                if (hashes_[held - 1] == hash && members[held - 1].first == name)
                    return held - 1;
            }
        }

    private:
        void grow()
        {
            slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t position = 0; position < hashes_.size(); ++position) {
                std::size_t slot = hashes_[position] & mask;
                while (slots_[slot] != 0)
                    slot = (slot + 1) & mask;
                slots_[slot] = position + 1;
            }
        }

        std::vector<std::size_t> slots_; // position + 1; 0 is free
        std::vector<std::size_t> hashes_; // by position
    };

    struct Open
    {
        // Where the finished container is (an array is filled in place).
        Json* value;
        // An object's members until it closes. A deque keeps every member
        // where it is as more arrive, so an open member's address stays
        // valid.
        Members members;
        KeyIndex keys;
    };

    bool open(Json container)
    {
        if (stack_.size() >= kMaxDepth) {
            error = std::make_exception_ptr(Json::parse_error::create(
                101, 0, "JSON text nested more than " + std::to_string(kMaxDepth) + " levels deep", nullptr));
            return false;
        }
        Json* placed = place(std::move(container));
        stack_.push_back({placed, {}, {}});
        return true;
    }

    bool close()
    {
        Open& top = stack_.back();
        if (top.value->is_object()) {
            // Straight into the ordered object's list, whose own insert would
            // search its keys one by one.
            auto& entries = static_cast<std::vector<Json::object_t::value_type>&>(
                top.value->get_ref<Json::object_t&>());
            entries.reserve(top.members.size());
            for (auto& [name, value] : top.members)
                entries.emplace_back(std::move(name), std::move(value));
        }
        stack_.pop_back();
        return true;
    }

    bool put(Json value)
    {
        place(std::move(value));
        return true;
    }

    // Where the new value goes: the whole result, the end of the open array,
    // or under the pending key of the open object (a repeated key gives its
    // value to the first one's place, as a plain parse does). A pointer to an
    // element stays valid while it is open, because its container grows
    // again only after it has been closed.
    Json* place(Json value)
    {
        if (stack_.empty()) {
            result = std::move(value);
            return &result;
        }
        Open& top = stack_.back();
        if (top.value->is_array()) {
            auto& array = top.value->get_ref<Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        if (top.members.size() < kIndexedFrom) {
            for (auto& [key, member] : top.members) {
                if (key == pendingKey_) {
                    member = std::move(value);
                    return &member;
                }
            }
        } else {
            if (top.keys.empty())
                for (std::size_t position = 0; position < top.members.size(); ++position)
                    top.keys.findOrAdd(top.members, top.members[position].first, position);
            if (const auto known = top.keys.findOrAdd(top.members, pendingKey_, top.members.size())) {
                Json& member = top.members[*known].second;
                member = std::move(value);
                return &member;
            }
        }
        return &top.members.emplace_back(std::move(pendingKey_), std::move(value)).second;
    }

    // A deque, so an open container's members never move (a vector would
    // copy them when it grows: a deque's move may throw).
    std::deque<Open> stack_;
    std::string pendingKey_;
};

} // namespace

Json parse(std::string_view text)
{
    Builder builder;
    const bool accepted = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!accepted) {
        if (builder.error)
            std::rethrow_exception(builder.error);
        throw Json::parse_error::create(101, 0, "unreadable JSON text", nullptr);
    }
    return std::move(builder.result);
}

std::optional<Json> tryParse(std::string_view text)
{
    try {
        return parse(text);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

} // namespace outside_json
