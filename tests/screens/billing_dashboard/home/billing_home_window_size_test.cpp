// The dashboard keeps the window the size it was given, by the program or by
// the user, whatever the billing home shows and whichever page is opened:
// what does not fit takes less room or scrolls inside the page, and the
// checkout bar (the total, Paid, Credit, Collect, Token, the discount) stays
// wholly in sight, on a laptop's screen less its task bar and title bar too.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/home/bill_entry_card.h"
#include "screens/billing_dashboard/home/billing_checkout_bar.h"
#include "screens/billing_dashboard/home/billing_home_page.h"
#include "screens/billing_dashboard/home/current_bill_panel.h"
#include "screens/billing_dashboard/home/entry_card_controls.h"
#include "screens/billing_dashboard/home/product_suggestion_strip.h"
#include "support/dashboard_fixture.h"
#include "support/held_store_lock.h"
#include "support/home_screenshots.h"
#include "support/layout_faults.h"
#include "support/shop_texts.h"
#include "support/wait_until.h"
#include "support/window_sizes.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace billing_home_window_size_test {

using billing_home::BillDraft;
using billing_home::BillItem;
using namespace billing_dashboard_screen;

namespace {

constexpr const char* kFirstBarcode = "89011001";
constexpr const char* kDevanagariBarcode = "89011003";

// Sixty products as a busy shop names them: a supplier's description pasted
// into the name, Devanagari, prices that make eight-digit totals, KOT and
// token lines with their print status under the name.
std::vector<BillingRecordPtr<BillingProduct>> shopProducts()
{
    std::vector<BillingRecordPtr<BillingProduct>> products;
    for (int i = 0; i < 60; ++i) {
        BillingProduct p;
        p.id = "p" + std::to_string(i);
        p.name = (i % 3 == 0 ? pelmar_test::devanagariRun(30) + QStringLiteral(" product %1").arg(i)
                             : QStringLiteral("Product Basmati Rice Extra Long Grain Aged Two Years 25 kg Family "
                                              "Pack number %1")
                                   .arg(i))
                     .toStdString();
        p.salePrice = i % 5 == 0 ? 2499999.5 : 45 + i;
        p.counterStock = 500;
        p.godownStock = 500;
        p.barcode = "8901" + std::to_string(1000 + i);
        p.kotEnabled = i % 4 == 0;
        p.tokenEnabled = i % 2 == 0;
        products.push_back(std::make_shared<const BillingProduct>(p));
    }
    return products;
}

// Slot 2 holds 15 lines, slot 3 40 (Rs 40004079), slot 4 6, slot 5 20, the
// transfer slot 12.
BillingStoreSnapshot shop()
{
    std::vector<BillingRecordPtr<BillingProduct>> products = shopProducts();
    const auto lines = [&products](int count) {
        std::vector<BillItem> items;
        for (int i = 0; i < count; ++i) {
            const BillingProduct& p = *products[std::size_t(i)];
            items.push_back(BillItem({.productId = p.id,
                                      .productName = p.name,
                                      .quantity = 1 + i % 3,
                                      .rate = p.salePrice,
                                      .kotEnabled = p.kotEnabled,
                                      .tokenEnabled = p.tokenEnabled}));
        }
        return items;
    };
    std::vector<BillingRecordPtr<BillingDraft>> drafts;
    for (const auto& [slot, count] :
         {std::pair{2, 15}, std::pair{3, 40}, std::pair{4, 6}, std::pair{5, 20}, std::pair{0, 12}}) {
        BillDraft draft(slot);
        draft.items = lines(count);
        drafts.push_back(std::make_shared<const BillingDraft>(draft.toStoredDraft()));
    }
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList(std::move(products));
    changes.drafts = makeRecordList(std::move(drafts));
    changes.nextBillNumber = 7;
    return BillingStoreSnapshot::empty().copyWith(changes);
}

std::string sizeText(const QSize& size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

struct WindowCase
{
    const char* name;
    QSize size;
    bool verticalSlots;
    BillingHomeLayout layout;
};

// A case's name as a test's: letters and digits.
std::string windowCaseName(const ::testing::TestParamInfo<WindowCase>& info)
{
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

QSize filled(const pelmar_test::ShopScreen& screen)
{
    const pelmar_test::WindowSize window = pelmar_test::filledWindow(screen);
    return {window.width, window.height};
}

// A netbook's 1024 x 600 screen, which shows the least of all.
constexpr pelmar_test::ShopScreen kSmallScreen{"1024x600", 1024, 600 - pelmar_test::kTaskBarHeight};

// A laptop's 1366 x 768 and 1280 x 720 screens filled, less the task bar and
// the title bar (1366 x 697, 1280 x 649), windows of those screens' whole
// size, the narrow and reverse-L layouts of a 1024 x 768 window, a netbook's
// screen filled (1024 x 529), and a full-HD screen's window.
const WindowCase kWindows[] = {
    {"laptop 1366x697", filled(pelmar_test::kShopScreens[2]), false, BillingHomeLayout::Wide},
    {"laptop 1280x649", filled(pelmar_test::kShopScreens[1]), false, BillingHomeLayout::Wide},
    {"1280x720", {1280, 720}, false, BillingHomeLayout::Wide},
    {"1366x768", {1366, 768}, false, BillingHomeLayout::Wide},
    {"narrow 1024x768", {1024, 768}, false, BillingHomeLayout::Narrow},
    {"reverse-L 1024x768", {1024, 768}, true, BillingHomeLayout::ReverseL},
    {"netbook 1024x529", filled(kSmallScreen), false, BillingHomeLayout::Narrow},
    {"1920x1040", {1920, 1040}, false, BillingHomeLayout::Wide},
};

class BillingHomeWindowSizeTest : public pelmar_test::DashboardFixture
{
protected:
    void TearDown() override
    {
        // Released before the dashboard goes, which waits for its load.
        hold_.reset();
        DashboardFixture::TearDown();
    }

    BillingHomePage* home() const { return screen_->findChild<BillingHomePage*>(); }

    // The shop's dashboard in a window of the case's size, in its layout.
    void openShopIn(const WindowCase& c)
    {
        EXPECT_TRUE(PreferenceStore::instance()->setBool("billingVerticalSlots", c.verticalSlots));
        seed(shop());
        open(c.size.width(), c.size.height());
        ASSERT_EQ(home()->currentLayout(), c.layout);
    }
    QLineEdit* field() const { return home()->entryCard()->productField(); }

    void settle()
    {
        pelmar_test::settle();
        waitIdle();
        pelmar_test::settle();
    }

    // The window as it was given, its least size within it, and, on the
    // billing home, the checkout bar shown whole inside it with nothing on
    // the page squeezed or cut.
    void expectKept(const QSize& given, const std::string& when)
    {
        settle();
        SCOPED_TRACE(when);
        EXPECT_EQ(sizeText(screen_->size()), sizeText(given)) << "the window keeps its size";
        EXPECT_LE(screen_->minimumHeight(), given.height()) << "its least height";
        EXPECT_LE(screen_->minimumWidth(), given.width()) << "its least width";
        if (screen_->bottomIndex() != 0)
            return;
        BillingCheckoutBar* bar = home()->checkoutBar();
        ASSERT_TRUE(bar->isVisible());
        const QRect placed(bar->mapTo(screen_.get(), QPoint(0, 0)), bar->size());
        EXPECT_TRUE(screen_->rect().contains(placed))
            << "the checkout bar at " << placed.y() << ".." << placed.bottom() + 1 << " in a window "
            << screen_->height() << " high";
        for (const std::string& fault : pelmar_test::layoutFaults(home()))
            ADD_FAILURE() << fault;
        shoot(when);
    }

    // With PELMAR_HOME_SCREENSHOTS naming a folder, the window as checked,
    // for a look by eye (run it under Xvfb with a window manager).
    void shoot(const std::string& when) { pelmar_test::shootHome(screen_.get(), "size", when); }

    // Types into the product field as a scanner or a cashier does.
    // What the text means shows once typing pauses, and is waited for.
    void type(const QString& text)
    {
        field()->setFocus();
        QTest::keyClicks(field(), text);
        ASSERT_TRUE(pelmar_test::waitUntil([this] { return home()->entryCard()->viewIsCurrent(); }));
        pelmar_test::settle();
    }

    void scan(const char* code)
    {
        type(QString::fromLatin1(code));
        QTest::keyClick(field(), Qt::Key_Return);
    }

    // The billing home through everything a counter puts on it, checking the
    // window after each.
    void walkTheHome(const QSize& given)
    {
        expectKept(given, "opened");
        productFieldInFront(1);
        scan(kFirstBarcode);
        ASSERT_EQ(screen_->drafts().at(1).items.size(), 1u) << "the scan added its line";
        expectKept(given, "after a scanned barcode and Enter");
        scan(kDevanagariBarcode);
        expectKept(given, "after a second scan, of a Devanagari name");

        screen_->selectSlot(2);
        expectKept(given, "on a bill of 15 lines");
        screen_->selectSlot(3);
        expectKept(given, "on a bill of 40 lines worth eight digits");

        // The suggestions under the product field with scanner mode off,
        // the hint line above them.
        home()->setScanMode(false);
        type(QStringLiteral("product"));
        ASSERT_TRUE(home()->entryCard()->suggestionStrip()->isVisible());
        expectKept(given, "with the suggestion strip shown");
        field()->clear();
        type(QStringLiteral("Masala chai from the corner stall"));
        ASSERT_FALSE(home()->entryCard()->statusLine()->text().isEmpty());
        expectKept(given, "with the hint line shown");
        field()->clear();

        home()->loadItemForCorrection(3);
        ASSERT_TRUE(home()->state().hasCorrection());
        expectKept(given, "with a correction selected");

        screen_->selectSlot(0);
        ASSERT_EQ(home()->checkoutBar()->currentLayout(), CheckoutBarLayout::Transfer);
        expectKept(given, "on the transfer slot");

        // Guide mode's banner over the page, scanner mode's tools, a partial
        // code's suggestions and its hint, all at once.
        screen_->selectSlot(3);
        home()->setScanMode(true);
        screen_->setGuideMode(true);
        settle();
        type(QStringLiteral("8901"));
        ASSERT_TRUE(home()->entryCard()->suggestionStrip()->isVisible());
        expectKept(given, "in guide mode with the tools, the hint line and the strip");
        screen_->setGuideMode(false);
        expectKept(given, "guide mode off again");
    }

    std::optional<pelmar_test::HeldStoreLock> hold_;
};

class EveryWindow : public BillingHomeWindowSizeTest, public ::testing::WithParamInterface<WindowCase>
{
};

} // namespace

TEST_P(EveryWindow, KeepsItsSizeAndTheCheckoutBarInSightOnEveryStateAndPage)
{
    const WindowCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openShopIn(c));
    walkTheHome(c.size);
    for (int page = 1; page < BillingDashboardScreen::kPageCount; ++page) {
        screen_->selectBottomIndex(page);
        expectKept(c.size, "page " + std::to_string(page) + " opened");
    }
    screen_->selectBottomIndex(0);
    expectKept(c.size, "back on the billing home");
}

INSTANTIATE_TEST_SUITE_P(BillingHomeWindowSizeTest, EveryWindow, ::testing::ValuesIn(kWindows),
                         windowCaseName);

// A window the user made smaller than the screen keeps the size the user
// made it, in the wide and the narrow layout.
TEST_F(BillingHomeWindowSizeTest, AWindowTheUserMadeSmallerStaysThatSize)
{
    for (const QSize made : {QSize(1200, 560), QSize(1100, 520)}) {
        SCOPED_TRACE(sizeText(made));
        removeStore();
        seed(shop());
        open(1366, 697);
        screen_->resize(made);
        settle();
        walkTheHome(made);
    }
}

// The store's first load held, as a large store holds it for seconds: the
// cashier already scans, and the window keeps its size before and after.
TEST_F(BillingHomeWindowSizeTest, TheWindowKeepsItsSizeWhileTheStoreOpens)
{
    seed(shop());
    for (const QSize given : {QSize(1366, 697), QSize(1280, 649)}) {
        SCOPED_TRACE(sizeText(given));
        hold_.emplace();
        screen_ = std::make_unique<BillingDashboardScreen>();
        screen_->resize(given);
        screen_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.get(), pelmar_test::kHangLimitMs));
        ASSERT_TRUE(pelmar_test::waitUntil(
            [] { return billing_store_service::detail::storeLock().waiting() > 0; }))
            << "the load waits for the store";
        ASSERT_FALSE(screen_->isStoreReady());
        pelmar_test::settle();
        type(QString::fromLatin1(kFirstBarcode));
        pelmar_test::settle();
        EXPECT_EQ(sizeText(screen_->size()), sizeText(given)) << "while the store opens";
        const QRect bar(home()->checkoutBar()->mapTo(screen_.get(), QPoint(0, 0)), home()->checkoutBar()->size());
        EXPECT_TRUE(screen_->rect().contains(bar)) << "while the store opens";

