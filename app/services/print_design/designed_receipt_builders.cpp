/*
 * Builds the printable page JSON for bills, estimates, sales returns, KOTs, GTC transfers, token
 * receipts, token summaries and stock reports. Each builder turns its document into table rows and
 * a placeholder map, hands the rows with a decoded layout to a PageAssembler, walks the layout and
 * writes the page. Rows must follow the column order that tableColumns gives for their type. The
 * bill builder does more: after the walk it repeats line elements for each item and may add a QR
 * block, so those steps depend on the shifts and the height the walk has left behind.
 */
#include "services/print_design/designed_receipt_builders.h"

#include "models/billing_bill_records.h"
#include "models/billing_catalogue_records.h"
#include "models/billing_purchase_records.h"
#include "models/billing_value_sets.h"
#include "services/billing_tax/billing_tax_service.h"
#include "services/billing_tax/billing_tax_summary.h"
#include "services/print_design/billing_print_design_template.h"
#include "services/print_design/design_page_assembly.h"
#include "services/print_design/designed_receipt_values.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>

namespace {

using design_page_assembly::PageAssembler;
using design_page_assembly::PlaceholderMap;
using design_page_assembly::TableContent;
using Json = BillingPrintDesignTemplate::Json;
using Kind = BillingPrintDesignLayouts::Kind;
namespace values = designed_receipt_values;

// Footer of the stock report, which does not use the profile's footer text.
constexpr std::string_view kPoweredByLine = "Powered by Pelmar Billing | Android + PC";


// A missing QR text and one that trims to nothing both come out empty, so callers need a single
// test for "no QR".
std::string qrValue(const std::optional<std::string>& qrText)
{
    return qrText ? text_utils::trim(*qrText) : std::string();
}

// `kind` selects the built-in layout to fall back on, so it has to match the document being built.
Json layoutOf(std::string_view text, Kind kind)
{
    return BillingPrintDesignTemplate::decode(text, BillingPrintDesignLayouts::builtIn(kind));
}

// Quantities, rates and amounts in the builders below share this format, so a change here alters
// money as well as counts.
std::string compact(double value)
{
    return values::formatBillingQuantity(value);
}

// One table type's columns and the document's rows for it.
TableContent table(std::string_view type, std::vector<std::vector<std::string>> rows)
{
    // The type name links three things: the layout element it replaces, the columns looked up here
    // and the rows. A name tableColumns does not know yields no columns, and so no cells.
    return {std::string(type), design_page_assembly::tableColumns(type), std::move(rows)};
}

// Gives empty text for a blank footer, which the sales return relies on to choose its default.
std::string plainFooter(const DesignedReceiptProfile& profile)
{
    return text_utils::trim(profile.footerText);
}

} // namespace

