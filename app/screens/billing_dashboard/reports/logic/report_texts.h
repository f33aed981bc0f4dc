#pragma once

#include "models/billing_date_time.h"

#include <array>
#include <string>
#include <string_view>

// The texts of the reports page, its boards and its dialogs that follow a
// rule rather than a fixed wording.
namespace billing_reports {

// "Rs " and the amount to the nearest whole rupee: 99.60 reads "Rs 100".
std::string wholeRupees(double amount);
// The amount alone, to the nearest whole rupee ("100", never "-0").
std::string wholeAmount(double amount);

// The money label of the boards: whole amounts without decimals, others with
// two, "-Rs " before a negative one: "Rs 1200", "Rs 12.50", "-Rs 30", "Rs 0".
std::string moneyLabel(double amount);

// Counted against expected cash: "Cash matched", "Excess Rs 2.50" or
// "Short Rs 100.00" for the difference taken to two decimals.
std::string cashReconciliationText(double difference);

// "GST 18%", "GST 28% + Cess 12%", "VAT / State Tax 5%", "No Tax".
std::string taxRateLabel(std::string_view taxCategory, double cessRate, double taxRate);

// A cash amount typed into the day close or a shift dialog: the trimmed text
// as a decimal number, 0 when it is not one, kept within 0..999999999.
inline constexpr double kMaxCashAmount = 999999999;
double readCashAmount(std::string_view text);

// An expense amount: the text as a finite decimal number, 0 when it is not
// one. No upper limit; the dialog refuses 0 and below.
double readExpenseAmount(std::string_view text);

// The expense categories, in the order the dialog lists them.
inline constexpr std::array<std::string_view, 9> kExpenseCategories = {
    "Rent", "Salary", "Electricity", "Transport", "Packaging", "Maintenance", "Internet", "Marketing", "Other"};
inline constexpr std::string_view kOtherExpenseCategory = "Other";
// The listed category the text names, ignoring case and blanks around it;
// "Other" for anything else.
std::string normalizedExpenseCategory(std::string_view category);

// "UPI" for "upi", "Cash" for any other payment mode.
std::string collectionModeLabel(std::string_view paymentMode);

// The time stamp of an export's file names: the local time in extended ISO
// 8601 with milliseconds (and microseconds when not zero), ":" made "-":
// "2025-03-05T14-07-09.123456".
std::string exportTimeStamp(const BillingDateTime& time);

} // namespace billing_reports