        hold_->release();
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen_->isStoreReady() && screen_->isStoreIdle(); }));
        expectKept(given, "once the store has opened");
        hold_.reset();
        closeScreen();
        billing_store_service::detail::resetForTesting();
    }
}

// --- The line a change made, in sight ------------------------------------------------

namespace {

// What changes a line of the bill, as the cashier does it.
enum class LineChange
{
    // A code no line has yet: a new line at the end.
    ScanNew,
    // A line's code again: that line takes one more.
    ScanAgain,
    // A name typed whole and Add: a new line, or one more of the line of
    // that name.
    Add,
    Increase,
    Decrease,
    // The line loaded for a correction, then -1 and Enter.
    Correction,
};

struct LineCase
{
    const char* name;
    // The bill: slot 4 holds 6 lines, slot 5 20 and slot 3 40.
    int slot;
    LineChange change;
    // The product scanned or added, or the line stepped or corrected.
    int target;
};

// Each change starts with the bill's list scrolled away from its line and
// the page at its top; the steps with a code half typed, so the suggestions
// and the hint line take their room.
const LineCase kLineCases[] = {
    {"a scan adds the 7th line", 4, LineChange::ScanNew, 45},
    {"+ on the 1st of 7 lines", 4, LineChange::Increase, 0},
    {"a scan adds the 21st line", 5, LineChange::ScanNew, 46},
    {"the 2nd of 21 lines scanned again", 5, LineChange::ScanAgain, 1},
    {"Add of a typed name makes the 22nd line", 5, LineChange::Add, 47},
    {"- on the 20th of 22 lines", 5, LineChange::Decrease, 19},
    {"a correction of the 3rd of 22 lines", 5, LineChange::Correction, 2},
    {"a scan adds the 41st line", 3, LineChange::ScanNew, 49},
    {"the 40th of 41 lines scanned again", 3, LineChange::ScanAgain, 39},
    {"Add of the 1st line's name", 3, LineChange::Add, 0},
    {"+ on the 40th of 41 lines", 3, LineChange::Increase, 39},
    {"- on the 2nd of 41 lines", 3, LineChange::Decrease, 1},
    {"a correction of the 38th of 41 lines", 3, LineChange::Correction, 37},
};

// Twenty scans into an empty bill: long names, Devanagari (every third) and
// eight-digit prices (every fifth); the kitchen's products have no code to
// scan.
const int kTwentyScans[] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, 17, 18, 19, 21, 22, 23, 25, 26};

