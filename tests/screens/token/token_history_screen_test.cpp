/*
 * Drives the token history screen and the daily summary over tokens held in memory. The history
 * fixture plays the part of the home page: its callbacks change the entries and closed keys, and
 * count the saves. Tests set those members first, open the screen, press buttons by name, and then
 * compare both the labels and the members. The summary test builds its own screen and reads what
 * the recording printer received.
 */
#include "components/snack_bar.h"
#include "screens/token/daily_summary_screen.h"
#include "screens/token/logic/token_cycle_figures.h"
#include "screens/token/token_fixture.h"
#include "screens/token/token_history_screen.h"
#include "support/wait_until.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace token_history_screen_test {

using namespace pelmar_test;

namespace {

// The token id is built from the time, so tokens of one day need different hours when a test has
// to tell their cards apart.
std::shared_ptr<TokenEntry> token(int day, std::vector<TokenItem> items, bool voided = false, int hour = 10)
{
    const BillingDateTime time = BillingDateTime::local(2025, 1, day, hour);
    auto entry = std::make_shared<TokenEntry>(std::move(items), "Token OFF", time, TokenEntry::buildTokenId(time));
    if (voided)
        entry->markVoided();
    return entry;
}

class TokenHistoryScreenTest : public TokenFixture
{
protected:
    // Set entries_ and closed_ before calling this, since the screen is built from them and
    // chooses its first scope at that point.
    TokenHistoryScreen* open()
    {
        TokenHistoryScreen::Callbacks callbacks;
        callbacks.onSave = [this] { ++saves_; };
        callbacks.onCloseDateCycle = [this](const std::string& key) {
            closed_.insert(key);
            ++saves_;
        };
        callbacks.onCloseAllOpenCycles = [this] {
            // Voided tokens add their day as well, and the set absorbs days that come up more than
            // once.
            for (const auto& entry : entries_)
                closed_.insert(token_cycles::dateKeyOf(*entry));
            ++saves_;
        };
        callbacks.onClearHistory = [this] {
            entries_.clear();
            closed_.clear();
            ++saves_;
        };
        callbacks.onModify = [this](QWidget*, const std::shared_ptr<TokenEntry>& entry) { modified_.push_back(entry); };
        callbacks.onReprint = [](QWidget*, const std::shared_ptr<TokenEntry>&) {};
        auto* screen = new TokenHistoryScreen(entries_, closed_, std::move(callbacks));
        show(screen);
        return screen;
    }

    QString text(const char* name) { return find<QLabel>(name)->text(); }
    // Looks the card up by the token id in its object name. Unlike find, it returns null without
    // reporting a failure, so the caller has to check.
    QWidget* card(const std::shared_ptr<TokenEntry>& entry)
    {
        return top()->findChild<QWidget*>(QStringLiteral("tokenCard_%1").arg(QString::fromStdString(entry->tokenId)));
    }

