#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace pelmar_test {

// The lines of a text, split at line feeds; a final line feed ends the last
// line rather than starting an empty one.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

} // namespace pelmar_test
