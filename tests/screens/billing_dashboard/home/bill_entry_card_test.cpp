/*
 * Sends key events to a shown BillEntryCard and checks both what it displays and what it asks of
 * its page through the card's actions. Recorder plays the page: its actions keep what they are
 * given, and some write back to the product field. The fixture holds the recorder, the inputs and
 * the card; makeCard() shows the card with the product field focused, and a test changes inputs_
 * and then calls setInputs() for the change to count. A large catalogue is searched on the global
 * thread pool, so a test either waits until the view or the matches are current, or blocks the
 * pool with BusyWorkers to see what the keys do before an answer. The later tests build the
 * suggestion strip, pack picker, bill panel and checkout bar directly, without a card.
 */
#include "screens/billing_dashboard/home/bill_entry_card.h"
#include "screens/billing_dashboard/home/billing_checkout_bar.h"
#include "screens/billing_dashboard/home/current_bill_panel.h"
#include "screens/billing_dashboard/home/entry_card_controls.h"
#include "screens/billing_dashboard/home/loose_source_picker_dialog.h"
#include "screens/billing_dashboard/home/product_suggestion_strip.h"
#include "screens/billing_dashboard/home/suggestion_row_texts.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "components/overlay_message.h"
#include "support/checkout_bar_actions.h"
#include "support/dialog_driver.h"
#include "support/hang_limit.h"
#include "support/release_gate.h"
#include "support/shown_glyphs.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <new>

namespace bill_entry_card_test {

using namespace billing_dashboard_screen;
using billing_home::ProductList;

namespace {

// Sets just the id, name and price, and leaves the rest at its defaults. The record is shared as
// const, so a test that wants another value copies the product and makes a new record, as the
// strip test does for new stock.
BillingRecordPtr<BillingProduct> product(std::string id, std::string name, double price = 10)
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.salePrice = price;
    return std::make_shared<const BillingProduct>(p);
}

// A catalogue past the size searched on the UI thread, each product with a
// barcode a scanner reads.
ProductList scannedCatalogue()
{
    ProductList products;
    // Counted from the card's own limit, so the catalogue stays past it if the limit changes.
    for (int i = 0; i < int(BillEntryCard::kInlineSearchLimit) + 2000; ++i) {
        BillingProduct p;
        p.id = "p" + std::to_string(i);
        p.name = (i % 2 ? "Masala Tea " : "Paneer Roll ") + std::to_string(i);
        // The barcode carries the index, so a test can name the product a scan must find: i = 4321
        // gives 8900000004321, product "p4321", and i = 42 gives 8900000000042.
        p.barcode = std::to_string(8'900'000'000'000LL + i);
        p.salePrice = 10;
        products.push_back(std::make_shared<const BillingProduct>(p));
    }
    return products;
}

// The actions capture this Recorder by address, so it has to stay in place and outlive the card
// that holds them.
struct Recorder
{
    int adds = 0;
    // The product text each add read, and whether the add then empties the
    // field, as the billing home does after a line went in.
    std::vector<QString> addedTexts;
    bool clearOnAdd = false;
    int entryQuantity = 1;
    std::vector<std::string> chosen;
    std::vector<QString> guides;
    // Set after the card is built, because the card's constructor already needs the actions. The
    // choosing and adding actions go through this pointer, so it must be set before any key
    // reaches the card.
    BillEntryCard* card = nullptr;

    BillEntryCardActions actions()
    {
        BillEntryCardActions a;
        a.quickAdd = [](const BillingRecordPtr<BillingProduct>&) {};
        a.setEntryQuantity = [this](int n) { entryQuantity = n; };
        // Puts the chosen name in the product field, which in turn changes the text the card
        // searches for.
        a.productChosen = [this](const BillingProduct& p) {
            chosen.push_back(p.name);
            card->productField()->setText(QString::fromStdString(p.name));
        };
        a.setScannerMode = [](bool) {};
        a.cameraScan = a.decrease = a.increase = [] {};
        a.add = [this] {
            ++adds;
            // Read before the field may be cleared below; the other way round, each add would
            // record an empty text.
            addedTexts.push_back(card->productField()->text());
            if (clearOnAdd)
                card->productField()->clear();
        };
        a.showGuide = [this](const GuideInfo& g) { guides.push_back(g.title); };
        return a;
    }
};

// The members' order matters: card_ is declared last and so destroyed first, while the recorder
// its actions point to still exists.
class BillEntryCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Preferences go to a file in the test's own temporary directory, so nothing is read from
        // or written to the user's settings.
        PreferenceStore::setInstancePath(dir_.file("prefs.json").string());
        // The appearance service is one instance for the whole process, and the key cap test
        // leaves it dark, so every test starts by setting it to light.
        AppearanceService::instance().setLightMode(true);
    }

    pelmar_test::TempDir dir_;

    // Can be called more than once in a test: the new card replaces and destroys the one before,
    // while the recorder keeps its counts. Scanner, layout and guide mode are set afresh on each
    // call; other fields of inputs_, such as transferMode, keep what the test last gave them.
    BillEntryCard* makeCard(ProductList products, bool desktop = true, bool guide = false)
    {
        card_ = std::make_unique<BillEntryCard>(recorder_.actions());
        recorder_.card = card_.get();
        inputs_.products = std::move(products);
        inputs_.scannerMode = false;
        inputs_.desktopLayout = desktop;
        inputs_.guideMode = guide;
        card_->resize(590, 520);
        card_->setInputs(inputs_);
        card_->show();
        card_->activateWindow();
        // EXPECT and not ASSERT, as a fatal assertion can only stand in a function that returns
        // void. The window has to be active before setFocus() below can give the field real
        // keyboard focus, which the focus checks rely on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(card_.get(), pelmar_test::kHangLimitMs));
        card_->productField()->setFocus();
        return card_.get();
    }

    // A card over a catalogue searched on a worker, in scanner mode, whose
    // adds clear the field as the page's do.
    BillEntryCard* makeScannerCard()
    {
        // The card starts with scanner mode off, since makeCard() resets it, and a second
        // setInputs() turns it on. clearOnAdd is set on the recorder, so it stays on for later
        // cards of the same test.
        BillEntryCard* card = makeCard(scannedCatalogue());
        inputs_.scannerMode = true;
        card->setInputs(inputs_);
        recorder_.clearOnAdd = true;
        return card;
    }

    // What the text now in the field means, shown once typing has paused.
    void waitForView(BillEntryCard* card)
    {
        // On a timeout this marks the test as failed but returns from this helper alone; the
        // calling test carries on with its next line.
        ASSERT_TRUE(pelmar_test::waitUntil([card] { return card->viewIsCurrent(); }));
    }

    Recorder recorder_;
    BillEntryCardInputs inputs_;
    std::unique_ptr<BillEntryCard> card_;
};

} // namespace

