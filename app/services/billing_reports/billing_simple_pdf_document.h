#pragma once

// Internal to the report export: a minimal PDF 1.4 writer for plain text.
// Tests include this header to check its steps.

#include <string>
#include <string_view>
#include <vector>

namespace billing_reports_detail {

// Writes lines of text as A4 pages in Helvetica 11 pt, 48 lines a page, 92
// characters a line, uncompressed. Only printable ASCII is kept, so the file
// is plain ASCII.
class SimplePdfDocument
{
public:
    static constexpr std::size_t kLinesPerPage = 48;
    static constexpr std::size_t kMaxLineLength = 92;

    explicit SimplePdfDocument(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // The whole file.
    std::string build() const;

    // Each character outside printable ASCII becomes a space, runs of spaces
    // one space, and trailing space goes.
    static std::string pdfText(std::string_view text);
    // A line cut into printed lines of at most 92 characters, at the last
    // space that fits when there is one.
    static std::vector<std::string> wrap(std::string_view line);
    // Printed lines in pages of 48; one page "No report data" for no lines.
    static std::vector<std::vector<std::string>> paginate(const std::vector<std::string>& lines);
    // The content stream of one page.
    static std::string pageContent(const std::vector<std::string>& printedLines);

private:
    std::vector<std::string> lines_;
};

} // namespace billing_reports_detail