    std::vector<std::shared_ptr<TokenEntry>> entries_;
    std::set<std::string> closed_;
    std::vector<std::shared_ptr<TokenEntry>> modified_;
    int saves_ = 0;
};

TEST_F(TokenHistoryScreenTest, EmptyHistoryShowsAllCyclesAndNothingToDo)
{
    TokenHistoryScreen* screen = open();
    EXPECT_EQ(screen->selectedScope(), token_cycles::kAllCycles);
    EXPECT_EQ(text("scopeLabel"), "All cycles");
    EXPECT_EQ(text("scopeTokensLabel"), "Tokens: 0");
    EXPECT_EQ(text("scopeTotalLabel"), "Total: Rs 0.00");
    EXPECT_FALSE(find<QPushButton>("clearHistoryButton")->isEnabled());
    EXPECT_FALSE(find<QToolButton>("closeAllCyclesAction")->isEnabled());
    EXPECT_EQ(text("noHistoryLabel"), "No token history yet.");
}

TEST_F(TokenHistoryScreenTest, ClosedKeysAloneCanBeCleared)
{
    // A closed key without tokens leaves no cycle to close, but it is still something to clear, so
    // the two buttons differ here.
    closed_ = {"2025-01-01"};
    open();
    EXPECT_FALSE(find<QToolButton>("closeAllCyclesAction")->isEnabled());
    answerNextQuestion(true);
    click("clearHistoryButton");
    EXPECT_TRUE(closed_.empty());
    EXPECT_EQ(currentSnackBarText(top()), "Token history cleared.");
}

TEST_F(TokenHistoryScreenTest, VoidedTokenCountsNothingAndOffersNothing)
{
    // The voided token keeps its own 80 on its card, struck through, while the scope counts just
    // the live token of 5.
    const auto voided = token(1, {TokenItem("Tea", 1, 50), TokenItem("Bun", 1, 30)}, true);
    entries_ = {voided, token(1, {TokenItem("Jam", 1, 5)})};
    open();
    EXPECT_EQ(text("scopeTokensLabel"), "Tokens: 1");
    EXPECT_EQ(text("scopeTotalLabel"), "Total: Rs 5.00");
    QWidget* voidedCard = card(voided);
    ASSERT_NE(voidedCard, nullptr);
    EXPECT_NE(voidedCard->findChild<QLabel*>("voidedBadge"), nullptr);
    EXPECT_FALSE(voidedCard->findChild<QPushButton*>("modifyButton")->isEnabled());
    EXPECT_FALSE(voidedCard->findChild<QPushButton*>("reprintButton")->isEnabled());
    // The modify and reprint buttons stay on the card but disabled, whereas the cancel button is
    // not there at all.
    EXPECT_EQ(voidedCard->findChild<QToolButton*>("cancelProductButton"), nullptr);
    QLabel* total = voidedCard->findChild<QLabel*>("tokenTotalLabel");
    EXPECT_EQ(total->text(), "Rs 80.00");
    EXPECT_TRUE(total->font().strikeOut());
}

TEST_F(TokenHistoryScreenTest, CancellingLinesLowersEveryTotalButKeepsTheToken)
{
    const auto entry = token(1, {TokenItem("Tea", 1, 50), TokenItem("Bun", 1, 30)});
    // The modification is dated a day later, yet its 10 belongs to the token: the section shows 50
    // + 30 + 10 = 90.
    entry->modifications.push_back(TokenModification({TokenItem("Jam", 1, 10)}, BillingDateTime::local(2025, 1, 2), "m"));
    entries_ = {entry};
    open();
    EXPECT_EQ(text("sectionTotalLabel"), "Total: Rs 90.00");
    // A canceled line loses its button, so the same name finds the next live line on each pass.
    // The three passes cover both items and the modification line, with one save each.
    for (int line = 0; line < 3; ++line) {
        answerNextQuestion(true);
        click("cancelProductButton");
    }
    EXPECT_EQ(saves_, 3);
    EXPECT_TRUE(entry->items[0].canceled && entry->items[1].canceled && entry->modifications[0].items[0].canceled);
    EXPECT_FALSE(entry->voided);
    // With all lines canceled the token still counts as one, at a total of 0. Canceling lines is
    // not the same as voiding.
    EXPECT_EQ(text("scopeTokensLabel"), "Tokens: 1");
    EXPECT_EQ(text("scopeTotalLabel"), "Total: Rs 0.00");
    EXPECT_EQ(find<QLabel>("tokenTotalLabel", card(entry))->text(), "Rs 0.00");

    // "No" changes nothing.
    entry->items[0].canceled = false;
    // The line was made live again behind the screen's back. Without a rebuild there would be no
    // cancel button left to press.
    static_cast<TokenHistoryScreen*>(top())->rebuild();
    answerNextQuestion(false);
    click("cancelProductButton");
    EXPECT_FALSE(entry->items[0].canceled);
}

// Each line reads "{name} x{quantity}" whole when it fits: short names are
// never cut to a letter and an ellipsis.
TEST_F(TokenHistoryScreenTest, ShortNamesShowWholeBesideTheirQuantity)
{
    const auto live = token(1, {TokenItem("Tea", 1, 50), TokenItem("A", 2, 20), TokenItem("Ab", 1, 10)});
    const auto voided = token(1, {TokenItem("Tea", 1, 50), TokenItem("Masala Chai", 3, 90)}, true, 11);
    entries_ = {live, voided};
    open();
    // Widths mean something only after the layout has settled, so this comes before the labels are
    // measured.
    pelmar_test::settle();
    const QList<QLabel*> names = top()->findChildren<QLabel*>("itemNameLabel");
    // Three lines of the live token and two of the voided one; both cards must show their names
    // whole.
    ASSERT_EQ(names.size(), 5);
    for (QLabel* name : names) {
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return name->isVisible() && name->width() > 0; }));
        // elidedText returns the text unchanged when it fits the given width, so any difference
        // means that the label cuts the name.
        EXPECT_EQ(name->fontMetrics().elidedText(name->text(), Qt::ElideRight, name->contentsRect().width()),
                  name->text())
            << name->text().toStdString() << " is cut at a width of " << name->width();
    }
}