// Supports two ways of listing items, which a layout may use side by side: an itemsTable element
// that the walk expands, or elements marked "billItems" that are repeated once for each line after
// the walk.
std::string DesignedReceiptBuilders::buildBillingReceiptJson(const BillingBill& bill,
                                                             const DesignedReceiptProfile& profile,
                                                             const std::optional<std::string>& qrText,
                                                             std::string_view slotLabel, std::string_view storeLabel,
                                                             std::string_view layoutText, std::string_view title)
{
    const Kind kind = bill.status == BillingBillStatus::estimate ? Kind::estimate : Kind::billReceipt;
    Json layout = layoutOf(layoutText, kind);
    const std::string qr = qrValue(qrText);

    PlaceholderMap tokens = values::billPlaceholders(bill, profile, slotLabel, storeLabel, title);
    // Added at the end, and the first of two equal keys counts, so an entry of this name already
    // in the map would win.
    tokens.emplace_back("qr_data", qr);

    std::vector<std::vector<std::string>> rows;
    for (std::size_t k = 0; k < bill.items.size(); ++k) {
        const PlaceholderMap item = values::billItemPlaceholders(bill.items[k], k, profile);
        // Cells are picked by position, in the order item, quantity, rate, amount. The order of
        // entries in billItemPlaceholders is therefore part of its contract: inserting or moving
        // one there changes what these columns print.
        rows.push_back({item[1].second, item[2].second, item[4].second, item[5].second});
    }

    // One pass gathers what the later steps need. The first items area counts and further ones are
    // ignored, while a QR element anywhere, even a repeated one, suppresses the added QR block.
    bool hasQrElement = false;
    const Json* area = nullptr;
    std::vector<Json> repeats;
    for (const Json& each : layout["elements"]) {
        const std::string type = each["type"].get<std::string>();
        hasQrElement = hasQrElement || type == "qrcode";
        if (type == "billItemsArea" && area == nullptr)
            area = &each;
        if (each["repeatMode"] == "billItems")
            repeats.push_back(each);
    }

    // The layout is copied here, not moved, because `area` still points into it.
    PageAssembler page(layout, 24, 24, {table("itemsTable", rows)});
    // The area is only a guide for spacing and the marked elements are templates, so neither may
    // appear on the page as it stands.
    page.walk(tokens, [](const Json& element) {
        return element["type"] == "billItemsArea" || element["repeatMode"] == "billItems";
    });

    // The area supplies the distance between lines; without one, the marked elements are not
    // printed.
    if (area != nullptr && !repeats.empty()) {
        const double rowHeight = (*area)["rowHeight"].get<double>();
        for (std::size_t j = 0; j < bill.items.size(); ++j) {
            // Item values replace document values of the same key for this line, and other
            // document placeholders still work inside a repeated element. `tokens` itself is
            // unchanged, so nothing carries over to the next line.
            const PlaceholderMap lineTokens = design_page_assembly::overlay(tokens, values::billItemPlaceholders(bill.items[j], j, profile));
            for (const Json& repeat : repeats) {
                Json copy = repeat;
                // The copy is now one fixed element of the finished page, so the repeat mark is
                // dropped.
                copy.erase("repeatMode");
                const double y0 = repeat["y"].get<double>();
                // Each element keeps its own layout position and moves down by whole rows. With y0
                // 120, a row height of 18 and no shift, the third line (j = 2) lands at 156. The
                // shift is looked up with y0 because shiftFor expects layout coordinates.
                const double y = y0 + page.shiftFor(y0) + static_cast<double>(j) * rowHeight;
                copy["y"] = y;
                const std::string type = copy["type"].get<std::string>();
                if (type == "text" || type == "field" || type == "qrcode")
                    copy["text"] = design_page_assembly::fillPlaceholders(copy["text"].get<std::string>(), lineTokens);
                // The 24 matches the element margin given to the assembler above, so repeated
                // elements leave the same space below them as walked ones.
                page.raiseHeight(y + copy["h"].get<double>() + 24);
                page.append(std::move(copy));
            }
        }
    }

    // Runs after the items are placed, since the block starts at the height they have reached.
    if (!qr.empty() && !hasQrElement) {
        const double width = page.pageWidth();
        // About a third of the page width, capped at 124: a width of 300 gives 102, a width of 400
        // would give 136 and gets 124.
        const double side = std::min(0.34 * width, 124.0);
        // Read before the block raises the height, as the code, the caption and the new height are
        // all measured from it. With top 500 and side 102, the code starts at 508, the caption
        // runs from 618 to 638 and the page ends at 644.
        const double top = page.runningHeight();
        Json code = Json::object();
        code["type"] = "qrcode";
        code["x"] = (width - side) / 2;
        code["y"] = top + 8;
        code["w"] = side;
        code["h"] = side;
        code["text"] = qr;
        page.append(std::move(code));
        page.append(PageAssembler::textCell(16, top + 8 + side + 8, width - 32, 20, "Scan to pay", 10, "center", true,
                                            "#111820"));
        page.raiseHeight(top + 8 + side + 34);
    }
    return page.write();
}

