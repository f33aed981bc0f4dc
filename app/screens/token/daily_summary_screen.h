#pragma once

#include "models/token_entry.h"

#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QVBoxLayout;
class TokenPrinter;

// How many tokens one date cycle (or all of them) holds, what they carry and
// the quantity of every item, with its print. It only reads the history.
class DailySummaryScreen : public QWidget
{
    Q_OBJECT
public:
    DailySummaryScreen(std::vector<std::shared_ptr<TokenEntry>> entries, std::shared_ptr<TokenPrinter> printer,
                       std::set<std::string> closedDateKeys, QWidget* parent = nullptr);

    const std::string& selectedScope() const { return selectedScope_; }
    void selectScope(const std::string& scope);

    // The figures of the selected scope.
    int tokenCount() const;
    double total() const;
    std::vector<std::pair<std::string, int>> itemQuantities() const;

    void printSummary();
    void selectPrinter();

private:
    void rebuild();

    std::vector<std::shared_ptr<TokenEntry>> entries_;
    std::shared_ptr<TokenPrinter> printer_;
    std::set<std::string> closedDateKeys_;
    std::string selectedScope_;

    QComboBox* scopeCombo_;
    QLabel* scopeLabel_;
    QLabel* scopePill_;
    QLabel* tokensValue_;
    QLabel* totalValue_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
};
