/*
 * Drives the billing home page the way a cashier does, with keys, clicks and scans, and checks the
 * open bills in memory, the store read back from file, the texts shown and, for colours, the
 * pixels drawn. A test first seeds the store and any preference it needs, then opens the screen,
 * since an open page is expected to start from both. The shared fixture keeps the opened page and
 * sends keys to whatever control has the focus, so a wrong focus shows up as a failure. Saving,
 * searching and fading finish after the key that starts them, so the checks wait on a condition or
 * settle first. Two further tests only write screenshots, and are skipped unless an environment
 * variable names a folder.
 */
#include "components/key_group.h"
#include "components/overlay_message.h"
#include "components/snack_bar.h"
#include "components/theme/app_theme.h"
#include "components/theme/focus_ring.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/home/bill_entry_card.h"
#include "screens/billing_dashboard/home/billing_checkout_bar.h"
#include "screens/billing_dashboard/home/billing_home_page.h"
#include "screens/billing_dashboard/home/current_bill_panel.h"
#include "screens/billing_dashboard/home/desktop_slot_board.h"
#include "screens/billing_dashboard/home/desktop_slot_tile.h"
#include "screens/billing_dashboard/home/entry_card_controls.h"
#include "screens/billing_dashboard/home/product_suggestion_strip.h"
#include "screens/billing_dashboard/home/slot_side_rail.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "services/shell/appearance_service.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/held_key.h"
#include "support/shop_texts.h"
#include "support/keyboard_driver.h"
#include "support/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace billing_home_page_test {

using billing_home::BillDraft;
using billing_home::BillItem;
using namespace billing_dashboard_screen;
using pelmar_test::clickButton;
using pelmar_test::visibleTopLevel;
using pelmar_test::whenShown;

namespace {

// The godown stock is 40 for each product made here, so only the counter stock tells them apart in
// a stock check. Without a barcode the product can be reached by its name only. The record is
// handed out as const, so a variant has to be made from a copy.
BillingRecordPtr<BillingProduct> stockProduct(std::string id, std::string name, double price, double counter,
                                              std::string barcode = {})
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.salePrice = price;
    p.counterStock = counter;
    p.godownStock = 40;
    p.barcode = std::move(barcode);
    return std::make_shared<const BillingProduct>(p);
}

// The one product with KOT enabled, and with nothing on the counter. The transfer slot test needs
// it as a saved product that is still refused there, and the sale test as one whose stock of 0
// must stay 0.
BillingRecordPtr<BillingProduct> kitchenDosa()
{
    BillingProduct p = *stockProduct("dosa", "Dosa", 60, 0);
    p.kotEnabled = true;
    p.kotType = "Kitchen";
    return std::make_shared<const BillingProduct>(p);
}

// The prices and counter stocks are the figures the tests calculate with: 3 Tea sold take the
// stock from 100 to 97 and bring in 45. Samosa, Lassi and Dosa have no barcode. A change here also
// changes expected totals, stocks and messages further down.
std::vector<BillingRecordPtr<BillingProduct>> catalogue()
{
    return {stockProduct("tea", "Tea", 15, 100, "8901001"), stockProduct("coffee", "Coffee", 30, 50, "8901002"),
            stockProduct("samosa", "Samosa", 20, 60), stockProduct("biscuit", "Biscuit", 10, 80, "8901004"),
            stockProduct("lassi", "Lassi", 40, 30), kitchenDosa()};
}

// Builds the bill in the form the page works with and lets it convert itself to the stored form,
// so seeded bills have the shape the page's own bills have when saved. The store takes the result
// as a shared const record.
BillingRecordPtr<BillingDraft> storedDraft(int slot, std::vector<BillItem> items)
{
    BillDraft draft(slot);
    draft.items = std::move(items);
    return std::make_shared<const BillingDraft>(draft.toStoredDraft());
}

// The rate of 45 differs on purpose from the catalogue's 15 for Tea. A Tea chosen by name
// therefore lands on a line of its own beside this one, and a total tells which of the two was
// used: 3 of these make Rs 135, 3 from the catalogue Rs 45.
BillItem teaLine(int quantity)
{
    return BillItem({.productId = "tea", .productName = "Tea", .quantity = quantity, .rate = 45});
}

// Names as shops type them: long ones and Devanagari.
const QString kLongName = QStringLiteral("Premium Basmati Rice Extra Long Grain Aged Two Years 25 kg Family Pack");
QString hindiName()
{
    return pelmar_test::devanagariRun(40);
}

// The keyboard's place is shown: the ring stands round the control, in the
// same parent, and the control is not scrolled out of sight.
bool ringRound(const QWidget* widget)
{
    // The two rectangles can be compared only because both widgets share a parent, as geometry is
    // given in the parent's coordinates. The control is shrunk by 1 pixel on each side first, so a
    // ring that touches its edge still counts: a control at 10,10 of 100 x 30 needs a ring holding
    // 11,11 of 98 x 28. An empty visible region means the control is clipped or scrolled away.
    const QWidget* ring = app_main::shownFocusRing();
    return widget && ring && ring->isVisible() && widget->parentWidget()
           && ring->parentWidget() == widget->parentWidget()
           && ring->geometry().contains(widget->geometry().adjusted(1, 1, -1, -1))
           && !widget->visibleRegion().isEmpty();
}

// Call seedStore first and openHome second: the second sets home_, which field() and the helpers
// built on it read without a check. The screen itself belongs to the base fixture.
class BillingHomePageTest : public pelmar_test::DashboardFixture
{
protected:
    // Starts from the empty snapshot, so a test that seeds again in a loop carries nothing over
    // from the round before. The next bill number is set to 7 so that a saved bill can be told
    // from one numbered by a default.
    void seedStore(std::vector<BillingRecordPtr<BillingDraft>> drafts = {})
    {
        BillingStoreSnapshot::Changes changes;
        changes.drafts = makeRecordList(std::move(drafts));
        changes.products = makeRecordList(catalogue());
        changes.nextBillNumber = 7;
        seed(BillingStoreSnapshot::empty().copyWith(changes));
    }

    // The window has to be active before the focus is waited for, because the key helpers send to
    // the application's focus widget, and that is null while no window is active. The checks are
    // EXPECT and not ASSERT, as ASSERT cannot be used in a function that returns a value.
    BillingHomePage* openHome(int width = 1366, int height = 768)
    {
        BillingDashboardScreen& screen = open(width, height);
        screen.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&screen, pelmar_test::kHangLimitMs));
        home_ = screen.findChild<BillingHomePage*>();
        EXPECT_NE(home_, nullptr);
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return field()->hasFocus(); })) << "the product field takes focus";
        return home_;
    }

    // Fetched from the entry card at each call and not kept, so it follows home_ when a test
    // closes the screen and opens another.
    QLineEdit* field() const { return home_->entryCard()->productField(); }

    // A key as the keyboard sends it: to whatever has the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // With nothing focused the ASSERT leaves this helper only. The calling test runs on with
        // its failure recorded, and its next check then fails as well.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    // Typed where the keys are; what a text in the product field means
    // shows once typing pauses, and is waited for.
    void type(const QString& text)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClicks(target, text);
        // Without this wait an Enter sent right after the text could meet the matches of the text
        // before it. The scan burst below skips this helper for that very reason, as a scanner
        // does not wait.
        if (home_) {
            ASSERT_TRUE(pelmar_test::waitUntil([this] { return home_->entryCard()->viewIsCurrent(); }));
        }
    }

    // Gives 0 both for a slot without a bill and for a bill without that name, so a test that must
    // tell these apart counts the drafts itself. With two lines of the same name the first one
    // answers, which is why the tests with two Tea lines read the items by index.
    int quantityIn(int slot, const std::string& name) const
    {
        const auto found = screen_->drafts().find(slot);
        if (found == screen_->drafts().end())
            return 0;
        for (const BillItem& line : found->second.items)
            if (line.productName() == name)
                return line.quantity();
        return 0;
    }

    // The offscreen platform does not hand the focus back to the window when
    // a dialog closes, as a desktop does.
    void reactivate()
    {
        // The short wait runs the event loop, so that a dialog just answered can finish closing
        // before the window is activated again. The product field gets the focus only when no
        // control has it, so a focus that did come back is left where it is.
        QTest::qWait(20);
        screen_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
        if (!QApplication::focusWidget())
            field()->setFocus();
    }

    // Runs the event loop for 10 ms first, so that work a key has only queued gets started, and
    // then waits for the screen to be idle. Use it before reading the store from file, or before a
    // check that something did not happen.
    void settle()
    {
        QTest::qWait(10);
        waitIdle();
    }

    // Presses Tab until the focused control is one `wanted` takes, as a
    // cashier does; the control, or null when a round of the window passes
    // without it.
    QWidget* tabTo(const std::function<bool(const QWidget*)>& wanted)
    {
        // Tab goes first and the check after it, so a control that already has the focus is not
        // accepted until a round comes back to it. The limit of 80 presses ends the search in a
        // window where no control fits.
        for (int press = 0; press < 80; ++press) {
            QWidget* focused = QApplication::focusWidget();
            if (!focused)
                return nullptr;
            QTest::keyClick(focused, Qt::Key_Tab);
            focused = QApplication::focusWidget();
            if (focused && wanted(focused))
                return focused;
        }
        return nullptr;
    }

    // Matches the start of the object name, so "billItem" takes a line's tile as well as its
    // buttons, while "billItemTile" takes the tiles only. The caller checks the full name where it
    // matters which one was reached.
    QWidget* tabToNamed(const QString& prefix)
    {
        return tabTo([&prefix](const QWidget* w) { return w->objectName().startsWith(prefix); });
    }

    // Returns a readable text in place of an empty name when nothing has the focus, so that a
    // failed comparison says so.
    QString focusedName() const
    {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QStringLiteral("<nothing>");
    }

    // Belongs to the screen, being one of its children, so it must not be used after closeScreen
    // until openHome has set it again.
    BillingHomePage* home_ = nullptr;
};

} // namespace

// --- Entry ---------------------------------------------------------------------------

