#include "utils/text_utils.h"

#include <gtest/gtest.h>

TEST(TextUtils, TrimmedViewMatchesTrim)
{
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