QString barcodeOf(int product)
{
    return QStringLiteral("8901%1").arg(1000 + product);
}

// A laptop's 1366 x 768 and 1280 x 720 screens and a netbook's 1024 x 600,
// each filled less the task bar and the title bar, in the wide, narrow and
// reverse-L layouts.
const WindowCase kFollowWindows[] = {
    {"full HD 1920x1009", filled(pelmar_test::kShopScreens[3]), false, BillingHomeLayout::Wide},
    {"laptop 1366x697", filled(pelmar_test::kShopScreens[2]), false, BillingHomeLayout::Wide},
    {"laptop 1280x649", filled(pelmar_test::kShopScreens[1]), false, BillingHomeLayout::Wide},
    {"netbook 1024x529", filled(kSmallScreen), false, BillingHomeLayout::Narrow},
    {"reverse-L 1024x529", filled(kSmallScreen), true, BillingHomeLayout::ReverseL},
};

// The line a scan, Add, a step or a correction made or changed is shown
// whole, without the cashier scrolling: the bill's list and the page both
// follow it, wherever they stood and however little room the page has.
class LineInSight : public BillingHomeWindowSizeTest, public ::testing::WithParamInterface<WindowCase>
{
protected:
    // The page's and the bill's scroll bars in the dashboard's thin look:
    // no arrow boxes, which a rule for the scroll area's children once drew
    // half styled (white boxes on the dark page).
    void expectThinScrollBars(const std::string& when) const
    {
        struct OpenScrollBar : QScrollBar
        {
            using QScrollBar::initStyleOption;
        };
        int shown = 0;
        for (QScrollBar* bar : home()->findChildren<QScrollBar*>()) {
            if (bar->orientation() != Qt::Vertical || !bar->isVisible())
                continue;
            ++shown;
            QStyleOptionSlider option;
            static_cast<OpenScrollBar*>(bar)->initStyleOption(&option);
            for (const auto control : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
                EXPECT_TRUE(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar).isEmpty())
                    << when << ": an arrow box on " << bar->parentWidget()->parentWidget()->objectName().toStdString();
            EXPECT_LE(bar->width(), 10) << when;
        }
        EXPECT_GE(shown, 1) << when << ": the bill's list scrolls";
    }

