#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace pelmar_test {

// The words of printed rows, in reading order.
inline std::vector<std::string> printedWords(const std::vector<std::string>& rows)
{
    std::vector<std::string> words;
    for (const std::string& row : rows) {
        std::istringstream stream(row);
        std::string word;
        while (stream >> word)
            words.push_back(word);
    }
    return words;
}

// Whether `wanted` stands in the rows word for word, one after the other: an
// item's name and its figures read together, none of them cut.
inline bool readsInOrder(const std::vector<std::string>& rows, const std::vector<std::string>& wanted)
{
    const std::vector<std::string> words = printedWords(rows);
    return std::search(words.begin(), words.end(), wanted.begin(), wanted.end()) != words.end();
}

inline std::string joinedRows(const std::vector<std::string>& rows)
{
    std::string text;
    for (const std::string& row : rows)
        text += "[" + row + "]\n";
    return text;
}

// Every row at most `width` characters (the rows are ISO 8859-1 text or
// plain ASCII, one byte a character).
inline void expectRowsWithin(const std::vector<std::string>& rows, int width, const std::string& what)
{
    for (const std::string& row : rows)
        EXPECT_LE(static_cast<int>(row.size()), width) << what << ": [" << row << "]";
}

} // namespace pelmar_test
