/*
 * Drives the token screens as a user would, from mode selection and PIN to the home page, history,
 * modify screen and daily summary, and compares what a page shows with what the stores hold. The
 * home page's form and buffer become a token, the history changes it, and the summary and recorded
 * print jobs read the result. Several tests make a write fail by putting a folder where the file
 * belongs, then check that the page still agrees with the store. State reaches the next page
 * through the stores, so a test that prepares stored data does so before it opens the page.
 * Answers to dialogs are armed before the click that raises the dialog.
 */
#include "components/snack_bar.h"
#include "screens/token/daily_summary_screen.h"
#include "screens/token/home_page.h"
#include "screens/token/modify_token_screen.h"
#include "screens/token/suggestion_field.h"
#include "screens/token/token_history_screen.h"
#include "screens/token/token_line_form.h"
#include "screens/token/token_mode_selection_screen.h"
#include "services/shell/appearance_service.h"
#include "screens/token/logic/token_cycle_figures.h"
#include "screens/token/token_fixture.h"
#include "support/failing_write.h"
#include "support/shown_glyphs.h"
#include "support/wait_until.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

#include <iostream>
#include <optional>

namespace token_mode_flow_test {

using namespace pelmar_test;

namespace {

// Fixture for these tests. Its helpers work on whichever page top() returns, so the same click or
// snack bar lookup reads a different page after a push or a pop, and a test must return to the
// right page before using them.
class TokenModeFlowTest : public TokenFixture
{
protected:
    void SetUp() override
    {
        TokenFixture::SetUp();
        resetPriceList();
    }

    // The order Tea, Coffee, Samosa is deliberately not alphabetical, which lets a test tell a
    // sorted list from the stored one. The 12.5 gives totals that end in a half, so rounding shows
    // up in the labels. Pages opened before this call are not refreshed by it.
    static void resetPriceList() { InventoryService::save(TokenPriceList({{"Tea", 15}, {"Coffee", 20}, {"Samosa", 12.5}})); }

    // Pushes a new mode selection screen, answers the PIN and enters by the "off" button, which is
    // why tokens issued from here carry the mode "Token OFF". Each call adds pages to the
    // navigator, so tests that open home twice pop the old one first or check only the new one.
    HomePage* openHome()
    {
        show(new TokenModeSelectionScreen(printer_));
        answerPin();
        click("tokenOffButton");
        auto* home = qobject_cast<HomePage*>(top());
        // EXPECT is used because the ASSERT macros need a function that returns void. A caller can
        // therefore receive null.
        EXPECT_NE(home, nullptr);
        return home;
    }

    // Goes through real key events so that the suggestion logic runs: Return takes the suggestion
    // for a partial name, so "Coff" ends as Coffee with its price of 20. The text must match a
    // name in the price list for the price to be filled in.
    void typeAndPick(HomePage* home, const char* text)
    {
        QLineEdit* name = home->form()->nameField()->lineEdit();
        name->setFocus();
        QTest::keyClicks(name, QString::fromUtf8(text));
        QTest::keyClick(name, Qt::Key_Return);
    }

    QString snack() const { return currentSnackBarText(top()); }

    // Reads the store rather than the page, so a test can tell a token that was saved from one
    // that is merely displayed. Tokens come in the order they were issued, the newest last.
    static std::vector<std::shared_ptr<TokenEntry>> stored() { return TokenStoreService::load().entries; }

    // The token history and the closed days are saved here. The price list has its own file,
    // inventory.json, so either save can be made to fail while the other works.
    std::filesystem::path preferenceFile() const { return dir_.path() / "prefs" / "shared_preferences.json"; }

    // Opens the modify screen of the first token card shown and adds one
    // line of `name` at `price`.
    void modifyFirstToken(const char* name, const char* price)
    {
        // Queued before the click so that it runs once the event loop turns with the modify screen
        // on top. The lambda keeps the bare pointers, so both texts must outlive it; callers pass
        // string literals.
        QTimer::singleShot(0, [this, name, price] {
            auto* screen = qobject_cast<ModifyTokenScreen*>(top());
            // A failed ASSERT leaves only this lambda, not the test that called the helper. The
            // caller notices through its own check of the stored modifications.
            ASSERT_NE(screen, nullptr);
            screen->form()->nameField()->setText(QString::fromUtf8(name));
            screen->form()->priceField()->setText(QString::fromUtf8(price));
            screen->findChild<QPushButton*>("addToModificationButton")->click();
            screen->findChild<QPushButton*>("saveModificationButton")->click();
        });
        click("modifyButton");
    }

