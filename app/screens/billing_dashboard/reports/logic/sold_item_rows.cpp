#include "screens/billing_dashboard/reports/logic/sold_item_rows.h"

#include "screens/billing_dashboard/home/logic/product_category_search.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace billing_reports {

std::vector<SoldItemReportRow> buildSoldItemRows(const std::vector<BillingRecordPtr<BillingBill>>& bills,
                                                 std::string_view category)
{
    const bool allCategories = category == billing_dashboard_screen::kAllCategoriesLabel;
    const std::string wanted = text_utils::toLowerAscii(text_utils::trim(category));
    std::vector<SoldItemReportRow> rows;
    std::unordered_map<std::string, std::size_t> rowByKey;
    for (const BillingRecordPtr<BillingBill>& bill : bills) {
        std::unordered_set<std::string> keysInBill;
        for (const BillingBillItem& line : bill->items) {
            const std::string lineCategory = billing_dashboard_screen::normalizeProductCategory(line.category);
            if (!allCategories && text_utils::toLowerAscii(lineCategory) != wanted)
                continue;
            std::string key = text_utils::trim(line.productId);
            if (key.empty())
                key = text_utils::toLowerAscii(text_utils::trim(line.productName)) + "|" + line.unit;
            auto [found, added] = rowByKey.try_emplace(key, rows.size());
            if (added)
                rows.push_back({0, line.productName, lineCategory, line.unit, 0, 0, 0});
            SoldItemReportRow& row = rows[found->second];
            row.quantity += line.quantity;
            row.amount += line.quantity * line.rate;
            if (keysInBill.insert(key).second)
                ++row.billCount;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const SoldItemReportRow& a, const SoldItemReportRow& b) {
        if (a.quantity != b.quantity)
            return a.quantity > b.quantity;
        return a.amount > b.amount;
    });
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

std::vector<std::string> soldItemCategoryOptions(const std::vector<BillingRecordPtr<BillingBill>>& bills)
{
    std::vector<std::string> labels;
    for (const BillingRecordPtr<BillingBill>& bill : bills)
        for (const BillingBillItem& line : bill->items)
            labels.push_back(line.category);
    return billing_dashboard_screen::categoryOptionsFromLabels(labels);
}

} // namespace billing_reports
