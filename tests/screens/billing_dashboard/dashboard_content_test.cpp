// What shops really type, changed while the page is shown: a product name of
// 5,000 characters, 200 Devanagari characters, a long store and slot name,
// a seven-digit total with a discount and a tip. After every change and at
// every common window size the bill's rows keep their amount and - and +
// buttons in sight, the checkout bar shows its whole total, and the other
// pages' rows keep their names inside them. Tab visits only what can be
// seen and outlines it. With PELMAR_SCREENSHOT_DIR set, the pages are saved
// there as PNGs.

#include "components/fitted_label.h"
#include "components/theme/app_theme.h"
#include "components/theme/focus_ring.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "screens/billing_dashboard/home/billing_checkout_bar.h"
#include "screens/billing_dashboard/home/billing_home_page.h"
#include "screens/billing_dashboard/home/bill_entry_card.h"
#include "screens/billing_dashboard/home/current_bill_panel.h"
#include "services/token/token_store_service.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/layout_faults.h"
#include "support/shop_texts.h"
#include "support/wait_until.h"
#include "support/window_sizes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace dashboard_content_test {

using namespace pelmar_test;
using namespace billing_dashboard_screen;
using billing_home::BillItem;

namespace {

// The tests pick entries by position as well as looping over them: index 2 is the window whose Tab
// road runs through the desktop-named controls, and index 0 the one whose road runs through the
// compact ones. Reordering the shared list would therefore send the tests to the wrong layout.
const auto& kSizes = kShopWindows;

// 5,000 characters, as a scanner's paste once left in the name field.
const std::string kHugeName =
    repeatedTo(QStringLiteral("Premium Basmati Rice Extra Long Grain 25 kg "), 5000).toStdString();
// 200 Devanagari characters: "दुकान" is five.
std::string devanagariName()
{
    return devanagariRun(200).toStdString();
}
// openShop() writes these two names into the preferences, so the long store name and the long name
// of slot 1 are there for the pages to fit along with the long product names.
const std::string kStoreName = "Shree Venkateswara Lakshmi Narasimha Kirana General Stores Wholesale and Retail";
const std::string kSlotName = "Family Section Table near the Window Garden Side Upstairs";

// The snapshot is written as JSON and parsed by fromJson(), so the records are tied together by
// their ids and numbers alone. An id changed in one list has to be changed in the lists that refer
// to it.
BillingStoreSnapshot contentStore()
{
    // One timestamp serves the bills, purchases, returns, logs and the draft, so they cannot fall
    // on different days when the test runs across midnight.
    const std::string today = BillingDateTime::now().toIsoString();
    const std::string hindi = devanagariName();
    BillingJson products = BillingJson::array();
    // The position in this list becomes the product id: p0 is the 5,000-character name, p1 the
    // Devanagari one, p2 Tea and p3 a mix of Latin and Devanagari. Bills, returns, logs and the
    // tests name these ids outright, so new products belong at the end.
    const std::vector<std::pair<std::string, double>> named = {
        {kHugeName, 56343}, {hindi, 1250}, {"Tea", 15}, {"Sri Lakshmi " + hindi, 80}};
    for (std::size_t i = 0; i < named.size(); ++i)
        products.push_back({{"id", "p" + std::to_string(i)},
                            {"name", named[i].first},
                            {"category", i == 1 ? hindi : "Grocery Staples"},
                            {"salePrice", named[i].second},
                            {"counterStock", 5000},
                            {"godownStock", 100},
                            {"tokenEnabled", true}});
    BillingJson bills = BillingJson::array();
    // Odd indexes are credit bills: b1 and b3 are unpaid, have no cash and belong to party c1,
    // while b0 and b2 are paid in full and have no party. The total agrees with the lines below:
    // 100 at 56343 is 5634300, and the second line adds 1 at a rate of i, so b3 comes to 5634303.
    for (int i = 0; i < 4; ++i) {
        const bool credit = i % 2 == 1;
        const double total = 5634300 + i;
        bills.push_back({{"id", "b" + std::to_string(i)},
                         {"billNumber", i + 1},
                         {"slotNumber", 1},
                         {"createdAt", today},
                         {"items",
                          {{{"productId", "p0"}, {"productName", kHugeName}, {"quantity", 100}, {"rate", 56343}},
                           {{"productId", "p1"}, {"productName", hindi}, {"quantity", 1}, {"rate", i}}}},
                         {"subtotal", total},
                         {"total", total},
                         {"status", credit ? "unpaid" : "paid"},
                         {"cashPaid", credit ? 0.0 : total},
                         {"partyId", credit ? "c1" : ""},
                         {"partyName", credit ? hindi : ""},
                         {"paymentSwapLogs",
                          {{{"time", today}, {"oldStatus", "paid"}, {"oldCashPaid", total}, {"newStatus", "paid"},
                            {"newUpiPaid", total}}}}});
    }
    // The later records point back at the earlier ones. The sales return names b1 by id and by its
    // number 2 (the index plus one) with the same party c1; the purchase return names pu1 with its
    // invoice number and supplier s1. nextBillNumber is 5 because four bills are numbered 1 to 4.
    // The draft puts two Teas at 15 on slot 1, which makes the one line the Tab roads meet as
    // billItemTile0.
    const BillingJson json = {
        {"products", products},
        {"parties",
         {{{"id", "c1"}, {"name", hindi}, {"phone", "9876543210"}, {"type", "borrower"}},
          {{"id", "s1"}, {"name", kHugeName}, {"phone", "9123456780"}, {"type", "supplier"}}}},
        {"bills", bills},
        {"purchases",
         {{{"id", "pu1"},
           {"date", today},
           {"supplierId", "s1"},
           {"supplierName", kHugeName},
           {"stockLocation", "godown"},
           {"invoiceNumber", "INV-2231"},
           {"paymentMode", "credit"},
           {"items", {{{"productId", "p0"}, {"productName", kHugeName}, {"quantity", 24}, {"rate", 50000}}}}}}},
        {"purchaseReturns",
         {{{"id", "pr1"},
           {"date", today},
           {"originalPurchaseId", "pu1"},
           {"originalInvoiceNumber", "INV-2231"},
           {"supplierId", "s1"},
           {"supplierName", kHugeName},
           {"stockLocation", "godown"},
           {"refundMode", "cash"},
           {"cashRefund", 50000},
           {"note", hindi},
           {"items", {{{"productId", "p0"}, {"productName", kHugeName}, {"quantity", 1}, {"rate", 50000}}}}}}},
        {"salesReturns",
         {{{"id", "sr1"},
           {"date", today},
           {"originalBillId", "b1"},
           {"originalBillNumber", 2},
           {"partyId", "c1"},
           {"partyName", hindi},
           {"items", {{{"productId", "p0"}, {"productName", kHugeName}, {"quantity", 1}, {"rate", 56343}}}},
           {"subtotal", 56343},
           {"total", 56343},
           {"refundMode", "credit_adjustment"},
           {"note", kHugeName}}}},
        {"kotCancelLogs",
         {{{"id", "k1"}, {"time", today}, {"slotNumber", 1}, {"productName", kHugeName}, {"quantity", 2},
           {"generatedQuantity", 1}, {"notGeneratedQuantity", 1}, {"previousQuantity", 3}, {"newQuantity", 1}}}},
        {"productLogs",
         {{{"id", "l1"}, {"time", today}, {"action", "edited"}, {"productId", "p0"}, {"productName", kHugeName},
           {"details", hindi}}}},
        {"drafts",
         {{{"id", "d1"},
           {"slotNumber", 1},
           {"updatedAt", today},
           {"items", {{{"productId", "p2"}, {"productName", "Tea"}, {"quantity", 2}, {"rate", 15}}}}}}},
        {"nextBillNumber", 5},
    };
    return BillingStoreSnapshot::fromJson(json);
}

// Each test opens the shop once through openShop(), changes the bill, the page, the size or the
// appearance, calls settle() so the layout catches up, and only then measures or saves a picture.
// Measuring without settling could read the geometry of the state before.
class DashboardContentTest : public DashboardFixture
{
protected:
    // The store and both preferences are written before the window opens, so the pages are built
    // with the long names in place. Only slot 1 is given a name, the slot that holds the seeded
    // draft.
    BillingDashboardScreen& openShop(const WindowSize& size)
    {
        seed(contentStore());
        EXPECT_TRUE(PreferenceStore::instance()->setString("storeName", kStoreName));
        EXPECT_TRUE(PreferenceStore::instance()->setString(std::string(kSlotNamesPreferenceKey),
                                               encodeSlotNames({{1, kSlotName}})));
        return open(size.width, size.height);
    }

