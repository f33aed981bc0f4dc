#pragma once

#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "services/token/token_store_snapshot.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;
class TokenPrinter;

namespace billing_dashboard_screen {

// Page 6 of the dashboard: the token history that token mode keeps, tokens
// printed from bills included. Today's count and the open cycles, three
// figures, and the ways into the token history (reprint, close cycles,
// clear; no modify) and the daily summary. It reads and writes only the
// token store, never the billing store.
class TokensSection : public QWidget
{
    Q_OBJECT
public:
    struct Calls
    {
        std::shared_ptr<TokenPrinter> printer;
        bool guideMode = false;
        std::function<void(const GuideInfo&)> showGuide;
        // The dashboard's admin check for actions that change token data.
        std::function<bool(const QString& actionText)> requireAccess;
    };

    explicit TokensSection(Calls calls, QWidget* parent = nullptr);

    // The snapshot shown; none before the first load ends or after it failed.
    const std::optional<TokenStoreSnapshot>& snapshot() const { return snapshot_; }

    void reload();
    void openHistory();
    void openSummary();
    void reprintToken(QWidget* context, const std::shared_ptr<TokenEntry>& entry);

private:
    bool showGuideIfOn(const GuideInfo& info);
    void refresh();

    Calls calls_;
    std::optional<TokenStoreSnapshot> snapshot_;

    QLabel* subtitle_;
    QLabel* activeValue_;
    QLabel* billingValue_;
    QLabel* amountValue_;
    QWidget* historyCard_;
    QWidget* summaryCard_;
    QWidget* emptyState_;
};

} // namespace billing_dashboard_screen
