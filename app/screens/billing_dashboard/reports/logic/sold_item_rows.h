#pragma once

#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"
#include "services/printer_service/billing_sales_print_row.h"

#include <string>
#include <string_view>
#include <vector>

namespace billing_reports {

// One product in the ranking of what sold, most demanded first.
struct SoldItemReportRow
{
    int rank = 0;
    std::string name;
    std::string category;
    std::string unit;
    double quantity = 0;
    // Quantity times the line rate, before the bill discount.
    double amount = 0;
    // Bills with at least one line of the product.
    int billCount = 0;
};

// The ranking over the bills given (the paid, then the credit bills of the
// range), lines of other categories left out unless `category` is "All". A
// product is its id, or without one its lower-cased name and exact unit.
std::vector<SoldItemReportRow> buildSoldItemRows(BillingRecordSpan<BillingBill> bills,
                                                 std::string_view category);

// Every row, in order, as the sold-items print takes it.
std::vector<BillingSalesPrintRow> soldItemPrintRows(const std::vector<SoldItemReportRow>& rows);

// The category options of the lines of these bills, "All" first.
std::vector<std::string> soldItemCategoryOptions(BillingRecordSpan<BillingBill> bills);

} // namespace billing_reports
