/*
 * Adds up bill lines into one ranked row per product and lists the categories those lines carry.
 * Lines are filtered by category, grouped under a product key and summed in a single pass; sorting
 * and ranking follow once all bills are read. Print rows are taken from the finished rows, so they
 * keep that order and rank. Amounts come from bill lines alone: neither sales returns nor bill
 * discounts are taken off.
 */
#include "screens/billing_dashboard/reports/logic/sold_item_rows.h"

#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "utils/text_hash.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace billing_reports {

namespace {

// Only A to Z are folded; other bytes, such as those of accented letters in UTF-8, must match
// exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::vector<SoldItemReportRow> buildSoldItemRows(BillingRecordSpan<BillingBill> bills,
                                                 std::string_view category)
{
    const bool allCategories = category == billing_dashboard_screen::kAllCategoriesLabel;
    const std::string_view wanted = text_utils::trimmedView(category);
    std::vector<SoldItemReportRow> rows;
    // A year of bills holds millions of lines: keys are looked up by view and
    // copied only when a product is met for the first time.
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> rowByKey;
    // Declared outside the loops because `key` may be a view into it: the text must last until the
    // lookup and insert are done. Its storage can also be reused from line to line.
    std::string nameKey;
    std::vector<std::size_t> rowsInBill;
    for (const BillingRecordPtr<BillingBill>& bill : bills) {
        rowsInBill.clear();
        for (const BillingBillItem& line : bill->items) {
            // A blank category is "General", matched like any other.
            std::string_view lineCategory = text_utils::trimmedView(line.category);
            if (lineCategory.empty())
                lineCategory = billing_dashboard_screen::kDefaultProductCategory;
            if (!allCategories && !equalsIgnoringAsciiCase(lineCategory, wanted))
                continue;
            std::string_view key = text_utils::trimmedView(line.productId);
            if (key.empty()) {
                // Without a product id the name and unit stand in: " Tea " sold by "cup" becomes
                // "tea|cup", so the same name in another unit gets its own row.
                nameKey = text_utils::toLowerAscii(text_utils::trim(line.productName)) + "|" + line.unit;
                key = nameKey;
            }
            auto found = rowByKey.find(key);
            if (found == rowByKey.end()) {
                // The map holds positions, not pointers, because `rows` may move its elements as
                // it grows. The sort below makes these positions stale, so it must come after the
                // last lookup.
                found = rowByKey.emplace(std::string(key), rows.size()).first;
                // Name, category and unit are those of the first line met; later lines of the
                // product add only to the numbers.
                rows.push_back({0, line.productName, std::string(lineCategory), line.unit, 0, 0, 0});
            }
            const std::size_t index = found->second;
            SoldItemReportRow& row = rows[index];
            row.quantity += line.quantity;
            row.amount += line.quantity * line.rate;
            // A bill has a handful of lines: a short list beats a set.
            if (std::find(rowsInBill.begin(), rowsInBill.end(), index) == rowsInBill.end()) {
                // A product on two lines of one bill, with 2 and 3 units, adds 5 to the quantity
                // but 1 to the bill count.
                rowsInBill.push_back(index);
                ++row.billCount;
            }
        }
    }
    // Quantity decides, then amount: 10 units for 200 come before 10 for 150, and both before 8
    // for 900. Full ties stay in the order first met.
    std::stable_sort(rows.begin(), rows.end(), [](const SoldItemReportRow& a, const SoldItemReportRow& b) {
        if (a.quantity != b.quantity)
            return a.quantity > b.quantity;
        return a.amount > b.amount;
    });
    // Ranks run 1, 2, 3 without sharing, even between tied rows.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].rank = int(i) + 1;
    return rows;
}

std::vector<BillingSalesPrintRow> soldItemPrintRows(const std::vector<SoldItemReportRow>& rows)
{
    std::vector<BillingSalesPrintRow> printRows;
    printRows.reserve(rows.size());
    for (const SoldItemReportRow& row : rows)
        printRows.push_back({row.rank, row.name, row.quantity, row.amount, row.billCount});
    return printRows;
}

std::vector<std::string> soldItemCategoryOptions(BillingRecordSpan<BillingBill> bills)
{
    // Each label once before the options are worked out: the same few
    // categories stand on millions of lines.
    std::unordered_set<std::string_view> seen;
    // The views in `seen` point into the bills' own strings, which must stay in place during the
    // loop. Labels are compared as stored, so "Tea" and "tea" are both passed on.
    std::vector<std::string> labels;
    for (const BillingRecordPtr<BillingBill>& bill : bills)
        for (const BillingBillItem& line : bill->items)
            if (seen.insert(line.category).second)
                labels.push_back(line.category);
    return billing_dashboard_screen::categoryOptionsFromLabels(labels);
}

} // namespace billing_reports