    QScrollArea* listArea() const { return home()->billPanel()->findChild<QScrollArea*>("currentBillScroll"); }
    QScrollArea* pageArea() const { return home()->findChild<QScrollArea*>("homeMainScroll"); }

    // The list scrolled to the end away from the line, the page to its top,
    // where the cashier types.
    void scrollAwayFrom(int line, int lineCount)
    {
        QScrollBar* list = listArea()->verticalScrollBar();
        list->setValue(line < lineCount / 2 ? list->maximum() : 0);
        pageArea()->verticalScrollBar()->setValue(0);
    }

    // The tile of the slot's line, its name, figures, - and +, each whole in
    // the list's view, the page's view and the window.
    void expectLineInSight(int line, const std::string& when)
    {
        SCOPED_TRACE(when);
        const std::vector<BillItemTile*> tiles = home()->billPanel()->tiles();
        ASSERT_LT(std::size_t(line), tiles.size());
        BillItemTile* tile = tiles[std::size_t(line)];
        std::vector<QWidget*> parts = {tile, tile->decreaseButton(), tile->increaseButton()};
        for (const char* name : {"billItemName", "billItemDetail", "billItemAmount"})
            parts.push_back(tile->findChild<QWidget*>(QString::fromLatin1(name)));
        const std::pair<const char*, QWidget*> views[] = {
            {"the list's view", listArea()->viewport()},
            {"the page's view", pageArea()->viewport()},
            {"the window", screen_.get()},
        };
        for (QWidget* part : parts) {
            ASSERT_NE(part, nullptr);
            EXPECT_TRUE(part->isVisible()) << pelmar_test::describeWidget(part).toStdString();
            for (const auto& [viewName, view] : views) {
                const QRect placed(part->mapTo(view, QPoint(0, 0)), part->size());
                EXPECT_TRUE(view->rect().contains(placed))
                    << pelmar_test::describeWidget(part).toStdString() << " of line " << line + 1 << " at "
                    << placed.y() << ".." << placed.bottom() + 1 << " in " << viewName << " of 0.."
                    << view->height();
            }
        }
    }

