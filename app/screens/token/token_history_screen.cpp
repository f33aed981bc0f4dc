/*
 * Shows saved tokens grouped by date and lets the user cancel lines, modify, reprint, close cycles
 * and clear the history. The token list and the set of closed dates come from the opener by
 * reference, so changes made here are changes to the opener's data. An action passes a permission
 * callback and a question where it has them, then runAction, which puts the data back if the work
 * throws, and then rebuild, which draws the page anew. Callbacks and dialogs may close the page,
 * so a QPointer is tested after them before members are used.
 */
#include "screens/token/token_history_screen.h"

#include "components/layout_frames.h"
#include "components/modal_dialog.h"
#include "components/snack_bar.h"
#include "screens/token/logic/token_cycle_figures.h"
#include "screens/token/token_history_cards.h"
#include "screens/token/token_page_kit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

using namespace token_page_kit;
namespace tc = token_cycles;

TokenHistoryScreen::TokenHistoryScreen(std::vector<std::shared_ptr<TokenEntry>>& entries,
                                       std::set<std::string>& closedDateKeys, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), entries_(entries), closedDateKeys_(closedDateKeys), callbacks_(std::move(callbacks)),
      selectedScope_(tc::defaultScope(entries))
{
    setObjectName("tokenPage");
    setProperty("screen", "tokenHistory");
    followAppearance(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Token History"), QStringLiteral("Back"), [this] { closePage(this); }, this);
    // Made without a handler; rebuild gives it one whenever a cycle is open.
    closeAllAction_ = new CompactAppBarIcon(QStringLiteral("Close all open cycles"), icon(DashboardIcon::CheckCircle),
                                            nullptr, bar);
    closeAllAction_->setObjectName("closeAllCyclesAction");
    bar->addAction(closeAllAction_);
    column->addWidget(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("historyScroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);
    // Comes last because rebuild uses the close-all icon and the scroll area, which must both
    // exist by then.
    rebuild();
}

// The scope is not checked here: rebuild replaces one that matches no date with the default.
void TokenHistoryScreen::selectScope(const std::string& scope)
{
    selectedScope_ = scope;
    rebuild();
}

void TokenHistoryScreen::rebuild()
{
    const std::vector<std::string> available = tc::availableDateKeys(entries_);
    // A chosen date can vanish when its last token is removed. "All cycles" is not a date key, so
    // it is exempt from the search and stays selected even with no tokens.
    if (selectedScope_ != tc::kAllCycles
        && std::find(available.begin(), available.end(), selectedScope_) == available.end())
        selectedScope_ = tc::defaultScope(entries_);

    const std::set<std::string> open = tc::openDateKeys(entries_, closedDateKeys_);
    // With nothing open the icon gets an empty function, so a press has no action to run.
    closeAllAction_->setOnPressed(open.empty() ? std::function<void()>() : [this] { confirmCloseAllCycles(); });

    // Read before the old page is taken out and set again once the new one is in, so the view
    // stays where it was. If the new page is shorter, the scroll bar limits the value to its own
    // range.
    const int scrolled = scroll_->verticalScrollBar()->value();
    // The old page may hold the button whose click led here.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    content_ = buildContent();
    scroll_->setWidget(new ResponsivePageFrame(content_, 980, QMargins(16, 12, 16, 24)));
    scroll_->verticalScrollBar()->setValue(scrolled);
}

QWidget* TokenHistoryScreen::buildContent()
{
    auto* content = new QWidget;
    content->setObjectName("historyContent");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildScopeCard(content));

    const tc::TokenList visible = tc::entriesInScope(entries_, selectedScope_);
    std::vector<std::string> keys;
    // Collects each date once, in order of first appearance. The key is moved into the list only
    // after the search has finished with it.
    for (const auto& entry : visible)
        if (std::string key = tc::dateKeyOf(*entry); std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(std::move(key));
    // Sorting through reverse iterators gives descending order: keys a, c, b end as c, b, a.
    std::sort(keys.rbegin(), keys.rend());
    if (keys.empty()) {
        auto* empty = new QLabel(QStringLiteral("No token history yet."), content);
        empty->setObjectName("noHistoryLabel");
        empty->setProperty("muted", true);
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
    }
    for (const std::string& key : keys) {
        tc::TokenList tokens = tc::entriesInScope(visible, key);
        column->addWidget(buildSectionCard(key, tokens, content));
        // Latest time first, and tokens with equal times keep their order from the list. Only this
        // local list of pointers is sorted, so the opener's order does not change. The section
        // card above was built before the sort, as its count and total do not depend on order.
        std::stable_sort(tokens.begin(), tokens.end(),
                         [](const auto& a, const auto& b) { return a->time > b->time; });
        for (const auto& entry : tokens)
            column->addWidget(buildTokenCard(entry, content));
    }
    column->addStretch(1);
    return content;
}

QWidget* TokenHistoryScreen::buildScopeCard(QWidget* parent)
{
    QFrame* frame = card(parent, QStringLiteral("scopeCard"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("History scope"), frame);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);

    auto* combo = new QComboBox(frame);
    combo->setObjectName("scopeCombo");
    combo->addItem(QStringLiteral("All cycles"), QString::fromUtf8(tc::kAllCycles));
    for (const std::string& key : tc::availableDateKeys(entries_))
        combo->addItem(QString::fromStdString(tc::formatDateKey(key)), QString::fromStdString(key));
    // findData gives -1 for a scope that is not in the box; the lower bound of 0 then shows "All
    // cycles".
    combo->setCurrentIndex(std::max(0, combo->findData(QString::fromStdString(selectedScope_))));
    // activated fires only when the user chooses, so setting the index above does not start
    // another rebuild. The scope is copied out of the box before selectScope replaces the page
    // that holds it.
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        selectScope(combo->itemData(index).toString().toStdString());
    });
    column->addWidget(combo);

    auto* labelRow = new QHBoxLayout;
    auto* label = new QLabel(QString::fromStdString(tc::labelForScope(selectedScope_)), frame);
    label->setObjectName("scopeLabel");
    QFont large = bold;
    large.setPointSizeF(large.pointSizeF() * 1.35);
    label->setFont(large);
    labelRow->addWidget(label);
    // All cycles together can be partly open and partly closed, so a single pill is shown only for
    // one date.
    if (selectedScope_ != tc::kAllCycles) {
        QLabel* pill = cyclePill(closedDateKeys_.contains(selectedScope_), frame);
        pill->setObjectName("scopePill");
        labelRow->addWidget(pill);
    }
    labelRow->addStretch(1);
    column->addLayout(labelRow);

    // These are the helpers the section cards use too, so with one date selected this card and its
    // section show the same figures.
    const tc::TokenList visible = tc::entriesInScope(entries_, selectedScope_);
    auto* figures = new QHBoxLayout;
    auto* count = new QLabel(QStringLiteral("Tokens: %1").arg(tc::liveTokenCount(visible)), frame);
    count->setObjectName("scopeTokensLabel");
    auto* total = new QLabel(QStringLiteral("Total: %1").arg(moneyText(tc::countedTotal(visible))), frame);
    total->setObjectName("scopeTotalLabel");
    figures->addWidget(count);
    figures->addStretch(1);
    figures->addWidget(total);
    column->addLayout(figures);

    auto* clearRow = new QHBoxLayout;
    clearRow->addStretch(1);
    auto* clear = new QPushButton(icon(DashboardIcon::Delete, QColor("#DC2626")), QStringLiteral("Clear History"), frame);
    clear->setObjectName("clearHistoryButton");
    clear->setProperty("danger", true);
    // Closed dates can be on record without any token, so either collection alone is enough to
    // enable clearing.
    clear->setEnabled(!entries_.empty() || !closedDateKeys_.empty());
    connect(clear, &QPushButton::clicked, this, &TokenHistoryScreen::confirmClearHistory);
    clearRow->addWidget(clear);
    column->addLayout(clearRow);
    return frame;
}

QWidget* TokenHistoryScreen::buildSectionCard(const std::string& key, const std::vector<std::shared_ptr<TokenEntry>>& tokens,
                                              QWidget* parent)
{
    const bool closed = closedDateKeys_.contains(key);
    // Stays empty for a closed date, which makes the section card leave out its button.
    std::function<void()> onClose;
    if (!closed)
        onClose = [this, key] { confirmCloseDateCycle(key); };
    return new token_history_cards::DateSectionCard(QString::fromStdString(tc::formatDateKey(key)), closed,
                                                    tc::liveTokenCount(tokens), tc::countedTotal(tokens),
                                                    std::move(onClose), QString::fromStdString(key), parent);
}

QWidget* TokenHistoryScreen::buildTokenCard(const std::shared_ptr<TokenEntry>& entry, QWidget* parent)
{
    // Worked out at each rebuild from the token and the closed dates, so closing a cycle locks its
    // cards without a flag in the tokens.
    const bool locked = entry->voided || closedDateKeys_.contains(tc::dateKeyOf(*entry));
    QPointer<TokenHistoryScreen> self(this);
    token_history_cards::TokenCardActions actions;
    actions.onCancelItem = [this, entry](int itemIndex) { confirmCancelItem(entry, itemIndex); };
    // The callback receives the page and may close it, so the handler holds a QPointer and tests
    // it again before rebuilding. Capturing the shared pointer keeps the token alive even if it
    // leaves the list meanwhile. The rebuild also follows a failed action, since the restored
    // values have to be shown.
    actions.onModify = [self, entry] {
        if (!self || !self->callbacks_.onModify)
            return;
        self->runAction([self, entry] { self->callbacks_.onModify(self, entry); });
        if (self)
            self->rebuild();
    };
    actions.onReprint = [self, entry] {
        if (!self || !self->callbacks_.onReprint)
            return;
        self->runAction([self, entry] { self->callbacks_.onReprint(self, entry); });
        if (self)
            self->rebuild();
    };
    return new token_history_cards::TokenCard(*entry, locked, std::move(actions), parent);
}

// Returns true when the action ran through, and false when it threw a std::exception and the
// tokens were put back. An action must therefore include its saving, and must throw when saving
// fails; a failure it keeps to itself counts as success here.
bool TokenHistoryScreen::runAction(const std::function<void()>& action)
{
    // Tokens are changed in place (a cancelled line, a modification), so
    // their values are kept beside the list that holds them.
    const std::vector<std::shared_ptr<TokenEntry>> entriesBefore = entries_;
    std::vector<TokenEntry> valuesBefore;
    valuesBefore.reserve(entriesBefore.size());
    for (const auto& entry : entriesBefore)
        valuesBefore.push_back(*entry);
    const std::set<std::string> closedBefore = closedDateKeys_;
    QPointer<TokenHistoryScreen> self(this);
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        std::cerr << "Token history save failed: " << error.what() << '\n';
        // The old values are written into the same token objects, so others holding these pointers
        // see them too. The copied list keeps the tokens alive even if the action removed them.
        // This part needs no page and so comes before the test for one.
        for (std::size_t i = 0; i < entriesBefore.size(); ++i)
            *entriesBefore[i] = valuesBefore[i];
        // A page gone meanwhile may have taken the opener's list and set
        // with it.
        if (!self)
            return false;
        entries_ = entriesBefore;
        closedDateKeys_ = closedBefore;
        showSnackBar(self, QStringLiteral("Token history could not be saved. Please try again."));
        return false;
    }
}