TEST_F(BillingHomePageTest, FiveItemSaleByKeyboardOnly)
{
    seedStore();
    openHome();
    press(Qt::Key_M, Qt::ControlModifier); // scanner mode off: names pick, the quantity field confirms
    EXPECT_FALSE(home_->state().scannerMode);
    const std::vector<std::pair<QString, QString>> sale = {
        {"Tea", "3"}, {"Coffee", "2"}, {"Samosa", "4"}, {"Biscuit", "1"}, {"Lassi", "2"}};
    // Each round starts only once the product field has the focus back. Otherwise the next name
    // would be typed into the quantity field of the item before.
    for (const auto& [name, quantity] : sale) {
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return field()->hasFocus(); })) << name.toStdString();
        type(name);
        press(Qt::Key_Return);
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return home_->entryCard()->quantityField()->hasFocus(); }));
        // The 1 is already selected, so the typed digit replaces it. Without the selection, typing
        // 3 would give 13 or 31.
        EXPECT_EQ(home_->entryCard()->quantityField()->selectedText(), "1");
        type(quantity);
        press(Qt::Key_Return);
    }
    settle();
    // Five names make five lines in slot 1, the slot selected when the screen opens.
    ASSERT_EQ(screen_->drafts().at(1).items.size(), 5u);
    EXPECT_EQ(quantityIn(1, "Samosa"), 4);
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_EQ(home_->state().entryQuantity, 1);

    // Both answers are registered before F9 is pressed, so they are in place when the dialogs come
    // up, first the payment mode and then the confirmation.
    whenShown("paidPaymentModeDialog", [](QWidget* dialog) { clickButton(dialog, "paidPaymentCashButton"); });
    whenShown("saveBillConfirmDialog", [](QWidget* dialog) { clickButton(dialog, "saveBillConfirmSaveButton"); });
    press(Qt::Key_F9);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen_->store().bills->size() == 1; }));
    settle();
    // Read back from the file and not from the screen's memory, so the checks below cover what was
    // really saved.
    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.bills->size(), 1u);
    const BillingBill& bill = *(*stored.bills)[0];
    EXPECT_EQ(bill.status, "paid");
    EXPECT_EQ(bill.billNumber, 7);
    // At the catalogue's prices: 45 + 60 + 80 + 10 + 80 = 275.
    EXPECT_DOUBLE_EQ(bill.total, 3 * 15 + 2 * 30 + 4 * 20 + 10 + 2 * 40);
    std::map<std::string, double> stock;
    for (const auto& p : *stored.products)
        stock[p->id] = p->counterStock;
    // The counter stock less what was sold: 100 - 3, 50 - 2, 60 - 4, 80 - 1 and 30 - 2. Comparing
    // the whole map also catches a change to a product that was not on the bill, such as Dosa.
    EXPECT_EQ(stock, (std::map<std::string, double>{
                         {"tea", 97}, {"coffee", 48}, {"samosa", 56}, {"biscuit", 79}, {"lassi", 28}, {"dosa", 0}}));
    // A paid bill leaves no open draft behind in its slot.
    EXPECT_TRUE(stored.drafts->empty());
}

// The search reads a to z and digits only: a name typed in Devanagari reads
// as no words, and must not pick the first product of the catalogue.
TEST_F(BillingHomePageTest, ANameTheSearchCannotReadHighlightsNothingAndEnterAddsNothing)
{
    seedStore();
    openHome();
    for (const bool scannerMode : {true, false}) {
        SCOPED_TRACE(scannerMode ? "scanner mode" : "typing mode");
        // Ctrl+M switches the mode over and does not set it, so it is pressed only when the page
        // is in the other one.
        if (home_->state().scannerMode != scannerMode)
            press(Qt::Key_M, Qt::ControlModifier);
        ASSERT_EQ(home_->state().scannerMode, scannerMode);
        field()->setFocus();
        field()->clear();
        // QTest::keyClicks takes each character through Latin-1, which has no Devanagari, so this
        // text is sent by a helper of the test support.
        pelmar_test::typeText(QApplication::focusWidget(), QStringLiteral("चाय"));
        // An empty list of matches proves nothing while the search is still behind the text. Only
        // once the matches belong to this text does the 0 below mean that it found nothing.
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return home_->entryCard()->matchesAreCurrent(); }));
        EXPECT_EQ(home_->entryCard()->currentMatches().size(), 0u);
        EXPECT_EQ(home_->entryCard()->highlightedProduct(), nullptr);
        EXPECT_FALSE(home_->entryCard()->suggestionStrip()->isVisible());
        press(Qt::Key_Return);
        settle();
        // The draft itself must not exist: an empty bill left open in slot 1 would fail here too.
        EXPECT_EQ(screen_->drafts().count(1), 0u) << "Enter added a line";
    }
}

// Works in the mode the page opens with, where Enter after a code adds the product at once and the
// focus stays in the product field for the next scan.
TEST_F(BillingHomePageTest, ScannerAddsAtOnceAndABurstOfScansLandsInItsSlot)
{
    seedStore();
    openHome();
    screen_->selectSlot(3);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return field()->hasFocus(); }));
    // The spaces round and inside the code must not matter: this is to be found as 8901001, which
    // is Tea.
    type(" 890 1001 ");
    press(Qt::Key_Return);
    EXPECT_EQ(quantityIn(3, "Tea"), 1) << "the scanned code adds without a second key";
    EXPECT_TRUE(field()->hasFocus());

    // Twenty scans as fast as a scanner types them: no wait between keys.
    for (int i = 0; i < 20; ++i) {
        // Sent straight to the field and not through type(), which would wait for the matches
        // after each code. Even rounds scan Biscuit and odd ones Coffee, so 20 scans give 10 of
        // each, and a scan that was lost or read with its neighbour's digits changes one of the
        // two counts.
        QTest::keyClicks(field(), i % 2 ? "8901002" : "8901004");
        QTest::keyClick(field(), Qt::Key_Return);
    }
    EXPECT_EQ(quantityIn(3, "Coffee"), 10);
    EXPECT_EQ(quantityIn(3, "Biscuit"), 10);
    settle();
    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.drafts->size(), 1u);
    EXPECT_EQ((*stored.drafts)[0]->slotNumber, 3);
    // The lines are summed and not counted, as repeated scans of a product add to its line: 1 Tea,
    // 10 Coffee and 10 Biscuit make 21. The single draft in slot 3 shows that no scan of the burst
    // went to another slot.
    double saved = 0;
    for (const auto& line : (*stored.drafts)[0]->items)
        saved += line.quantity;
    EXPECT_DOUBLE_EQ(saved, 21);
}

TEST_F(BillingHomePageTest, UnknownScanIsRefusedAndCommandAddsThree)
{
    seedStore();
    openHome(1000, 700);
    // A name that is no product, entered in scanner mode, is treated as an unknown barcode and not
    // as a manual item. The message has to appear in two places, the overlay and the entry card's
    // own status line.
    type("Masala Chai");
    press(Qt::Key_Return);
    EXPECT_EQ(currentOverlayMessage(), "No saved product found for this barcode.");
    EXPECT_EQ(field()->text(), "Masala Chai") << "kept for correction";
    EXPECT_EQ(home_->entryCard()->statusLine()->text(), "No saved product found for this barcode.");

    // The refused text was kept in the field, so it has to be cleared before the next entry is
    // typed.
    field()->clear();
    // The number in front sets the quantity for this entry alone: 3 Tea are added, and the entry
    // quantity is 1 again afterwards.
    type("3 x Tea");
    press(Qt::Key_Return);
    EXPECT_EQ(quantityIn(1, "Tea"), 3);
    EXPECT_EQ(home_->state().entryQuantity, 1);
}

// A negative quantity takes from a line that is already on the bill. The first half finds the line
// by a click on it, the second by its name and rate, and two lines named Tea make a wrong choice
// visible.
TEST_F(BillingHomePageTest, NegativeCorrectionReducesTheTappedLine)
{
    seedStore({storedDraft(2, {teaLine(1), teaLine(5).copyWith({.quantity = 5})})});
    openHome();
    screen_->selectSlot(2);
    settle();
    // Two equal lines cannot stay apart in a draft, so build the second one
    // as another product of the same name at another rate.
    screen_->drafts().at(2).items = {BillItem({.productName = "Tea", .quantity = 2, .rate = 30}), teaLine(5)};
    // The items were replaced directly in the draft, which the page cannot notice by itself, so it
    // is told to draw the bill again before its tiles are used.
    home_->refresh();
    ASSERT_EQ(home_->billPanel()->tiles().size(), 2u);
    // The second tile stands for the second item. The click loads that line into the entry card
    // and moves the focus to the quantity, ready for the correction.
    QTest::mouseClick(home_->billPanel()->tiles()[1], Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return home_->entryCard()->quantityField()->hasFocus(); }));
    EXPECT_EQ(field()->text(), "Tea");
    // The rate comes from the line clicked. The other Tea line would have given 30.00.
    EXPECT_EQ(home_->entryCard()->rateField()->text(), "45.00");
    // Takes 2 from the 5 of the loaded line and leaves 3. Both lines are read by index, as
    // quantityIn would see only the first Tea.
    type("-2");
    press(Qt::Key_Return);
    EXPECT_EQ(screen_->drafts().at(2).items[1].quantity(), 3);
    EXPECT_EQ(screen_->drafts().at(2).items[0].quantity(), 2) << "the other Tea line is untouched";

    // Without a loaded line: the first line of that name and exact rate.
    home_->setEntryQuantity(-1);
    // Written in small letters to show that the name is matched without regard to case.
    field()->setText("tea");
    // Neither line has this rate, 30 and 45 being the ones on the bill, so nothing may change. A
    // rate that is merely close is not a match.
    home_->entryCard()->rateField()->setText("45.5");
    home_->addItem();
    EXPECT_EQ(currentOverlayMessage(), "No matching item found in this bill.");
    home_->entryCard()->rateField()->setText("45");
    home_->addItem();
    // The 3 left by the first correction less 1.
    EXPECT_EQ(screen_->drafts().at(2).items[1].quantity(), 2);
    // The same -1 again, but with no line loaded and no name entered since the last correction, so
    // the page can only say how it is done.
    home_->setEntryQuantity(-1);
    home_->addItem();
    EXPECT_EQ(currentOverlayMessage(), "Click an item first, then enter -qty.");
}

