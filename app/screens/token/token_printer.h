#pragma once

#include "models/token_entry.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

// What token mode and the dashboard's tokens page ask of the print service:
// duplicate audit copies of saved tokens and the cycle summary. Every
// operation shows its own messages on the context and never throws.
//
// The process-wide printer prints through the program's print service;
// tests put a recording printer in its place.
class TokenPrinter
{
public:
    virtual ~TokenPrinter() = default;

    // The printer now held, by name; none when no printer is chosen.
    virtual std::optional<std::string> selectedPrinter() const = 0;
    // Restores the stored printer choice; false, after saying why, when no
    // printer is usable.
    virtual bool ensurePrinterAccess(QWidget* context) = 0;
    virtual bool verifyPrinterConnection() = 0;
    virtual void selectPrinter(QWidget* context) = 0;
    // An audit copy: the lines, each modification with its code and time, and
    // the active total, framed by the letters of `frameWord`.
    virtual bool printAuditToken(QWidget* context, const TokenEntry& entry, const std::string& title,
                                 const std::string& frameWord) = 0;
    // The cycle summary: item quantities in the given order.
    virtual void printSummary(QWidget* context, const std::vector<std::pair<std::string, int>>& itemQuantities,
                              const std::string& scopeLabel, int tokenCount, double totalAmount) = 0;

    static std::shared_ptr<TokenPrinter> shared();
    static void setShared(std::shared_ptr<TokenPrinter> printer);
};