// Handles plain returns and exchanges with one layout; for a plain return the exchange elements
// are left out during the walk.
std::string DesignedReceiptBuilders::buildSalesReturnJson(const DesignedReceiptProfile& profile,
                                                          const BillingSalesReturn& salesReturn,
                                                          std::string_view storeLabel)
{
    // The amount is computed from quantity and rate, so returned and exchanged lines show their
    // product, whatever total the record holds.
    const auto lineValues = [](const std::string& name, double quantity, double rate) {
        return std::vector<std::string>{name, compact(quantity), compact(rate), compact(quantity * rate)};
    };
    std::vector<std::vector<std::string>> returned;
    for (const BillingSalesReturnItem& line : salesReturn.items)
        returned.push_back(lineValues(line.productName, line.quantity, line.rate));
    std::vector<std::vector<std::string>> exchanged;
    for (const BillingBillItem& line : salesReturn.exchangeItems)
        exchanged.push_back(lineValues(line.productName, line.quantity, line.rate));

    // The print shows at most the first 8 characters of the id; a shorter id is kept whole.
    std::string returnId = salesReturn.id.size() > 8 ? salesReturn.id.substr(0, 8) : salesReturn.id;
    // Rounding comes before the comparison with zero, so a tiny floating-point remainder does not
    // hide an even exchange. The sign is dropped when printing: a difference of -120 shows as the
    // amount 120.
    const double difference = money_rounding::roundMoney(salesReturn.netExchangeDifference());
    // Optional texts such as the party are entered as empty strings and not left out, because a
    // key missing from the map would print as "{party}".
    const PlaceholderMap tokens = {
        {"shop_name", values::shopNameOr(profile.shopName, storeLabel)},
        {"address", text_utils::trim(profile.address)},
        {"mobile", text_utils::trim(profile.mobile)},
        {"title", salesReturn.isExchange() ? "SALES EXCHANGE" : "SALES RETURN"},
        {"return_id", text_utils::toUpperAscii(returnId)},
        {"bill_no", std::to_string(salesReturn.originalBillNumber)},
        {"date", values::formatReceiptDate(salesReturn.date)},
        {"time", values::formatReceiptTime(salesReturn.date)},
        {"party", salesReturn.partyName ? text_utils::trim(*salesReturn.partyName) : std::string()},
        {"return_total", compact(salesReturn.total)},
        {"exchange_total", compact(salesReturn.exchangeTotal)},
        {"difference_label", difference == 0 ? std::string("EVEN") : compact(std::fabs(difference))},
        {"payment_status", values::salesReturnStatusForPrint(salesReturn)},
        {"footer", plainFooter(profile).empty() ? std::string("Thank you") : plainFooter(profile)},
    };

    // Both tables are passed even for a plain return, where the exchange table has no rows; the
    // skip below keeps its header off the page.
    PageAssembler page(layoutOf(profile.salesReturnTemplate, Kind::salesReturn), 12, 12,
                       {table("returnItemsTable", returned), table("exchangeItemsTable", exchanged)});
    const bool exchange = salesReturn.isExchange();
    // Exchange parts are recognised by element id, so layouts must keep these ids for them to
    // disappear on a plain return. Skipping the table also means it pushes nothing below it down.
    page.walk(tokens, [exchange](const Json& element) {
        if (exchange)
            return false;
        static const std::vector<std::string> exchangePart = {"line_exchange", "exchange_label", "exchange_items",
                                                              "exchange_total", "difference"};
        const std::string id = element["id"].get<std::string>();
        return std::find(exchangePart.begin(), exchangePart.end(), id) != exchangePart.end();
    });
    return page.write();
}

// Rows hold a name and a quantity, without prices. A blank profile footer stays blank here, unlike
// on the sales return.
std::string DesignedReceiptBuilders::buildKotJson(const std::vector<BillingBillItem>& items,
                                                  const DesignedReceiptProfile& profile, const BillingDateTime& time,
                                                  std::string_view slotText, std::string_view storeLabel,
                                                  std::string_view title)
{
    std::vector<std::vector<std::string>> rows;
    for (const BillingBillItem& line : items)
        rows.push_back({values::printItemName(line.productName, profile.uppercaseItemNames), compact(line.quantity)});
    const PlaceholderMap tokens = {
        {"shop_name", values::shopNameOr(profile.shopName, storeLabel)},
        {"title", std::string(title)},
        {"slot", std::string(slotText)},
        {"date", values::formatReceiptDate(time)},
        {"time", values::formatReceiptTime(time)},
        {"footer", plainFooter(profile)},
    };
    PageAssembler page(layoutOf(profile.kotTemplate, Kind::kot), 12, 12,
                       {table("kotItemsTable", rows)});
    page.walk(tokens);
    return page.write();
}

// The footer comes from the argument, not from the profile, and is used untrimmed.
std::string DesignedReceiptBuilders::buildGtcJson(std::string_view footerText, const DesignedReceiptProfile& profile,
                                                  const std::vector<DesignedGtcRow>& rows, std::string_view storeLabel,
                                                  std::string_view title, const BillingGtcTransfer& transfer)
{
    std::vector<std::vector<std::string>> cells;
    // Just the name is changed here; the three stock figures arrive as finished text and are
    // printed as given.
    for (const DesignedGtcRow& row : rows)
        cells.push_back({text_utils::toUpperAscii(row.name), row.godown, row.outgoing, row.counterAfter});
    const PlaceholderMap tokens = {
        {"shop_name", values::shopNameOr(profile.shopName, storeLabel)},
        {"title", std::string(title)},
        {"gtc_id", transfer.id},
        {"date", values::formatReceiptDate(transfer.date)},
        {"time", values::formatReceiptTime(transfer.date)},
        {"total_out", compact(transfer.totalQuantity())},
        {"footer", std::string(footerText)},
    };
    PageAssembler page(
        layoutOf(profile.gtcTemplate, Kind::gtc), 12, 12,
        {table("gtcTable", cells)});
    page.walk(tokens);
    return page.write();
}

