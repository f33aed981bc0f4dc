#include "services/printer_service/custom_receipt_template.h"

#include "services/billing_store/billing_bill_records.h"
#include "services/printer_service/escpos_bytes.h"
#include "services/printer_service/receipt_text_kit.h"
#include "utils/text_utils.h"
#include "utils/utf16_text.h"

namespace printer_detail {

namespace {

void replaceAll(std::string& text, const std::string& placeholder, const std::string& value)
{
    std::size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::string::npos) {
        text.replace(at, placeholder.size(), value);
        at += value.size();
    }
}

std::vector<std::string> templateLines(const BillingPrintProfile& profile)
{
    std::string source = profile.customReceiptTemplate;
    if (text_utils::trimRight(source).empty())
        source = BillingPrintProfile::defaultCustomReceiptTemplate();
    std::string normalised;
    normalised.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\r') {
            normalised += '\n';
            if (i + 1 < source.size() && source[i + 1] == '\n')
                ++i;
        } else {
            normalised += source[i];
        }
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = normalised.find('\n', start);
        lines.push_back(normalised.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::string paymentStatusForPrint(const BillingBill& bill)
{
    if (bill.status == "estimate")
        return "ESTIMATE";
    if (bill.status == "printed")
        return "PRINTED";
    if (bill.status == "saved")
        return "SAVED";
    if (bill.status == "paid") {
        const bool cash = roundReceiptMoney(bill.cashPaid) > 0;
        const bool upi = roundReceiptMoney(bill.upiPaid) > 0;
        if (cash && upi)
            return "PAID CASH+UPI";
        if (upi)
            return "PAID UPI";
        if (cash)
            return "PAID CASH";
        return "PAID";
    }
    return "CREDIT";
}

ReceiptTokens customBillTokens(const BillingBill& bill, const BillingPrintProfile& profile,
                               std::string_view slotText, std::string_view storeLabel, std::string_view title,
                               const ReceiptTaxSummary& tax)
{
    const std::string shopName = text_utils::trim(profile.shopName);
    const std::string footer = text_utils::trim(profile.footerText);
    return {
        {"store", std::string(storeLabel)},
        {"shop_name", shopName.empty() ? std::string(storeLabel) : shopName},
        {"address", text_utils::trim(profile.address)},
        {"mobile", text_utils::trim(profile.mobile)},
        {"title", utf16_text::toUpperUtf8(title)},
        {"bill_no", std::to_string(bill.billNumber)},
        {"slot", std::string(slotText)},
        {"date", formatReceiptDate(bill.createdAt)},
        {"time", formatReceiptTime(bill.createdAt)},
        {"party", bill.partyName ? text_utils::trim(*bill.partyName) : std::string()},
        {"subtotal", compactMoney(bill.subtotal)},
        {"discount", compactMoney(bill.discountAmount)},
        {"taxable", compactMoney(tax.taxableValue)},
        {"tax", compactMoney(tax.taxAmount)},
        {"cess", compactMoney(tax.cessAmount)},
        {"total_tax", compactMoney(tax.totalTaxAmount)},
        {"total", compactMoney(bill.total)},
        {"bill_total", compactMoney(bill.total)},
        {"tip", compactMoney(bill.waiterTip)},
        {"payable", compactMoney(bill.total + bill.waiterTip)},
        {"cash", compactMoney(bill.cashPaid)},
        {"upi", compactMoney(bill.upiPaid)},
        {"payment_status", paymentStatusForPrint(bill)},
        {"footer", (footer.empty() ? std::string("Thank you") : footer) + "\nPowered by Pelmar Billing | Android + PC"},
    };
}

ReceiptTokens customBillItemTokens(const BillingBillItem& line, int index, const BillingPrintProfile& profile)
{
    return {
        {"serial", std::to_string(index + 1)},
        {"item", printItemName(line.productName, profile)},
        {"qty", compactMoney(line.quantity)},
        {"unit", line.unit},
        {"rate", compactMoney(line.rate)},
        {"line_total", compactMoney(line.quantity * line.rate)},
        {"hsn", text_utils::trim(line.hsnCode)},
        {"category", text_utils::trim(line.category)},
        {"tax_rate", compactMoney(line.taxRate)},
        {"tax", compactMoney(line.taxAmount)},
        {"cess", compactMoney(line.cessAmount)},
        {"taxable", compactMoney(line.taxableValue)},
    };
}

const std::vector<std::string>& defaultCustomBillItemLines()
{
    static const std::vector<std::string> kLines = {"{serial}. {item}", "   {qty} x {rate} = {line_total}"};
    return kLines;
}

std::string applyCustomBillTokens(std::string_view text, const ReceiptTokens& tokens, const ReceiptTokens& more)
{
    std::string result(text);
    for (const ReceiptTokens* map : {&tokens, &more})
        for (const auto& [key, value] : *map)
            replaceAll(result, "{" + key + "}", value);
    return result;
}

std::vector<std::string> expandCustomBillTemplate(const BillingBill& bill, const ReceiptTokens& billTokens,
                                                  const BillingPrintProfile& profile)
{
    std::vector<std::string> output;
    std::vector<std::string> block;
    bool inBlock = false;
    bool blockSeen = false;
    const auto expandForEachLine = [&](const std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < bill.items.size(); ++i) {
            const ReceiptTokens itemTokens = customBillItemTokens(bill.items[i], static_cast<int>(i), profile);
            for (const std::string& line : lines)
                output.push_back(applyCustomBillTokens(line, billTokens, itemTokens));
        }
    };
    for (const std::string& line : templateLines(profile)) {
        const std::string trimmed = text_utils::trim(line);
        if (trimmed == "{{items}}") {
            block.clear();
            inBlock = true;
            blockSeen = true;
        } else if (trimmed == "{{/items}}") {
            expandForEachLine(block);
            block.clear();
            inBlock = false;
        } else if (inBlock) {
            block.push_back(line);
        } else if (blockSeen) {
            output.push_back(applyCustomBillTokens(line, billTokens));
        } else if (line.find("{items}") != std::string::npos) {
            expandForEachLine(defaultCustomBillItemLines());
        } else {
            output.push_back(applyCustomBillTokens(line, billTokens));
        }
    }
    if (inBlock && !block.empty())
        expandForEachLine(block);
    return output;
}

PrintLine customTemplateTextLine(std::string_view text, int width)
{
    std::string rest = text_utils::trimRight(text);
    int align = 0;
    int weight = 0;
    bool stripped = true;
    while (stripped) {
        stripped = false;
        const auto strip = [&](std::string_view tag) {
            if (!startsWith(rest, tag))
                return false;
            rest.erase(0, tag.size());
            stripped = true;
            return true;
        };
        if (strip("[C]"))
            align = 1;
        if (strip("[R]"))
            align = 2;
        if (strip("[L]"))
            align = 0;
        if (strip("[BB]"))
            weight = 2;
        if (strip("[B]"))
            weight = std::max(weight, 1);
    }
    PrintLine line = receiptTextLine(fitReceiptRawText(rest, width), align, 1, weight);
    return line;
}

std::vector<PrintLine> buildCustomBillingReceiptLines(const BillingBill& bill, const BillingPrintProfile& profile,
                                                      int width, std::string_view slotText,
                                                      std::string_view storeLabel, std::string_view title,
                                                      const ReceiptTaxSummary& tax)
{
    const ReceiptTokens tokens = customBillTokens(bill, profile, slotText, storeLabel, title, tax);
    std::vector<PrintLine> lines;
    for (const std::string& text : expandCustomBillTemplate(bill, tokens, profile))
        lines.push_back(customTemplateTextLine(text, width));
    return lines;
}

} // namespace printer_detail
