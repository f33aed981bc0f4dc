#include "screens/token/token_printer.h"

#include "components/snack_bar.h"


#include <mutex>

namespace {

// Stands in for the print service until one is registered: no printer is
// ever usable, and every job says so.
class UnavailableTokenPrinter final : public TokenPrinter
{
public:
    std::optional<std::string> selectedPrinter() const override { return std::nullopt; }
    bool ensurePrinterAccess(QWidget* context) override
    {
        if (context)
            showSnackBar(context, QStringLiteral("Select a Windows printer in Printer Settings first."));
        return false;
    }
    bool verifyPrinterConnection() override { return false; }
    void selectPrinter(QWidget* context) override
    {
        if (context)
            showSnackBar(context, QStringLiteral("Select a Windows printer in Printer Settings first."));
    }
    bool printAuditToken(QWidget* context, const TokenEntry& entry, const std::string&, const std::string&) override
    {
        if (context)
            showSnackBar(context, entry.voided ? QStringLiteral("Voided tokens cannot be printed again")
                                               : QStringLiteral("Printer not connected"));
        return false;
    }
    void printSummary(QWidget* context, const std::vector<std::pair<std::string, int>>&, const std::string&, int,
                      double) override
    {
        if (context)
            showSnackBar(context, QStringLiteral("Printer not connected"));
    }
};

std::mutex sharedMutex;
std::shared_ptr<TokenPrinter> sharedPrinter;

} // namespace

std::shared_ptr<TokenPrinter> TokenPrinter::shared()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedPrinter)
        sharedPrinter = std::make_shared<UnavailableTokenPrinter>();
    return sharedPrinter;
}

void TokenPrinter::setShared(std::shared_ptr<TokenPrinter> printer)
{
    std::lock_guard lock(sharedMutex);
    sharedPrinter = std::move(printer);
}