// Enter held where its press moves the focus to the quantity field, on a
// line of the bill (loaded for a correction) or in the product field with
// the scanner mode off (the product chosen): its repeats and its release
// confirm nothing there, however the keyboard marks them. The next fresh
// Enter adds at once, and once.
TEST_F(BillingHomePageTest, EnterHeldWhereItMovesTheFocusConfirmsNothingThere)
{
    // The control is found by a function and not stored as a pointer, because the tile of a line
    // exists only once its slot has been selected and the panel shows that bill.
    struct Case
    {
        const char* name;
        // The control Enter goes down on, on a bill of 2 Tea.
        std::function<QWidget*()> start;
    };
    const std::vector<Case> cases = {
        {"on the line's tile",
         [this] {
             const auto tiles = home_->billPanel()->tiles();
             EXPECT_EQ(tiles.size(), 1u);
             QWidget* tile = tiles.empty() ? nullptr : tiles.front();
             // The focus is given with the reason Tab has, so the page sees what it would see from
             // a keyboard user.
             if (tile)
                 tile->setFocus(Qt::TabFocusReason);
             return tile;
         }},
        {"in the product field",
         [this] {
             field()->setFocus(Qt::TabFocusReason);
             QTest::keyClicks(field(), "Tea");
             return field();
         }},
    };
    // One bill for each round below, two ways of repeating times two starting controls, so no
    // round starts from a quantity an earlier one changed.
    std::vector<BillingRecordPtr<BillingDraft>> drafts;
    for (int slot = 1; slot <= 4; ++slot)
        drafts.push_back(storedDraft(slot, {teaLine(2)}));
    seedStore(drafts);
    openHome();
    press(Qt::Key_M, Qt::ControlModifier); // scanner mode off: a name picks, the quantity field confirms
    ASSERT_FALSE(home_->state().scannerMode);
    QLineEdit* quantity = home_->entryCard()->quantityField();
    // All the Tea of the bill: one chosen by name comes at its own rate, on
    // a line of its own.
    const auto teaIn = [this](int slot) {
        // Adds up all Tea lines, since the two starts put the extra one in different places: from
        // the tile it goes onto the line at 45, from the product field onto a second line at the
        // catalogue's rate. Either way 2 becomes 3.
        int total = 0;
        for (const BillItem& line : screen_->drafts().at(slot).items)
            total += line.productName() == "Tea" ? line.quantity() : 0;
        return total;
    };
    int slot = 0;
    // The two ways a held key can arrive: as repeats marked as such, or as a plain release and
    // press each time. The second looks just like fresh presses, so the mark alone cannot be what
    // tells them apart.
    for (const auto repeats : {pelmar_test::KeyRepeats::Marked, pelmar_test::KeyRepeats::ReleaseAndPress}) {
        for (const Case& c : cases) {
            ++slot;
            SCOPED_TRACE(std::string(c.name) + ", " + pelmar_test::describeRepeats(repeats));
            screen_->selectSlot(slot);
            settle();
            QWidget* start = c.start();
            ASSERT_NE(start, nullptr);
            // The key must go down on this control and not on the quantity field, or the round
            // would not test the move of the focus at all.
            ASSERT_TRUE(start->hasFocus());
            pelmar_test::HeldKey enter(Qt::Key_Return, repeats);
            enter.press(start);
            // The repeats may start only after the focus has moved, as the case is about repeats
            // that reach the quantity field.
            ASSERT_TRUE(pelmar_test::waitUntil([&] { return quantity->hasFocus(); })) << focusedName().toStdString();
            enter.repeat(15);
            enter.release();
            settle();
            EXPECT_EQ(teaIn(slot), 2) << "the held key added";
            EXPECT_TRUE(quantity->hasFocus()) << focusedName().toStdString();
            // The entry must still be loaded, so that the fresh Enter has something to confirm.
            EXPECT_EQ(field()->text(), "Tea") << "Tea is no longer loaded";

            press(Qt::Key_Return);
            EXPECT_TRUE(pelmar_test::waitUntil([&] { return teaIn(slot) == 3; }));
            // Waiting for 3 alone would accept an Enter that adds twice, as the count may pass
            // through 3 on its way to 4. It is therefore read again after settling.
            settle();
            EXPECT_EQ(teaIn(slot), 3) << "a fresh Enter adds once";
        }
    }
}

// Slot 0 is the transfer slot. It has its own checkout bar layout, and it accepts saved products
// without KOT only, with its own messages for what it refuses.
TEST_F(BillingHomePageTest, TransferSlotTakesStockProductsOnly)
{
    seedStore();
    openHome();
    screen_->selectSlot(0);
    settle();
    EXPECT_EQ(home_->checkoutBar()->currentLayout(), CheckoutBarLayout::Transfer);
    // An unknown name is refused in either mode, so switching the scanner off does not open a way
    // to manual items here. Dosa is a saved product and fails for the other reason, its KOT
    // setting.
    const struct
    {
        const char* text;
        bool scanner;
        const char* message;
    } cases[] = {
        {"Masala Chai", true, "Select a saved product for GTC."},
        {"Masala Chai", false, "Select a saved product for GTC."},
        {"Dosa", false, "GTC should use pack/stock products."},
    };
    for (const auto& c : cases) {
        home_->setScanMode(c.scanner);
        field()->setText(QString::fromUtf8(c.text));
        home_->addItem();
        EXPECT_EQ(currentOverlayMessage(), c.message) << c.text;
    }
    // None of the three refusals may have opened a bill in slot 0. Tea below then goes in, with
    // the scanner mode still off from the last round.
    EXPECT_EQ(screen_->drafts().count(0), 0u);
    field()->setText(QStringLiteral("Tea"));
    home_->addItem();
    EXPECT_EQ(quantityIn(0, "Tea"), 1);
}

// With the scanner mode off, a name that is no product becomes a line of its own at the rate
// typed, in the category General. Once admin control is on, the same entry needs a permission
// first.
TEST_F(BillingHomePageTest, ManualItemNeedsScannerOffAndItsPermission)
{
    seedStore();
    openHome();
    home_->setScanMode(false);
    field()->setText(QStringLiteral("Masala Chai"));
    home_->entryCard()->rateField()->setText(QStringLiteral("25"));
    home_->addItem();
    ASSERT_EQ(screen_->drafts().at(1).items.size(), 1u);
    const BillItem& line = screen_->drafts().at(1).items[0];
    EXPECT_EQ(line.productName(), "Masala Chai");
    EXPECT_EQ(line.category(), "General");
    EXPECT_DOUBLE_EQ(line.rate(), 25);

    // The first bill's save has to finish before its screen is closed.
    settle();

    // With admin control on and no admin PIN the permission is refused.
    closeScreen();
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingAdminEnabled", true));
    openHome();
    home_->setScanMode(false);
    // Slot 1 still holds the manual item from before, so the refused entry is tried in slot 2,
    // where any draft at all would mean that it had been added.
    screen_->selectSlot(2);
    settle();
    field()->setText(QStringLiteral("Ginger Tea"));
    home_->entryCard()->rateField()->setText(QStringLiteral("20"));
    home_->addItem();
    EXPECT_EQ(currentSnackBarText(screen_.get()), "Set an admin PIN first.");
    EXPECT_EQ(screen_->drafts().count(2), 0u);
    EXPECT_EQ(field()->text(), "Ginger Tea") << "a refused entry stays for the user";
}

// A tap on the selected slot keeps the entry and selects its text, while a tap on another slot
// clears it. The camera button has nothing to open here and answers with a message that names the
// other ways.
TEST_F(BillingHomePageTest, SlotTapsAndTheCameraButton)
{
    seedStore();
    openHome();
    type("Tea");
    home_->handleBillingSlotTap(1);
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(field()->selectedText(), "Tea") << "a tap on the selected slot selects the entry";

    home_->openCameraBarcodeScanner();
    EXPECT_EQ(currentOverlayMessage(), "Camera barcode scanning is Android-only in this build. On PC, use a "
                                       "USB/Bluetooth HID barcode scanner or type the barcode.");

    // Another slot: a fresh entry.
    home_->changeQuantity(2);
    // Both the typed Tea and the changed quantity are still in the entry at this point, so the two
    // checks after the switch show that each was reset.
    home_->handleBillingSlotTap(4);
    settle();
    EXPECT_EQ(screen_->selectedSlot(), 4);
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_EQ(home_->state().entryQuantity, 1);
}

// --- Shortcuts ------------------------------------------------------------------------