    void settle()
    {
        // This member hides the free function of the same name from the test bodies, so the call
        // below needs its namespace; without it the method would call itself without end.
        waitIdle();
        pelmar_test::settle();
    }

    // The rows of the current bill and the checkout bar, as the user sees
    // them now.
    void checkHome(const std::string& where)
    {
        // Faults are reported without stopping, so one run lists them all for this state. The
        // ASSERTs further down leave only this helper, not the test that called it, so the test
        // goes on to its next size or change, and `where` tells which state failed.
        for (const std::string& fault : layoutFaults(screen_.get()))
            ADD_FAILURE() << where << ": " << fault;
        auto* panel = screen_->findChild<CurrentBillPanel*>();
        ASSERT_NE(panel, nullptr);
        auto* scroll = panel->findChild<QScrollArea*>("currentBillScroll");
        ASSERT_NE(scroll, nullptr);
        // Tiles are measured against the viewport and not the scroll area, because the viewport is
        // the part in which the scrolled content is shown.
        const QRect viewport = scroll->viewport()->rect();
        for (BillItemTile* tile : panel->tiles()) {
            const QRect row(tile->mapTo(scroll->viewport(), QPoint(0, 0)), tile->size());
            // Only the right edge is held to the viewport, with one pixel to spare: in a viewport
            // 400 wide, whose right() is 399, a row may reach 400. Rows further down the list may
            // lie below the visible part, since the user can scroll to them.
            EXPECT_LE(row.right(), viewport.right() + 1) << where << ": " << describeWidget(tile).toStdString();
            for (const char* name : {"billItemAmount", "billItemDecrease", "billItemIncrease"}) {
                auto* part = tile->findChild<QWidget*>(name);
                ASSERT_NE(part, nullptr) << name;
                const QRect placed(part->mapTo(tile, QPoint(0, 0)), part->size());
                // isVisible() stays true for a widget that is clipped or pushed aside, so the
                // geometry is checked too. The part must lie wholly inside its row, and one
                // squeezed to 0 by 0 fails as well, because QRect::contains() is false for a null
                // rectangle.
                EXPECT_TRUE(part->isVisible() && tile->rect().contains(placed))
                    << where << ": " << name << " of " << describeWidget(tile).toStdString() << " at "
                    << placed.x() << "," << placed.y() << " in a row of " << tile->width();
            }
        }
        auto* bar = screen_->findChild<BillingCheckoutBar*>();
        ASSERT_NE(bar, nullptr);
        // The total is looked for in the row of the layout in use now, so figures belonging to the
        // other layout are not measured by mistake.
        const char* figures = bar->currentLayout() == CheckoutBarLayout::Wide ? "checkoutWideFigures"
                                                                               : "checkoutCompactFigures";
        auto* row = bar->findChild<QWidget*>(figures);
        ASSERT_NE(row, nullptr);
        // The total may go by any of three names, but exactly one such label must be in the row:
        // none means the total is missing, two that it is shown twice. The pattern is anchored at
        // both ends so that a longer name beginning the same way does not count.
        const QList<FittedLabel*> totals = row->findChildren<FittedLabel*>(
            QRegularExpression(QStringLiteral("^checkoutFigure_(Total|Payable|Pay)$")));
        ASSERT_EQ(totals.size(), 1) << where;
        const FittedLabel* total = totals.front();
        EXPECT_TRUE(total->isVisible() && total->showsWholeText())
            << where << ": the checkout total \"" << total->text().toStdString() << "\" is cut in "
            << total->width();
        // A label can show its whole text and still sit in a row that has been pushed past the
        // window's edge, so its place is checked against the window as well.
        const QRect placed(total->mapTo(screen_.get(), QPoint(0, 0)), total->size());
        EXPECT_TRUE(screen_->rect().contains(placed)) << where << ": the checkout total is outside the window";
        if (bar->currentLayout() == CheckoutBarLayout::Wide) {
            // The summary and the discount box take the room of the window
            // they are in now.
            const bool wider = screen_->width() >= 1480;
            auto* discount = bar->findChild<QWidget*>("desktopDiscountBox");
            ASSERT_NE(discount, nullptr);
            EXPECT_EQ(discount->width(), wider ? 250 : 220) << where;
            EXPECT_GE(row->width(), wider ? 470 : 390) << where;
        }
    }

