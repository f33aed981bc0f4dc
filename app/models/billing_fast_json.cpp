#include "models/billing_fast_json.h"

namespace billing_store_service {

namespace {

// Far below the reference reader's limit, far above what the program writes:
// anything deeper goes the reference way, which refuses or reads it.
constexpr std::size_t kMaxDepth = 64;

} // namespace

FastJsonParser::FastJsonParser()
{
    if (parser_.allocate(64 * 1024, kMaxDepth) != simdjson::SUCCESS)
        throw std::bad_alloc();
}

std::optional<FastJson> FastJsonParser::parse(std::string_view text)
{
    ++parseCount_;
    simdjson::dom::element root;
    // Row text has no padding after it, so the parser copies it into its own
    // padded buffer first.
    if (parser_.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return FastJson(root, this);
}

} // namespace billing_store_service
