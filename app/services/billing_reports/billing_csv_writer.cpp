#include "services/billing_reports/billing_csv_writer.h"

#include "utils/money_rounding.h"

#include <charconv>
#include <cmath>
#include <utility>

BillingCsvWriter& BillingCsvWriter::text(std::string_view value)
{
    beginCell();
    // A spreadsheet reads a cell that starts with one of these as a formula,
    // so a product named "=HYPERLINK(...)" would run when the accountant
    // opens the file. Such a text is kept as text: an apostrophe in front,
    // inside quotes.
    constexpr std::string_view kFormulaStarts = "=+-@\t\r";
    const bool formulaLike = !value.empty() && kFormulaStarts.find(value.front()) != std::string_view::npos;
    if (!formulaLike && value.find_first_of("\",\n\r") == std::string_view::npos) {
        text_.append(value);
        return *this;
    }
    text_.push_back('"');
    if (formulaLike)
        text_.push_back('\'');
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
    // Whole paise as an integer, the point put in by hand: a report writes
    // millions of amounts. The value rounded to paise is written the same
    // either way; only sums beyond 2^53 paise take the general road.
    const double cents = std::round(value * 100.0);
    if (std::fabs(cents) < 9e15) {
        beginCell();
        const auto whole = static_cast<std::int64_t>(std::fabs(cents));
        if (std::signbit(cents))
            text_.push_back('-');
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, whole / 100);
        text_.append(digits, written.ptr);
        text_.push_back('.');
        text_.push_back(static_cast<char>('0' + whole % 100 / 10));
        text_.push_back(static_cast<char>('0' + whole % 10));
        return *this;
    }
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
    constexpr std::int64_t kMicrosPerHour = 3'600'000'000LL;
    const std::int64_t micros = value.microsecondsSinceEpoch();
    const std::int64_t hour = micros >= 0 ? micros / kMicrosPerHour : -((-micros - 1) / kMicrosPerHour) - 1;
    if (!cacheFilled_ || hour != cachedHour_) {
        cachedHour_ = hour;
        cachedOffset_ = localOffsetOfHour(hour);
        cacheFilled_ = true;
    }
    if (micros != lastDateMicros_ || lastDateText_.empty()) {
        lastDateMicros_ = micros;
        if (cachedOffset_) {
            // The local wall-clock time written as if it were UTC, without
            // the zone.
            lastDateText_ =
                BillingDateTime::fromMicrosecondsSinceEpoch(micros + *cachedOffset_, true).toIsoString();
            lastDateText_.pop_back();
        } else {
            lastDateText_ = value.toLocal().toIsoString();
        }
    }
    return text(lastDateText_);
}

std::optional<std::int64_t> BillingCsvWriter::localOffsetOfHour(std::int64_t hour)
{
    const auto offsetAt = [](std::int64_t micros) -> std::optional<std::int64_t> {
        const BillingDateTime instant = BillingDateTime::fromMicrosecondsSinceEpoch(micros);
        const std::optional<BillingDateTime> wallClock = BillingDateTime::parse(instant.toIsoString() + "Z");
        if (!wallClock)
            return std::nullopt;
        return wallClock->microsecondsSinceEpoch() - micros;
    };
    const std::int64_t start = hour * 3'600'000'000LL;
    const std::optional<std::int64_t> first = offsetAt(start);
    const std::optional<std::int64_t> last = offsetAt(start + 3'599'999'999LL);
    // An hour in which the zone changes its offset is written time by time.
    if (!first || first != last)
        return std::nullopt;
    return first;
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
