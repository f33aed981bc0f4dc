/*
 * Drives the modify screen through its form fields and buttons, then the home page that opens it.
 * The form tests follow a price from picking a name to the pending list and the three totals. The
 * home page test works on the stored snapshot: it writes one, lets a page load it, and compares
 * the stored text before and after a visit that adds nothing.
 */
#include "components/snack_bar.h"
#include "screens/token/home_page.h"
#include "screens/token/modify_token_screen.h"
#include "screens/token/suggestion_field.h"
#include "screens/token/token_fixture.h"
#include "screens/token/token_line_form.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace modify_token_screen_test {

using namespace pelmar_test;

namespace {

class ModifyTokenScreenTest : public TokenFixture
{
protected:
    ModifyTokenScreen* open(std::shared_ptr<TokenEntry> entry)
    {
        // The screen gets its own small price list, so the expected prices rest on Tea at 10 and
        // Bun at 12.50 per piece.
        auto* screen = new ModifyTokenScreen(std::move(entry), TokenPriceList({{"Tea", 10}, {"Bun", 12.5}}));
        show(screen);
        return screen;
    }

    std::shared_ptr<TokenEntry> sample()
    {
        // The canceled Bun is shown in the overview but left out of the current total, which is
        // therefore 50 and not 70.
        return std::make_shared<TokenEntry>(std::vector<TokenItem>{TokenItem("Tea", 5, 50), TokenItem("Bun", 2, 20, true)},
                                            "Token OFF", BillingDateTime::local(2025, 1, 1, 10), "250101100000000");
    }
};

TEST_F(ModifyTokenScreenTest, TotalsFollowTheUnitPriceAndTypedTotals)
{
    ModifyTokenScreen* screen = open(sample());
    TokenLineForm* form = screen->form();
    form->pickName("Tea");
    EXPECT_EQ(form->priceField()->text(), "10");
    click("increaseQuantityButton");
    EXPECT_EQ(form->priceField()->text(), "20");
    // Typing a total at quantity 2 sets a new unit price of 25 / 2 = 12.50. The next step up gives
    // 3 x 12.50 = 37.50, and stepping down returns to 25 instead of the listed 20.
    form->priceField()->setText("25");
    click("increaseQuantityButton");
    EXPECT_EQ(form->quantity(), 3);
    EXPECT_EQ(form->priceField()->text(), "37.50");
    click("decreaseQuantityButton");
    EXPECT_EQ(form->priceField()->text(), "25");

    // A typed 0 refuses the line and stays as typed.
    form->priceField()->setText("0");
    click("addToModificationButton");
    EXPECT_TRUE(screen->pendingItems().empty());
    EXPECT_EQ(form->priceField()->text(), "0");
}

TEST_F(ModifyTokenScreenTest, PendingLinesAndTheFigures)
{
    ModifyTokenScreen* screen = open(sample());
    QStringList overview;
    for (auto* label : top()->findChildren<QLabel*>("overviewLine"))
        overview << label->text();
    EXPECT_EQ(overview, (QStringList{"Tea x5   Rs 50.00", "CANCELED - Bun x2   Rs 20.00"}));
    EXPECT_FALSE(find<QPushButton>("saveModificationButton")->isEnabled());
    // isVisibleTo asks whether the box would show inside the page, so the answer does not depend
    // on the window itself being on screen.
    EXPECT_FALSE(find<QWidget>("pendingItemsBox")->isVisibleTo(top()));

    // A new name needs a typed total.
    screen->form()->nameField()->setText("Vada");
    click("addToModificationButton");
    EXPECT_TRUE(screen->pendingItems().empty());
    screen->form()->priceField()->setText("30");
    click("addToModificationButton");
    ASSERT_EQ(screen->pendingItems().size(), 1u);
    EXPECT_EQ(screen->pendingItems()[0].liquor, "Vada");
    EXPECT_EQ(find<QLabel>("currentTotalLabel")->text(), "Current total: Rs 50.00");
    EXPECT_EQ(find<QLabel>("itemsTotalLabel")->text(), "Items total: Rs 30.00");
    // The live lines of the token, 50, plus the pending 30. The canceled Bun of 20 takes no part.
    EXPECT_EQ(find<QLabel>("updatedTotalLabel")->text(), "Updated token total: Rs 80.00");

    // A picked name counts after the field is cleared.
    screen->form()->pickName("Bun");
    screen->form()->nameField()->setText(QString());
    click("addToModificationButton");
    ASSERT_EQ(screen->pendingItems().size(), 2u);
    EXPECT_EQ(screen->pendingItems()[1].liquor, "Bun");

    QString asked;
    // The answer is arranged before the click that raises the question. The message is copied out
    // while the dialog exists, since it is compared only after the dialog has been answered.
    whenShown(QStringLiteral("confirmDialog"), [&asked](QWidget* dialog) {
        asked = dialog->findChild<QLabel*>("confirmMessage")->text();
        dialog->findChild<QPushButton*>("confirmYesButton")->click();
    });
    find<QWidget>("pendingRow0")->findChild<QToolButton*>("removeItemButton")->click();
    QApplication::processEvents();
    EXPECT_EQ(asked, "Remove \"Vada x1\" from this modification?");
    // Row 0 was Vada, so Bun remains and one pending line is enough to keep saving enabled.
    ASSERT_EQ(screen->pendingItems().size(), 1u);
    EXPECT_TRUE(find<QPushButton>("saveModificationButton")->isEnabled());
}

TEST_F(ModifyTokenScreenTest, HomePageRefusesClosedCyclesAndIgnoresAnEmptyResult)
{
    // 86,400,000,000 microseconds are 24 hours. A day counted back from now keeps the token in a
    // past cycle whenever the test runs.
    const BillingDateTime yesterday = BillingDateTime::now().addMicroseconds(-86'400'000'000LL);
    auto old = std::make_shared<TokenEntry>(std::vector<TokenItem>{TokenItem("Tea", 1, 10)}, "Token OFF", yesterday,
                                            TokenEntry::buildTokenId(yesterday));
    // The snapshot holds the token and its day as a closed key. It has to be stored before the
    // home page is built, because the page takes its history from the store.
    TokenStoreService::save({{old}, {TokenStoreService::dateKeyFor(yesterday)}});
    auto* home = new HomePage(printer_);
    show(home);
    const auto entry = home->history().front();
    home->modifyToken(home, entry);
    EXPECT_EQ(currentSnackBarText(home), "This date cycle is closed. Modified entries are locked.");
    EXPECT_EQ(top(), home);

    // Open again, leave by back: nothing is written.
    home->closeAllOpenCycles();
    // The closed keys are emptied in the store and not in the page, so a new home page is needed
    // below to pick up the open cycle.
    auto snapshot = TokenStoreService::load();
    snapshot.closedDateKeys.clear();
    TokenStoreService::save(snapshot);
    navigator_->pop();
    QApplication::processEvents();
    home = new HomePage(printer_);
    show(home);
    // The raw stored text is kept, so a rewrite that changed any character of the history would
    // show, not just an added modification.
    const std::string before = *PreferenceStore::instance()->getString("tokenHistory");
    // The timer fires once events are processed, so the pop is queued first and takes effect while
    // modifyToken has the modify page open. Queued after the call, it would come too late to end
    // the visit.
    QTimer::singleShot(0, [this] { navigator_->pop(); });
    home->modifyToken(home, home->history().front());
    EXPECT_EQ(*PreferenceStore::instance()->getString("tokenHistory"), before);
    EXPECT_TRUE(home->history().front()->modifications.empty());
}

} // namespace

} // namespace modify_token_screen_test