// In each of its states the entry card, and the bill beside it, draw every
// character of their texts and show their icons as images: a hint, a match,
// a stock transfer, an empty bill.
TEST_F(BillEntryCardTest, EveryStateShowsItsIconsAsImages)
{
    // Each fault is added as a non-fatal failure with the name of its state, so one run lists the
    // faults of all the states.
    const auto expectDrawn = [](QWidget* root, const char* state) {
        for (const std::string& fault : pelmar_test::glyphFaults(root))
            ADD_FAILURE() << state << ": " << fault;
    };
    BillEntryCard* card = makeCard({product("a", "Tea"), product("b", "Tea Cake")});
    expectDrawn(card, "empty");
    QTest::keyClicks(card->productField(), "te");
    waitForView(card);
    // Makes sure there is a hint to look at; with an empty status line the glyph check of this
    // state would pass without having tested it.
    ASSERT_FALSE(card->statusLine()->text().isEmpty());
    expectDrawn(card, "hint");
    // The whole name of one product, where "te" before it only began two names.
    card->productField()->setText("Tea");
    waitForView(card);
    expectDrawn(card, "match");
    inputs_.transferMode = true;
    card->setInputs(inputs_);
    expectDrawn(card, "transfer");
    inputs_.transferMode = false;
    inputs_.desktopLayout = false;
    card->setInputs(inputs_);
    expectDrawn(card, "compact");

    CurrentBillPanel panel;
    panel.setInputs({QStringLiteral("Table 2"), {}, 0, 0, false, true, QStringLiteral("table")});
    expectDrawn(&panel, "empty bill");
}

// The card's key cap and its quantity stepper take the colours of the
// appearance it changes to, as the rest of the card does.
TEST_F(BillEntryCardTest, TheKeyCapAndTheQuantityStepperFollowTheAppearance)
{
    // The card is built in the dark appearance, so that the loop's first step, to light, and its
    // second, back to dark, are both real changes made under a living card.
    AppearanceService::instance().setLightMode(false);
    BillEntryCard* card = makeCard({product("p1", "Masala Tea")});
    auto* cap = card->findChild<ShortcutKeyCap*>("shortcutKeyCap");
    auto* stepper = card->findChild<DesktopQuantityStepper*>("desktopQuantityStepper");
    ASSERT_NE(cap, nullptr);
    ASSERT_NE(stepper, nullptr);
    // grab() returns an image in device pixels, so the point, given in widget coordinates, is
    // multiplied by the pixel ratio; without that a scaled display would be sampled at the wrong
    // place.
    const auto groundOf = [](QWidget* widget, QPoint at) {
        return widget->grab().toImage().pixelColor(at * widget->devicePixelRatioF()).name();
    };
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        AppearanceService::instance().setLightMode(light);
        const QString ground = dashboardColorsFor(light).surfaceAlt.name();
        // Both points lie close to an edge, 3 pixels from the left of the cap and 2 from the top
        // of the stepper, to hit the ground colour and not a character drawn on it.
        EXPECT_EQ(groundOf(cap, QPoint(3, cap->height() / 2)), ground);
        EXPECT_EQ(groundOf(stepper, QPoint(stepper->width() / 2, 2)), ground);
    }
}

