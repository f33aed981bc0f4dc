#pragma once

#include "models/token_entry.h"

#include <QFrame>

#include <functional>

// The cards of the token history screen.
namespace token_history_cards {

// The header of one date section: the date label with its OPEN or CLOSED
// pill, the live token count and total, and "Close This Cycle" while open.
class DateSectionCard : public QFrame
{
    Q_OBJECT
public:
    DateSectionCard(const QString& label, bool closed, int tokenCount, double totalAmount,
                    std::function<void()> onCloseCycle, const QString& dateKey, QWidget* parent = nullptr);
};

struct TokenCardActions
{
    // The index counts the issued lines first, then each modification's.
    std::function<void(int itemIndex)> onCancelItem;
    std::function<void()> onModify;
    std::function<void()> onReprint;
};

// One token: its id and time, mode, lines, each later modification with its
// MT code, Modify and Reprint, and the total. A locked token (voided, or of
// a closed cycle) offers no line cancel and no Modify; a voided one no
// Reprint either.
class TokenCard : public QFrame
{
    Q_OBJECT
public:
    TokenCard(const TokenEntry& entry, bool locked, TokenCardActions actions, QWidget* parent = nullptr);
};

} // namespace token_history_cards