TEST_F(BillingHomePageTest, EveryShortcutDoesItsActionOrItsNoOp)
{
    seedStore({storedDraft(1, {teaLine(2)})});
    openHome();
    // With the scanner mode off, so that the names set below are added as products chosen by name.
    home_->setScanMode(false);

    // Calls the support library's settle by its full name: the plain name would mean the fixture's
    // own method, which also waits for the screen to be idle.
    const auto pressed = [&](int key, Qt::KeyboardModifiers modifiers) {
        press(key, modifiers);
        pelmar_test::settle();
    };
    // The print actions answer from the open bill: tea goes on no token or
    // KOT, and the estimate first asks for the tip.
    const std::pair<int, const char*> printKeys[] = {{Qt::Key_F6, "No new token-enabled items."},
                                                     {Qt::Key_F7, "No new KOT items for this slot."}};
    // Both keys must answer with a reason and not stay silent. The bill holds only Tea, which has
    // neither a token nor a KOT.
    for (const auto& [key, message] : printKeys) {
        pressed(key, Qt::NoModifier);
        EXPECT_EQ(currentSnackBarText(screen_.get()), message) << key;
    }
    // Set by the handler when the dialog comes up, so the wait below can tell a dialog that was
    // closed again from one that never opened.
    bool tipAsked = false;
    whenShown("waiterTipDialog", [&](QWidget* dialog) {
        tipAsked = true;
        clickButton(dialog, "waiterTipCancelButton");
    });
    pressed(Qt::Key_F8, Qt::NoModifier);
    // Waits for the dialog to be gone as well as seen, as the next key would otherwise go to the
    // dialog.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return tipAsked && !pelmar_test::visibleTopLevel("waiterTipDialog"); }));
    reactivate();
    // F9 with Ctrl held is not F9.
    showOverlayMessage(screen_.get(), QStringLiteral("-"));
    pressed(Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(pelmar_test::visibleTopLevel("paidPaymentModeDialog"), nullptr);

    // Each way to open the two dialogs has a row of its own. Return and the keypad's Enter are
    // different keys in Qt, and the keypad's one also carries a modifier, so a shortcut that
    // compares modifiers exactly has to allow for it.
    const struct
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* dialog;
        const char* cancel;
    } dialogs[] = {
        {"F9", Qt::Key_F9, Qt::NoModifier, "paidPaymentModeDialog", "paidPaymentCancelButton"},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, "paidPaymentModeDialog", "paidPaymentCancelButton"},
        {"Ctrl+keypad Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "paidPaymentModeDialog",
         "paidPaymentCancelButton"},
        {"F10", Qt::Key_F10, Qt::NoModifier, "creditBillDialog", "creditBillCancelButton"},
        {"Ctrl+Shift+Enter", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, "creditBillDialog",
         "creditBillCancelButton"},
    };
    // The dialogs are cancelled, so the bill stays open for the next row. The flag is new in each
    // round, which matters because several rows open the same dialog.
    for (const auto& c : dialogs) {
        bool shown = false;
        whenShown(c.dialog, [&](QWidget* dialog) {
            shown = true;
            clickButton(dialog, c.cancel);
        });
        pressed(c.key, c.modifiers);
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return shown; })) << c.name;
        reactivate();
    }
    // No credit bill has been saved in this test, as each credit dialog was cancelled, so there is
    // no borrower to list.
    pressed(Qt::Key_F11, Qt::NoModifier);
    EXPECT_TRUE(pelmar_test::waitUntil(
        [&] { return currentSnackBarText(screen_.get()) == "No borrower has outstanding credit."; }));
    reactivate();

    // Entry keys.
    pressed(Qt::Key_Up, Qt::AltModifier);
    pressed(Qt::Key_Up, Qt::AltModifier);
    // Two steps up from 1 give 3. The three steps down that follow would reach 0, but have to stop
    // at 1.
    EXPECT_EQ(home_->state().entryQuantity, 3);
    pressed(Qt::Key_Down, Qt::AltModifier);
    pressed(Qt::Key_Down, Qt::AltModifier);
    pressed(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(home_->state().entryQuantity, 1) << "the stepper never crosses below 1";
    field()->setText(QStringLiteral("Coffee"));
    // Alt+Enter and F4 are two keys for the same action. Each adds a different product, so a key
    // that did nothing cannot hide behind the other.
    pressed(Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(quantityIn(1, "Coffee"), 1) << "Alt+Enter adds";
    field()->setText(QStringLiteral("Samosa"));
    pressed(Qt::Key_F4, Qt::NoModifier);
    EXPECT_EQ(quantityIn(1, "Samosa"), 1) << "F4 adds";
    field()->setText(QStringLiteral("Tea"));
    // The focus is first moved away from the product field, or F2 would have nothing to show. It
    // must also select the text, so that typing replaces it.
    home_->entryCard()->rateField()->setFocus();
    pressed(Qt::Key_F2, Qt::NoModifier);
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(field()->selectedText(), "Tea");
    // Pressed twice, as the key switches over: the mode was set to off above, so it goes on and
    // then off again.
    pressed(Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(home_->state().scannerMode);
    pressed(Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(home_->state().scannerMode);

    // An empty slot: the bill keys only explain.
    screen_->selectSlot(5);
    // Slot 5 has no bill, so F9 must stop at the message and not ask for a payment mode.
    settle();
    pressed(Qt::Key_F9, Qt::NoModifier);
    EXPECT_EQ(currentOverlayMessage(), "Add at least one item first.");
}

// The transfer slot has goods but no sale to charge or print, so the five bill keys do nothing
// there, not even show a message. Adding an item by key still works.
TEST_F(BillingHomePageTest, TransferSlotBillKeysAreNoOps)
{
    seedStore({storedDraft(0, {teaLine(2)})});
    openHome();
    screen_->selectSlot(0);
    settle();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return field()->hasFocus(); }));
    for (int key : {Qt::Key_F9, Qt::Key_F10, Qt::Key_F8, Qt::Key_F7, Qt::Key_F6}) {
        // A marker message is put up before each key. If it is still there afterwards, the key has
        // shown no message of its own, which an empty overlay could not prove.
        showOverlayMessage(screen_.get(), QStringLiteral("-"));
        press(key);
        // Gives a wrongly opened dialog or a late message time to appear before the checks that
        // nothing did.
        QTest::qWait(20);
        EXPECT_EQ(currentOverlayMessage(), "-") << key;
        EXPECT_EQ(pelmar_test::visibleTopLevel("paidPaymentModeDialog"), nullptr);
        EXPECT_EQ(pelmar_test::visibleTopLevel("creditBillDialog"), nullptr);
    }
    field()->setText(QStringLiteral("Coffee"));
    press(Qt::Key_F4);
    EXPECT_EQ(quantityIn(0, "Coffee"), 1) << "F4 adds in the transfer slot";
}

// In guide mode a slot tap opens a sheet that explains the slot and does not select it. The
// preference is set before the page opens, and the ASSERT makes sure that the mode is really on.
TEST_F(BillingHomePageTest, GuideModeShowsGuidesInsteadOfActions)
{
    seedStore();
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingGuideMode", true));
    openHome();
    ASSERT_TRUE(screen_->guideMode());
    QString title;
    whenShown("guideInfoSheet", [&](QWidget* sheet) {
        if (auto* label = sheet->findChild<QLabel*>("guideSheetTitle"))
            title = label->text();
        // Queued, so the sheet is closed from the event loop after this handler has returned, and
        // not while it is still running.
        QMetaObject::invokeMethod(sheet, "reject", Qt::QueuedConnection);
    });
    home_->handleBillingSlotTap(4);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return !title.isEmpty(); }));
    EXPECT_EQ(screen_->selectedSlot(), 1) << "a slot tap in guide mode selects nothing";
    home_->changeQuantity(-1);
    EXPECT_EQ(home_->state().entryQuantity, 1);
}

// --- Layouts -----------------------------------------------------------------------------

TEST_F(BillingHomePageTest, LayoutsFollowTheWindowWidth)
{
    // The rows stand on both sides of the limit at 1180. From that width on the layout is Wide
    // even with vertical slots chosen. Below it, vertical slots give the reverse L, but only with
    // enough slots: 20 do, 4 fall back to Narrow.
    const struct
    {
        const char* name;
        QSize size;
        bool vertical;
        int slotCount;
        BillingHomeLayout layout;
        CheckoutBarLayout bar;
    } cases[] = {
        {"1366 x 768", {1366, 768}, false, 20, BillingHomeLayout::Wide, CheckoutBarLayout::Wide},
        {"exactly 1180", {1180, 768}, true, 20, BillingHomeLayout::Wide, CheckoutBarLayout::Wide},
        {"1179 with reverse L", {1179, 768}, true, 20, BillingHomeLayout::ReverseL, CheckoutBarLayout::Compact},
        {"1179 without", {1179, 768}, false, 20, BillingHomeLayout::Narrow, CheckoutBarLayout::Compact},
        {"800 x 600", {800, 600}, false, 20, BillingHomeLayout::Narrow, CheckoutBarLayout::Compact},
        {"reverse L needs five slots", {800, 600}, true, 4, BillingHomeLayout::Narrow, CheckoutBarLayout::Compact},
    };
    seedStore();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both preferences are written while no screen is open, and the screen is closed at the
        // end of each round, so each row starts with its own settings.
        EXPECT_TRUE(PreferenceStore::instance()->setInt("billingSlotCount", c.slotCount));
        EXPECT_TRUE(PreferenceStore::instance()->setBool("billingVerticalSlots", c.vertical));
        open(c.size.width(), c.size.height());
        auto* home = screen_->findChild<BillingHomePage*>();
        ASSERT_NE(home, nullptr);
        // Lets the pending resize and layout events run, as the widths and visibilities below are
        // the result of them.
        QApplication::processEvents();
        EXPECT_EQ(home->currentLayout(), c.layout);
        EXPECT_EQ(home->checkoutBar()->currentLayout(), c.bar);
        // The rail belongs to the reverse L alone and the divider to Wide alone. Both are checked
        // in each row, so one left showing by the wrong layout is noticed.
        EXPECT_EQ(home->sideRail()->isVisible(), c.layout == BillingHomeLayout::ReverseL);
        EXPECT_EQ(home->findChild<QWidget*>("homeDivider")->isVisible(), c.layout == BillingHomeLayout::Wide);
        if (c.layout == BillingHomeLayout::Wide) {
            // The column gets its share of the page's width less 24, with any fraction cut off, as
            // widget widths are whole pixels.
            EXPECT_EQ(home->leftColumn()->width(), int(billingHomeLeftColumnWidth(home->width() - 24)));
        }
        closeScreen();
    }
    // The steps of the width rule, checked without a window: 590 from 1220 on, and 540 from 1080
    // up to 1219. Below that the column follows the width, 466.4 being 44 percent of 1060, but at
    // 1000, where that share would be 440, it is 450.
    EXPECT_EQ(billingHomeLeftColumnWidth(1220), 590);
    EXPECT_EQ(billingHomeLeftColumnWidth(1219), 540);
    EXPECT_EQ(billingHomeLeftColumnWidth(1080), 540);
    EXPECT_EQ(billingHomeLeftColumnWidth(1000), 450);
    EXPECT_DOUBLE_EQ(billingHomeLeftColumnWidth(1060), 466.4);
}

