/*
 * Checks how outside_json::parse and tryParse treat extreme, ordinary and broken text. Nesting is
 * read up to kMaxDepth and refused beyond it, by a parse_error from parse and an empty result from
 * tryParse. Otherwise nlohmann's own Json::parse is the yardstick: the same dump for readable
 * text, the same message for unreadable text. Two helpers build the very deep and very wide
 * inputs.
 */
#include "utils/outside_json.h"

#include <gtest/gtest.h>

#include <string>

namespace outside_json_test {

using Json = nlohmann::ordered_json;

namespace {

// The depth counts brackets only, not the value inside: nested(2, '[', ']') gives [[1]].
std::string nested(std::size_t depth, char open, char close, const std::string& inner = "1")
{
    return std::string(depth, open) + inner + std::string(depth, close);
}

// {"k0": 0, "k1": 1, ...}
std::string wideObject(std::size_t keys)
{
    std::string text = "{";
    // Sixteen bytes a key is an estimate, not a bound: "k999999":999999 with its comma takes 17,
    // and the string then grows by itself.
    text.reserve(keys * 16);
    for (std::size_t i = 0; i < keys; ++i) {
        if (i)
            text += ',';
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

} // namespace

TEST(OutsideJsonTest, NestingBeyondTheLimitIsRefusedAsUnreadableText)
{
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"arrays 100,000 deep", nested(100'000, '[', ']')},
        {"objects 100,000 deep", [] {
             // Each level opens with five characters, {"a":, so nested(), which repeats a single
             // one, cannot build this text.
             std::string text;
             for (int i = 0; i < 100'000; ++i)
                 text += "{\"a\":";
             return text + "1" + std::string(100'000, '}');
         }()},
        {"a record id inside 7,000 arrays", R"({"products": [{"id": )" + nested(7'000, '[', ']') + "}]}"},
        {"one level past the limit", nested(outside_json::kMaxDepth + 1, '[', ']')},
        // Refused before the end is read: the text need not even be complete.
        {"unterminated", std::string(100'000, '[')},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW((void)outside_json::parse(row.text), Json::parse_error);
        EXPECT_FALSE(outside_json::tryParse(row.text).has_value());
    }
}

TEST(OutsideJsonTest, NestingUpToTheLimitIsRead)
{
    const auto json = outside_json::tryParse(nested(outside_json::kMaxDepth, '[', ']', "\"deep\""));
    ASSERT_TRUE(json);
    const Json* at = &*json;
    // Each step enters one array, so after kMaxDepth steps the pointer rests on the string. Its
    // six characters, quotes included, are the 6 in the dump size below.
    for (std::size_t level = 0; level < outside_json::kMaxDepth; ++level)
        at = &at->at(0);
    EXPECT_EQ(*at, "deep");
    // Copies and text forms of it stay well inside any stack.
    EXPECT_EQ(Json(*json).dump().size(), 2 * outside_json::kMaxDepth + 6);
}

TEST(OutsideJsonTest, AnObjectOfAMillionKeysIsReadInItsOrder)
{
    const auto json = outside_json::tryParse(wideObject(1'000'000));
    ASSERT_TRUE(json);
    ASSERT_EQ(json->size(), 1'000'000u);
    EXPECT_EQ(json->begin().key(), "k0");
    EXPECT_EQ(json->get_ref<const Json::object_t&>().back().first, "k999999");
    EXPECT_EQ(json->at("k500000"), 500000);
}

TEST(OutsideJsonTest, ReadsWhatAPlainParseReads)
{
    const char* texts[] = {
        R"({"b": 1, "a": [true, null, -2, 18446744073709551615, 1.5e3, "x\u00e9"], "c": {}})",
        R"([])",
        R"("text")",
        R"(  42  )",
        // A repeated key: the later value, in the first key's place.
        R"({"a": 1, "b": 2, "a": {"c": 3}})",
        R"({"a": {"x": 1}, "a": [1, 2]})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto json = outside_json::tryParse(text);
        ASSERT_TRUE(json);
        EXPECT_EQ(json->dump(), Json::parse(text).dump());
    }
    // Wide objects find repeated keys through an index of their own.
    std::string wide = wideObject(100);
    // The closing brace becomes a comma so that more members can follow; the appended text brings
    // its own brace. Of the added keys only "new" is new at the top level, so 101 keys remain,
    // with k3 holding "last" in its old place.
    wide.back() = ',';
    wide += R"("k3": "again", "k99": [1], "k3": "last", "new": 1, "k50": {"k50": 2}})";
    EXPECT_EQ(outside_json::parse(wide).dump(), Json::parse(wide).dump());
}

TEST(OutsideJsonTest, UnreadableTextKeepsTheReadersOwnError)
{
    const char* texts[] = {"", "{", "{\"a\" 1}", "[1,]", "{\"a\":\"\xff\"}", "1 2", "nul"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string plain;
        try {
            const Json accepted = Json::parse(text);
            ADD_FAILURE() << accepted.dump();
        } catch (const Json::parse_error& error) {
            plain = error.what();
        }
        // Still empty means the plain parse accepted the text, which leaves no message to compare,
        // so the test stops here.
        ASSERT_FALSE(plain.empty());
        try {
            const Json accepted = outside_json::parse(text);
            ADD_FAILURE() << accepted.dump();
        } catch (const Json::parse_error& error) {
            EXPECT_EQ(std::string(error.what()), plain);
        }
    }
}

} // namespace outside_json_test
