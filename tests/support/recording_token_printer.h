/*
 * Answers for a token printer from plain fields a test may set, and keeps the jobs it is given.
 * The defaults describe a chosen, connected printer whose jobs succeed. The fields are
 * independent: clearing `connected` stops no job from being recorded.
 */
#pragma once

#include "screens/token/token_printer.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelmar_test {

// A token printer that keeps every job instead of printing it.
class RecordingTokenPrinter : public TokenPrinter
{
public:
    struct AuditJob
    {
        TokenEntry entry;
        std::string title;
        std::string frameWord;
    };
    struct SummaryJob
    {
        std::vector<std::pair<std::string, int>> items;
        std::string scopeLabel;
        int tokenCount = 0;
        double total = 0;
    };

    // Without a value no printer is chosen, and ensurePrinterAccess fails as well. selectPrinter
    // leaves it as it is and only counts the call.
    std::optional<std::string> printerName = "Counter Printer";
    bool connected = true;
    // Decides the answer of printAuditToken alone, after the job is stored; printSummary has no
    // result to give.
    bool jobsSucceed = true;
    std::vector<AuditJob> audits;
    std::vector<SummaryJob> summaries;
    int pickerShown = 0;

    std::optional<std::string> selectedPrinter() const override { return printerName; }
    bool ensurePrinterAccess(QWidget*) override { return printerName.has_value(); }
    bool verifyPrinterConnection() override { return connected; }
    void selectPrinter(QWidget*) override { ++pickerShown; }
    bool printAuditToken(QWidget*, const TokenEntry& entry, const std::string& title,
                         const std::string& frameWord) override
    {
        audits.push_back({entry, title, frameWord});
        return jobsSucceed;
    }
    void printSummary(QWidget*, const std::vector<std::pair<std::string, int>>& items, const std::string& scopeLabel,
                      int tokenCount, double total) override
    {
        summaries.push_back({items, scopeLabel, tokenCount, total});
    }
};

} // namespace pelmar_test