// A discount belongs to the bill and not to the page, so its type, its text and the figures have
// to change with the slot.
TEST_F(BillingHomePageTest, CheckoutBarFiguresAndDiscountFollowTheSlot)
{
    BillDraft percent(3);
    percent.items = {teaLine(2)};
    percent.setDiscount("percent", 12.5);
    BillDraft amount(4);
    amount.items = {teaLine(1)};
    amount.setDiscount("amount", 10);
    seedStore({std::make_shared<const BillingDraft>(percent.toStoredDraft()),
               std::make_shared<const BillingDraft>(amount.toStoredDraft())});
    openHome();
    screen_->selectSlot(3);
    settle();
    EXPECT_EQ(home_->state().discountType, "percent");
    // A discount with a fraction is shown with two decimals, a whole one such as the 10 in slot 4
    // with none.
    EXPECT_EQ(home_->discountText(), "12.50");
    EXPECT_EQ(home_->checkoutBar()->figure("Subtotal"), "Rs 90");
    // 12.5 percent of 90 is 11.25, which leaves 78.75. The bar rounds each figure to whole rupees
    // for display, to 11 and 79.
    EXPECT_EQ(home_->checkoutBar()->figure("Discount"), "-Rs 11");
    EXPECT_EQ(home_->checkoutBar()->figure("Total"), "Rs 79");
    screen_->selectSlot(4);
    settle();
    EXPECT_EQ(home_->state().discountType, "amount");
    EXPECT_EQ(home_->discountText(), "10");
    // Slot 6 has no bill: the text must be empty and the figure 0, not what slot 4 left behind.
    screen_->selectSlot(6);
    settle();
    EXPECT_EQ(home_->discountText(), "");
    EXPECT_EQ(home_->checkoutBar()->figure("Discount"), "Rs 0");

    // Unreadable text removes the discount without asking.
    screen_->selectSlot(4);
    settle();
    auto* discount = home_->findChild<QLineEdit*>("discountField");
    discount->clear();
    // Typed key by key and not set, so the field reacts as it does to a user. The bill's discount
    // goes from 10 to 0.
    QTest::keyClicks(discount, "abc");
    settle();
    EXPECT_DOUBLE_EQ(screen_->drafts().at(4).discountValue, 0);
}

// --- Redrawing what a key changed ---------------------------------------------------------

// A line's text as shown, "-" when its label is not shown.
QString shownText(const QWidget* tile, const char* name)
{
    // Asks for the visibility within the tile, so a line scrolled out of the panel still gives its
    // texts, and only a label hidden by itself reads as "-". A label that does not exist reads the
    // same.
    const auto* label = tile->findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->isVisibleTo(tile) ? label->text() : QStringLiteral("-");
}

// One line of the bill as the eye sees it. Comparing it whole finds a text left over from the line
// that stood at this place before, which a check of single labels would miss.
struct ShownLine
{
    QString name;
    QString detail;
    QString amount;
    QString history;
    QString printStatus;

    bool operator==(const ShownLine&) const = default;
};

// GoogleTest finds this by the type's namespace and uses it in failure messages, where the lines
// would otherwise be printed as raw bytes.
void PrintTo(const ShownLine& line, std::ostream* out)
{
    *out << "{" << line.name.toStdString() << " | " << line.detail.toStdString() << " | "
         << line.amount.toStdString() << " | " << line.history.toStdString() << " | "
         << line.printStatus.toStdString() << "}";
}

// In the order of the tiles on the panel, so a comparison also checks each line's place. The tiles
// are asked for at each call, as a change of the bill can replace them.
std::vector<ShownLine> shownLines(const CurrentBillPanel* panel)
{
    std::vector<ShownLine> lines;
    for (const BillItemTile* tile : panel->tiles())
        lines.push_back({shownText(tile, "billItemName"), shownText(tile, "billItemDetail"),
                         shownText(tile, "billItemAmount"), shownText(tile, "billItemHistory"),
                         shownText(tile, "billItemPrintStatus")});
    return lines;
}

// The + and - of the lines, pressed from the keyboard, show each line's new
// figures, its history and its print state at its place, and the totals
// follow; when a line goes, each place below it shows the line that moved up,
// whole: a kitchen line's print state comes with it, and a plain line shows
// none.
TEST_F(BillingHomePageTest, LineStepsShowEachLineWholeAtItsPlace)
{
    const std::string hindi = hindiName().toStdString();
    seedStore({storedDraft(1, {teaLine(3),
                               BillItem({.productId = "dosa", .productName = "Masala Dosa", .quantity = 2, .rate = 60,
                                         .kotEnabled = true, .kotPrintedQuantity = 1}),
                               BillItem({.productId = "coffee", .productName = "Coffee", .quantity = 1, .rate = 30}),
                               BillItem({.productId = "hindi", .productName = hindi, .quantity = 4, .rate = 20})})});
    openHome();
    const QString devanagari = QString::fromStdString(hindi);
    // Two ordered and one already printed leave one pending for the kitchen. A text of "-" stands
    // for a label that is not shown.
    const ShownLine dosa{"Masala Dosa", "Qty 2 x Rs 60.00", "Rs 120", "-", "KOT pending 1"};
    // Holds the line with the Devanagari name, whatever the variable is called.
    const ShownLine samosa{devanagari, "Qty 4 x Rs 20.00", "Rs 80", "-", "-"};
    struct Step
    {
        const char* name;
        int line;
        bool increase;
        int presses;
        std::vector<ShownLine> shown;
        QString total;
    };
    // The bill starts at 135 + 120 + 30 + 80 = 365. One more Tea makes 410, Coffee gone 380, one
    // Tea less 335, and without the last three Tea 200. The history grows with each step, 3+1=4
    // and then 3+1-1=3, and does not start again when the quantity is back at 3.
    const std::vector<Step> steps = {
        {"+ on the first line",
         0,
         true,
         1,
         {{"Tea", "Qty 4 x Rs 45.00", "Rs 180", "3+1=4", "-"},
          dosa,
          {"Coffee", "Qty 1 x Rs 30.00", "Rs 30", "-", "-"},
          samosa},
         "Rs 410"},
        {"- takes the third line away",
         2,
         false,
         1,
         {{"Tea", "Qty 4 x Rs 45.00", "Rs 180", "3+1=4", "-"}, dosa, samosa},
         "Rs 380"},
        {"- on the first line",
         0,
         false,
         1,
         {{"Tea", "Qty 3 x Rs 45.00", "Rs 135", "3+1-1=3", "-"}, dosa, samosa},
         "Rs 335"},
        {"the first line taken away by its -", 0, false, 3, {dosa, samosa}, "Rs 200"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (int n = 0; n < step.presses; ++n) {
            // The tiles are fetched and the focus is set again before each press, as the press
            // before may have removed the line or moved others up.
            const auto tiles = home_->billPanel()->tiles();
            ASSERT_LT(std::size_t(step.line), tiles.size());
            BillItemTile* tile = tiles[std::size_t(step.line)];
            (step.increase ? tile->increaseButton() : tile->decreaseButton())->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Space);
        }
        // Compared once straight after the key and again after the save, since the save also leads
        // to a redraw. A wrong line in either would be seen by the cashier.
        EXPECT_EQ(shownLines(home_->billPanel()), step.shown);
        settle();
        EXPECT_EQ(shownLines(home_->billPanel()), step.shown) << "once the open bills are saved";
        EXPECT_EQ(home_->checkoutBar()->figure("Total"), step.total);
        EXPECT_EQ(home_->billPanel()->findChild<QLabel*>("currentBillBadge")->text(), step.total);
        // The total stands in three places, the checkout bar, the panel's badge and the slot's
        // tile, and all three have to follow the same change.
        EXPECT_EQ(screen_->findChild<QWidget*>("desktopSlotTile_1")->property("secondLine").toString(), step.total);
    }
    EXPECT_EQ(home_->billPanel()->tiles().size(), 2u);
}

// Counts, inside a window, the widgets restyled and the widgets made.
class RedrawCounter : public QObject
{
public:
    // The filter sits on the application and so sees the events of all objects. It counts for as
    // long as the counter exists, which is why a test creates it just before the key it wants to
    // measure.
    explicit RedrawCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~RedrawCounter() override { qApp->removeEventFilter(this); }

    int restyled = 0;
    int made = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Events also go to objects that are no widgets and to other windows. The cast gives null
        // for the first, and the ancestor check drops the second.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == window_ || window_->isAncestorOf(widget))) {
            // ChildAdded can be sent while the child is still being constructed, so nothing is
            // asked of the child but whether it is a widget.
            if (event->type() == QEvent::StyleChange)
                ++restyled;
            else if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
                ++made;
        }
        // The event is only looked at. Returning true would swallow it and change what is being
        // measured.
        return false;
    }

private:
    // Not owned. The window has to live as long as the counter, whose filter reads this pointer at
    // each widget event.
    QWidget* window_;
};

// A slot tile as drawn: its corner (the board's surface round it), the
// middle of its left edge, where the selection's ring runs, and its fill
// beside that.
struct DrawnTile
{
    QColor corner;
    QColor edge;
    QColor fill;
};

DrawnTile drawnTile(QWidget* tile)
{
    // All three points come from one grab, so they show the same moment. In an image 60 high they
    // are 0,0 and then 1,30 and 8,30: the ring runs along the left edge, so the pixel at 1 lies on
    // it and the one at 8 is already past it.
    const QImage image = tile->grab().toImage();
    const int middle = image.height() / 2;
    return {image.pixelColor(0, 0), image.pixelColor(1, middle), image.pixelColor(8, middle)};
}