    // Issues a token of Masala Dosa, which the price list does not hold, and
    // answers "Yes" on "Save New Product?", pressing Generate Token as a
    // user does, through the event loop. Gives what is wrong afterwards,
    // nothing when the page shows what is stored: the token issued and
    // saved, and the product offered exactly when its save worked.
    std::string issueWithNewProduct(HomePage* home, bool productSaved)
    {
        // Copied before the issue, since the failing case has to show that the page's list is
        // unchanged afterwards.
        const TokenPriceList before = home->priceList();
        home->form()->nameField()->setText("Masala Dosa");
        home->form()->priceField()->setText("60");
        // Has to be armed first: the question comes up while the click below is being handled.
        answerNextQuestion(true);
        QPushButton* generate = home->findChild<QPushButton*>("generateTokenButton");
        QTest::mouseClick(generate, Qt::LeftButton);
        settle();
        std::string wrong;
        // Collects failures as text instead of using EXPECT, because this also runs in a child
        // process whose test results the parent cannot see. An empty string means success.
        const auto expect = [&wrong](bool holds, const std::string& what) {
            if (!holds)
                wrong += what + "\n";
        };
        const std::vector<std::shared_ptr<TokenEntry>> tokens = stored();
        // The size test comes first, so tokens[0] is not touched when nothing was stored.
        expect(tokens.size() == 1 && tokens[0]->items[0].liquor == "Masala Dosa", "the token is not stored");
        expect(home->history().size() == 1, "the page does not hold the token");
        expect(!home->isBusy() && generate->isEnabled(), "the page stays busy");
        expect(home->form()->priceField()->text().isEmpty(), "the form was not cleared");
        if (productSaved) {
            expect(InventoryService::load().price("Masala Dosa") == 60.0, "the product is not stored");
            expect(home->priceList().price("Masala Dosa") == 60.0, "the product is not offered");
        } else {
            // The file cannot be read meanwhile; it still holds the list as before.
            expect(home->priceList() == before, "the page offers a product the file does not hold");
            expect(snack() == "Product could not be saved. Please try again.",
                   "the message is \"" + snack().toStdString() + "\"");
        }
        return wrong;
    }
};

TEST_F(TokenModeFlowTest, IssueCloseReopenModifyReprintAndSummarise)
{
    HomePage* home = openHome();
    ASSERT_NE(home, nullptr);

    // Type Tea, pick it, plus, Generate Token.
    typeAndPick(home, "Tea");
    // 15 is the unit price at quantity 1. The field holds the line total, so plus turns it into
    // 30, and the stored item below has quantity 2 with price 30, not 15.
    EXPECT_EQ(home->form()->priceField()->text(), "15");
    click("increaseQuantityButton");
    EXPECT_EQ(home->form()->priceField()->text(), "30");
    click("generateTokenButton");
    EXPECT_EQ(snack(), "Token generated");
    auto tokens = stored();
    ASSERT_EQ(tokens.size(), 1u);
    ASSERT_EQ(tokens[0]->items.size(), 1u);
    EXPECT_EQ(tokens[0]->items[0].liquor, "Tea");
    EXPECT_EQ(tokens[0]->items[0].quantity, 2);
    EXPECT_DOUBLE_EQ(tokens[0]->items[0].price, 30.0);
    EXPECT_EQ(tokens[0]->mode, "Token OFF");
    // After a successful issue the form is back at quantity 1 with no price, ready for the next
    // line.
    EXPECT_EQ(home->form()->quantity(), 1);
    EXPECT_TRUE(home->form()->priceField()->text().isEmpty());

    // Close today's cycle in the history.
    click("tokenHistoryAction");
    auto* history = qobject_cast<TokenHistoryScreen*>(top());
    ASSERT_NE(history, nullptr);
    answerNextQuestion(true);
    click("closeCycleButton");
    EXPECT_EQ(find<QLabel>("scopePill")->text(), "CLOSED");
    // Closing blocks changes to the token: modify is disabled and the button that cancels a line
    // is gone. Reprinting changes nothing in the history, so it stays enabled.
    EXPECT_FALSE(find<QPushButton>("modifyButton")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("reprintButton")->isEnabled());
    EXPECT_EQ(top()->findChild<QToolButton*>("cancelProductButton"), nullptr);
    // Closed cycles are recorded by day key, so closing touches the snapshot's set of keys and not
    // the token itself.
    const std::string today = TokenStoreService::dateKeyFor(BillingDateTime::now());
    EXPECT_TRUE(TokenStoreService::load().closedDateKeys.contains(today));

    // Reprint works in a closed cycle.
    click("reprintButton");
    ASSERT_EQ(printer_->audits.size(), 1u);
    EXPECT_EQ(printer_->audits[0].title, "Duplicate Token");
    EXPECT_EQ(printer_->audits[0].frameWord, "DUPLICATE");
    EXPECT_EQ(printer_->audits[0].entry.tokenId, tokens[0]->tokenId);
    EXPECT_EQ(snack(), "Duplicate token printed");

    // A new token reopens the day.
    navigator_->pop();
    QApplication::processEvents();
    // The same home page object must be back on top, as the steps below go on using the `home`
    // pointer.
    ASSERT_EQ(top(), home);
    typeAndPick(home, "Coff");
    click("generateTokenButton");
    EXPECT_EQ(snack(), "Token generated. Today's cycle was reopened.");
    // Issuing into a closed day removes its key. Without that, the modify button of today's tokens
    // would stay disabled and the next part could not run.
    EXPECT_FALSE(TokenStoreService::load().closedDateKeys.contains(today));
    ASSERT_EQ(stored().size(), 2u);

    // Modify the first token: add two Samosa.
    click("tokenHistoryAction");
    // Two cards now carry a button of this name, so it is looked up inside the card named after
    // the first token's id. It stays null if that card is missing, which the ASSERT catches.
    QPushButton* modify = nullptr;
    for (auto* card : top()->findChildren<QWidget*>(QStringLiteral("tokenCard_%1").arg(QString::fromStdString(tokens[0]->tokenId))))
        modify = card->findChild<QPushButton*>("modifyButton");
    ASSERT_NE(modify, nullptr);
    ASSERT_TRUE(modify->isEnabled());
    // Runs while the modify screen is open. The total starts at 30 for the two Tea; two Samosa at
    // 12.5 show 25, and adding them gives 55. The line has to be added before saving, since the
    // save stores the added lines.
    QTimer::singleShot(0, [this] {
        auto* screen = qobject_cast<ModifyTokenScreen*>(top());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(find<QLabel>("currentTotalLabel", screen)->text(), "Current total: Rs 30.00");
        QLineEdit* name = screen->form()->nameField()->lineEdit();
        QTest::keyClicks(name, "Samo");
        QTest::keyClick(name, Qt::Key_Return);
        screen->findChild<QToolButton*>("increaseQuantityButton")->click();
        EXPECT_EQ(screen->form()->priceField()->text(), "25");
        screen->findChild<QPushButton*>("addToModificationButton")->click();
        EXPECT_EQ(find<QLabel>("updatedTotalLabel", screen)->text(), "Updated token total: Rs 55.00");
        screen->findChild<QPushButton*>("saveModificationButton")->click();
    });
    modify->click();
    QApplication::processEvents();
    EXPECT_TRUE(snack().startsWith("Token updated with MT Code ")) << snack().toStdString();
    tokens = stored();
    ASSERT_EQ(tokens[0]->modifications.size(), 1u);
    EXPECT_EQ(tokens[0]->modifications[0].items[0].liquor, "Samosa");
    EXPECT_EQ(tokens[0]->modifications[0].items[0].quantity, 2);
    EXPECT_DOUBLE_EQ(tokens[0]->activeTotal(), 55.0);
    // "Token updated with MT Code " is 27 characters long, so what follows is the code shown to
    // the user, which must be the one stored with the modification.
    EXPECT_EQ(snack().mid(27).toStdString(), tokens[0]->modifications[0].mtCode);

    // Daily summary of today, and its print.
    navigator_->pop();
    QApplication::processEvents();
    click("dailySummaryAction");
    auto* summary = qobject_cast<DailySummaryScreen*>(top());
    ASSERT_NE(summary, nullptr);
    // The modification belongs to the first token, so the count stays at 2. The total is 30 for
    // Tea, 25 for Samosa and 20 for Coffee, which makes 75.
    EXPECT_EQ(find<QLabel>("tokensValue")->text(), "2");
    EXPECT_EQ(find<QLabel>("totalValue")->text(), "Rs 75.00");
    QStringList rows;
    for (auto* label : top()->findChildren<QLabel*>("summaryItemName"))
        rows << label->text();
    EXPECT_EQ(rows, (QStringList{"Coffee", "Samosa", "Tea"}));
    click("printSummaryAction");
    ASSERT_EQ(printer_->summaries.size(), 1u);
    const auto& job = printer_->summaries[0];
    // The print job lists the items in another order than the page, which sorts them by name.
    // Quantities are summed from the tokens and their modifications.
    EXPECT_EQ(job.items, (std::vector<std::pair<std::string, int>>{{"Tea", 2}, {"Samosa", 2}, {"Coffee", 1}}));
    EXPECT_EQ(job.scopeLabel, token_cycles::formatDateKey(today));
    EXPECT_EQ(job.tokenCount, 2);
    EXPECT_DOUBLE_EQ(job.total, 75.0);
}

TEST_F(TokenModeFlowTest, NewNameIsOfferedForThePriceListAfterIssue)
{
    HomePage* home = openHome();
    // The trailing space is typed on purpose: the stored name comes out as "Tea". That name is
    // already in the price list, so no answer to a save question is armed here.
    QTest::keyClicks(home->form()->nameField()->lineEdit(), "Tea ");
    QTest::keyClicks(home->form()->priceField(), "30");
    click("increaseQuantityButton");
    // The typed total set the unit price 30; quantity 2 makes it 60.
    EXPECT_EQ(home->form()->priceField()->text(), "60");
    home->form()->priceField()->setText("30");
    click("generateTokenButton");
    EXPECT_EQ(stored()[0]->items[0].liquor, "Tea");

    // Samosa 3 for 40 and samosa 1 for 20 ask once, for Samosa at Rs 13.
    InventoryService::save(TokenPriceList({{"Tea", 15}}));
    navigator_->pop();
    QApplication::processEvents();
    home = openHome();
    for (const auto& [name, qty, price] : {std::tuple{"Samosa", 3, "40"}, std::tuple{"samosa", 1, "20"}}) {
        home->form()->nameField()->setText(QString::fromUtf8(name));
        // The form starts at quantity 1, so reaching 3 takes two clicks. The price is set
        // afterwards because each plus recalculates it, and the typed 40 has to stand as the total
        // for three.
        for (int i = 1; i < qty; ++i)
            click("increaseQuantityButton");
        home->form()->priceField()->setText(QString::fromUtf8(price));
        click("addToTokenButton");
        EXPECT_EQ(snack(), "Item Added to Token");
    }
    EXPECT_EQ(find<QLabel>("multiItemTotalLabel")->text(), "Rs 60.00");
    QString asked;
    QString busyText;
    bool spinning = false;
    // The button and spinner are read while the dialog is still open, since the page leaves its
    // busy state once the question is answered. The lambda writes to locals by reference, and the
    // click below returns only after it has run.
    whenShown(QStringLiteral("confirmDialog"), [&, home](QWidget* dialog) {
        asked = dialog->findChild<QLabel*>("confirmMessage")->text();
        auto* button = home->findChild<QPushButton*>("generateTokenButton");
        busyText = button->text();
        spinning = home->findChild<QWidget*>("generateTokenSpinner")->isVisible() && !button->isEnabled();
        dialog->findChild<QPushButton*>("confirmYesButton")->click();
    });
    click("generateTokenButton");
    // The two spellings count as one product, and the first line wins: 40 / 3 = 13.33, shown as
    // 13. The 20 of the second line is not used.
    EXPECT_EQ(asked, "Do you want to save \"Samosa\" with price Rs 13?");
    EXPECT_EQ(busyText, "Printing...");
    EXPECT_TRUE(spinning);
    EXPECT_FALSE(find<QWidget>("generateTokenSpinner")->isVisible());
    // The stored price keeps the full fraction; rounding is for display only.
    EXPECT_NEAR(*InventoryService::load().price("Samosa"), 40.0 / 3, 1e-12);
    EXPECT_TRUE(home->buffer().isEmpty());
    // Names are merged for the question alone. The token keeps both lines as entered.
    EXPECT_EQ(stored().back()->items.size(), 2u);
}

TEST_F(TokenModeFlowTest, FormFollowsTypedTotalsAndQuantityLimits)
{
    HomePage* home = openHome();
    TokenLineForm* form = home->form();
    form->pickName("Tea");
    click("increaseQuantityButton");
    click("increaseQuantityButton");
    EXPECT_EQ(form->priceField()->text(), "45");
    // A typed total sets a new unit price: 50 for 3 is 16.67 each, so the fourth makes 66.67,
    // shown as 67. Had the list price of 15 been kept, the field would read 60.
    form->priceField()->setText("50");
    click("increaseQuantityButton");
    EXPECT_EQ(form->priceField()->text(), "67");

    form->clear();
    form->pickName("Unknown");
    // A name outside the list has no price, and the field is left empty rather than showing 0.
    EXPECT_EQ(form->unitPrice(), 0);
    EXPECT_TRUE(form->priceField()->text().isEmpty());
    click("decreaseQuantityButton");
    // Minus at quantity 1 does nothing, so a line cannot reach zero.
    EXPECT_EQ(form->quantity(), 1);
    // 1004 clicks from 1 give 1005, so plus is not held at 999. Minus is: 1005 - 1 = 1004 is
    // brought down to 999.
    for (int i = 0; i < 1004; ++i)
        form->plusButton()->click();
    EXPECT_EQ(form->quantity(), 1005);
    click("decreaseQuantityButton");
    EXPECT_EQ(form->quantity(), 999);

    for (const char* price : {"0", "-4", "abc"}) {
        form->clear();
        form->priceField()->setText(QString::fromUtf8(price));
        click("addToTokenButton");
        EXPECT_TRUE(home->buffer().isEmpty()) << price;
    }

    QTest::keyClicks(form->nameField()->lineEdit(), " ");
    // A blank entry offers the whole price list, sorted by name and not in the stored order.
    EXPECT_EQ(form->nameField()->suggestions(), (QStringList{"Coffee", "Samosa", "Tea"}));

    click("generateTokenButton");
    EXPECT_EQ(snack(), "Enter product name and valid price first.");
}

TEST_F(TokenModeFlowTest, BufferRowsRemoveByTheirOwnButton)
{
    HomePage* home = openHome();
    for (const char* name : {"Tea", "Coffee", "Samosa"}) {
        home->form()->pickName(QString::fromUtf8(name));
        click("addToTokenButton");
    }
    // 15 + 20 + 12.5 = 47.5, shown as 48. The label rounds to whole rupees and then prints two
    // decimals; without Coffee, 27.5 becomes 28.
    EXPECT_EQ(find<QLabel>("multiItemTotalLabel")->text(), "Rs 48.00");
    // The middle row is removed because it shows an index error either way: taking the first or
    // the last row instead would leave a different pair of names.
    QWidget* middle = find<QWidget>("bufferRow1");
    middle->findChild<QToolButton*>("removeItemButton")->click();
    QApplication::processEvents();
    ASSERT_EQ(home->buffer().items.size(), 2u);
    EXPECT_EQ(home->buffer().items[0].liquor, "Tea");
    EXPECT_EQ(home->buffer().items[1].liquor, "Samosa");
    QStringList titles;
    for (auto* label : top()->findChildren<QLabel*>("bufferRowTitle"))
        titles << label->text();
    EXPECT_EQ(titles, (QStringList{"Tea x1", "Samosa x1"}));
    EXPECT_EQ(find<QLabel>("multiItemTotalLabel")->text(), "Rs 28.00");
}

TEST_F(TokenModeFlowTest, FailedSaveUndoesTheTokenAndKeepsTheForm)
{
    HomePage* home = openHome();
    const std::string today = TokenStoreService::dateKeyFor(BillingDateTime::now());
    // Today is closed with no tokens, so issuing would both add a token and reopen the day. The
    // failed save has to undo both, and the page is opened again to load this state.
    TokenStoreService::save({{}, {today}});
    navigator_->pop();
    QApplication::processEvents();
    home = openHome();
    home->form()->pickName("Tea");
    // Held in an optional so that the file can be put back right after the click, before the
    // checks, and not at the end of the test.
    std::optional<FolderInPlace> held(preferenceFile());
    click("generateTokenButton");
    held.reset();
    EXPECT_EQ(snack(), "Token could not be saved. Please try again.");
    EXPECT_TRUE(home->history().empty());
    EXPECT_TRUE(home->closedKeys().contains(today));
    // The entry survives the failure, so the user can press the button again without retyping.
    EXPECT_EQ(home->form()->priceField()->text(), "15");
    EXPECT_FALSE(home->isBusy());
}

// "Yes" on "Save New Product?" while the price list cannot be written: the
// token stays issued and saved, the product is neither saved nor offered,
// and the page says so. The failed write once left the button's slot and
// ended the program, so the step runs in a child process of its own.
TEST_F(TokenModeFlowTest, AProductThatCannotBeSavedLeavesTheTokenIssuedAndSaysSo)
{
#ifndef _WIN32
    HomePage* home = openHome();
    // The child works on its own copy of the page, so `home` is valid there and nothing it does
    // changes the parent's page. Its verdict comes back as the exit code, with the details on the
    // error stream.
    const ChildEnd end = runInChildProcess([this, home] {
        // _exit runs no destructors, so this object never clears its folder away in the child. The
        // parent has to do it.
        FolderInPlace held(documents() / "inventory.json");
        std::string wrong;
        try {
            wrong = issueWithNewProduct(home, false);
        } catch (const std::exception& error) {
            // What leaves an event handler ends the program.
            std::cerr << "The failed save escaped: " << error.what() << '\n';
            ::_exit(3);
        }
        std::cerr << wrong;
        ::_exit(wrong.empty() ? 0 : 2);
    });
    EXPECT_TRUE(end.cleanExit()) << end.describe() << " (3: the failed save escaped, 2: the page is wrong)";
    // The child leaves its folder behind, and its writes.
    std::filesystem::remove_all(documents() / "inventory.json");
    // The list is written afresh because the second half needs a readable price list without
    // Masala Dosa; otherwise the save question would not come up again.
    resetPriceList();
#endif
    // With a write that works the product is saved and offered.
    EXPECT_EQ(issueWithNewProduct(openHome(), true), "");
}

// A modification is stored, then its new product's save fails: each is
// reported for what it is, so nobody modifies the token again for a
// history that was saved.
TEST_F(TokenModeFlowTest, AModificationAndItsNewProductReportTheirSavesApart)
{
    // The failing round comes first, and the loop's end clears the tokens and the price list so
    // that the second round again finds exactly one token.
    for (const bool productSaved : {false, true}) {
        SCOPED_TRACE(productSaved ? "the product is saved" : "the product's save fails");
        HomePage* home = openHome();
        home->form()->pickName("Tea");
        click("generateTokenButton");
        click("tokenHistoryAction");
        // Placed only after the token is issued, and on the price list file alone, so the
        // modification itself can still be saved.
        std::optional<FolderInPlace> held;
        if (!productSaved)
            held.emplace(documents() / "inventory.json");
        // Vada is not in the price list, so saving the modification raises the question whether to
        // keep it as a product.
        answerNextQuestion(true);
        modifyFirstToken("Vada", "20");
        const std::vector<std::shared_ptr<TokenEntry>> tokens = stored();
        ASSERT_EQ(tokens.size(), 1u);
        ASSERT_EQ(tokens[0]->modifications.size(), 1u) << "the modification is stored";
        EXPECT_EQ(tokens[0]->modifications[0].items[0].liquor, "Vada");
        // The home page lies under the history on the navigator, yet its list must follow the
        // result: it gains Vada when the save worked and not otherwise.
        EXPECT_EQ(home->priceList().contains("Vada"), productSaved);
        if (productSaved) {
            EXPECT_TRUE(snack().startsWith("Token updated with MT Code ")) << snack().toStdString();
            EXPECT_EQ(InventoryService::load().price("Vada"), 20.0);
        } else {
            EXPECT_EQ(snack().toStdString(), "Product could not be saved. Please try again.");
        }
        // The file must be writable again before resetPriceList runs, or that write would fail
        // too.
        held.reset();
        navigator_->pop();
        navigator_->pop();
        settle();
        TokenStoreService::save({});
        resetPriceList();
    }
}

// Closing a cycle, closing all, clearing, cancelling a line and modifying
// from the history: when the history cannot be written, the page puts back
// what it showed before and says so; when it can, the change is stored.
TEST_F(TokenModeFlowTest, HistoryChangesThatCannotBeSavedAreUndoneAndReported)
{
    const struct
    {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"close this cycle", [this] { answerNextQuestion(true); click("closeCycleButton"); }},
        {"close all cycles", [this] { answerNextQuestion(true); click("closeAllCyclesAction"); }},
        {"clear history", [this] { answerNextQuestion(true); click("clearHistoryButton"); }},
        {"cancel a line", [this] { answerNextQuestion(true); click("cancelProductButton"); }},
        {"modify", [this] { modifyFirstToken("Samosa", "25"); }},
    };
    // A fingerprint of the page: label texts plus the name and enabled state of each button. It
    // catches a page whose data was restored while its buttons still reflect the failed change.
    const auto shown = [this] {
        QStringList texts;
        for (auto* label : top()->findChildren<QLabel*>())
            texts << label->text();
        for (auto* button : top()->findChildren<QAbstractButton*>())
            texts << button->objectName() + (button->isEnabled() ? " on" : " off");
        return texts;
    };
    // Encodes tokens and closed days as one string, so the page's data and the stored data can be
    // compared directly. The keys come from a sorted set, so their order cannot cause a
    // difference.
    const auto state = [](const std::vector<std::shared_ptr<TokenEntry>>& entries, const std::set<std::string>& keys) {
        std::string text = TokenStoreService::encodeHistory(entries) + " closed:";
        for (const std::string& key : keys)
            text += " " + key;
        return text;
    };
    for (const auto& c : cases) {
        for (const bool saved : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (saved ? ", the write works" : ", the write fails"));
            TokenStoreService::save({});
            HomePage* home = openHome();
            // Two lines are issued, so cancelling one leaves the token with another that is still
            // active.
            home->form()->pickName("Tea");
            click("addToTokenButton");
            home->form()->pickName("Coffee");
            click("addToTokenButton");
            click("generateTokenButton");
            click("tokenHistoryAction");
            const std::string before = state(home->history(), home->closedKeys());
            const QStringList shownBefore = shown();
            // The write is blocked only once the token is saved and both "before" states are
            // taken. Any earlier, and the issue itself would fail, leaving no token to act on.
            std::optional<FolderInPlace> held;
            if (!saved)
                held.emplace(preferenceFile());
            c.act();
            settle();
            const std::string after = state(home->history(), home->closedKeys());
            const TokenStoreSnapshot kept = TokenStoreService::load();
            EXPECT_EQ(after, state(kept.entries, kept.closedDateKeys)) << "the page holds what is stored";
            if (saved) {
                // Guards against an action that silently does nothing, which would pass the
                // comparison with the store.
                EXPECT_NE(after, before);
            } else {
                EXPECT_EQ(after, before);
                EXPECT_EQ(shown().join(" | ").toStdString(), shownBefore.join(" | ").toStdString());
                EXPECT_EQ(snack().toStdString(), "Token history could not be saved. Please try again.");
            }
            held.reset();
            navigator_->pop();
            navigator_->pop();
            settle();
        }
    }
}