void TokenHistoryScreen::confirmCancelItem(const std::shared_ptr<TokenEntry>& entry, int itemIndex)
{
    TokenItem* item = nullptr;
    int index = 0;
    // Finds the line by counting as the card did. A number outside the range leaves the pointer
    // null, and the method ends without asking anything.
    entry->forEachItem([&](TokenItem& line) {
        if (index++ == itemIndex)
            item = &line;
    });
    if (!item)
        return;
    QPointer<TokenHistoryScreen> self(this);
    // An unset callback permits the change. The page is tested in the same condition because the
    // callback itself may have closed it, and the question below needs it as parent.
    if (callbacks_.allowChange && (!callbacks_.allowChange(QStringLiteral("cancel token lines")) || !self))
        return;
    if (!confirmYesNo(this, QStringLiteral("Confirm Cancel"),
                      QStringLiteral("Cancel '%1' product from this token?").arg(QString::fromStdString(item->liquor))))
        return;
    if (!self)
        return;
    // The flag is set before saving so that the save includes it, and if saving throws, runAction
    // clears it again. The pointer leads into the entry's own lines, so this relies on none being
    // added or removed since the lookup.
    runAction([this, item] {
        item->canceled = true;
        if (callbacks_.onSave)
            callbacks_.onSave();
    });
    // The result of runAction is not needed: a failure has already been told, and the page is
    // redrawn either way.
    if (self)
        rebuild();
}

