#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelmar_test {

// Reads CSV text the way a spreadsheet does: cells split at commas, rows at
// line feeds (a carriage return before one is dropped), and a cell that
// starts with a double quote runs to the closing quote, with "" standing for
// one quote and commas and line breaks kept inside. The cells come back as
// their text, quotes removed.
inline std::vector<std::vector<std::string>> readCsv(std::string_view text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    bool cellStarted = false;
    const auto endCell = [&] {
        row.push_back(cell);
        cell.clear();
        cellStarted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                cell.push_back(c);
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                cell.push_back('"');
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == '"' && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (c == ',') {
            endCell();
        } else if (c == '\n') {
            if (!cell.empty() && cell.back() == '\r')
                cell.pop_back();
            endCell();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            cell.push_back(c);
            cellStarted = true;
        }
    }
    if (!text.empty()) {
        endCell();
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace pelmar_test