// All three names begin with "te", so the highlight has three places: Up from index 0 wraps to 2,
// and Down from 2 wraps back to 0.
TEST_F(BillEntryCardTest, HighlightWrapsAndEscapeClears)
{
    BillEntryCard* card = makeCard({product("a", "Tea"), product("b", "Tea Cake"), product("c", "Teacup")});
    QTest::keyClicks(card->productField(), "te");
    waitForView(card);
    ASSERT_EQ(card->currentMatches().size(), 3u);
    EXPECT_TRUE(card->suggestionStrip()->isVisible());
    EXPECT_EQ(card->highlightedProduct()->id, card->currentMatches()[0]->id);
    QTest::keyClick(card->productField(), Qt::Key_Up);
    EXPECT_EQ(card->highlightedProduct()->id, card->currentMatches()[2]->id) << "Up on the first goes to the last";
    QTest::keyClick(card->productField(), Qt::Key_Down);
    EXPECT_EQ(card->highlightedProduct()->id, card->currentMatches()[0]->id);
    EXPECT_TRUE(card->statusLine()->text().startsWith("Enter selects ")) << card->statusLine()->text().toStdString();

    // Enter picks the highlighted match and moves on to the quantity field.
    QTest::keyClick(card->productField(), Qt::Key_Return);
    EXPECT_EQ(recorder_.chosen.size(), 1u);
    // Waited for rather than read at once, as the focus may move only after the key event has been
    // handled.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return card->quantityField()->hasFocus(); }));
    EXPECT_FALSE(card->suggestionStrip()->isVisible()) << "hidden while the quantity field has focus";

    // The field still holds the chosen name, put there by the recorder, so Escape has a text to
    // clear.
    card->productField()->setFocus();
    QTest::keyClick(card->productField(), Qt::Key_Escape);
    waitForView(card);
    EXPECT_TRUE(card->productField()->text().isEmpty());
    EXPECT_EQ(recorder_.entryQuantity, 1);
    EXPECT_FALSE(card->statusLine()->isVisible()) << "no status without text";
}

TEST_F(BillEntryCardTest, QuantityFieldRewritesWhatItCannotHold)
{
    BillEntryCard* card = makeCard({product("a", "Tea")});
    QLineEdit* quantity = card->quantityField();
    // The keys arrive one at a time and the field is corrected as they come: "007" ends as 7, and
    // "5000" passes 5, 50 and 500 before its fourth digit brings it to the ceiling of 999. A
    // negative number is kept as typed, and letters leave the field empty with a quantity of 1.
    const struct
    {
        const char* typed;
        const char* shown;
        int entry;
    } cases[] = {{"007", "7", 7}, {"5000", "999", 999}, {"-3", "-3", -3}, {"abc", "", 1}};
    for (const auto& c : cases) {
        // Set back before each case, so a quantity left by the one before cannot pass for this
        // one's: after "5000" it is 999, and the keys of "-3" have to bring it to -3 themselves.
        recorder_.entryQuantity = 1;
        quantity->clear();
        QTest::keyClicks(quantity, c.typed);
        EXPECT_EQ(quantity->text().toStdString(), c.shown) << c.typed;
        EXPECT_EQ(recorder_.entryQuantity, c.entry) << c.typed;
    }
    quantity->clear();
    QTest::keyClick(quantity, Qt::Key_Return);
    EXPECT_EQ(quantity->text(), "1") << "an empty field adds 1";
    EXPECT_EQ(recorder_.adds, 1);
}

TEST_F(BillEntryCardTest, LargeCatalogueSearchKeepsTheNewestText)
{
    ProductList products;
    for (int i = 0; i < 6000; ++i)
        products.push_back(product("p" + std::to_string(i), (i % 2 ? "Masala Tea " : "Paneer Roll ") + std::to_string(i)));
    products.push_back(product("chai", "Ginger Chai"));
    BillEntryCard* card = makeCard(products);
    QTest::keyClicks(card->productField(), "paneer");
    // Six backspaces erase the six letters of "paneer", and the field goes on to "ginger ch" with
    // no pause for the first search to finish.
    QTest::keyClicks(card->productField(), "\b\b\b\b\b\bginger ch");
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return card->matchesAreCurrent(); }));
    ASSERT_FALSE(card->currentMatches().empty());
    EXPECT_EQ(card->currentMatches().front()->id, "chai") << "an older search never replaces the newest";
    // An answer to "paneer" could still be on its way when the newest matches are in place. The
    // wait gives it time to arrive, and the check after it shows that it changed nothing.
    QTest::qWait(200);
    EXPECT_EQ(card->currentMatches().front()->id, "chai");
}

namespace {

// Every worker of the application's pool kept busy until release(): a search
// of the catalogue started meanwhile waits in the pool's queue, as one that
// has not answered yet.
class BusyWorkers
{
public:
    // Starts as many tasks as the pool has threads, each waiting on the gate. With fewer, a free
    // thread could run the card's search and the test would no longer see the time before an
    // answer.
    BusyWorkers()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([released = gate_.released()] { released.wait(); });
    }
    // Opens the gate also when a failed assertion leaves the test early; otherwise the pool's
    // threads would stay blocked for the tests after it. After an explicit release() this is a
    // second call, which has to do no harm.
    ~BusyWorkers() { release(); }

    void release()
    {
        // The gate opens before the wait, as the tasks cannot end while it is closed.
        // waitForDone() also covers searches queued behind them, but it runs no event loop, so a
        // test still waits for matchesAreCurrent() before it reads the matches.
        gate_.release();
        QThreadPool::globalInstance()->waitForDone(pelmar_test::kHangLimitMs);
    }

private:
    pelmar_test::ReleaseGate gate_;
};

} // namespace

