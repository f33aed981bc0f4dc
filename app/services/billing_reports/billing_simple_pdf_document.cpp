/*
 * Turns lines of text into a PDF file held in one string. build() gets its pages from paginate(),
 * which cuts each line with wrap() after pdfText() has reduced it to printable ASCII, and
 * pageContent() turns each page into drawing commands. Objects are numbered by their place in a
 * list, so the order in which build() adds them must agree with the references it writes.
 */
#include "services/billing_reports/billing_simple_pdf_document.h"

#include <cstdio>

namespace billing_reports_detail {

std::string SimplePdfDocument::pdfText(std::string_view text)
{
    std::string cleaned;
    cleaned.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // A character of another script is several bytes, each replaced here;
        // the collapse below leaves one space for it all the same.
        const char kept = code < 32 || code > 126 ? ' ' : c;
        // A leading space passes this test while nothing is kept yet, so an indent of four spaces
        // shrinks to one.
        if (kept == ' ' && !cleaned.empty() && cleaned.back() == ' ')
            continue;
        cleaned.push_back(kept);
    }
    while (!cleaned.empty() && cleaned.back() == ' ')
        cleaned.pop_back();
    return cleaned;
}

std::vector<std::string> SimplePdfDocument::wrap(std::string_view line)
{
    const std::string cleaned = pdfText(line);
    std::string_view rest = cleaned;
    std::vector<std::string> printed;
    while (rest.size() > kMaxLineLength) {
        // The search includes index 92, so a space right after 92 characters still gives a full
        // line.
        std::size_t cut = rest.rfind(' ', kMaxLineLength);
        // A cut at 0 would print an empty line, so the word itself is cut: 200 letters without a
        // space give 92, 92 and 16.
        if (cut == std::string_view::npos || cut == 0)
            cut = kMaxLineLength;
        printed.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
    }
    // An empty line comes straight here and prints as one blank line.
    printed.emplace_back(rest);
    return printed;
}

std::vector<std::vector<std::string>> SimplePdfDocument::paginate(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return {{"No report data"}};
    std::vector<std::vector<std::string>> pages;
    for (const std::string& line : lines) {
        for (std::string& printed : wrap(line)) {
            // Printed lines are counted, not input lines, so a wrapped line may run on to the next
            // page.
            if (pages.empty() || pages.back().size() == kLinesPerPage)
                pages.emplace_back();
            pages.back().push_back(std::move(printed));
        }
    }
    return pages;
}

std::string SimplePdfDocument::pageContent(const std::vector<std::string>& printedLines)
{
    // T* moves down the 14 points set by TL, so the 48th line sits at 800 - 47 × 14 = 142.
    std::string content = "BT\n/F1 11 Tf\n40 800 Td\n14 TL\n";
    for (const std::string& line : printedLines) {
        content += '(';
        for (const char c : pdfText(line)) {
            // These three characters have a meaning inside a PDF string and need a backslash to
            // print as themselves.
            if (c == '\\' || c == '(' || c == ')')
                content += '\\';
            content += c;
        }
        content += ") Tj\nT*\n";
    }
    content += "ET";
    return content;
}

std::string SimplePdfDocument::build() const
{
    const std::vector<std::vector<std::string>> pages = paginate(lines_);
    const std::size_t pageCount = pages.size();

    std::vector<std::string> objects;
    std::string kids;
    for (std::size_t page = 1; page <= pageCount; ++page) {
        if (page > 1)
            kids += ' ';
        // Objects 1 to 3 are the catalog, page tree and font, so page 1 is object 4 with content
        // 5, page 2 is 6 with 7.
        kids += std::to_string(2 * page + 2);
        kids += " 0 R";
    }
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (std::size_t page = 1; page <= pageCount; ++page) {
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
            "/Contents " +
            std::to_string(2 * page + 3) + " 0 R >>");
        const std::string content = pageContent(pages[page - 1]);
        // The length counts the escaping backslashes but not the line breaks next to the stream
        // keywords.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
    }

    std::string file = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    offsets.reserve(objects.size());
    for (std::size_t k = 1; k <= objects.size(); ++k) {
        // Taken before the object is appended, so it points at the object's number; the first is
        // 9, the size of the header.
        offsets.push_back(file.size());
        file += std::to_string(k) + " 0 obj\n" + objects[k - 1] + "\nendobj\n";
    }
    const std::size_t xrefOffset = file.size();
    // One more than the objects, for the free entry 0 that heads the table.
    file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[32];
        // Each entry must be exactly 20 bytes, the space before the line break included, because
        // readers find entries by position.
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
        file += entry;
    }
    file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xrefOffset) + "\n%%EOF";
    return file;
}

} // namespace billing_reports_detail