// The token screens and the settings sheet draw every character of their
// texts, and their icons are images.
TEST_F(TokenModeFlowTest, EveryScreenDrawsEveryCharacterAndShowsItsIconsAsImages)
{
    // Returns on a null root without ending the test, so the caller still checks the sheet before
    // closing it. `where` names the screen in the message.
    const auto expectDrawn = [](QWidget* root, const char* where) {
        ASSERT_NE(root, nullptr) << where;
        for (const std::string& fault : glyphFaults(root))
            ADD_FAILURE() << where << ": " << fault;
    };
    show(new TokenModeSelectionScreen(printer_));
    expectDrawn(top(), "mode selection");
    HomePage* home = openHome();
    ASSERT_NE(home, nullptr);
    // One token is issued and another line is left in the buffer, so the home page is checked with
    // a buffer row and the history and summary have content to draw.
    home->form()->pickName("Coffee");
    click("generateTokenButton");
    home->form()->pickName("Tea");
    click("addToTokenButton");
    expectDrawn(top(), "home");

    click("settingsAction");
    auto* sheet = qobject_cast<QDialog*>(visibleTopLevel(QStringLiteral("tokenSettingsSheet")));
    expectDrawn(sheet, "settings sheet");
    // The sheet has to be closed before the loop, which clicks actions on the page beneath it.
    if (sheet)
        sheet->reject();
    QApplication::processEvents();

    for (const char* action : {"tokenHistoryAction", "dailySummaryAction", "manageProductsAction"}) {
        click(action);
        expectDrawn(top(), action);
        navigator_->pop();
        QApplication::processEvents();
    }
}

