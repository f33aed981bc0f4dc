// The dashboard keeps the window the size it was given, by the program or by
// the user, whatever the billing home shows and whichever page is opened:
// what does not fit takes less room or scrolls inside the page, and the
// checkout bar (the total, Paid, Credit, Collect, Token, the discount) stays
// wholly in sight, on a laptop's screen less its task bar and title bar too.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/home/bill_entry_card.h"
#include "screens/billing_dashboard/home/billing_checkout_bar.h"
#include "screens/billing_dashboard/home/billing_home_page.h"
#include "screens/billing_dashboard/home/entry_card_controls.h"
#include "screens/billing_dashboard/home/product_suggestion_strip.h"
#include "support/dashboard_fixture.h"
#include "support/held_store_lock.h"
#include "support/home_screenshots.h"
#include "support/layout_faults.h"
#include "support/shop_texts.h"
#include "support/wait_until.h"
#include "support/window_sizes.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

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

// Slot 2 holds 15 lines, slot 3 40 (Rs 40004079), the transfer slot 12.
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
    for (const auto& [slot, count] : {std::pair{2, 15}, std::pair{3, 40}, std::pair{0, 12}}) {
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

QSize filled(const pelmar_test::ShopScreen& screen)
{
    const pelmar_test::WindowSize window = pelmar_test::filledWindow(screen);
    return {window.width, window.height};
}

// A laptop's 1366 x 768 and 1280 x 720 screens filled, less the task bar and
// the title bar (1366 x 697, 1280 x 649), windows of those screens' whole
// size, the narrow and reverse-L layouts of a 1024 x 768 window, and a
// full-HD screen's window.
const WindowCase kWindows[] = {
    {"laptop 1366x697", filled(pelmar_test::kShopScreens[2]), false, BillingHomeLayout::Wide},
    {"laptop 1280x649", filled(pelmar_test::kShopScreens[1]), false, BillingHomeLayout::Wide},
    {"1280x720", {1280, 720}, false, BillingHomeLayout::Wide},
    {"1366x768", {1366, 768}, false, BillingHomeLayout::Wide},
    {"narrow 1024x768", {1024, 768}, false, BillingHomeLayout::Narrow},
    {"reverse-L 1024x768", {1024, 768}, true, BillingHomeLayout::ReverseL},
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
    void type(const QString& text)
    {
        field()->setFocus();
        QTest::keyClicks(field(), text);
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
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingVerticalSlots", c.verticalSlots));
    seed(shop());
    open(c.size.width(), c.size.height());
    ASSERT_EQ(home()->currentLayout(), c.layout);
    walkTheHome(c.size);
    for (int page = 1; page < BillingDashboardScreen::kPageCount; ++page) {
        screen_->selectBottomIndex(page);
        expectKept(c.size, "page " + std::to_string(page) + " opened");
    }
    screen_->selectBottomIndex(0);
    expectKept(c.size, "back on the billing home");
}

INSTANTIATE_TEST_SUITE_P(BillingHomeWindowSizeTest, EveryWindow, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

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

} // namespace billing_home_window_size_test
