#include "services/billing_reports/billing_csv_writer.h"

#include "utils/money_rounding.h"

#include <charconv>
#include <utility>

BillingCsvWriter& BillingCsvWriter::text(std::string_view value)
{
    beginCell();
    if (value.find_first_of("\",\n\r") == std::string_view::npos) {
        text_.append(value);
        return *this;
    }
    text_.push_back('"');
    for (const char c : value) {
        if (c == '"')
            text_.push_back('"');
        text_.push_back(c);
    }
    text_.push_back('"');
    return *this;
}

BillingCsvWriter& BillingCsvWriter::whole(std::int64_t value)
{
    beginCell();
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    text_.append(digits, written.ptr);
    return *this;
}

BillingCsvWriter& BillingCsvWriter::real(double value)
{
    const double rounded = money_rounding::roundMoney(value);
    beginCell();
    // to_chars is independent of the process locale, which the Qt side sets
    // from the user's settings; a decimal comma would break the file.
    char digits[400];
    const auto written = std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, 2);
    text_.append(digits, written.ptr);
    return *this;
}

BillingCsvWriter& BillingCsvWriter::absent()
{
    beginCell();
    return *this;
}

BillingCsvWriter& BillingCsvWriter::dateTime(const BillingDateTime& value)
{
    return text(value.toLocal().toIsoString());
}

void BillingCsvWriter::endRow()
{
    if (cellsInRow_ == 0 && rowsEnded_ > 0)
        text_.push_back('\n');
    ++rowsEnded_;
    cellsInRow_ = 0;
}

void BillingCsvWriter::textRow(std::initializer_list<std::string_view> cells)
{
    for (const std::string_view cell : cells)
        text(cell);
    endRow();
}

BillingReportExportFile BillingCsvWriter::csvFile(std::string fileName, std::string csvText)
{
    return {std::move(fileName), std::move(csvText)};
}

void BillingCsvWriter::beginCell()
{
    if (cellsInRow_ > 0)
        text_.push_back(',');
    else if (rowsEnded_ > 0)
        text_.push_back('\n');
    ++cellsInRow_;
}