// The QR text reaches the page through the "{qr_data}" placeholder alone; no block is added for a
// layout that lacks it, as happens for bills.
std::string DesignedReceiptBuilders::buildTokenReceiptJson(const std::vector<DesignedTokenLine>& lines,
                                                           const DesignedReceiptProfile& profile,
                                                           const BillingDateTime& time,
                                                           const std::optional<std::string>& qrText,
                                                           std::string_view storeLabel, std::string_view tokenId)
{
    std::vector<std::vector<std::string>> rows;
    double total = 0;
    for (const DesignedTokenLine& line : lines) {
        rows.push_back({line.name, std::to_string(line.quantity), compact(line.price)});
        // The price is taken as the amount of the whole line and not multiplied: a line with
        // quantity 2 and price 40 adds 40, the same figure its last column shows.
        total += line.price;
    }
    const PlaceholderMap tokens = {
        {"shop_name", values::shopNameOr(profile.shopName, storeLabel)},
        {"date", values::formatReceiptDate(time)},
        {"time", values::formatReceiptTime(time)},
        {"token_id", std::string(tokenId)},
        {"qr_data", qrValue(qrText)},
        {"total_amount", compact(total)},
        {"footer", plainFooter(profile)},
    };
    PageAssembler page(
        layoutOf(profile.tokenReceiptTemplate, Kind::tokenReceipt), 12, 12,
        {table("tokenItemsTable", rows)});
    page.walk(tokens);
    return page.write();
}

std::string DesignedReceiptBuilders::buildTokenSummaryJson(
    const DesignedReceiptProfile& profile, const BillingDateTime& time, std::string_view storeLabel,
    const std::vector<std::pair<std::string, std::int64_t>>& itemQuantities, std::string_view summaryLabel,
    double totalAmount, std::int64_t tokenCount)
{
    // Sorted as a copy, since the caller's list is const.
    std::vector<std::pair<std::string, std::int64_t>> sorted = itemQuantities;
    // Names that differ only in ASCII letter case compare equal and keep the caller's order:
    // "Banana", "apple", "Apple" becomes "apple", "Apple", "Banana".
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return text_utils::toLowerAscii(a.first) < text_utils::toLowerAscii(b.first);
    });
    std::vector<std::vector<std::string>> rows;
    for (const auto& [name, quantity] : sorted)
        rows.push_back({name, std::to_string(quantity)});
    // The token count and the total come from the caller and are not derived from the listed
    // quantities.
    const PlaceholderMap tokens = {
        {"shop_name", values::shopNameOr(profile.shopName, storeLabel)},
        {"summary_label", std::string(summaryLabel)},
        {"date", values::formatReceiptDate(time)},
        {"time", values::formatReceiptTime(time)},
        {"token_count", std::to_string(tokenCount)},
        {"total_amount", compact(totalAmount)},
        {"footer", plainFooter(profile)},
    };
    PageAssembler page(layoutOf(profile.tokenSummaryTemplate, Kind::tokenSummary), 12, 12,
                       {table("tokenSummaryTable", rows)});
    page.walk(tokens);
    return page.write();
}

// The stock figures arrive as text already, in the column order opening, received, sold, closing.
std::string DesignedReceiptBuilders::buildStockReportJson(const DesignedReceiptProfile& profile,
                                                          std::string_view rangeLabel,
                                                          const std::vector<DesignedStockRow>& rows,
                                                          std::string_view title, const BillingDateTime& printedAt)
{
    std::vector<std::vector<std::string>> cells;
    for (const DesignedStockRow& row : rows)
        cells.push_back({row.name, row.opening, row.received, row.sold, row.closing});
    // The item count is the number of rows passed in, so it agrees with the table printed.
    const PlaceholderMap tokens = {
        {"title", std::string(title)},
        {"range_label", std::string(rangeLabel)},
        {"item_count", std::to_string(rows.size())},
        {"printed_at", values::formatReceiptDate(printedAt)},
        {"footer", std::string(kPoweredByLine)},
    };
    // The larger second margin decides the height when the table is lowest: rows ending at 400
    // grow the page to 424, where an ordinary element ending there would give 412.
    PageAssembler page(layoutOf(profile.stockReportTemplate, Kind::stockReport), 12, 24,
                       {table("stockTable", cells)});
    page.walk(tokens);
    return page.write();
}