// A scanner's Enter comes before the search of its code has answered: the
// code names its product at once, found by the code, and the catalogue is
// not ranked meanwhile on the UI thread for it.
TEST_F(BillEntryCardTest, ScannedCodeFindsItsProductBeforeTheSearchAnswers)
{
    BillEntryCard* card = makeCard(scannedCatalogue());
    inputs_.scannerMode = true;
    card->setInputs(inputs_);
    // Blocks the pool before the first key is typed, so that no search of the code can have been
    // answered when Enter comes.
    BusyWorkers workers;
    QTest::keyClicks(card->productField(), "8900000004321");
    QTest::keyClick(card->productField(), Qt::Key_Return);
    EXPECT_EQ(recorder_.addedTexts, std::vector<QString>{"8900000004321"}) << "added at once, by its code";
    ASSERT_TRUE(card->selectedProduct());
    EXPECT_EQ(card->selectedProduct()->id, "p4321");
    // clearOnAdd is off in this test, so the code is still in the field and its matches are still
    // owed.
    EXPECT_FALSE(card->matchesAreCurrent()) << "the code's matches were left to the search";
    workers.release();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return card->matchesAreCurrent(); }));
    // The late answer fills in the matches but does not repeat the add that Enter already made.
    EXPECT_EQ(recorder_.adds, 1);
}

// A text that names no product needs its matches before Enter can act, and
// the worker has not answered (its threads are busy): the card ranks the
// text itself, so the Enter acts at once and the next scan's keys after it,
// in the order they came.
TEST_F(BillEntryCardTest, EnterOnAnUnnamedTextActsAtOnceAndTheNextScanFollowsIt)
{
    // The field is cleared by each add here. Without that the second code would be typed on to the
    // end of "zqxj" and name no product.
    BillEntryCard* card = makeScannerCard();
    BusyWorkers workers;
    QTest::keyClicks(card->productField(), "zqxj");
    QTest::keyClick(card->productField(), Qt::Key_Return);
    EXPECT_EQ(recorder_.addedTexts, std::vector<QString>{"zqxj"})
        << "the unknown code goes to the add (refused there) before any key after it";
    QTest::keyClicks(card->productField(), "8900000000042");
    QTest::keyClick(card->productField(), Qt::Key_Return);
    EXPECT_EQ(recorder_.addedTexts, (std::vector<QString>{"zqxj", "8900000000042"}));
    EXPECT_TRUE(card->productField()->hasFocus());

    // Up and Down on matches not known yet: ranked here, the highlight moves
    // from the first match.
    QTest::keyClicks(card->productField(), "masala tea 12");
    // Shows that typing alone ranked nothing while the workers are busy, so the matches found
    // after the next key come from that key.
    EXPECT_FALSE(card->matchesAreCurrent());
    QTest::keyClick(card->productField(), Qt::Key_Down);
    ASSERT_TRUE(card->matchesAreCurrent());
    ASSERT_GE(card->currentMatches().size(), 2u);
    // Index 1, because the highlight starts on the first match once they are ranked and Down then
    // moves it by one.
    EXPECT_EQ(card->highlightedProduct()->id, card->currentMatches()[1]->id);
}

// A search that fails (out of memory over a long pasted text) never leaves
// the keyboard dead: the worker's failure is not tried again and again, an
// Enter that needed the matches says the product could not be searched, and
// the next keys act as ever.
TEST_F(BillEntryCardTest, ASearchThatFailsLeavesTheKeysFreeAndSaysSo)
{
    BillEntryCard* card = makeScannerCard();
    // Both are atomic because the search runs on a pool thread after typing and on the UI thread
    // for a key that needs the matches at once.
    std::atomic<bool> failing = true;
    std::atomic<int> searches = 0;
    // Counts the call before it may throw, so failed searches are counted too. When failing is off
    // it ranks with the usual rankedMatches().
    card->setSearch([&](const std::shared_ptr<const billing_home::ProductSearchPool>& pool, std::string_view category,
                        std::string_view name) {
        ++searches;
        if (failing)
            throw std::bad_alloc();
        return billing_home::rankedMatches(pool, category, name);
    });
    QTest::keyClicks(card->productField(), "masala tea 12");
    // The thirteen keys of the text lead to one search, not thirteen, since it starts once typing
    // has paused. The matches stay out of date because that search threw.
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return searches == 1 && !card->matchesAreCurrent(); }));
    // Four typing pauses are long enough for a repeated search to show up in the count.
    QTest::qWait(BillEntryCard::kTypingPauseMs * 4);
    EXPECT_EQ(searches, 1) << "a failed search ran again by itself";

    // Enter makes the card search on the UI thread, and this search fails as well, so there is no
    // product to add and the message is shown instead.
    QTest::keyClick(card->productField(), Qt::Key_Return);
    EXPECT_EQ(currentOverlayMessage(), "This product could not be searched. Try again.");
    EXPECT_EQ(recorder_.adds, 0);
    QTest::keyClick(card->productField(), Qt::Key_Escape);
    EXPECT_TRUE(card->productField()->text().isEmpty()) << "Escape still clears the field";
    // A barcode is looked up directly and needs no ranked matches, so the scan is added although
    // searches still fail.
    QTest::keyClicks(card->productField(), "8900000000042");
    QTest::keyClick(card->productField(), Qt::Key_Return);
    EXPECT_EQ(recorder_.addedTexts, std::vector<QString>{"8900000000042"}) << "a scan after it adds its product";

    failing = false;
    QTest::keyClicks(card->productField(), "masala tea 12");
    // The failure is not remembered against the text: Down needs the matches, so the card searches
    // again, and this time the search succeeds.
    QTest::keyClick(card->productField(), Qt::Key_Down);
    EXPECT_TRUE(card->matchesAreCurrent()) << "the search is tried again for the next key that needs it";
}

