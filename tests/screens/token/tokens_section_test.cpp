/*
 * Drives the token section of the dashboard, and the screens reached from it, through real
 * widgets: tests store tokens, open the page, click or type, then read labels, snack bars and the
 * store again. The fixture gives the section a printer and callbacks that write into the fixture's
 * own lists, so a test can check which guide sheets and access requests came up, and in what
 * order. Tokens are saved before the page opens, and answers to dialogs are arranged before the
 * click that raises them. The last two tests cover the token mode selection screen, with its PIN
 * dialog and busy state.
 */
#include "components/guide_overlay.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/tokens/tokens_section.h"
#include "screens/token/daily_summary_screen.h"
#include "screens/token/logic/token_cycle_figures.h"
#include "screens/token/token_fixture.h"
#include "screens/token/token_history_screen.h"
#include "screens/token/token_mode_selection_screen.h"
#include "support/failing_write.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QMouseEvent>

namespace tokens_section_test {

using namespace pelmar_test;
using billing_dashboard_screen::GuideInfo;
using billing_dashboard_screen::TokensSection;

namespace {

// The token has a single line with quantity 1, so the price given is also its total. A voided
// token is first built as a live one and then marked.
std::shared_ptr<TokenEntry> token(const BillingDateTime& time, double price, const char* mode = "Token OFF",
                                  bool voided = false)
{
    auto entry = std::make_shared<TokenEntry>(std::vector<TokenItem>{TokenItem("Tea", 1, price)}, mode, time,
                                              TokenEntry::buildTokenId(time));
    if (voided)
        entry->markVoided();
    return entry;
}

class TokensSectionTest : public TokenFixture
{
protected:
    // The callbacks work through the fixture's members, so a test may change allow_ while the page
    // is open and the next access request sees the new value.
    TokensSection* open(bool guideMode = false)
    {
        TokensSection::Calls calls;
        calls.printer = printer_;
        calls.guideMode = guideMode;
        calls.showGuide = [this](const GuideInfo& info) { guides_.push_back(info.title); };
        calls.requireAccess = [this](const QString& action) {
            // Noted before the answer is given, so refused requests end up in asked_ as well.
            asked_.push_back(action);
            return allow_;
        };
        auto* section = new TokensSection(std::move(calls));
        show(section);
        return section;
    }

    QString text(const char* name) { return find<QLabel>(name)->text(); }

    // Clicks the centre of the card, then runs the events the click left queued, so that top() is
    // up to date when the caller looks.
    void tap(const char* name)
    {
        QWidget* card = find<QWidget>(name);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        QApplication::processEvents();
    }

