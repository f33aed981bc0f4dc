#pragma once

#include "models/token_entry.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CompactAppBarIcon;
class QComboBox;
class QScrollArea;

// Saved tokens by date cycle: one date or all of them, a section per date
// with its live tokens and their worth, closing one cycle or all, clearing
// the whole history, cancelling single lines, and reprint and modify handed
// back to the opener. The token list and the closed keys belong to the
// opener and are shared, not copied: the screen changes line flags in place
// and shows whatever the opener's actions change.
class TokenHistoryScreen : public QWidget
{
    Q_OBJECT
public:
    using EntryAction = std::function<void(QWidget* context, const std::shared_ptr<TokenEntry>& entry)>;
    struct Callbacks
    {
        std::function<void()> onSave;
        std::function<void(const std::string& dateKey)> onCloseDateCycle;
        std::function<void()> onCloseAllOpenCycles;
        std::function<void()> onClearHistory;
        EntryAction onModify;
        EntryAction onReprint;
        // Asked before a line is cancelled, a cycle closed or the history
        // cleared; none lets everything through.
        std::function<bool(const QString& actionText)> allowChange;
    };

    TokenHistoryScreen(std::vector<std::shared_ptr<TokenEntry>>& entries, std::set<std::string>& closedDateKeys,
                       Callbacks callbacks, QWidget* parent = nullptr);

    const std::string& selectedScope() const { return selectedScope_; }
    void selectScope(const std::string& scope);
    // Builds the page again from the shared lists.
    void rebuild();

    void confirmCloseDateCycle(const std::string& dateKey);
    void confirmCloseAllCycles();
    void confirmClearHistory();
    // itemIndex counts the issued lines first, then each modification's.
    void confirmCancelItem(const std::shared_ptr<TokenEntry>& entry, int itemIndex);

private:
    QWidget* buildContent();
    QWidget* buildScopeCard(QWidget* parent);
    QWidget* buildSectionCard(const std::string& key, const std::vector<std::shared_ptr<TokenEntry>>& tokens,
                              QWidget* parent);
    QWidget* buildTokenCard(const std::shared_ptr<TokenEntry>& entry, QWidget* parent);
    // Runs an opener's action; a failed save is reported here, since the
    // openers leave it to the screen that asked, and the list, its tokens
    // and the closed keys are put back as they were before the action, so
    // the page never shows as kept what is not stored.
    bool runAction(const std::function<void()>& action);

    std::vector<std::shared_ptr<TokenEntry>>& entries_;
    std::set<std::string>& closedDateKeys_;
    Callbacks callbacks_;
    std::string selectedScope_;

    CompactAppBarIcon* closeAllAction_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
};