    // Makes the case's change as the cashier does; answers the line it made
    // or changed.
    int makeChange(const LineCase& c)
    {
        const bool anotherBill = screen_->selectedSlot() != c.slot;
        screen_->selectSlot(c.slot);
        settle();
        if (anotherBill) {
            EXPECT_EQ(listArea()->verticalScrollBar()->value(), 0) << "another bill starts at its top";
        }
        field()->clear();
        // A half-typed code shows both its suggestions and a status line on
        // every layout outside scanner mode, where the narrow layouts give no
        // hint and a text that matches something is no refusal.
        home()->setScanMode(c.change != LineChange::Add && c.change != LineChange::Increase
                            && c.change != LineChange::Decrease);
        settle();
        const std::vector<BillItem> before = screen_->drafts().at(c.slot).items;
        const std::string productId = "p" + std::to_string(c.target);
        int line = c.target;
        if (c.change == LineChange::ScanNew || c.change == LineChange::Add) {
            const auto same = std::find_if(before.begin(), before.end(),
                                           [&](const BillItem& item) { return item.productId() == productId; });
            line = int(same - before.begin());
        }
        const auto tile = [this, line] { return home()->billPanel()->tiles().at(std::size_t(line)); };
        switch (c.change) {
        case LineChange::ScanNew:
        case LineChange::ScanAgain:
            scrollAwayFrom(line, int(before.size()));
            scan(barcodeOf(c.target).toLatin1().constData());
            break;
        case LineChange::Add: {
            field()->setFocus();
            field()->setText(QString::fromStdString(shopProducts()[std::size_t(c.target)]->name));
            settle();
            scrollAwayFrom(line, int(before.size()));
            auto* add = home()->entryCard()->findChild<QAbstractButton*>("entryAddButton");
            EXPECT_NE(add, nullptr);
            if (add)
                add->click();
            break;
        }
        case LineChange::Increase:
        case LineChange::Decrease:
            // A code half typed: the suggestions and the hint line show.
            type(QStringLiteral("8901"));
            EXPECT_TRUE(home()->entryCard()->suggestionStrip()->isVisible());
            EXPECT_TRUE(home()->entryCard()->statusLine()->isVisible());
            scrollAwayFrom(line, int(before.size()));
            static_cast<QAbstractButton*>(c.change == LineChange::Increase ? tile()->increaseButton()
                                                                           : tile()->decreaseButton())
                ->click();
            break;
        case LineChange::Correction:
            scrollAwayFrom(line, int(before.size()));
            home()->loadItemForCorrection(line);
            settle();
            EXPECT_TRUE(home()->entryCard()->statusLine()->isVisible());
            home()->setEntryQuantity(-1);
            home()->addItem();
            break;
        }
        settle();
        const std::vector<BillItem> after = screen_->drafts().at(c.slot).items;
        EXPECT_LT(std::size_t(line), after.size());
        if (std::size_t(line) >= after.size())
            return line;
        EXPECT_EQ(after[std::size_t(line)].productId(), before.size() > std::size_t(line)
                                                            ? before[std::size_t(line)].productId()
                                                            : productId);
        const int was = std::size_t(line) < before.size() ? before[std::size_t(line)].quantity() : 0;
        const int step = c.change == LineChange::Decrease || c.change == LineChange::Correction ? -1 : 1;
        EXPECT_EQ(after[std::size_t(line)].quantity(), was + step) << "the change was made";
        return line;
    }
};

} // namespace