// In scanner mode the red refusal is the sign of a code that matches
// nothing: never shown while a name is typed whose matches are on their way
// or shown, on either layout.
TEST_F(BillEntryCardTest, ScannerModeRefusesOnlyATextThatMatchesNothing)
{
    // A new card for each layout. BusyWorkers is declared inside the loop, so the pool is free
    // again before the next card is made.
    for (const bool desktop : {true, false}) {
        BillEntryCard* card = makeScannerCard();
        inputs_.desktopLayout = desktop;
        card->setInputs(inputs_);
        BusyWorkers workers;
        // The start of a name that thousands of products have, typed while no search can answer:
        // the card does not know yet whether anything matches and must not refuse it.
        QTest::keyClicks(card->productField(), "Masala Te");
        EXPECT_FALSE(card->statusLine()->isVisibleTo(card)) << desktop << ": " << card->statusLine()->text().toStdString();
        workers.release();
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return card->matchesAreCurrent(); }));
        // With the matches known, the wide layout tells what Enter selects, while the compact one
        // leaves the status line hidden.
        if (desktop)
            EXPECT_TRUE(card->statusLine()->text().startsWith("Enter selects ")) << card->statusLine()->text().toStdString();
        else
            EXPECT_FALSE(card->statusLine()->isVisibleTo(card)) << card->statusLine()->text().toStdString();

        card->productField()->setText("zqxjzqxj");
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return card->matchesAreCurrent(); }));
        EXPECT_EQ(card->statusLine()->text(), "No saved product found for this barcode.") << desktop;
    }
}

// With guide mode on, each of the three actions reports its title and stops there: the text stays
// "Tea" and the category stays "All", though one action would clear the first and another would
// change the second.
TEST_F(BillEntryCardTest, GuideModeExplainsTheCardButtons)
{
    BillEntryCard* card = makeCard({product("a", "Tea")}, true, true);
    card->productField()->setText("Tea");
    QTest::keyClick(card->productField(), Qt::Key_Escape);
    card->changeCategoryFilter("General");
    card->openPosProductGrid();
    EXPECT_EQ(recorder_.guides,
              (std::vector<QString>{"Clear Product", "Billing Category Filter", "POS Product Grid"}));
    EXPECT_EQ(card->productField()->text(), "Tea");
    EXPECT_EQ(card->categoryFilter(), "All");
}

