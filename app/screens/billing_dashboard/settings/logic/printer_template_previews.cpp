/*
 * Builds the plain text previews of the printer settings and maps a design kind to its layout
 * field and its texts. templatePreviewText chooses by receipt style: the bill layout's object
 * count for "designer", the user's own text for "custom", and otherwise a sample bill drawn from
 * the switches. layoutOf is the shared lookup from kind to field, used here to read layouts and by
 * PrinterSectionState to replace them. The functions keep no state and store nothing, so a preview
 * follows whatever settings value it is given.
 */
#include "screens/billing_dashboard/settings/logic/printer_template_previews.h"

#include "screens/billing_dashboard/shared/logic/billing_printer_settings.h"
#include "services/print_design/billing_print_design_template.h"
#include "services/printer_service/receipt_text_kit.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace printer_settings {

namespace {

// In the order of BillingPrintDesignLayouts::Kind.
constexpr std::array<DesignKindTexts, 8> kKindTexts = {{
    {"", "Visual bill template", "Open Designer to move text, fields, images, lines, boxes and the item table.", true},
    {"Estimate template", "Visual estimate template",
     "Open Designer to control estimate layout independently from final bill.", true},
    {"Return / exchange template", "Visual return/exchange template",
     "Open Designer to control return items, exchange items, totals and settlement separately.", true},
    {"Stock report template", "Visual stock report template",
     "Open Designer to place the report title, date range, item count, stock table, footer and separators.", false},
    {"KOT template", "Visual KOT template", "Open Designer to control KOT header, slot, date/time and item rows.",
     true},
    {"GTC template", "Visual GTC template", "Open Designer to control transfer ID, stock movement rows and total out.",
     true},
    // Billing tokens print from this layout in the designer style, their QR
    // code drawn on the page by the layout's QR object.
    {"Token receipt template", "Visual token receipt template",
     "Open Designer to control token header, token id, date/time, total and token items table. The QR object "
     "prints the token's QR code on the designed page.",
     true},
    {"Token summary template", "Visual token summary template",
     "Open Designer to control summary title, date/time, totals and token summary rows.", true},
}};

// A set width is held between 24 and 56: 10 becomes 24 and 80 becomes 56. Zero or less takes the
// paper's own width. The result is thus at least 24, which cutLine and previewTwoColumns rely on
// when they subtract from it.
int previewWidth(const BillingPrinterSettings& settings)
{
    if (settings.lineWidthChars >= 1)
        return std::clamp(settings.lineWidthChars, 24, 56);
    return settings.paperSize == "80mm" ? 42 : 32;
}

// The separator goes in once `out` has text, so empty parts at the start leave no mark. An empty
// list gives an empty string, as when both the bill number and the slot label are off.
std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty())
            out += separator;
        out += part;
    }
    return out;
}

// A line longer than the width keeps one column free, as printed receipts do.
std::string cutLine(const std::string& line, int width)
{
    // Counts UTF-16 units, not bytes, so a letter that takes several bytes in UTF-8 is not counted
    // several times. At width 32 a line of 32 units stays whole. The sample row with every column,
    // "1 | Sample Product | 2 | 50 | 100", has 33 and is cut to 31, ending in "| 1".
    if (static_cast<int>(utf16_text::unitLength(line)) <= width)
        return line;
    return utf16_text::leftUnits(line, static_cast<std::size_t>(width - 1));
}

// Draws one invented sale, 2 at 50 making 100, so that a switch in the settings shows up as a line
// or column that comes or goes. Lines are collected first and cut to the width at the end, so the
// sections need not watch their own length.
std::string sampleBillPreview(const BillingPrinterSettings& s)
{
    const int width = previewWidth(s);
    const std::string product = s.uppercaseItemNames ? "SAMPLE PRODUCT" : "Sample Product";
    const std::string shopName = text_utils::trim(s.shopName);
    const std::string shopLine = shopName.empty() ? "PELMAR STORE" : utf16_text::toUpperUtf8(shopName);
    const std::string rule = printer_detail::separatorLine(width);
    std::vector<std::string> meta;
    if (s.showBillNumber)
        meta.push_back("#1024");
    if (s.showSlotLabel)
        meta.push_back("Table1");

    std::vector<std::string> lines;
    lines.push_back(printer_detail::fitReceiptText(shopLine, width));
    lines.push_back(rule);
    lines.push_back(previewTwoColumns("PAID BILL", joined(meta, " "), width));
    if (s.showBillDateTime)
        lines.push_back("05/06/2026 10:25");
    if (s.showPartyName)
        lines.push_back("Party: Customer Name");
    lines.push_back(rule);
    // The classic style puts the product on its own line with the amounts below it; the others
    // share the table branch.
    if (s.templateStyle == "classic") {
        lines.push_back(product);
        std::vector<std::string> amounts = {"Qty 2"};
        if (s.showItemRate)
            amounts.push_back("Rate 50");
        if (s.showItemTotal)
            amounts.push_back("Amt 100");
        lines.push_back(joined(amounts, "  "));
    } else {
        // Header and row grow side by side, and each switch adds to both or to neither. Adding to
        // just one would shift the columns against their titles.
        std::vector<std::string> header;
        std::vector<std::string> row;
        if (s.showItemSerial) {
            header.push_back("#");
            row.push_back("1");
        }
        header.insert(header.end(), {"Item", "Qty"});
        row.insert(row.end(), {product, "2"});
        if (s.showItemRate) {
            header.push_back("Rate");
            row.push_back("50");
        }
        if (s.showItemTotal) {
            header.push_back("Total");
            row.push_back("100");
        }
        lines.push_back(joined(header, " | "));
        lines.push_back(joined(row, " | "));
        if (s.templateStyle == "detailed")
            lines.push_back("  HSN 2106 | GST/VAT 5%");
    }
    lines.push_back(rule);
    lines.push_back(previewTwoColumns("TOTAL", "100", width));
    if (s.showPaymentStatus)
        lines.push_back("PAID CASH");
    const std::string footer = text_utils::trim(s.footerText);
    lines.push_back(printer_detail::fitReceiptText(footer.empty() ? "Thank you" : footer, width));

    std::vector<std::string> cut;
    cut.reserve(lines.size());
    for (const std::string& line : lines)
        cut.push_back(cutLine(line, width));
    return joined(cut, "\n");
}

} // namespace