TEST_P(LineInSight, EachLineAScanAddsIsInSightScanAfterScan)
{
    const WindowCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openShopIn(c));
    productFieldInFront(1);
    int count = 0;
    for (const int product : kTwentyScans) {
        scan(barcodeOf(product).toLatin1().constData());
        settle();
        ++count;
        const std::string when = std::string(c.name) + ", after scan " + std::to_string(count);
        ASSERT_EQ(screen_->drafts().at(1).items.size(), std::size_t(count)) << when;
        expectLineInSight(count - 1, when);
        expectKept(c.size, when);
    }
    // The next customer's code half typed: the suggestions and the hint.
    type(QStringLiteral("8901"));
    ASSERT_TRUE(home()->entryCard()->suggestionStrip()->isVisible());
    settle();
    expectKept(c.size, std::string(c.name) + ", after the twentieth scan, the next code half typed");
    // The suggestions take room from the list: the line just scanned stays.
    expectLineInSight(count - 1, std::string(c.name) + ", the next code half typed");
    expectThinScrollBars(std::string(c.name) + ", after the twentieth scan");
}

TEST_P(LineInSight, TheLineEachChangeMadeIsInSight)
{
    const WindowCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openShopIn(c));
    productFieldInFront(1);
    for (const LineCase& change : kLineCases) {
        const std::string when = std::string(c.name) + ", " + change.name;
        const int line = makeChange(change);
        expectLineInSight(line, when);
        expectKept(c.size, when);
    }
}

INSTANTIATE_TEST_SUITE_P(BillingHomeWindowSizeTest, LineInSight, ::testing::ValuesIn(kFollowWindows),
                         windowCaseName);

} // namespace billing_home_window_size_test