// Enter on the tile of another open bill shows that bill: its lines in the
// panel, its total in the checkout bar, and, once the short fade is over,
// the ring of the selection on the tile chosen and not on the tile left,
// both standing on the board's surface, in either appearance.
TEST_F(BillingHomePageTest, ASlotSwitchShowsTheBillTheBarAndBothTilesInEitherAppearance)
{
    // The two bills differ in lines, number of lines and total, so anything kept from the bill
    // before shows up in a comparison.
    const BillItem coffee({.productId = "coffee", .productName = "Coffee", .quantity = 2, .rate = 30});
    const BillItem samosa({.productId = "samosa", .productName = "Samosa", .quantity = 1, .rate = 20});
    seedStore({storedDraft(1, {teaLine(3)}), storedDraft(2, {coffee, samosa})});
    openHome();
    const std::map<int, std::vector<ShownLine>> lines = {
        {1, {{"Tea", "Qty 3 x Rs 45.00", "Rs 135", "-", "-"}}},
        {2, {{"Coffee", "Qty 2 x Rs 30.00", "Rs 60", "-", "-"}, {"Samosa", "Qty 1 x Rs 20.00", "Rs 20", "-", "-"}}},
    };
    const std::map<int, QString> totals = {{1, "Rs 135"}, {2, "Rs 80"}};
    const auto tileOf = [this](int slot) {
        return screen_->findChild<QWidget*>(QStringLiteral("desktopSlotTile_%1").arg(slot));
    };
    const auto distance = [](const QColor& a, const QColor& b) {
        // The differences of red, green and blue added up, from 0 for equal colours to 765 for
        // black against white.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        settle();
        const DashboardColors colors = dashboardColorsFor(light);
        // The fill of a tile with an open bill, the same in both appearances, unlike the surface
        // and the accent taken from the colours above.
        const QColor openBill = QColor::fromRgb(0xFF15803D);
        // Slot 1 is selected at the start, so going to 2 and then back to 1 makes both a real
        // switch, and leaves slot 1 selected for the next appearance.
        for (const int chosen : {2, 1}) {
            const int left = chosen == 2 ? 1 : 2;
            SCOPED_TRACE(QStringLiteral("%1, slot %2").arg(light ? "light" : "dark").arg(chosen).toStdString());
            tileOf(chosen)->setFocus(Qt::TabFocusReason);
            settle();
            press(Qt::Key_Return);
            ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen_->selectedSlot() == chosen && field()->hasFocus(); }));
            EXPECT_EQ(shownLines(home_->billPanel()), lines.at(chosen));
            EXPECT_EQ(home_->checkoutBar()->figure("Total"), totals.at(chosen));
            EXPECT_EQ(home_->billPanel()->findChild<QLabel*>("currentBillBadge")->text(), totals.at(chosen));
            // The fade ends with the ring on the tile chosen alone.
            const auto fading = [&](int slot) {
                // The tile is looked up by its object name as a plain widget, so it has to be cast
                // to the slot tile to ask about its fade.
                return static_cast<desktop_slot_board_detail::DesktopSlotTile*>(tileOf(slot))->isFading();
            };
            // Both tiles change their look at a switch. A grab taken earlier would read a colour
            // somewhere between the old and the new one.
            ASSERT_TRUE(pelmar_test::waitUntil([&] { return !fading(chosen) && !fading(left); }));
            // The ring's pixel may be up to 59 away from the accent colour in all, while the fill
            // and the corner must match exactly.
            EXPECT_LT(distance(drawnTile(tileOf(chosen)).edge, colors.accentStrong), 60);
            // Without a ring the fill reaches the edge, so the edge of the tile left has the
            // colour of an open bill.
            EXPECT_EQ(drawnTile(tileOf(left)).edge, openBill);
            for (const int slot : {chosen, left}) {
                const DrawnTile drawn = drawnTile(tileOf(slot));
                EXPECT_EQ(drawn.corner, colors.surface) << "slot " << slot;
                EXPECT_EQ(drawn.fill, openBill) << "slot " << slot;
            }
        }
    }
}

// A key that changes the entry quantity or one figure of a line redraws
// that, and a switch between two open bills redraws the bill: no control of
// the dashboard is restyled or made anew, neither by the key nor by the
// rebuild when the open bills' save lands, so a held key costs the same at a
// busy shop's size.
TEST_F(BillingHomePageTest, KeysThatChangeAFigureOrTheBillRestyleAndMakeNothing)
{
    // With the program's theme, and so the ring round the control the keys
    // are on, which goes from the tile to the product field at each switch.
    app_main::applyPelmarTheme(false);
    // Lines already stepped once: their history line is shown.
    const BillItem coffee = BillItem({.productId = "coffee", .productName = "Coffee", .quantity = 19, .rate = 30})
                                .applyQuantityChange(1, "step")
                                .value();
    // Tea goes from 3 to 4 and Coffee from 19 to 20 before the page opens. A first step during the
    // measurement would otherwise make the history line appear, and that is more than a changed
    // figure.
    seedStore({storedDraft(1, {teaLine(3).applyQuantityChange(1, "step").value(), coffee}),
               storedDraft(4, {teaLine(2)})});
    openHome();
    struct Case
    {
        const char* name;
        std::function<void()> press;
    };
    // Sets the focus on the button again at each call, so the ring moves there and the measurement
    // includes it.
    const auto onLine = [this](int line, bool increase) {
        BillItemTile* tile = home_->billPanel()->tiles().at(std::size_t(line));
        (increase ? tile->increaseButton() : tile->decreaseButton())->setFocus(Qt::TabFocusReason);
        settle();
        press(Qt::Key_Space);
    };
    const std::vector<Case> cases = {
        {"Alt+Up", [this] { field()->setFocus(); settle(); press(Qt::Key_Up, Qt::AltModifier); }},
        {"Alt+Down", [this] { field()->setFocus(); settle(); press(Qt::Key_Down, Qt::AltModifier); }},
        {"+ of a line", [&] { onLine(0, true); }},
        {"- of a line", [&] { onLine(1, false); }},
        {"Enter on the tile of another open bill",
         [this] {
             // Goes back and forth between the two seeded bills, so repeated calls switch each
             // time.
             const int other = screen_->selectedSlot() == 1 ? 4 : 1;
             screen_->findChild<QWidget*>(QStringLiteral("desktopSlotTile_%1").arg(other))
                 ->setFocus(Qt::TabFocusReason);
             settle();
             press(Qt::Key_Return);
             ASSERT_TRUE(pelmar_test::waitUntil([&] { return field()->hasFocus(); }));
             ASSERT_EQ(screen_->selectedSlot(), other);
         }},
    };
    for (const Case& c : cases) {
        // The first press of each round is not counted: it brings the focus and the ring to where
        // the case needs them. The second, with the save that follows it, is the one measured.
        for (int repeat = 0; repeat < 3; ++repeat) {
            c.press();
            RedrawCounter counter(screen_.get());
            c.press();
            settle();
            EXPECT_EQ(counter.restyled, 0) << c.name;
            EXPECT_EQ(counter.made, 0) << c.name;
        }
    }
    // Three rounds of two presses make six for each case. Six up and six down bring the entry
    // quantity from 1 to 7 and back. Six switches end on slot 1 again, where Tea has gone from 4
    // to 10 and Coffee from 20 to 14.
    EXPECT_EQ(home_->state().entryQuantity, 1);
    EXPECT_EQ(quantityIn(1, "Tea"), 4 + 6);
    EXPECT_EQ(quantityIn(1, "Coffee"), 20 - 6);
}

// A held Alt+Up whose repeats came faster than the page could take them,
// queued with a scanned barcode behind them: every press counts, then the
// scan adds that many at once and the line shows, the entry ready again.
TEST_F(BillingHomePageTest, HeldAltUpQueuedBeforeAScanCountsEveryPressThenShowsTheScan)
{
    seedStore({storedDraft(1, {teaLine(1)})});
    openHome();
    constexpr int kPresses = 40;
    // Nothing runs the event loop until all keys are posted, so they really wait in the queue
    // together. Qt takes over each posted event and deletes it, hence the plain new. All but the
    // first pair are marked as repeats, as a held key sends them.
    for (int n = 0; n < kPresses; ++n) {
        QCoreApplication::postEvent(field(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier, QString(),
                                                           n > 0));
        QCoreApplication::postEvent(field(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Up, Qt::AltModifier, QString(),
                                                           n > 0));
    }
    for (const QChar digit : QStringLiteral("8901002")) {
        // Qt numbers its digit keys in order, so the distance from '0' gives the key: for '8' it
        // is Key_0 plus 8. The digit is also sent as text, which is what the line edit inserts.
        const int key = Qt::Key_0 + (digit.unicode() - '0');
        QCoreApplication::postEvent(field(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, digit));
        QCoreApplication::postEvent(field(), new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, digit));
    }
    QCoreApplication::postEvent(field(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(field(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return quantityIn(1, "Coffee") > 0; }));
    // The entry starts at 1 and 40 presses make it 41. A press dropped or merged would make it
    // less, and a scan handled ahead of the queue would add 1 only.
    EXPECT_EQ(quantityIn(1, "Coffee"), 1 + kPresses);
    ASSERT_EQ(home_->billPanel()->tiles().size(), 2u);
    // The new line is the last one, after Tea, at 41 x 30 = Rs 1230. It has to be shown already at
    // this point, without waiting for the save.
    EXPECT_EQ(shownLines(home_->billPanel()).back(),
              (ShownLine{"Coffee", QStringLiteral("Qty %1 x Rs 30.00").arg(1 + kPresses),
                         QStringLiteral("Rs %1").arg(30 * (1 + kPresses)), "-", "-"}));
    EXPECT_EQ(home_->state().entryQuantity, 1);
    EXPECT_EQ(home_->entryCard()->quantityField()->text(), "1");
    EXPECT_TRUE(field()->text().isEmpty());
    settle();
    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.drafts->size(), 1u);
    ASSERT_EQ((*stored.drafts)[0]->items.size(), 2u);
    // What is saved has the full quantity too, and not one from a save begun halfway through.
    EXPECT_DOUBLE_EQ((*stored.drafts)[0]->items[1].quantity, 1 + kPresses);
}

// The panel takes its colours from the appearance when it changes, on its
// own: its surface and its lines' fill follow a switch from the tools menu,
// both ways.
TEST_F(BillingHomePageTest, BillPanelColoursFollowTheAppearance)
{
    seedStore({storedDraft(1, {teaLine(3)})});
    openHome();
    // One pixel for each surface. The panel's is taken near its lower edge, which a bill of a
    // single line leaves free, and the line's close to its top edge, above its texts.
    const auto surfaces = [this] {
        CurrentBillPanel* panel = home_->billPanel();
        const QImage whole = panel->grab().toImage();
        BillItemTile* tile = panel->tiles().front();
        const QImage line = tile->grab().toImage();
        return std::pair{whole.pixelColor(whole.width() / 2, whole.height() - 8),
                         line.pixelColor(line.width() / 2, 3)};
    };
    // The action switches over, so this order relies on the dark appearance at the start: the
    // first trigger gives light and the second dark again.
    for (const bool light : {true, false}) {
        QAction* toggle = screen_->findChild<QAction*>("toolsAppearanceAction");
        ASSERT_NE(toggle, nullptr);
        toggle->trigger();
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return AppearanceService::instance().isLightMode() == light; }));
        settle();
        const DashboardColors colors = dashboardColorsFor(light);
        const auto [panel, line] = surfaces();
        EXPECT_EQ(panel, colors.surface) << (light ? "light" : "dark");
        EXPECT_EQ(line, colors.surfaceAlt) << (light ? "light" : "dark");
    }
}

// --- Screenshots ---------------------------------------------------------------------------

// --- Keys on the slots, the bill's lines and the product grid --------------------------

struct SlotKeysCase
{
    const char* name;
    int width;
    int height;
    bool reverseL;
    // The start of the tiles' object names, with the slot's number after it. The wide board and
    // the narrow arrangements use different tiles, and so different names.
    const char* tilePrefix;
};