// Indexes the table by the kind's number without a bounds check. A new kind needs its row at the
// matching place, or this reads the wrong texts or past the end.
const DesignKindTexts& designKindTexts(DesignKind kind)
{
    return kKindTexts[static_cast<std::size_t>(kind)];
}

namespace {

// One lookup for const and mutable settings.
template <class Settings>
auto& layoutField(Settings& settings, DesignKind kind)
{
    // There is no default case, so a compiler that checks enum switches can point out a kind that
    // was not handled. tokenSummary breaks to the return below, which gives the function a result
    // on every path.
    switch (kind) {
    case DesignKind::billReceipt:
        return settings.designerReceiptTemplate;
    case DesignKind::estimate:
        return settings.estimateReceiptTemplate;
    case DesignKind::salesReturn:
        return settings.salesReturnTemplate;
    case DesignKind::stockReport:
        return settings.stockReportTemplate;
    case DesignKind::kot:
        return settings.kotTemplate;
    case DesignKind::gtc:
        return settings.gtcTemplate;
    case DesignKind::tokenReceipt:
        return settings.tokenReceiptTemplate;
    case DesignKind::tokenSummary:
        break;
    }
    return settings.tokenSummaryTemplate;
}

} // namespace

const std::string& layoutOf(const BillingPrinterSettings& settings, DesignKind kind)
{
    return layoutField(settings, kind);
}

std::string& layoutOf(BillingPrinterSettings& settings, DesignKind kind)
{
    return layoutField(settings, kind);
}

// A layout whose "elements" is missing or not an array counts as 0 objects. With three elements
// the middle line reads "3 positioned objects", followed by a blank line.
std::string kindPreviewText(DesignKind kind, std::string_view layoutText)
{
    const BillingPrintDesignTemplate::Json layout = BillingPrintDesignTemplate::decode(layoutText);
    const auto elements = layout.find("elements");
    const std::size_t count = elements != layout.end() && elements->is_array() ? elements->size() : 0;
    const DesignKindTexts& texts = designKindTexts(kind);
    return std::string(texts.previewFirstLine) + "\n" + std::to_string(count) + " positioned objects\n\n" +
           std::string(texts.previewLastLine);
}

std::string kindPreviewText(const BillingPrinterSettings& settings, DesignKind kind)
{
    return kindPreviewText(kind, layoutOf(settings, kind));
}

std::string templatePreviewText(const BillingPrinterSettings& settings)
{
    if (settings.templateStyle == "designer")
        return kindPreviewText(settings, DesignKind::billReceipt);
    if (settings.templateStyle == "custom") {
        // Only the end is trimmed, since spaces at the start of a template line can be deliberate
        // alignment. A template of nothing but blanks falls back to the built-in one.
        const std::string kept = text_utils::trimRight(settings.customReceiptTemplate);
        return kept.empty() ? text_utils::trimRight(BillingPrintProfile::defaultCustomReceiptTemplate()) : kept;
    }
    return sampleBillPreview(settings);
}

// Puts `left` at the start and `right` at the end of one line, shortening `left` when both do not
// fit. `width` must be at least 1, as std::clamp needs its lower bound not above its upper one.
// For "TOTAL" and "100" at 32, room is 28, the gap is 24 and the line is 5 + 24 + 3 = 32 units.
std::string previewTwoColumns(std::string_view left, std::string_view right, int width)
{
    const std::string rightPart = printer_detail::fitReceiptText(right, width);
    const int rightLength = static_cast<int>(utf16_text::unitLength(rightPart));
    // The 1 taken off keeps a space free between the parts. If `right` fills all 32 columns, room
    // and gap are both raised to 1 and the line can reach 34 units; sampleBillPreview then
    // shortens it with cutLine.
    const int room = std::clamp(width - rightLength - 1, 1, width);
    std::string leftPart = printer_detail::fitReceiptText(left, width);
    if (static_cast<int>(utf16_text::unitLength(leftPart)) > room)
        leftPart = utf16_text::leftUnits(leftPart, static_cast<std::size_t>(room));
    const int gap =
        std::clamp(width - static_cast<int>(utf16_text::unitLength(leftPart)) - rightLength, 1, width);
    return leftPart + std::string(static_cast<std::size_t>(gap), ' ') + rightPart;
}

} // namespace printer_settings