    // The dashboard, or a window it opened.
    void saveShot(const QString& name, QWidget* shown = nullptr)
    {
        // An unset or empty variable means no pictures. The folder is made if it is missing, and a
        // picture that cannot be saved does not fail the test. Both markers are filled by one
        // arg() call, so a folder name that itself contains %2 is left as it is.
        const QString shots = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        (shown ? shown : screen_.get())->grab().save(QStringLiteral("%1/content-%2.png").arg(shots, name));
    }
};

// The bill is built up in steps and checked after each, so a failure names the change that broke
// the layout. The steps add to one another: the long name, the Devanagari name and the discount
// with the tip are all on the bill when the window sizes are gone through.
TEST_F(DashboardContentTest, BillRowsAndTheCheckoutTotalStayWholeWhileTheBillGrows)
{
    BillingDashboardScreen& screen = openShop(kSizes[2]);
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        const std::string look = light ? " light" : " dark";
        // The light pass ends at the last size of the list, so the dark pass has to return to the
        // starting size before its first check.
        screen.resize(kSizes[2].width, kSizes[2].height);
        screen.selectBottomIndex(0);
        settle();
        checkHome("opened" + look);

        screen.addItemToSelectedSlot(BillItem({.productId = "p0", .productName = kHugeName, .quantity = 100,
                                               .rate = 56343}),
                                     "manual");
        settle();
        checkHome("a 5,000-character name" + look);

        screen.addItemToSelectedSlot(
            BillItem({.productId = "p1", .productName = devanagariName(), .quantity = 1, .rate = 1250}), "manual");
        settle();
        checkHome("200 Devanagari characters" + look);

        // The tip is written straight into the draft, and the discount goes through the screen
        // after it, so the update that follows already finds the tip. The lines come to 30 +
        // 5634300 + 1250 = 5635580; ten percent is 563558, which leaves 5072022 before the tip,
        // still seven digits.
        screen.draftFor(1).waiterTip = 12500;
        screen.updateSelectedSlotDiscount("percent", 10);
        settle();
        checkHome("a seven-digit total, 10 % off, with a tip" + look);

        for (const WindowSize& size : kSizes) {
            screen.resize(size.width, size.height);
            settle();
            checkHome(std::string(size.name) + look);
            saveShot(QStringLiteral("%1-%2").arg(QString::fromLatin1(size.name), light ? "light" : "dark"));
        }
        // Back to an empty bill for the other appearance.
        while (!screen.draftFor(1).items.empty())
            screen.changeSelectedSlotItemQuantity(0, -1000);
        // The lines are gone by now, since -1000 is more than any quantity on this bill. With the
        // tip and discount cleared too, two Teas at 15 restore the seeded draft, so the dark pass
        // starts from the same bill as the light one.
        screen.draftFor(1).waiterTip = 0;
        screen.updateSelectedSlotDiscount("amount", 0);
        screen.addItemToSelectedSlot(BillItem({.productId = "p2", .productName = "Tea", .quantity = 2, .rate = 15}),
                                     "manual");
        settle();
    }
}

