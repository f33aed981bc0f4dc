#include "screens/billing_dashboard/home/logic/counter_print_data.h"

#include "models/token_entry.h"
#include "screens/billing_dashboard/shared/logic/billing_printer_settings.h"
#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "models/billing_bill_records.h"
#include "models/billing_catalogue_records.h"
#include "models/billing_formatters.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace billing_home {

namespace {

bool unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string kotKey(const std::string& type)
{
    return text_utils::trim(type).empty() ? std::string("Kitchen") : type;
}

// The line a sent quantity belongs to: the one at its place when it is still
// the same item, else the first line of that item.
BillItem* findLine(BillDraft& draft, const SentQuantity& sent)
{
    const auto same = [&](const BillItem& line) {
        return line.productId() == sent.productId && line.productName() == sent.productName;
    };
    if (sent.index < draft.items.size() && same(draft.items[sent.index]))
        return &draft.items[sent.index];
    const auto it = std::find_if(draft.items.begin(), draft.items.end(), same);
    return it == draft.items.end() ? nullptr : &*it;
}

void markSent(BillDraft& draft, const std::vector<SentQuantity>& sent, bool kot, int sign,
              const std::function<bool(const SentQuantity&)>& include)
{
    for (const SentQuantity& piece : sent) {
        if (!include(piece))
            continue;
        BillItem* line = findLine(draft, piece);
        if (!line)
            continue;
        BillItem::CopyWith change;
        const int printed = (kot ? line->kotPrintedQuantity() : line->tokenPrintedQuantity()) + sign * piece.quantity;
        const int bounded = std::clamp(printed, 0, line->quantity());
        if (kot)
            change.kotPrintedQuantity = bounded;
        else
            change.tokenPrintedQuantity = bounded;
        *line = line->copyWith(change);
    }
}

} // namespace

std::string encodeUriComponent(std::string_view text)
{
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out += ch;
        } else {
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            out += buffer;
        }
    }
    return out;
}

std::optional<std::string> billingTokenQrData(const std::vector<BillItem>& lines, std::string_view tokenId,
                                              const std::vector<const BillingProduct*>& products)
{
    if (lines.empty())
        return std::nullopt;
    std::string text = "PELMAR-SUM1|T:" + encodeUriComponent(tokenId);
    for (const BillItem& line : lines) {
        const BillingProduct* product = nullptr;
        for (const BillingProduct* candidate : products)
            if (candidate && candidate->id == line.productId())
                product = candidate;
        const std::string barcode = product ? text_utils::trim(product->barcode) : std::string();
        const std::string quantity = std::to_string(line.tokenPendingQuantity());
        text += "|";
        if (!barcode.empty())
            text += "B," + encodeUriComponent(barcode) + "," + quantity;
        else
            text += "N," + encodeUriComponent(line.productName()) + "," + encodeUriComponent(line.unit()) + "," +
                    quantity + "," + billing_formatters::formatTwoDecimals(line.rate());
    }
    return text;
}

std::optional<std::string> estimateQrData(const BillingBill& bill, const BillingPrinterSettings& settings)
{
    if (!settings.qrOnEstimate || !isValidUpiId(settings.upiId))
        return std::nullopt;
    std::string note = "Estimate Bill " + std::to_string(bill.billNumber) + " Slot " + std::to_string(bill.slotNumber);
    if (bill.waiterTip > 0)
        note += " Tip";
    return settings.buildUpiUri(note, bill.total + bill.waiterTip);
}

std::vector<BillingBillItem> kotPrintLines(const BillDraft& draft, std::vector<SentQuantity>& sent)
{
    std::vector<BillingBillItem> lines;
    for (std::size_t i = 0; i < draft.items.size(); ++i) {
        const BillItem& line = draft.items[i];
        if (line.kotPendingQuantity() <= 0)
            continue;
        BillingBillItem item;
        item.productId = line.productId();
        item.stockSourceProductId = line.stockSourceProductId();
        item.productName = line.productName();
        item.category = line.category();
        item.unit = line.unit();
        item.rate = line.rate();
        item.kotEnabled = line.kotEnabled();
        item.kotType = line.kotType();
        item.quantity = line.kotPendingQuantity();
        lines.push_back(std::move(item));
        sent.push_back({i, line.productId(), line.productName(), kotKey(line.kotType()), line.kotPendingQuantity()});
    }
    return lines;
}

std::vector<TokenItem> tokenPrintLines(const BillDraft& draft, std::vector<SentQuantity>& sent)
{
    std::vector<TokenItem> lines;
    for (std::size_t i = 0; i < draft.items.size(); ++i) {
        const BillItem& line = draft.items[i];
        const int pending = line.tokenPendingQuantity();
        if (pending <= 0)
            continue;
        lines.emplace_back(line.productName(), pending, line.rate() * pending);
        sent.push_back({i, line.productId(), line.productName(), std::string(), pending});
    }
    return lines;
}

void markKotSent(BillDraft& draft, const std::vector<SentQuantity>& sent,
                 const std::optional<std::vector<std::string>>& onlyKotTypes, bool undo)
{
    markSent(draft, sent, true, undo ? -1 : 1, [&](const SentQuantity& piece) {
        return !onlyKotTypes ||
               std::find(onlyKotTypes->begin(), onlyKotTypes->end(), piece.kotType) != onlyKotTypes->end();
    });
}

void markTokenSent(BillDraft& draft, const std::vector<SentQuantity>& sent, bool undo)
{
    markSent(draft, sent, false, undo ? -1 : 1, [](const SentQuantity&) { return true; });
}

} // namespace billing_home