    const BillingDateTime now_ = BillingDateTime::now();
    // Exactly 24 hours earlier: 86,400 seconds of 1,000,000 microseconds. It gives the tests a
    // second billing day with its own date key.
    const BillingDateTime yesterday_ = now_.addMicroseconds(-86'400'000'000LL);
    std::vector<QString> guides_;
    std::vector<QString> asked_;
    bool allow_ = true;
};

TEST_F(TokensSectionTest, EmptyHistory)
{
    open();
    EXPECT_EQ(text("tokensSubtitle"), "0 today | 0 open cycles");
    EXPECT_EQ(text("activeTokensCardValue"), "0");
    EXPECT_EQ(text("billingTokensCardValue"), "0");
    EXPECT_EQ(text("tokenAmountCardValue"), "Rs 0");
    EXPECT_TRUE(find<QWidget>("tokenHistoryCard")->isVisibleTo(top()));
    tap("tokenHistoryCard");
    EXPECT_NE(qobject_cast<TokenHistoryScreen*>(top()), nullptr) << "the cards work on an empty history";
}

// Each figure sits on a tile tinted in its colour, framed apart from the
// page around it.
TEST_F(TokensSectionTest, FigureTilesAreTintedInTheirColours)
{
    TokensSection* section = open();
    // A pixel close to the corner stands for the bare page. The tiles are compared with this
    // colour, not with each other.
    const QColor page = section->grab().toImage().pixelColor(2, 2);
    for (const char* name : {"activeTokensCard", "billingTokensCard", "tokenAmountCard"}) {
        QWidget* tile = find<QWidget>(name);
        const QImage shown = tile->grab().toImage();
        // Inside the tile, off the caption and the figure.
        const QColor fill = shown.pixelColor(shown.width() - 6, shown.height() / 2);
        EXPECT_NE(fill.rgb(), page.rgb()) << name << " is not tinted";
    }
}

TEST_F(TokensSectionTest, FiguresFollowVoidedBillingTokensAndClosedDays)
{
    // Today holds 100.5, 20 and a voided billing token of 40; yesterday holds 7 and is closed. The
    // voided token drops out of today's count (2), the active count (3) and the sum, yet still
    // counts as a billing token (1). Closing yesterday takes away its open cycle but not its
    // token: 100.5 + 20 + 7 = 127.5, shown as Rs 128.
    TokenStoreService::save({{token(now_, 100.5), token(now_, 20), token(now_, 40, "From Billing", true),
                              token(yesterday_, 7)},
                             {TokenStoreService::dateKeyFor(yesterday_)}});
    open();
    EXPECT_EQ(text("tokensSubtitle"), "2 today | 1 open cycles");
    EXPECT_EQ(text("activeTokensCardValue"), "3");
    EXPECT_EQ(text("billingTokensCardValue"), "1");
    EXPECT_EQ(text("tokenAmountCardValue"), "Rs 128");
}

TEST_F(TokensSectionTest, HistoryRefusesModifyReprintsAndReloadsAfterClosingAll)
{
    TokenStoreService::save({{token(now_, 10), token(now_, 30, "From Billing", true)}, {}});
    TokensSection* section = open();
    QWidget* page = top();
    tap("tokenHistoryCard");
    ASSERT_NE(qobject_cast<TokenHistoryScreen*>(top()), nullptr);
    click("reprintButton");
    ASSERT_EQ(printer_->audits.size(), 1u);
    EXPECT_EQ(currentSnackBarText(top()), "Duplicate token printed.");
    // The same button is pressed again with the printer gone, so the message has to turn from
    // success into failure.
    printer_->connected = false;
    click("reprintButton");
    EXPECT_EQ(currentSnackBarText(top()), "Printer not connected or not responding");
    click("modifyButton");
    EXPECT_EQ(currentSnackBarText(top()), "Modify tokens from Token Mode for now.");
    // Read from the store, not the screen, to prove that the refused change left no trace there.
    EXPECT_TRUE(TokenStoreService::load().entries[0]->modifications.empty());

    // Has to come before the click, because the question is raised by the click itself.
    answerNextQuestion(true);
    click("closeAllCyclesAction");
    EXPECT_EQ(asked_, (std::vector<QString>{"close token cycles"}));
    navigator_->pop();
    QApplication::processEvents();
    // The page must be the same object as before; section is still used below and would dangle if
    // the page had been rebuilt.
    ASSERT_EQ(top(), page);
    // The voided token is left out, so 1 of the 2 counts. Closing the cycle does not take the
    // other token out of today's count.
    EXPECT_EQ(text("tokensSubtitle"), "1 today | 0 open cycles");
    EXPECT_TRUE(section->snapshot()->closedDateKeys.contains(TokenStoreService::dateKeyFor(now_)));
}

// The history opened from the dashboard works on copies: a change whose save
// fails is put back on the screen, and the page shows, once back, the same
// as the screen did. A change whose save works is on both.
TEST_F(TokensSectionTest, HistoryChangesThatCannotBeSavedAreUndoneOnTheScreenAndThePage)
{
    const struct
    {
        const char* name;
        const char* button;
    } cases[] = {
        {"close this cycle", "closeCycleButton"},
        {"close all cycles", "closeAllCyclesAction"},
        {"clear history", "clearHistoryButton"},
        {"cancel a line", "cancelProductButton"},
    };
    const auto shownTexts = [this] {
        QStringList texts;
        for (auto* label : top()->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    };
    for (const auto& c : cases) {
        for (const bool saved : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (saved ? ", the write works" : ", the write fails"));
            // Each round starts with 1 token today, 2 open cycles, 2 active tokens and a sum of 10
            // + 20 = 30.
            TokenStoreService::save({{token(now_, 10), token(yesterday_, 20)}, {}});
            open();
            // The subtitle is needed among the figures: closing one cycle takes the open cycles
            // from 2 to 1 but leaves the token count alone, so the cards by themselves could miss
            // it.
            const QString figures = text("tokensSubtitle") + text("activeTokensCardValue") + text("tokenAmountCardValue");
            tap("tokenHistoryCard");
            ASSERT_NE(qobject_cast<TokenHistoryScreen*>(top()), nullptr);
            const QStringList before = shownTexts();
            // While this holds a value, a folder sits at the path of the preference file and the
            // save fails. It is set after the history screen has loaded, so that only the change
            // itself meets the failure, and is optional so it can be lifted before the page
            // returns.
            std::optional<FolderInPlace> held;
            if (!saved)
                held.emplace(dir_.path() / "prefs" / "shared_preferences.json");
            answerNextQuestion(true);
            click(c.button);
            settle();
            if (saved) {
                EXPECT_NE(shownTexts(), before);
            } else {
                EXPECT_EQ(shownTexts().join(" | ").toStdString(), before.join(" | ").toStdString());
                EXPECT_EQ(currentSnackBarText(top()).toStdString(), "Token history could not be saved. Please try again.");
            }
            held.reset();
            navigator_->pop();
            settle();
            const QString figuresAfter = text("tokensSubtitle") + text("activeTokensCardValue") + text("tokenAmountCardValue");
            // One check serves both rounds: the figures must be equal after a failed save and
            // different after a working one.
            EXPECT_EQ(figuresAfter == figures, !saved) << figuresAfter.toStdString();
            // Takes the section away too, so the next round opens a new one.
            navigator_->pop();
            settle();
        }
    }
}

TEST_F(TokensSectionTest, RefusedAdminAccessChangesNothing)
{
    TokenStoreService::save({{token(now_, 10)}, {}});
    open();
    // No answer to a question is arranged in this test, so the refusal has to end each action
    // before it asks for confirmation.
    allow_ = false;
    tap("tokenHistoryCard");
    click("clearHistoryButton");
    click("cancelProductButton");
    click("closeCycleButton");
    EXPECT_EQ(asked_, (std::vector<QString>{"clear token history", "cancel token lines", "close token cycles"}));
    const TokenStoreSnapshot stored = TokenStoreService::load();
    ASSERT_EQ(stored.entries.size(), 1u);
    EXPECT_FALSE(stored.entries[0]->items[0].canceled);
    EXPECT_TRUE(stored.closedDateKeys.empty());
}

// A cashier without a mouse: Tab from "Refresh tokens" reaches the history
// card, then the summary card; Enter and Space open them.
TEST_F(TokensSectionTest, TheHistoryAndSummaryCardsOpenFromTheKeyboard)
{
    TokenStoreService::save({{token(now_, 10)}, {}});
    TokensSection* section = open();
    QWidget* page = top();
    // Key presses and focus need an active window; without the wait, focusWidget() could still be
    // null.
    navigator_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(navigator_.get(), pelmar_test::kHangLimitMs));
    // Types into whatever holds the focus, as a keyboard does, instead of aiming at a card. The
    // ASSERT leaves the lambda alone, not the test, so the checks after each press still run.
    const auto press = [](Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "nothing has the focus";
        QTest::keyClick(focused, key);
    };
    const auto focusedName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // Set again for each key, because the history screen has been open in between and the Tab
        // order is counted from this button.
        find<QWidget>("refreshTokensButton", section)->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        ASSERT_EQ(focusedName(), "tokenHistoryCard");
        press(key);
        EXPECT_NE(qobject_cast<TokenHistoryScreen*>(top()), nullptr) << key;
        navigator_->pop();
        QApplication::processEvents();
        ASSERT_EQ(top(), page);
    }
    find<QWidget>("tokenHistoryCard", section)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(focusedName(), "tokenSummaryCard");
    press(Qt::Key_Space);
    EXPECT_NE(qobject_cast<DailySummaryScreen*>(top()), nullptr);
}

TEST_F(TokensSectionTest, GuideModeShowsSheetsInsteadOfActions)
{
    TokenStoreService::save({{token(now_, 10)}, {}});
    // In guide mode each click must add a title to guides_ and leave the section on top.
    open(true);
    tap("tokenHistoryCard");
    tap("tokenSummaryCard");
    click("refreshTokensButton");
    EXPECT_EQ(guides_, (std::vector<QString>{"Token History", "Token Summary", "Refresh Tokens"}));
    EXPECT_NE(qobject_cast<TokensSection*>(top()), nullptr);
}

TEST_F(TokensSectionTest, SelectionScreenGuideNoticeAndBusyReset)
{
    // With the flag gone, the screen treats this as a first start and shows the guide.
    ASSERT_TRUE(PreferenceStore::instance()->remove("startupGuideShown"));
    auto* screen = new TokenModeSelectionScreen(printer_);
    // Registered before show(), since the overlay may appear as soon as the screen does. Two steps
    // finish the guide, which is what stores the flag awaited below.
    whenShown(QStringLiteral("guideOverlay"), [](QWidget* overlay) {
        static_cast<GuideOverlay*>(overlay)->next();
        static_cast<GuideOverlay*>(overlay)->next();
    });
    show(screen);
    ASSERT_TRUE(pelmar_test::waitUntil(
        [] { return PreferenceStore::instance()->getBool("startupGuideShown").value_or(false); }));

    answerPin();
    click("tokenModeButton");
    EXPECT_EQ(currentSnackBarText(top()),
              "PC token mode opens without Bluetooth printing. Windows printer support is separate.");
    // The busy state lasts as long as the opened screen covers this one; popping that screen
    // clears it and brings back the default message.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(screen->busyMessage(), "Preparing printer mode...");
    navigator_->pop();
    QApplication::processEvents();
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(screen->busyMessage(), "Please wait...");
    EXPECT_TRUE(screen->tokenOffButton()->isEnabled());

    // Wipes the earlier message, so the empty check at the end can tell that this path shows none
    // of its own.
    showSnackBar(top(), QString());
    answerPin();
    click("tokenOffButton", screen);
    EXPECT_EQ(screen->busyMessage(), "Opening token mode...");
    EXPECT_TRUE(currentSnackBarText(top()).isEmpty());
}

TEST_F(TokensSectionTest, SelectionScreenLeftIdleByACancelledPin)
{
    auto* screen = new TokenModeSelectionScreen(printer_);
    show(screen);
    // The dialog is cancelled from this hook, which must be in place before the click that opens
    // it.
    whenShown(QStringLiteral("pinVerificationDialog"), [](QWidget* dialog) {
        dialog->findChild<QPushButton*>("pinVerificationCancelButton")->click();
    });
    click("tokenOffButton");
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(top(), screen);
    EXPECT_TRUE(screen->tokenModeButton()->isEnabled());
}

} // namespace

} // namespace tokens_section_test