TEST_F(DashboardContentTest, EveryPageKeepsLongNamesInsideItsRows)
{
    BillingDashboardScreen& screen = openShop(kSizes[0]);
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        for (const WindowSize& size : kSizes) {
            screen.resize(size.width, size.height);
            // The last page stays selected when the size changes, so that page is resized while it
            // is shown and the others are selected after the window already has its new size.
            for (int page = 0; page < BillingDashboardScreen::kPageCount; ++page) {
                screen.selectBottomIndex(page);
                settle();
                const std::string where = std::string(size.name) + (light ? " light" : " dark") + " page "
                                          + std::to_string(page);
                for (const std::string& fault : layoutFaults(&screen))
                    ADD_FAILURE() << where << ": " << fault;
                saveShot(QStringLiteral("%1-%2-page%3")
                             .arg(QString::fromLatin1(size.name), light ? "light" : "dark")
                             .arg(page));
            }
        }
    }
}

// The keyboard's way through the billing home: from the item entry to the
// bill's lines (one stop), the discount and on through the bar's buttons as
// they read, then the slots (one stop, the selected slot's tile), then the
// entry card's smaller tools; every stop in sight and outlined, and round
// the page back to the entry.
struct TabRoad
{
    WindowSize size;
    // Object names in the order Tab must reach them, the product field itself left out. The list
    // is compared with the beginning of what was visited, so stops after its last name are
    // allowed, though they must be visible and outlined as well.
    std::vector<QString> fromProductField;
};