// Slot 7 of twenty open bills, chosen from the keyboard alone in each
// arrangement of the slots: Tab reaches the board at the selected slot, the
// arrows move to slot 7 with the ring on it, Enter selects it and the entry
// takes the keys back; then Space selects the next one.
TEST_F(BillingHomePageTest, Slot7SelectedByArrowsAndEnter)
{
    // The ring round the focused control comes with the program's theme, so ringRound would find
    // none without it.
    app_main::applyPelmarTheme(false);
    const SlotKeysCase cases[] = {
        {"wide 1366x768", 1366, 768, false, "desktopSlotTile_"},
        {"wide 1920x1080", 1920, 1080, false, "desktopSlotTile_"},
        {"narrow strip 1024x768", 1024, 768, false, "slotTile_"},
        {"reverse L 1024x768", 1024, 768, true, "slotTile_"},
    };
    for (const SlotKeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BillingRecordPtr<BillingDraft>> drafts;
        // Odd slots get the long Latin name and even ones the Devanagari name, so the arrows cross
        // tiles with both. The slot's number is the quantity, which keeps the bills apart.
        for (int slot = 1; slot <= 20; ++slot)
            drafts.push_back(storedDraft(slot, {BillItem({.productId = std::string("p").append(std::to_string(slot)),
                                                          .productName = (slot % 2 ? kLongName : hindiName())
                                                                             .toStdString(),
                                                          .quantity = slot,
                                                          .rate = 15})}));
        seedStore(drafts);
        EXPECT_TRUE(PreferenceStore::instance()->setBool("billingVerticalSlots", c.reverseL));
        openHome(c.width, c.height);
        // Sets the starting point the arrows are counted from.
        screen_->selectSlot(1);
        settle();
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return field()->hasFocus(); }));
        const QString prefix = QString::fromLatin1(c.tilePrefix);

        QWidget* stop = tabToNamed(prefix);
        ASSERT_NE(stop, nullptr) << "Tab never reaches the slots";
        EXPECT_EQ(stop->objectName(), prefix + "1") << "the board's stop is the selected slot";
        // Six steps right from slot 1 lead to slot 7. The arrows move the focus only, and the
        // selection changes with Enter or Space.
        for (int step = 0; step < 6; ++step)
            press(Qt::Key_Right);
        EXPECT_EQ(focusedName(), prefix + "7");
        EXPECT_TRUE(ringRound(QApplication::focusWidget())) << "the ring shows slot 7";
        press(Qt::Key_Return);
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen_->selectedSlot() == 7; }));
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return field()->hasFocus(); })) << "the entry takes the keys back";

        // Enter has moved the focus to the entry, so the board has to be reached by Tab again. Its
        // one stop is now slot 7, and slot 8 is a single step away.
        stop = tabToNamed(prefix);
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->objectName(), prefix + "7") << "the board's stop follows the selection";
        press(Qt::Key_Right);
        EXPECT_EQ(focusedName(), prefix + "8");
        press(Qt::Key_Space);
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen_->selectedSlot() == 8; }));
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return field()->hasFocus(); }));

        if (c.reverseL) {
            // Past the rail's last tile the window steps, as a drag does.
            stop = tabToNamed(prefix);
            ASSERT_NE(stop, nullptr);
            // Eight steps down from the selected slot 8 end on slot 16. The rail does not hold
            // that many tiles, so the start of its window has to move along with the focus.
            for (int step = 0; step < 8; ++step)
                press(Qt::Key_Down);
            EXPECT_EQ(focusedName(), prefix + "16");
            EXPECT_GT(home_->state().reverseLStart, 0) << "the window moved along the path";
            EXPECT_TRUE(ringRound(QApplication::focusWidget()));
            press(Qt::Key_Return);
            EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen_->selectedSlot() == 16; }));
        } else if (c.tilePrefix == std::string("desktopSlotTile_")) {
            // Up and Down go by rows of the grid, and Up from the first row
            // to the transfer tile.
            stop = tabToNamed(prefix);
            ASSERT_NE(stop, nullptr);
            // Asked of the board and not written down, as the number of columns can depend on the
            // window's width, and two widths are tested.
            const int columns = home_->slotBoard()->desktopBoard()->columns();
            press(Qt::Key_Down);
            EXPECT_EQ(focusedName(), prefix + QString::number(8 + columns));
            // Back to slot 8, then one row higher, then to the transfer tile, which is slot 0.
            // With five columns, for example, the way would be 13, 8, 3, 0.
            press(Qt::Key_Up);
            press(Qt::Key_Up);
            press(Qt::Key_Up);
            EXPECT_EQ(focusedName(), prefix + "0");
            EXPECT_TRUE(ringRound(QApplication::focusWidget()));
        }
        closeScreen();
    }
}

// The bill's lines from the keyboard: one Tab stop, Up and Down from line to
// line, Enter loads a line for a correction; Right reaches its - and +,
// whose Enter and Space step it, and the keys stay on the button as the
// list is built anew.
TEST_F(BillingHomePageTest, BillLinesByKeysLoadACorrectionAndStepTheirQuantity)
{
    // The ring is part of the theme and is checked at the tile as well as at its buttons.
    app_main::applyPelmarTheme(false);
    const std::string hindi = hindiName().toStdString();
    const std::string longName = kLongName.toStdString();
    seedStore({storedDraft(1, {teaLine(3),
                               BillItem({.productId = "hindi", .productName = hindi, .quantity = 2, .rate = 80}),
                               BillItem({.productId = "rice", .productName = longName, .quantity = 1, .rate = 1250})})});
    openHome();
    // The list is one stop of the Tab order, entered at its first line.
    QWidget* stop = tabToNamed(QStringLiteral("billItemTile"));
    ASSERT_NE(stop, nullptr) << "Tab never reaches the bill's lines";
    EXPECT_EQ(stop->objectName(), "billItemTile0");
    press(Qt::Key_Down);
    EXPECT_EQ(focusedName(), "billItemTile1");
    EXPECT_TRUE(ringRound(QApplication::focusWidget()));
    press(Qt::Key_Return);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return home_->entryCard()->quantityField()->hasFocus(); }));
    EXPECT_EQ(field()->text().toStdString(), hindi);
    EXPECT_EQ(home_->entryCard()->rateField()->text(), "80.00");
    ASSERT_TRUE(home_->state().correction.has_value());
    // The correction remembers the line's place in the bill, counted from 0, so the second line
    // has index 1.
    EXPECT_EQ(home_->state().correction->index, 1);

    // Back to the list: the same line, then its - and +.
    stop = tabToNamed(QStringLiteral("billItem"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->objectName(), "billItemTile1") << "the list keeps its place";
    // Right goes from the tile to its -, and once more to its +. Left goes back.
    press(Qt::Key_Right);
    EXPECT_EQ(focusedName(), "billItemDecrease");
    EXPECT_TRUE(ringRound(QApplication::focusWidget()));
    press(Qt::Key_Return);
    EXPECT_EQ(quantityIn(1, hindi), 1);
    ASSERT_EQ(focusedName(), "billItemDecrease") << "the keys stay on the line's -";
    // The buttons have the same name on each line, so only the parent tile tells which line the
    // focus is on.
    EXPECT_EQ(QApplication::focusWidget()->parentWidget()->objectName(), "billItemTile1");
    press(Qt::Key_Right);
    EXPECT_EQ(focusedName(), "billItemIncrease");
    press(Qt::Key_Space);
    // The line started at 2, went to 1 by its -, and comes back to 2 with Space and to 3 with
    // Enter, so both keys work on the button.
    EXPECT_EQ(quantityIn(1, hindi), 2);
    press(Qt::Key_Return);
    EXPECT_EQ(quantityIn(1, hindi), 3);
    EXPECT_TRUE(ringRound(QApplication::focusWidget()));

    // Down from a + to the next line's +; its - takes the last one away and
    // the keys go to the line now last.
    press(Qt::Key_Down);
    EXPECT_EQ(focusedName(), "billItemIncrease");
    EXPECT_EQ(QApplication::focusWidget()->parentWidget()->objectName(), "billItemTile2");
    press(Qt::Key_Left);
    EXPECT_EQ(focusedName(), "billItemDecrease");
    press(Qt::Key_Return);
    EXPECT_EQ(quantityIn(1, longName), 0);
    // The rice had a quantity of 1, so its - removes the line. The button with the focus goes with
    // it, and the focus has to move to the same button of the line that is now last, not get lost.
    ASSERT_EQ(screen_->drafts().at(1).items.size(), 2u);
    EXPECT_EQ(focusedName(), "billItemDecrease");
    EXPECT_EQ(QApplication::focusWidget()->parentWidget()->objectName(), "billItemTile1");
    EXPECT_EQ(quantityIn(1, "Tea"), 3) << "only the lines pressed changed";
}

// The product grid opened from the keyboard, a tile chosen by the arrows and
// added by Enter, then by Space.
TEST_F(BillingHomePageTest, ProductGridOpensAndAddsByKeys)
{
    // Applied before the page opens, so that the ring can be checked on the button and on the
    // grid's tiles.
    app_main::applyPelmarTheme(false);
    seedStore();
    openHome();
    ASSERT_NE(tabToNamed(QStringLiteral("posGridButton")), nullptr) << "Tab never reaches the grid button";
    EXPECT_TRUE(ringRound(QApplication::focusWidget()));
    press(Qt::Key_Return);
    QWidget* sheet = nullptr;
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return (sheet = visibleTopLevel("posProductGridSheet")) != nullptr; }));
    // The sheet being visible is not enough: the text would go to the wrong control if its search
    // field did not have the focus yet.
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return focusedName() == "posGridSearchField"; }));
    type("Coffee");
    press(Qt::Key_Down);
    EXPECT_EQ(focusedName(), "posGridTile0");
    // The tile carries its product's id as a property. This shows that the search had narrowed the
    // grid to Coffee before Down went into it.
    EXPECT_EQ(QApplication::focusWidget()->property("productId").toString(), "coffee");
    EXPECT_TRUE(ringRound(QApplication::focusWidget()));
    press(Qt::Key_Return);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return quantityIn(1, "Coffee") == 1; }));
    EXPECT_TRUE(pelmar_test::waitUntil([] { return visibleTopLevel("posProductGridSheet") == nullptr; }));

    reactivate();
    // Gives Tab a known place to start from, wherever the focus was after the sheet had closed.
    field()->setFocus();
    ASSERT_NE(tabToNamed(QStringLiteral("posGridButton")), nullptr);
    press(Qt::Key_Space);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return focusedName() == "posGridSearchField"; }));
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    EXPECT_EQ(focusedName(), "posGridTile1");
    // The id is read from the tile, so the test does not depend on the order of the grid, and
    // before Space is pressed, as adding closes the sheet and its tiles with it.
    const std::string id = QApplication::focusWidget()->property("productId").toString().toStdString();
    press(Qt::Key_Space);
    ASSERT_TRUE(pelmar_test::waitUntil([&] {
        const auto found = screen_->drafts().find(1);
        if (found == screen_->drafts().end())
            return false;
        for (const BillItem& line : found->second.items)
            if (line.productId() == id)
                return true;
        return false;
    })) << id;
}

