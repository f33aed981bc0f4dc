#pragma once

#include "services/billing_reports/billing_report_export_file.h"
#include "models/billing_date_time.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Writes the CSV form every export shares, one cell after another, so a
// report of a year of bills is written without building rows first:
// - a real number is rounded to paise and written with exactly two decimals
//   (a negative zero as "-0.00"); a whole number in plain digits;
// - a text holding a double quote, comma, line feed or carriage return is
//   quoted, its quotes doubled;
// - a text starting with "=", "+", "-", "@", a tab or a carriage return,
//   which a spreadsheet would run as a formula, is written with an
//   apostrophe in front and quoted; real and whole numbers are never
//   changed; nothing else is quoted;
// - cells are joined by "," and rows by one line feed, with none after the
//   last row, and no byte-order mark.
class BillingCsvWriter
{
public:
    BillingCsvWriter& text(std::string_view value);
    BillingCsvWriter& whole(std::int64_t value);
    BillingCsvWriter& real(double value);
    BillingCsvWriter& absent();
    // A record's local date and time, ISO 8601 without a zone.
    BillingCsvWriter& dateTime(const BillingDateTime& value);
    // Room for a table of about this size, so a large one is not copied
    // while it grows.
    void reserveForRows(std::size_t rows, std::size_t bytesPerRow) { text_.reserve(rows * bytesPerRow); }

    // Ends the row, which may have no cells (an empty line).
    void endRow();

    // A row of text cells, such as a header.
    void textRow(std::initializer_list<std::string_view> cells);

    // The table written so far.
    std::string take() { return std::move(text_); }

    // A CSV file: the text as its UTF-8 bytes.
    static BillingReportExportFile csvFile(std::string fileName, std::string csvText);

private:
    void beginCell();
    std::optional<std::int64_t> localOffsetOfHour(std::int64_t hour);

    // The local offset of the hour last written: a report writes many times
    // of one hour in a row, and asking the C library for each is slow.
    std::int64_t cachedHour_ = 0;
    std::optional<std::int64_t> cachedOffset_;
    bool cacheFilled_ = false;
    // The lines of one document repeat its time.
    std::int64_t lastDateMicros_ = 0;
    std::string lastDateText_;

    std::string text_;
    std::size_t rowsEnded_ = 0;
    std::size_t cellsInRow_ = 0;
};
