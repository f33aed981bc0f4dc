#pragma once

#include "screens/token/token_printer.h"

class PrinterService;

// Token prints through the program's print service: its printer choice and
// picker, and the audit copies and summaries of the print service, their
// jobs run off the UI thread.
class PrinterServiceTokenPrinter final : public TokenPrinter
{
public:
    explicit PrinterServiceTokenPrinter(PrinterService& service);

    std::optional<std::string> selectedPrinter() const override;
    bool ensurePrinterAccess(QWidget* context) override;
    bool verifyPrinterConnection() override;
    void selectPrinter(QWidget* context) override;
    bool printAuditToken(QWidget* context, const TokenEntry& entry, const std::string& title,
                         const std::string& frameWord) override;
    void printSummary(QWidget* context, const std::vector<std::pair<std::string, int>>& itemQuantities,
                      const std::string& scopeLabel, int tokenCount, double totalAmount) override;

private:
    PrinterService& service_;
};