// The two layouts do not read in the same order: the wide bar has Estimate after Print, the
// compact one before Paid, and only the wide entry card has a quantity field as its first stop. A
// control added to the page needs its place in both lists.
const TabRoad kTabRoads[] = {
    {kSizes[2],
     {"entryQuantityField", "rateField", "entryAddButton", "billItemTile0", "discountField", "discountAmountChip",
      "discountPercentChip", "checkoutPaidButton", "checkoutCreditButton", "checkoutCollectButton",
      "checkoutPrintButton", "checkoutEstimateButton", "homeShiftButton", "homeMergeButton", "desktopSlotTile_1",
      "posGridButton", "toolsToggleButton", "cameraScannerButton", "entryCategoryFilter", "scanModeHelpButton",
      "scanModeSwitch", "entryQuantityDecrease", "entryQuantityIncrease"}},
    {kSizes[0],
     {"rateField", "entryAddButton", "billItemTile0", "compactDiscountField", "compactAmountChip",
      "compactPercentChip", "compactEstimateButton", "compactPaidButton", "compactCreditButton",
      "compactCollectButton", "compactPrintButton", "compactShiftButton", "compactMergeButton", "slotTile_1",
      "posGridButton", "toolsToggleButton", "cameraScannerButton", "entryCategoryFilter", "scanModeHelpButton",
      "scanModeSwitch", "entryCompactDecrease", "entryCompactIncrease"}},
};