void TokenHistoryScreen::confirmCloseDateCycle(const std::string& dateKey)
{
    const tc::TokenList tokens = tc::entriesInScope(entries_, dateKey);
    // A date without tokens or already closed has nothing to close, so no question is asked.
    if (tokens.empty() || closedDateKeys_.contains(dateKey))
        return;
    const QString label = QString::fromStdString(tc::formatDateKey(dateKey));
    QPointer<TokenHistoryScreen> self(this);
    if (callbacks_.allowChange && (!callbacks_.allowChange(QStringLiteral("close token cycles")) || !self))
        return;
    if (!confirmYesNo(this, QStringLiteral("Close Date Cycle"),
                      QStringLiteral("This will close the cycle for %1 only.\n\nTokens: %2\nTotal amount: %3")
                          .arg(label)
                          .arg(tc::liveTokenCount(tokens))
                          .arg(moneyText(tc::countedTotal(tokens))),
                      QStringLiteral("Close"), QStringLiteral("Cancel")))
        return;
    // Without a callback the confirmed question has no effect and no message follows.
    if (!self || !callbacks_.onCloseDateCycle)
        return;
    // The key is not added to the closed dates here. The card turns to CLOSED only if the callback
    // has changed that set by the time of the rebuild.
    const bool saved = runAction([this, dateKey] { callbacks_.onCloseDateCycle(dateKey); });
    if (!self)
        return;
    rebuild();
    // Shown after the rebuild and only on success; for a failure runAction has already put up its
    // own message.
    if (saved)
        showSnackBar(this, QStringLiteral("%1 cycle closed.").arg(label));
}