// Writes the billing home with a half-filled bill as PNG files for a look by
// eye, when PELMAR_HOME_SCREENSHOTS names a folder (run it under Xvfb): as
// typed, and with the keys on slot 7, on a line's + and on a tile of the
// product grid (the ring shown), also on the reverse-L path.
TEST_F(BillingHomePageTest, Screenshots)
{
    const QByteArray folder = qgetenv("PELMAR_HOME_SCREENSHOTS");
    // Without the variable the test counts as skipped and not as passed, so a normal run shows
    // that no pictures were made.
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_HOME_SCREENSHOTS to write screenshots";
    std::filesystem::create_directories(folder.toStdString());
    BillItem dosa({.productId = "dosa", .productName = "Masala Dosa", .quantity = 2, .rate = 60, .kotEnabled = true,
                   .kotPrintedQuantity = 1});
    BillItem coffee = BillItem({.productId = "coffee", .productName = "Coffee", .quantity = 2, .rate = 30})
                          .applyQuantityChange(1, "step")
                          .value();
    struct Shot
    {
        QSize size;
        bool reverseL;
    };
    // The last size is below the width of the wide layout, as are both at 1024, which show the
    // narrow arrangement with and without the reverse L.
    const Shot shots[] = {{QSize(1366, 768), false}, {QSize(1920, 1080), false}, {QSize(1024, 768), false},
                          {QSize(1024, 768), true}, {QSize(1000, 700), false}};
    for (const Shot& shot : shots) {
        for (const bool light : {true, false}) {
            // The store is filled again for each picture, so the keys pressed for one cannot
            // change the bill seen in the next.
            seedStore({storedDraft(2, {teaLine(3), coffee, dosa,
                                       BillItem({.productId = "samosa", .productName = "Samosa", .quantity = 4,
                                                 .rate = 20})}),
                       storedDraft(5, {teaLine(1)}), storedDraft(9, {teaLine(6)})});
            EXPECT_TRUE(PreferenceStore::instance()->setBool("billingVerticalSlots", shot.reverseL));
            AppearanceService::instance().setLightMode(light);
            app_main::applyPelmarTheme(light);
            openHome(shot.size.width(), shot.size.height());
            screen_->selectSlot(2);
            settle();
            field()->setFocus();
            QTest::keyClicks(field(), "co");
            // Leaves the suggestions for "co" time to appear, as they should be in the picture.
            QTest::qWait(150);
            // Gives names such as home_1366x768_light.png, with _reverseL before the appearance
            // for the one shot on that path. The later pictures add their step to the same name.
            const QString name = QStringLiteral("%1/home_%2x%3%4_%5")
                                     .arg(QString::fromUtf8(folder))
                                     .arg(shot.size.width())
                                     .arg(shot.size.height())
                                     .arg(shot.reverseL ? QStringLiteral("_reverseL") : QString())
                                     .arg(light ? QStringLiteral("light") : QStringLiteral("dark"));
            EXPECT_TRUE(screen_->grab().save(name + ".png")) << name.toStdString();

            // The same limit of 1180 at which the layout becomes Wide decides which kind of slot
            // tile is there to be found.
            const QString prefix = shot.size.width() >= 1180 ? QStringLiteral("desktopSlotTile_")
                                                              : QStringLiteral("slotTile_");
            ASSERT_NE(tabToNamed(prefix), nullptr);
            // Five steps from slot 2, where the board's stop is, lead to slot 7. The wait after
            // them lets the tile's change of look finish.
            for (int step = 0; step < 5; ++step)
                press(Qt::Key_Right);
            QTest::qWait(250);
            EXPECT_TRUE(screen_->grab().save(name + "_slot7.png"));
            ASSERT_NE(tabToNamed(QStringLiteral("billItem")), nullptr);
            // Down to the second line, then right to its - and right again to its +. No key is
            // pressed on the button, so the bill stays as seeded.
            press(Qt::Key_Down);
            press(Qt::Key_Right);
            press(Qt::Key_Right);
            QTest::qWait(50);
            EXPECT_TRUE(screen_->grab().save(name + "_lineplus.png"));
            ASSERT_NE(tabToNamed(QStringLiteral("posGridButton")), nullptr);
            press(Qt::Key_Return);
            ASSERT_TRUE(pelmar_test::waitUntil([&] { return focusedName() == "posGridSearchField"; }));
            press(Qt::Key_Down);
            press(Qt::Key_Right);
            QTest::qWait(1500);
            EXPECT_TRUE(screen_->grab().save(name + "_grid.png"));
            // Closes the product grid first, so that it is not open over the screen when that is
            // closed.
            press(Qt::Key_Escape);
            closeScreen();
        }
    }
}

// The billing home through the keys that redraw only what they changed,
// grabbed for the eye when PELMAR_HOME_SCREENSHOTS names a folder (run it
// under Xvfb): long names, Devanagari and eight-digit totals, in both
// appearances, after Alt+Up, a line's + and a line taken away by its -, a
// switch to another bill and back, Ctrl+M, and a switch of the appearance.
// The page alone is grabbed: the app bar's clock would differ between runs.
TEST_F(BillingHomePageTest, KeysScreenshots)
{
    const QByteArray folder = qgetenv("PELMAR_HOME_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_HOME_SCREENSHOTS to write screenshots";
    std::filesystem::create_directories(folder.toStdString());
    // A caret that blinks would differ between two grabs of the same page.
    QApplication::setCursorFlashTime(0);
    const std::string hindi = hindiName().toStdString();
    const std::string longName = kLongName.toStdString();
    const BillItem coffee = BillItem({.productId = "coffee", .productName = "Coffee", .quantity = 2, .rate = 30})
                                .applyQuantityChange(1, "step")
                                .value();
    const QSize sizes[] = {QSize(1024, 768), QSize(1180, 720), QSize(1366, 768), QSize(1920, 1080)};
    for (const QSize& size : sizes) {
        for (const bool light : {true, false}) {
            // The amounts are made to fill their place: 9 x 1234567.5 is 11111107.5, and 999 x
            // 99999 in slot 5 is 99899001.
            seedStore({storedDraft(2, {BillItem({.productId = "rice", .productName = longName, .quantity = 9,
                                                 .rate = 1234567.5}),
                                       BillItem({.productId = "hindi", .productName = hindi, .quantity = 2, .rate = 80}),
                                       BillItem({.productId = "dosa", .productName = "Masala Dosa", .quantity = 2,
                                                 .rate = 60, .kotEnabled = true, .kotPrintedQuantity = 1}),
                                       coffee}),
                       storedDraft(5, {BillItem({.productId = "hindi", .productName = hindi, .quantity = 999,
                                                 .rate = 99999})}),
                       storedDraft(9, {teaLine(6)})});
            AppearanceService::instance().setLightMode(light);
            app_main::applyPelmarTheme(light);
            openHome(size.width(), size.height());
            screen_->selectSlot(2);
            settle();
            // Puts the focus in a known place, so the first picture does not depend on where the
            // slot switch left it.
            field()->setFocus();
            settle();
            const QString name = QStringLiteral("%1/keys_%2x%3_%4")
                                     .arg(QString::fromUtf8(folder))
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(light ? QStringLiteral("light") : QStringLiteral("dark"));
            const auto shot = [&](const char* step) {
                // The slot tiles' change of look runs for 160 ms.
                QTest::qWait(400);
                settle();
                EXPECT_TRUE(home_->grab().save(name + "_" + step + ".png")) << step;
            };
            shot("1_open");
            // Takes the entry quantity from 1 to 4, which shows in the entry card and leaves the
            // bill alone.
            for (int n = 0; n < 3; ++n)
                press(Qt::Key_Up, Qt::AltModifier);
            shot("2_altup");
            // The second line is the one with the Devanagari name, which goes from 2 to 3.
            home_->billPanel()->tiles().at(1)->increaseButton()->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Space);
            shot("3_lineplus");
            // Coffee is the fourth line and was seeded at 2 + 1 = 3, so the third press removes
            // it. The tile is looked up again each time, as the panel may have replaced it after
            // the press before.
            for (int n = 0; n < 3; ++n) {
                home_->billPanel()->tiles().at(3)->decreaseButton()->setFocus(Qt::TabFocusReason);
                press(Qt::Key_Space);
            }
            shot("4_lineremoved");
            const QString prefix = size.width() >= BillingHomePage::kWideMinWidth ? QStringLiteral("desktopSlotTile_")
                                                                                 : QStringLiteral("slotTile_");
            // The focus is set directly on the tile and not by Tab and arrows, as only the look
            // after the switch is wanted here.
            screen_->findChild<QWidget*>(prefix + "5")->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Return);
            ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen_->selectedSlot() == 5 && field()->hasFocus(); }));
            shot("5_otherbill");
            screen_->findChild<QWidget*>(prefix + "2")->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Return);
            ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen_->selectedSlot() == 2 && field()->hasFocus(); }));
            shot("6_back");
            press(Qt::Key_M, Qt::ControlModifier);
            shot("7_scanoff");
            // The dashboard's own colours follow the appearance service and the application's
            // theme is applied separately, so both are switched for a picture in a single
            // appearance.
            AppearanceService::instance().toggle();
            app_main::applyPelmarTheme(!light);
            shot("8_appearance");
            // Closed before the next round seeds the store again and opens a screen of another
            // size or appearance.
            closeScreen();
        }
    }
}

} // namespace billing_home_page_test