TEST_F(TokenModeFlowTest, Screenshots)
{
    const QByteArray folder = qgetenv("PELMAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PELMAR_SCREENSHOT_DIR not set";
    // The appearance service is shared by the whole process, so the mode is remembered here and
    // restored at the end for the tests that follow.
    const bool wasLight = AppearanceService::instance().isLightMode();
    // Yesterday's closed cycle with a voided token and a cancelled line.
    const BillingDateTime yesterday = BillingDateTime::now().addMicroseconds(-86'400'000'000LL);
    auto voided = std::make_shared<TokenEntry>(std::vector<TokenItem>{TokenItem("Coffee", 1, 20)}, "From Billing",
                                               yesterday, TokenEntry::buildTokenId(yesterday));
    voided->markVoided();
    auto older = std::make_shared<TokenEntry>(
        std::vector<TokenItem>{TokenItem("Tea", 3, 45), TokenItem("Samosa", 1, 12.5, true)}, "Token OFF",
        yesterday.addMicroseconds(60'000'000), TokenEntry::buildTokenId(yesterday.addMicroseconds(60'000'000)));
    // Saved before the home page is opened, so the page loads yesterday's tokens and today's are
    // added to them.
    TokenStoreService::save({{voided, older}, {TokenStoreService::dateKeyFor(yesterday)}});

    HomePage* home = openHome();
    home->form()->pickName("Coffee");
    click("generateTokenButton");
    for (const char* name : {"Tea", "Samosa"}) {
        home->form()->pickName(QString::fromUtf8(name));
        click("increaseQuantityButton");
        click("addToTokenButton");
    }
    // Leaves a partly typed name in the form, so the home pictures also show the field in use. The
    // buffer already holds the lines for the token issued after them.
    QTest::keyClicks(home->form()->nameField()->lineEdit(), "t");
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        // Gives the event loop time to restyle and repaint; grabbing at once could catch the
        // previous colours.
        QTest::qWait(50);
        navigator_->grab().save(QString::fromUtf8(folder) + "/token_home_" + (light ? "light" : "dark") + ".png");
    }
    click("generateTokenButton");
    click("tokenHistoryAction");
    navigator_->resize(900, 1500);
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        // Selects all cycles so that yesterday's closed one appears next to today's. The cast is
        // unchecked and relies on the history being the top page after the click above.
        static_cast<TokenHistoryScreen*>(top())->selectScope(token_cycles::kAllCycles);
        QTest::qWait(50);
        navigator_->grab().save(QString::fromUtf8(folder) + "/token_history_" + (light ? "light" : "dark") + ".png");
    }
    AppearanceService::instance().setLightMode(wasLight);
}

} // namespace

} // namespace token_mode_flow_test
