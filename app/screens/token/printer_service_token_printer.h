#pragma once

#include "screens/token/token_printer.h"
#include "services/printer_service/billing_print_profile.h"
#include "services/windows_print_service/print_line.h"

class PrinterService;

// Token prints through the program's print service: its printer choice and
// picker, and receipt jobs sent off the UI thread with the stored print
// settings.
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
    // Sends the lines and waits for the job without blocking the screen;
    // none when sent, else the reason.
    std::optional<std::string> send(std::vector<PrintLine> lines, const BillingPrintProfile& profile);

    PrinterService& service_;
};
