#pragma once

#include "screens/token/token_printer.h"

class PrinterService;

// Token prints on the program's print service, with the messages the user
// sees when no printer is usable.
class ServiceTokenPrinter final : public TokenPrinter
{
public:
    explicit ServiceTokenPrinter(PrinterService& service);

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