TEST_F(TokenHistoryScreenTest, ScopesCloseAllAndTheCloseDialogCount)
{
    // The days are out of order and day 2 has two tokens, so the list below shows both the sorting
    // and one entry per day. Of day 2 only the live 20 counts; the voided 25 does not.
    entries_ = {token(1, {TokenItem("Tea", 1, 10)}), token(3, {TokenItem("Tea", 1, 30)}),
                token(2, {TokenItem("Tea", 1, 20)}), token(2, {TokenItem("Tea", 1, 25)}, true)};
    closed_ = {"2025-01-01"};
    TokenHistoryScreen* screen = open();
    auto* combo = find<QComboBox>("scopeCombo");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, (QStringList{"All cycles", "03/01/2025", "02/01/2025", "01/01/2025"}));
    EXPECT_EQ(screen->selectedScope(), "2025-01-03");
    EXPECT_EQ(text("scopePill"), "OPEN");

    screen->selectScope("2025-01-02");
    QString asked;
    // The question is answered with No, so day 2 stays open and still counts in the close all
    // dialog further down.
    whenShown(QStringLiteral("confirmDialog"), [&asked](QWidget* dialog) {
        asked = dialog->findChild<QLabel*>("confirmMessage")->text();
        dialog->findChild<QPushButton*>("confirmNoButton")->click();
    });
    click("closeCycleButton");
    EXPECT_EQ(asked, "This will close the cycle for 02/01/2025 only.\n\nTokens: 1\nTotal amount: Rs 20.00");

    screen->selectScope(token_cycles::kAllCycles);
    whenShown(QStringLiteral("confirmDialog"), [&asked](QWidget* dialog) {
        asked = dialog->findChild<QLabel*>("confirmMessage")->text();
        dialog->findChild<QPushButton*>("confirmYesButton")->click();
    });
    click("closeAllCyclesAction");
    // Three days less the closed 2025-01-01 leaves two, and the question counts days, not the four
    // tokens.
    EXPECT_EQ(asked, "This will close all open date cycles (2).");
    EXPECT_EQ(closed_, (std::set<std::string>{"2025-01-01", "2025-01-02", "2025-01-03"}));
    EXPECT_EQ(currentSnackBarText(top()), "All open date cycles closed.");
    EXPECT_FALSE(find<QToolButton>("closeAllCyclesAction")->isEnabled());
    // Asks the page directly because find would report the absent button as a failure.
    EXPECT_EQ(top()->findChild<QPushButton*>("closeCycleButton"), nullptr);
}

TEST_F(TokenHistoryScreenTest, SummaryCountsOnlyLiveLinesAndPrintsTheInsertionOrder)
{
    // The canceled lines of the first token leave Jam at 15, and with tea at 10 the day makes 25
    // over two tokens. Day 2 has nothing but a voided token, so the newest scope opens with zeros.
    auto first = token(1, {TokenItem("Tea", 2, 20, true), TokenItem("Bun", 1, 10, true), TokenItem("Jam", 3, 15)});
    entries_ = {first, token(1, {TokenItem("tea", 1, 10)}), token(2, {TokenItem("Coffee", 1, 25)}, true)};
    auto* summary = new DailySummaryScreen(entries_, printer_, {"2025-01-02"});
    show(summary);
    EXPECT_EQ(summary->selectedScope(), "2025-01-02");
    EXPECT_EQ(text("scopePill"), "CLOSED");
    EXPECT_EQ(text("tokensValue"), "0");
    EXPECT_EQ(text("totalValue"), "Rs 0.00");
    EXPECT_EQ(text("noSummaryLabel"), "No tokens in the selected summary yet.");
    click("printSummaryAction");
    EXPECT_EQ(currentSnackBarText(top()), "No tokens in this summary to print");

    summary->selectScope("2025-01-01");
    EXPECT_EQ(text("tokensValue"), "2");
    EXPECT_EQ(text("totalValue"), "Rs 25.00");
    // Takes the recording printer's name away, which stands for no connection; nothing may reach
    // its list of summaries until a name is set again.
    printer_->printerName.reset();
    click("printSummaryAction");
    EXPECT_EQ(currentSnackBarText(top()), "Printer not connected");
    EXPECT_TRUE(printer_->summaries.empty());
    printer_->printerName = "Counter";
    click("printSummaryAction");
    ASSERT_EQ(printer_->summaries.size(), 1u);
    // Jam comes before tea as in the entries. The canceled Tea neither adds to tea, which is a
    // different name, nor appears with a zero.
    EXPECT_EQ(printer_->summaries[0].items, (std::vector<std::pair<std::string, int>>{{"Jam", 3}, {"tea", 1}}));
    EXPECT_EQ(printer_->summaries[0].scopeLabel, "01/01/2025");
    click("selectPrinterAction");
    EXPECT_EQ(printer_->pickerShown, 1);
}

} // namespace

} // namespace token_history_screen_test