void TokenHistoryScreen::confirmCloseAllCycles()
{
    const std::set<std::string> open = tc::openDateKeys(entries_, closedDateKeys_);
    if (open.empty())
        return;
    QPointer<TokenHistoryScreen> self(this);
    if (callbacks_.allowChange && (!callbacks_.allowChange(QStringLiteral("close token cycles")) || !self))
        return;
    // The number in the question counts open dates, not tokens: ten tokens spread over three open
    // dates show 3.
    if (!confirmYesNo(this, QStringLiteral("Close All Cycles"),
                      QStringLiteral("This will close all open date cycles (%1).").arg(open.size()),
                      QStringLiteral("Close All"), QStringLiteral("Cancel")))
        return;
    if (!self || !callbacks_.onCloseAllOpenCycles)
        return;
    const bool saved = runAction(callbacks_.onCloseAllOpenCycles);
    if (!self)
        return;
    rebuild();
    if (saved)
        showSnackBar(this, QStringLiteral("All open date cycles closed."));
}

void TokenHistoryScreen::confirmClearHistory()
{
    // The same condition that enables the button, tested again before the user is asked.
    if (entries_.empty() && closedDateKeys_.empty())
        return;
    QPointer<TokenHistoryScreen> self(this);
    if (callbacks_.allowChange && (!callbacks_.allowChange(QStringLiteral("clear token history")) || !self))
        return;
    if (!confirmYesNo(this, QStringLiteral("Clear Token History"),
                      QStringLiteral("This will permanently remove all token history and cycle status from this "
                                     "device. No clear log will be kept."),
                      QStringLiteral("Clear All"), QStringLiteral("Cancel")))
        return;
    if (!self || !callbacks_.onClearHistory)
        return;
    // runAction's copies hold the whole history until it returns, so a clear that throws can bring
    // back both the tokens and the closed dates.
    const bool saved = runAction(callbacks_.onClearHistory);
    if (!self)
        return;
    // The scope moves only after a successful clear; after a failed one the old data is back and
    // the user's choice stays. It is set before rebuild, which draws the page by it.
    if (saved)
        selectedScope_ = tc::kAllCycles;
    rebuild();
    if (saved)
        showSnackBar(this, QStringLiteral("Token history cleared."));
}
