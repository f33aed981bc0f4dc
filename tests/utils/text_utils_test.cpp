/*
 * Checks that trim and trimmedView give the same result for every row of one table, and that the
 * case-blind comparison folds ASCII letters and nothing else.
 */
#include "utils/text_utils.h"

#include <gtest/gtest.h>

namespace text_utils_test {

TEST(TextUtils, TrimmedViewMatchesTrim)
{
    // A no-break space is the byte pair C2 A0, so blanks must be matched whole: C2 alone is not
    // one and has to survive.
    struct Case
    {
        const char* name;
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"nothing to trim", "Tea", "Tea"},
        {"ASCII blanks both ends", " \t Tea cup \r\n", "Tea cup"},
        {"no-break space and byte-order mark", "\xEF\xBB\xBF\xC2\xA0Tea\xC2\xA0", "Tea"},
        {"only blanks", " \xC2\xA0 ", ""},
        {"empty", "", ""},
        {"a lone lead byte stays", "\xC2", "\xC2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_utils::trimmedView(c.text), c.trimmed) << c.name;
        EXPECT_EQ(text_utils::trim(c.text), c.trimmed) << c.name;
    }
}

TEST(TextUtils, EqualsIgnoringAsciiCaseFoldsOnlyAToZ)
{
    EXPECT_TRUE(text_utils::equalsIgnoringAsciiCase("Basmati RICE", "basmati rice"));
    EXPECT_TRUE(text_utils::equalsIgnoringAsciiCase("", ""));
    EXPECT_FALSE(text_utils::equalsIgnoringAsciiCase("rice", "rice "));
    EXPECT_FALSE(text_utils::equalsIgnoringAsciiCase("[", "{")); // differ by the case bit, not letters
    // The second bytes, 84 and A4, differ by 0x20 just as A and a do.
    EXPECT_FALSE(text_utils::equalsIgnoringAsciiCase("\xC3\x84", "\xC3\xA4")); // Ä and ä stay apart
}

} // namespace text_utils_test