TEST_F(DashboardContentTest, TabVisitsOnlyWhatCanBeSeenAndOutlinesIt)
{
    BillingDashboardScreen& screen = openShop(kTabRoads[0].size);
    screen.activateWindow();
    // Focus and key presses depend on the window being active; until then
    // QApplication::focusWidget() can be null and there would be nothing to send Tab to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, pelmar_test::kHangLimitMs));
    auto* home = screen.findChild<BillingHomePage*>();
    ASSERT_NE(home, nullptr);
    QLineEdit* product = home->entryCard()->productField();
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        for (const TabRoad& road : kTabRoads) {
            screen.resize(road.size.width, road.size.height);
            settle();
            // Each road starts from the product field, wherever the previous one ended. The
            // pointer was taken once before the loops, so the test relies on the same field living
            // on through resizing and the change of theme.
            product->setFocus(Qt::MouseFocusReason);
            const std::string where = std::string(road.size.name) + (light ? " light" : " dark");
            std::vector<QString> visited;
            // The limit stops a road that never comes back to the product field; the roads list 23
            // and 22 stops, so 60 presses leave ample room. If the loop runs out, the check after
            // it fails because the focus is somewhere else.
            for (int press = 0; press < 60; ++press) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget* stop = QApplication::focusWidget();
                ASSERT_NE(stop, nullptr) << where;
                if (stop == product)
                    break;
                visited.push_back(stop->objectName());
                const std::string name = describeWidget(stop).toStdString();
                const QRect placed(stop->mapTo(&screen, QPoint(0, 0)), stop->size());
                EXPECT_TRUE(stop->isVisible() && !stop->size().isEmpty() && screen.rect().contains(placed))
                    << where << ": Tab stops on " << name << ", which cannot be seen";
                const QWidget* ring = app_main::shownFocusRing();
                ASSERT_NE(ring, nullptr) << where << ": nothing outlines " << name;
                // The ring must share the stop's parent, because the next check compares their
                // geometries directly and that makes sense only in the same coordinates.
                EXPECT_EQ(ring->parentWidget(), stop->parentWidget()) << where << ": " << name;
                // The ring may run up to one pixel inside the control's edge: for a stop at 10,10
                // of 100 by 30 it must enclose 11,11 of 98 by 28. It must also fit inside the
                // parent, which would otherwise clip part of it.
                EXPECT_TRUE(ring->isVisible() && ring->geometry().contains(stop->geometry().adjusted(1, 1, -1, -1))
                            && stop->parentWidget()->rect().contains(ring->geometry()))
                    << where << ": the ring round " << name << " is out of sight";
            }
            EXPECT_EQ(QApplication::focusWidget(), product) << where << ": Tab comes round to the item entry";
            // The count is asserted first, because the comparison below steps that many places
            // into `visited` and would run past its end if Tab had made fewer stops.
            ASSERT_GE(visited.size(), road.fromProductField.size()) << where;
            EXPECT_EQ(std::vector<QString>(visited.begin(), visited.begin() + road.fromProductField.size()),
                      road.fromProductField)
                << where << ": " << QStringList(visited.begin(), visited.end()).join(u' ').toStdString();
        }
    }
}

// The ring is drawn where the user looks: around a checkout button, in a
// colour far from both the bar and the button.
TEST_F(DashboardContentTest, AFocusedCheckoutButtonIsOutlined)
{
    BillingDashboardScreen& screen = openShop(kSizes[2]);
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, pelmar_test::kHangLimitMs));
    auto* home = screen.findChild<BillingHomePage*>();
    ASSERT_NE(home, nullptr);
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        settle();
        for (const char* name : {"checkoutPaidButton", "checkoutCreditButton", "homeMergeButton"}) {
            auto* button = screen.findChild<QAbstractButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            // The parent is grabbed, not the button, because the ring is a sibling of the control
            // it outlines and would be absent from a picture of the button. The 4 pixels added on
            // each side take in a ring drawn outside the edge.
            QWidget* band = button->parentWidget();
            const QRect around = button->geometry().adjusted(-4, -4, 4, 4);
            // The keys rest on the product field for the first picture, so that the focus is what
            // differs between the two. This also gives each button the same starting point for
            // Tab.
            home->entryCard()->productField()->setFocus(Qt::MouseFocusReason);
            settle();
            const QImage before = band->grab(around).toImage();
            // Twenty presses are enough on this window's road, where Paid is the 8th stop after
            // the product field, Credit the 9th and Merge the 14th.
            for (int press = 0; press < 20 && !button->hasFocus(); ++press)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
            ASSERT_TRUE(button->hasFocus()) << name;
            saveShot(QStringLiteral("focus-%1-%2").arg(QString::fromLatin1(name), light ? "light" : "dark"));
            const QImage after = band->grab(around).toImage();
            ASSERT_EQ(before.size(), after.size());
            // Pixels of the outline: changed, and far from what they were.
            int outlined = 0;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x) {
                    const QColor was = before.pixelColor(x, y);
                    const QColor now = after.pixelColor(x, y);
                    // The distance is the sum of the three channel differences, from 0 to 765.
                    // White turning to a grey of 180 gives 225 and counts; white to a grey of 200
                    // gives 165 and does not. A button of 120 by 40 needs 320 such pixels to pass.
                    const int distance = std::abs(was.red() - now.red()) + std::abs(was.green() - now.green())
                                         + std::abs(was.blue() - now.blue());
                    if (distance > 200)
                        ++outlined;
                }
            // At least a 1-pixel line all the way round.
            EXPECT_GE(outlined, 2 * (button->width() + button->height()))
                << (light ? "light " : "dark ") << name << ": the focused button shows no clear outline";
        }
    }
}

