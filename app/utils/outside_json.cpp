#include "utils/outside_json.h"

#include <exception>
#include <unordered_map>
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
    struct Open
    {
        Json* value;
        // Position of each key in an object; unused for arrays.
        std::unordered_map<std::string, std::size_t> keys;
    };

    bool open(Json container)
    {
        if (stack_.size() >= kMaxDepth) {
            error = std::make_exception_ptr(Json::parse_error::create(
                101, 0, "JSON text nested more than " + std::to_string(kMaxDepth) + " levels deep", nullptr));
            return false;
        }
        Json* placed = place(std::move(container));
        stack_.push_back({placed, {}});
        return true;
    }

    bool close()
    {
        stack_.pop_back();
        return true;
    }

    bool put(Json value)
    {
        place(std::move(value));
        return true;
    }

    // Where the new value goes: the whole result, the end of the open array,
    // or under the pending key of the open object. A pointer to an element
    // stays valid while it is open, because its container grows again only
    // after it has been closed.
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
        auto& object = top.value->get_ref<Json::object_t&>();
        // The ordered object's own insert searches its keys one by one.
        auto& entries = static_cast<std::vector<Json::object_t::value_type>&>(object);
        const auto [known, added] = top.keys.try_emplace(pendingKey_, entries.size());
        if (!added) {
            Json& slot = entries[known->second].second;
            slot = std::move(value);
            return &slot;
        }
        entries.emplace_back(std::move(pendingKey_), std::move(value));
        return &entries.back().second;
    }

    std::vector<Open> stack_;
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