TEST_F(BillEntryCardTest, SuggestionStripForms)
{
    ProductList many;
    for (int i = 0; i < 20; ++i)
        many.push_back(product("p" + std::to_string(i), "Item " + std::to_string(i), 12.4));
    // The list asks for its whole height and takes no more; where the page
    // is short it gives up rows down to two (or its one) and scrolls.
    const auto heights = [](const ProductSuggestionStrip& strip) {
        return std::array{strip.sizeHint().height(), strip.minimumHeight(), strip.maximumHeight()};
    };
    // The last argument chooses the form: true for the list with a row per product, false for the
    // row of chips.
    ProductSuggestionStrip strip;
    strip.setMatches({many[0]}, false, "", true);
    EXPECT_EQ(heights(strip), (std::array{32, 32, 32}));
    strip.setMatches(ProductList(many.begin(), many.begin() + 14), false, "", true);
    // The heights fit 22 pixels a row and 10 around them: one row is 32, fourteen are 10 + 14 * 22
    // = 318, and the minimum of 54 is two rows.
    EXPECT_EQ(heights(strip), (std::array{318, 54, 318}));
    strip.setMatches(many, false, "", true);
    // Twenty rows would need 10 + 20 * 22 = 450, so the list stops at its limit of 322 and scrolls
    // for the rest.
    EXPECT_EQ(heights(strip), (std::array{322, 54, 322}));
    EXPECT_EQ(strip.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    strip.setMatches(many, false, "", false);
    EXPECT_EQ(heights(strip), (std::array{38, 38, 38})) << "the chip row of the narrow layouts";
}

TEST_F(BillEntryCardTest, SuggestionStripTakesNewMatchesOnly)
{
    ProductList products;
    for (int i = 0; i < 20; ++i)
        products.push_back(product("p" + std::to_string(i), "Item " + std::to_string(i), 12));
    const auto pool =
        std::make_shared<const billing_home::ProductSearchPool>(billing_home::makeProductSearchPool(products));
    ProductSuggestionStrip strip;
    strip.resize(400, 322);
    strip.show();
    // A reset rebuilds the whole list, so the number of resets tells whether the strip took
    // matches as new or kept what it had.
    QSignalSpy resets(strip.model(), &QAbstractItemModel::modelReset);
    const auto show = [&](const billing_home::ProductMatches& matches, const std::string& selected) {
        strip.setMatches(matches, false, selected, true);
    };
    show(billing_home::rankedMatches(pool, "All", "item"), "p0");
    EXPECT_EQ(resets.count(), 1);
    show(billing_home::rankedMatches(pool, "All", "item"), "p3");
    EXPECT_EQ(resets.count(), 1) << "the same matches again keep the list, with another row highlighted";
    EXPECT_EQ(strip.model()->rowCount(), 20);
    // "item 1" fits Item 1 and Item 10 to Item 19, and the exact name must come first.
    show(billing_home::rankedMatches(pool, "All", "item 1"), "p1");
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(strip.model()->index(0, 0).data().toString(), "Item 1");

    // A sale gives a product new stock at the same place: the list takes it.
    ProductList sold = products;
    // Records are const and shared with the first pool, so the new stock goes into a copy that
    // takes the place of the old record; the other nineteen stay the same objects.
    BillingProduct changed = *sold[1];
    changed.counterStock = 3;
    sold[1] = std::make_shared<const BillingProduct>(changed);
    const auto after =
        std::make_shared<const billing_home::ProductSearchPool>(billing_home::makeProductSearchPool(sold, pool.get()));
    show(billing_home::rankedMatches(after, "All", "item 1"), "p1");
    // The ids and their order are as before and only the record behind one of them is new, so the
    // strip has to compare more than ids to notice the change.
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(strip.matches().front()->counterStock, 3);
}

TEST_F(BillEntryCardTest, SuggestionRowTextsDrawAsDrawText)
{
    // The suggestion rows keep their texts laid out; each must land on the
    // pixels drawText gives, moved or not, clipped or not, in any script.
    const QString texts[] = {QStringLiteral("Amul Paneer Tikka Premium 500 ml"),
                             QStringLiteral("Dairy | Counter 12 | 8901000012345"),
                             QStringLiteral("Rs 120"),
                             QStringLiteral("\u25A4"),
                             QStringLiteral("\u21B5"),
                             QStringLiteral("Enter"),
                             QStringLiteral(" Tea  "),
                             QStringLiteral("\u0926\u093E\u0932 \u092E\u0916\u0928\u0940 Dal Makhani"),
                             QStringLiteral("\u0634\u0627\u064A Chai \u05EA\u05D4"),
                             QStringLiteral("Caf\u00E9 \U0001F375 \u0427\u0410\u0419"),
                             QStringLiteral("Tea\tCake\nHalf"),
                             QStringLiteral("A very long product name that runs far past the box it is drawn in")};
    const int flagSets[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter};
    // One cache serves every combination below, so a layout kept for one font, alignment,
    // direction or box and wrongly used for another shows up as a difference in pixels.
    billing_dashboard_screen::SuggestionRowTexts cache;
    int compared = 0;
    // The scale of 1.25, the shift of 62.5 and the box at 30.5 put texts between whole pixels,
    // where rounding could differ. The small boxes clip their text, and the one at x = 300 runs
    // past the image at the larger scale: (358 + 2) * 1.25 = 450 against a width of 420.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::LayoutDirectionAuto})
    for (const double scale : {1.0, 1.25})
        for (const double shift : {0.0, 31.0, 62.5})
            for (const double size : {7.0, 9.2})
                for (const bool bold : {false, true})
                    for (const int flags : flagSets)
                        for (const QString& text : texts)
                            for (const QRectF box : {QRectF(30, 1, 220, 14), QRectF(30.5, 14, 220, 13),
                                                     QRectF(300, 3, 58, 22), QRectF(4, 4, 20, 20),
                                                     QRectF(40, 60, 90, 7)}) {
                                QFont font;
                                font.setPointSizeF(size);
                                font.setBold(bold);
                                QImage plain(420, 160, QImage::Format_ARGB32_Premultiplied);
                                plain.fill(QColor(0xF4, 0xF6, 0xF8));
                                // Copied before anything is painted, so both images start from the
                                // same ground; painting on one then leaves the other untouched.
                                QImage laid = plain;
                                // The first pass draws with drawText and the second through the
                                // cache, with the painter set up identically. The painter ends
                                // with each pass, so both images are finished when they are
                                // compared.
                                for (int pass = 0; pass < 2; ++pass) {
                                    QPainter painter(pass ? &laid : &plain);
                                    painter.setRenderHint(QPainter::Antialiasing);
                                    painter.setLayoutDirection(direction);
                                    painter.scale(scale, scale);
                                    painter.translate(2, shift);
                                    painter.setFont(font);
                                    painter.setPen(QColor(0x1C, 0x22, 0x2B));
                                    if (pass)
                                        cache.draw(&painter, box, flags, text);
                                    else
                                        painter.drawText(box, flags, text);
                                }
                                ++compared;
                                // Fatal, so the first difference ends the test instead of being
                                // followed by thousands more.
                                ASSERT_EQ(laid, plain) << text.toStdString() << " flags " << flags << " scale "
                                                       << scale << " shift " << shift << " size " << size;
                            }
    // 8640 comparisons. The product is written out so that a value dropped from a list, or a loop
    // that runs empty, fails here and does not quietly test less.
    EXPECT_EQ(compared, 2 * 2 * 3 * 2 * 2 * 3 * 12 * 5);
    QFont font;
    font.setBold(true);
    const QString name = QStringLiteral("Haldiram Gulab Jamun Family Pack 1 kg");
    EXPECT_EQ(cache.elided(name, font, 90), QFontMetrics(font).elidedText(name, Qt::ElideRight, 90));
    // Asked a second time on purpose: an answer the cache kept must be the same as the first one.
    EXPECT_EQ(cache.elided(name, font, 90), QFontMetrics(font).elidedText(name, Qt::ElideRight, 90));
    EXPECT_EQ(cache.advance(name, font), QFontMetrics(font).horizontalAdvance(name));
}

TEST_F(BillEntryCardTest, PackPickerKeyboardFlow)
{
    BillingProduct loose;
    loose.id = "loose";
    loose.name = "Sugar loose";
    loose.unit = "gram";
    loose.stockDeductionQuantity = 250;
    BillingProduct first;
    first.id = "kilo";
    first.name = "Sugar 1 kg";
    first.packUnit = "kg";
    first.packSize = 1;
    BillingProduct second = first;
    second.id = "half";
    second.name = "Sugar 500 g";
    second.packUnit = "gram";
    second.packSize = 500;
    // The 500 g pack is given first, yet the checks below find it second: the dialog puts the
    // options in its own order, with the 1 kg pack on top.
    const ProductList candidates = {std::make_shared<const BillingProduct>(second),
                                    std::make_shared<const BillingProduct>(first)};

    {
        LooseSourcePickerDialog dialog(loose, candidates);
        dialog.show();
        EXPECT_EQ(dialog.findChild<QLabel*>("looseSourceHeader")->text(), "Sugar loose deducts 250 gram.");
        QLineEdit* search = dialog.searchField();
        QTest::keyClick(search, Qt::Key_Up);
        EXPECT_EQ(dialog.highlightedIndex(), 1) << "with 2 options Up on the first highlights the second";
        // Both names contain an "s", so the list keeps its two options and the return to the first
        // comes from the typing, not from a shorter list.
        QTest::keyClicks(search, "s");
        EXPECT_EQ(dialog.highlightedIndex(), 0) << "typing returns to the first option";
        QTest::keyClick(search, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(dialog.isVisible()) << "Ctrl+Enter neither picks nor closes";
        // Added to the "s" already there, so the search is for "szzzz", which neither pack fits.
        QTest::keyClicks(search, "zzzz");
        EXPECT_TRUE(dialog.visibleOptions().empty());
        EXPECT_TRUE(dialog.findChild<QLabel*>("looseSourceEmpty")->isVisible());
        QTest::keyClick(search, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "Enter with no option leaves it open";
        // Escape works in two steps: with a text in the search it clears the text and leaves the
        // dialog open, and with an empty search, as in the second dialog below, it closes the
        // dialog as rejected.
        QTest::keyClick(search, Qt::Key_Escape);
        EXPECT_TRUE(search->text().isEmpty());
        EXPECT_EQ(dialog.visibleOptions().size(), 2u);
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Return);
        ASSERT_NE(dialog.chosen(), nullptr);
        EXPECT_EQ(dialog.chosen()->id, "half") << "Down then Enter picks the second option";
    }
    {
        LooseSourcePickerDialog dialog(loose, candidates);
        dialog.show();
        QTest::keyClick(dialog.searchField(), Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(dialog.chosen(), nullptr);
    }
}

TEST_F(BillEntryCardTest, ScannerToggleAndSetupDialog)
{
    ScanModeToggle toggle;
    toggle.setMode(true);
    EXPECT_EQ(toggle.word(), "Ready");
    toggle.setMode(false);
    EXPECT_EQ(toggle.word(), "Machine");

    QStringList steps;
    // Prepared before the dialog is opened, because the call that shows it returns only after the
    // dialog has closed, and it is the click in here that closes it.
    pelmar_test::whenShown("scannerMachineSetupDialog", [&](QWidget* dialog) {
        for (int i = 0; i < 5; ++i)
            steps << dialog->findChild<QLabel*>(QStringLiteral("scannerSetupStep%1").arg(i))->text();
        dialog->findChild<QPushButton*>("scannerSetupGotItButton")->click();
    });
    showScannerMachineSetupDialog(nullptr);
    // Fatal, as the lines after it index into the list.
    ASSERT_EQ(steps.size(), 5);
    EXPECT_TRUE(steps[0].contains("Pair the scanner"));
    EXPECT_TRUE(steps[2].contains("Set suffix to Enter/CR"));
}

TEST_F(BillEntryCardTest, LineTilesShowHistoryAndPrintState)
{
    using billing_home::BillItem;
    // All 4 are on the KOT, so that part counts as printed, while the token has 1 of 4, which
    // leaves 4 - 1 = 3 pending. One pending part is enough to change the colour of the line.
    BillItem kot({.productName = "Dosa", .quantity = 4, .rate = 12.5, .kotEnabled = true, .tokenEnabled = true,
                  .kotPrintedQuantity = 4, .tokenPrintedQuantity = 1});
    EXPECT_EQ(billItemPrintStatus(kot), "KOT printed | Token pending 3");
    EXPECT_EQ(billItemPrintStatusColor(kot), QColor(0xC4, 0x5A, 0x1D));
    // Tokens are off for this item, so the status leaves them out and does not call them pending.
    BillItem printed({.productName = "Dosa", .quantity = 2, .rate = 12.5, .kotEnabled = true, .kotPrintedQuantity = 2});
    EXPECT_EQ(billItemPrintStatus(printed), "KOT printed");
    EXPECT_EQ(billItemPrintStatusColor(printed), QColor(0x0F, 0x7B, 0x5F));

    // A step of 1 on a quantity of 3 returns a changed item that also remembers the step: the
    // panel shows 4 x 12.50 = 50, with "3+1=4" as its history.
    BillItem stepped = BillItem({.productName = "Tea", .quantity = 3, .rate = 12.5}).applyQuantityChange(1, "step").value();
    CurrentBillPanel panel;
    panel.setInputs({QStringLiteral("Bill 2"), {stepped}, 4, 50, false, true, QStringLiteral("hold bill")});
    EXPECT_EQ(panel.findChild<QLabel*>("billItemDetail")->text(), "Qty 4 x Rs 12.50");
    EXPECT_EQ(panel.findChild<QLabel*>("billItemAmount")->text(), "Rs 50");
    EXPECT_EQ(panel.findChild<QLabel*>("billItemHistory")->text(), "3+1=4");
    panel.setInputs({QStringLiteral("GTC"), {}, 0, 0, true, true, QStringLiteral("table")});
    EXPECT_EQ(panel.findChild<QLabel*>("currentBillBadge")->text(), "0 items");
    EXPECT_TRUE(panel.findChild<QLabel*>("emptyBillState")->text().contains(
        "No items in this table yet. Choose a table above, then add products here."));
    // Asks isHidden() because the panel itself is never shown: isVisible() would be false for any
    // of its children and prove nothing.
    EXPECT_TRUE(panel.findChild<QWidget*>("desktopBillTableHeader")->isHidden());
}

TEST_F(BillEntryCardTest, CheckoutBarLayoutsAndFigures)
{
    pelmar_test::RecordedBarActions recorded;
    // A reference into the recorder, so clearing it between steps also clears what the actions go
    // on adding to.
    std::vector<QString>& ran = recorded.ran;
    const BillingCheckoutBarActions actions = recorded.make();
    BillingCheckoutBar bar(actions);
    BillingCheckoutBarInputs inputs;
    inputs.slotLabel = "Bill 1";
    inputs.subtotal = 99.5;
    inputs.total = 99.5;
    // The narrowest width that still gets the wide layout; one pixel less, 1179 below, gives the
    // compact one.
    inputs.windowWidth = 1180;
    bar.setInputs(inputs);
    EXPECT_EQ(bar.currentLayout(), CheckoutBarLayout::Wide);
    // Figures show whole rupees, so 99.5 appears as 100.
    EXPECT_EQ(bar.figure("Subtotal"), "Rs 100");
    EXPECT_EQ(bar.figure("Discount"), "Rs 0");
    EXPECT_EQ(bar.figure("Total"), "Rs 100");
    inputs.waiterTip = 20;
    inputs.discountAmount = 50;
    inputs.windowWidth = 1179;
    bar.setInputs(inputs);
    EXPECT_EQ(bar.currentLayout(), CheckoutBarLayout::Compact);
    EXPECT_EQ(bar.figure("Disc"), "-Rs 50");
    // The tip is added to the total before rounding: 99.5 + 20 = 119.5, shown as 120. The discount
    // is displayed but not taken off here, as the total is passed in separately and this test
    // leaves it at 99.5.
    EXPECT_EQ(bar.figure("Pay"), "Rs 120");
    EXPECT_EQ(bar.figure("Tip"), "Rs 20");
    bar.findChild<QPushButton*>("compactPrintButton")->click();
    bar.findChild<QPushButton*>("compactPercentChip")->click();
    // No restaurant preset is set yet, so the print button runs the token print directly, without
    // a menu.
    EXPECT_EQ(ran, (std::vector<QString>{"token", "percent"}));

    inputs.transferMode = true;
    inputs.businessPreset = "restaurant";
    inputs.lineCount = 2;
    inputs.itemCount = 7;
    bar.setInputs(inputs);
    // Transfer mode decides the layout before the width does: the window is still 1179 wide, which
    // gave the compact bar a moment ago.
    EXPECT_EQ(bar.currentLayout(), CheckoutBarLayout::Transfer);
    EXPECT_EQ(bar.figure("Products"), "2");
    EXPECT_EQ(bar.figure("Qty"), "7");

    // In the restaurant preset the print button opens the KOT / Token menu;
    // in guide mode it only explains.
    inputs.transferMode = false;
    inputs.guideMode = true;
    inputs.windowWidth = 1366;
    bar.setInputs(inputs);
    ran.clear();
    bar.findChild<QPushButton*>("checkoutPrintButton")->click();
    bar.findChild<QPushButton*>("checkoutCollectButton")->click();
    EXPECT_EQ(ran, (std::vector<QString>{"guide KOT / Token", "guide Collect"}));

    // Outside guide mode the menu "Print Action" offers Token and KOT.
    inputs.guideMode = false;
    bar.setInputs(inputs);
    bar.show();
    ran.clear();
    for (const char* entry : {"printActionKot", "printActionToken"}) {
        // Registered anew for each round and before the click that opens the sheet, so that the
        // handler is already waiting when it appears.
        pelmar_test::whenShown("printActionSheet",
                               [entry](QWidget* sheet) { sheet->findChild<QPushButton*>(entry)->click(); });
        bar.findChild<QPushButton*>("checkoutPrintButton")->click();
        // Runs the event loop for a moment, so that one sheet can close before the next round
        // waits for a sheet of the same name.
        QTest::qWait(50);
    }
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<QString>{"kot", "token"}));
}

} // namespace bill_entry_card_test