// The pages that list parties, logs and tokens, opened from the dashboard
// above it, with the same names.
TEST_F(DashboardContentTest, ListPagesKeepLongNamesInsideTheirRows)
{
    const std::string hindi = devanagariName();
    const std::vector<TokenItem> items{TokenItem(kHugeName, 3, 5634300), TokenItem(hindi, 1, 80)};
    TokenStoreService::save({{std::make_shared<TokenEntry>(items, "Billing", BillingDateTime::now(), "T1")}, {}});
    BillingDashboardScreen& screen = openShop(kSizes[2]);
    struct ListPage
    {
        const char* name;
        std::function<void()> open;
    };
    // Returns the click to be made later, when the page's turn comes. The inner function does not
    // capture the test object, so it calls the free settle() by its full name. If the card is
    // missing, the ASSERT leaves just this function, and the wait for the window then ends the
    // test.
    const auto clickCard = [&screen](int page, const char* card) {
        return [&screen, page, card] {
            screen.selectBottomIndex(page);
            pelmar_test::settle();
            auto* tile = screen.findChild<QWidget*>(card);
            ASSERT_NE(tile, nullptr) << card;
            QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, tile->height() / 2));
        };
    };
    // The first two entries open windows of the same object name, told apart only by the argument,
    // so one must be closed before the next is looked up.
    const ListPage pages[] = {
        {"partyListScreen", [&screen] { screen.openPartyList("borrower"); }},
        {"partyListScreen", [&screen] { screen.openPartyList("supplier"); }},
        {"billSwapLogScreen", clickCard(5, "billSwapLogCard")},
        {"salesReturnLogScreen", clickCard(5, "salesReturnLogCard")},
        {"purchaseReturnLogScreen", clickCard(5, "purchaseReturnLogCard")},
        {"productLogScreen", clickCard(5, "productLogCard")},
        {"kotCancelLogScreen", clickCard(5, "kotCancelLogCard")},
        {"tokenPage", clickCard(6, "tokenHistoryCard")},
    };
    for (const ListPage& page : pages) {
        // Opened in each appearance, as a shop sees it: the log pages take
        // their colours when they open.
        for (const bool light : {true, false}) {
            AppearanceService::instance().setLightMode(light);
            app_main::applyPelmarTheme(light);
            page.open();
            settle();
            QWidget* shown = nullptr;
            const QString name = QString::fromLatin1(page.name);
            // The condition stores the window it finds, so `shown` holds the result of the last
            // look once the wait succeeds; a timeout leaves it null and the test stops here.
            ASSERT_TRUE(pelmar_test::waitUntil([&] { return (shown = visibleTopLevel(name)) != nullptr; }))
                << page.name << " does not open";
            for (const WindowSize& size : kSizes) {
                shown->resize(size.width, size.height);
                QTest::qWait(20);
                const std::string where = std::string(page.name) + " " + size.name + (light ? " light" : " dark");
                for (const std::string& fault : layoutFaults(shown))
                    ADD_FAILURE() << where << ": " << fault;
                saveShot(QStringLiteral("%1-%2-%3").arg(name, QString::fromLatin1(size.name), light ? "light" : "dark"),
                         shown);
            }
            // The next round may look for a window of the same name, so this one is closed first,
            // and the short wait lets the event loop finish with it.
            shown->close();
            QTest::qWait(20);
        }
    }
}

} // namespace

} // namespace dashboard_content_test
