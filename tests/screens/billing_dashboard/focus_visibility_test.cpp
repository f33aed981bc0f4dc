// Where the keyboard is: while the keys are in use, the control that has the
// focus always shows its ring, wherever the focus came from (a dialog opened
// by a key, a dialog that closed, a list or menu opened by a key).

#include "components/guide_overlay.h"
#include "components/navigation/app_navigator.h"
#include "components/theme/app_theme.h"
#include "components/theme/focus_ring.h"
#include "main/mode_chooser_screen.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/returns/settlement_mode_dialogs.h"
#include "screens/token/daily_summary_screen.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/recording_print_service.h"
#include "support/recording_token_printer.h"
#include "support/shop_dialogs.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace focus_visibility_test {

using namespace pelmar_test;

namespace {


// The ring stands round the control: shown, beside it in its parent, and
// enclosing it.
::testing::AssertionResult ringRound(const QWidget* control)
{
    // Null is accepted so that callers can pass QApplication::focusWidget() directly and get a
    // readable failure when nothing has the focus.
    if (!control)
        return ::testing::AssertionFailure() << "no control has the focus";
    const QWidget* ring = app_main::shownFocusRing();
    if (!ring || !ring->isVisible())
        return ::testing::AssertionFailure() << "no ring shows round " << control->objectName().toStdString();
    // Both rectangles are relative to a parent, so they can be compared only when the parent is
    // the same. The control is shrunk by one pixel on each side, which lets the ring overlap its
    // outermost pixels: for a control at 10,10 of 100 x 30 the ring must contain 11,11 of 98 x 28.
    if (ring->parentWidget() != control->parentWidget()
        || !ring->geometry().contains(control->geometry().adjusted(1, 1, -1, -1)))
        return ::testing::AssertionFailure() << "the ring stands elsewhere than round "
                                             << control->objectName().toStdString();
    return ::testing::AssertionSuccess();
}

// Runs the dashboard with a recording print service in place of the Windows one, so that bills
// saved from the keyboard do not reach a printer. openCounter() gives most tests their starting
// point.
class FocusVisibilityTest : public DashboardFixture
{
protected:
    // The base prepares its part first; the recorder is then installed before any test body can
    // open a screen.
    void SetUp() override
    {
        DashboardFixture::SetUp();
        printer_ = std::make_shared<RecordingPrintService>();
        WindowsPrintService::setInstance(printer_);
        app_main::applyPelmarTheme(false);
    }

    // The base is taken down while the recorder is still installed, so whatever the base still
    // runs at its end meets the recorder. Only then is the instance cleared.
    void TearDown() override
    {
        DashboardFixture::TearDown();
        WindowsPrintService::setInstance(nullptr);
    }

    // The dashboard in front, slot 1 holding a bill, the focus in the
    // product field.
    BillingDashboardScreen& openCounter()
    {
        // A draft for slot 1 with two teas at 20 gives the counter a bill of 40, so that F9 has
        // something to save.
        BillingJson drafts = BillingJson::array();
        drafts.push_back({{"id", "d1"},
                          {"slotNumber", 1},
                          {"updatedAt", BillingDateTime::now().toIsoString()},
                          {"items",
                           {{{"productId", "p1"},
                             {"productName", "Masala Tea"},
                             {"category", "Tea"},
                             {"quantity", 2},
                             {"rate", 20}}}}});
        // The product has the same id as the draft's item and 40 in stock, so the line refers to a
        // product the store knows.
        seed(BillingStoreSnapshot::fromJson(
            {{"products", {{{"id", "p1"}, {"name", "Masala Tea"}, {"salePrice", 20}, {"counterStock", 40}}}},
             {"drafts", drafts}}));
        BillingDashboardScreen& screen = open(1366, 737);
        screen.selectSlot(1);
        waitIdle();
        screen.activateWindow();
        // The checks here are EXPECT because ASSERT works only in functions that return void. A
        // failure therefore does not stop the caller, and most tests assert product_ themselves
        // before using it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&screen, pelmar_test::kHangLimitMs));
        product_ = screen.findChild<QLineEdit*>("productField");
        EXPECT_NE(product_, nullptr);
        if (product_)
            product_->setFocus();
        return screen;
    }

    std::shared_ptr<RecordingPrintService> printer_;
    // A QPointer turns null when the field is destroyed, so it does not dangle once the screen is
    // gone.
    QPointer<QLineEdit> product_;
};

// Runs `look` on the active modal dialog named `name` once it has settled.
void whenActive(const char* name, std::function<void(QDialog&)> look)
{
    // `look` is moved into the handler, which runs after this function has returned; a reference
    // to the parameter would dangle by then.
    whenShown(QString::fromLatin1(name), [look = std::move(look)](QWidget* shown) {
        auto* dialog = qobject_cast<QDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        dialog->activateWindow();
        // Activation arrives from the window system some time after the request. Waiting until the
        // dialog is active and also holds the focus keeps `look` from reading the focus of the
        // window behind it.
        EXPECT_TRUE(pelmar_test::waitUntil([dialog] {
                return QApplication::activeWindow() == dialog && dialog->isAncestorOf(QApplication::focusWidget());
            }));
        pelmar_test::settle();
        look(*dialog);
    });
}

// Both handlers are armed before F9, because the second dialog opens out of the answer to the
// first. The payment question is answered by Enter and the confirmation is rejected, so the walk
// ends without a saved bill and the focus has to find its way back to the product field.
TEST_F(FocusVisibilityTest, TheRingShowsRoundTheFocusedButtonOfSavePaidBillOpenedByF9AndEnterAndRoundTheFieldAfter)
{
    BillingDashboardScreen& screen = openCounter();
    ASSERT_NE(product_, nullptr);
    bool looked = false;
    // Return goes to whatever has the focus, as it would for a person at the counter, so this step
    // also depends on the payment question opening with a button in focus.
    whenActive("paidPaymentModeDialog",
               [](QDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
    whenActive("saveBillConfirmDialog", [&](QDialog& dialog) {
        looked = true;
        QWidget* focused = QApplication::focusWidget();
        EXPECT_NE(qobject_cast<QAbstractButton*>(focused), nullptr) << "the focus is on a button";
        EXPECT_TRUE(ringRound(focused));
        dialog.reject();
    });
    QTest::keyClick(product_, Qt::Key_F9);
    // `looked` alone is not enough: it is set while the confirmation is still open. The focus can
    // return to the field only after that dialog is gone.
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return looked && !visibleTopLevel("saveBillConfirmDialog"); }));
    // The system hands the window back its activation as its dialog closes.
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, pelmar_test::kHangLimitMs));
    pelmar_test::settle();
    EXPECT_EQ(QApplication::focusWidget(), product_.data()) << "the focus goes back where F9 was pressed";
    EXPECT_TRUE(ringRound(QApplication::focusWidget()));
}

// A page opened by Ctrl and its digit takes the keys on its own first
// control: they never fall back to the app bar's Back, one Enter from
// leaving the counter.
TEST_F(FocusVisibilityTest, APageOpenedByItsShortcutTakesTheKeysOnItsFirstControl)
{
    BillingDashboardScreen& screen = openCounter();
    ASSERT_NE(product_, nullptr);
    // The digits count pages from 1 and bottomIndex() from 0, so Ctrl+4 must lead to index 3.
    QTest::keyClick(product_, Qt::Key_4, Qt::ControlModifier);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen.bottomIndex() == 3; }));
    pelmar_test::settle();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    auto* page = screen.findChild<QWidget*>("productsSection");
    ASSERT_NE(page, nullptr);
    // The ring alone would not prove the point, since it could stand just as well round a control
    // of the app bar; the focus must lie inside the page.
    EXPECT_TRUE(page->isAncestorOf(focused)) << "the keys are on " << focused->objectName().toStdString();
    EXPECT_TRUE(ringRound(focused));
}

TEST_F(FocusVisibilityTest, RefundModeAfterAReturnSavedByEnterShowsTheRingRoundItsFocus)
{
    // A paid bill of 4 x 20 = 80, all in cash, which leaves four units that can be returned.
    BillingJson bill = {{"id", "b7"},
                        {"billNumber", 7},
                        {"status", "paid"},
                        {"createdAt", BillingDateTime::now().toIsoString()},
                        {"items", {{{"productId", "p1"}, {"productName", "Masala Tea"}, {"quantity", 4}, {"rate", 20}}}},
                        {"subtotal", 80},
                        {"total", 80},
                        {"cashPaid", 80}};
    seed(BillingStoreSnapshot::fromJson(
        {{"products", {{{"id", "p1"}, {"name", "Masala Tea"}, {"salePrice", 20}, {"counterStock", 40}}}},
         {"bills", {bill}}}));
    BillingDashboardScreen& screen = open(1366, 737);
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, pelmar_test::kHangLimitMs));
    bool looked = false;
    // Space on the increase button makes the return one unit, so there is something to submit.
    // Return on the submit button then makes a key press the last input before the refund question
    // opens, which is the situation under test.
    whenActive("salesReturnDialog", [](QDialog& dialog) {
        auto* more = dialog.findChild<QAbstractButton*>("salesReturnIncreaseButton");
        ASSERT_NE(more, nullptr);
        more->setFocus(Qt::TabFocusReason);
        QTest::keyClick(more, Qt::Key_Space);
        auto* save = dialog.findChild<QAbstractButton*>("salesReturnSubmitButton");
        ASSERT_NE(save, nullptr);
        save->setFocus(Qt::TabFocusReason);
        QTest::keyClick(save, Qt::Key_Return);
    });
    whenActive("salesReturnRefundModeDialog", [&](QDialog& dialog) {
        looked = true;
        QWidget* focused = QApplication::focusWidget();
        EXPECT_NE(qobject_cast<QAbstractButton*>(focused), nullptr);
        EXPECT_TRUE(ringRound(focused));
        dialog.reject();
    });
    // The bill is copied out of the store, so it stays the same whatever happens to the store's
    // records during the return.
    const BillingBill stored = *(*screen.store().bills)[0];
    QFuture<bool> saved = screen.openSalesReturn(stored);
    // Rejecting the refund question must still finish the future. Its value is not checked; the
    // test is about the focus and the ring.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return saved.isFinished(); }));
    EXPECT_TRUE(looked);
}

TEST_F(FocusVisibilityTest, RefundModeOpensWithItsFocusOnAButtonInItsRing)
{
    BillingDashboardScreen& screen = openCounter();
    // The dialog is opened below by a direct call, without any key. A lone Shift counts as
    // keyboard use, yet it types nothing and does not move the focus.
    QTest::keyClick(product_, Qt::Key_Shift);
    for (const bool unpaid : {false, true}) {
        bool looked = false;
        whenActive("salesReturnRefundModeDialog", [&](QDialog& dialog) {
            looked = true;
            QWidget* focused = QApplication::focusWidget();
            EXPECT_NE(qobject_cast<QAbstractButton*>(focused), nullptr)
                << "the focus is on " << (focused ? focused->metaObject()->className() : "nothing");
            EXPECT_TRUE(ringRound(focused)) << unpaid;
            dialog.reject();
        });
        // The call returns only after the handler has rejected the dialog, so `looked` can be read
        // at once, and the next pass starts with none open.
        billing_returns::showSalesReturnRefundModeDialog(&screen, 1250, unpaid);
        EXPECT_TRUE(looked);
    }
}

// --- Lists and menus opened by keys -----------------------------------------------

// The colour a row of the popup shows at its end, clear of its text.
QColor rowBackground(QAbstractItemView& view, int row)
{
    // The whole popup window is grabbed, so the colour is the one finally painted there, with the
    // styles of the view and its container applied.
    QWidget* popup = view.window();
    const QImage image = popup->grab().toImage();
    const QRect place = view.visualRect(view.model()->index(row, 0));
    // The point lies 4 pixels in from the right edge at the row's mid height. visualRect() is in
    // viewport coordinates and the image in the popup's, hence the mapping.
    const QPoint at = view.viewport()->mapTo(popup, QPoint(view.viewport()->width() - 4, place.center().y()));
    return image.pixelColor(at);
}

// The straight-line distance between two colours in RGB, rounded. Black and white are 442 apart.
// Two greys that differ by 17 in each channel are 29 apart and so fall short of kLitDistance; a
// difference of 18 gives 31 and passes.
int distance(const QColor& a, const QColor& b)
{
    const int red = a.red() - b.red();
    const int green = a.green() - b.green();
    const int blue = a.blue() - b.blue();
    return int(std::lround(std::sqrt(double(red * red + green * green + blue * blue))));
}

// Plainly lit: a row no one can miss at a counter stands this far from the
// others' colour.
constexpr int kLitDistance = 30;

// The popup of `combo` opened by Alt+Down lights the current entry, and Down
// lights the next; a fault is told in words.
std::vector<std::string> popupFaults(QComboBox& combo, const std::string& where)
{
    // Faults are returned as texts, so the caller can report them without a fatal failure and
    // still close its dialog or page.
    std::vector<std::string> faults;
    const auto fault = [&](const std::string& text) { faults.push_back(where + ": " + text); };
    combo.window()->activateWindow();
    if (!QTest::qWaitForWindowActive(combo.window(), pelmar_test::kHangLimitMs))
        fault("the window never came to the front");
    // Entry 1 is chosen so that the light is tested away from the top of the list, where a popup
    // that ignored the current entry might start. The Down further on then needs an entry 2, so
    // the combo must have at least three.
    combo.setCurrentIndex(1);
    combo.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&combo, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView& view = *combo.view();
    // The view sits inside a popup window of its own, and that window's visibility tells whether
    // the list is open. If it is not, there is nothing to grab, so the function returns early.
    if (!pelmar_test::waitUntil([&] { return view.window()->isVisible(); })) {
        fault("Alt+Down opens no list");
        return faults;
    }
    pelmar_test::settle();
    // Checks two things that can differ: which entry the view holds as current, and whether that
    // entry looks different on the screen.
    const auto litRowIs = [&](int row, const char* when) {
        if (view.currentIndex().row() != row)
            fault(std::string(when) + ": the list's current entry is " + std::to_string(view.currentIndex().row()));
        const QColor lit = rowBackground(view, row);
        // Only the first four entries are compared. For row 1 in a longer list those are 0, 2 and
        // 3; a short list stops at its own count.
        for (int other = 0; other < std::min(combo.count(), 4); ++other) {
            if (other == row)
                continue;
            const QColor plain = rowBackground(view, other);
            if (distance(lit, plain) < kLitDistance)
                fault(std::string(when) + ": entry " + std::to_string(row) + " (" + lit.name().toStdString()
                      + ") is not lit beside entry " + std::to_string(other) + " (" + plain.name().toStdString()
                      + ")");
        }
    };
    litRowIs(1, "as it opens");
    // The key goes to the view and not to the combo, because the open list is what takes the
    // arrows.
    QTest::keyClick(&view, Qt::Key_Down);
    pelmar_test::settle();
    litRowIs(2, "after Down");
    // The popup is closed here so that it does not stand in the way when the caller closes the
    // dialog or opens the next list.
    combo.hidePopup();
    pelmar_test::settle();
    return faults;
}

// Two drop-downs are tried in each appearance, one in a dialog and one on a page with its own
// styling, since a page's style can override what the theme gives to lists.
TEST_F(FocusVisibilityTest, AListOpenedByKeysLightsItsCurrentEntryAndTheArrowsMoveTheLight)
{
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        const std::string appearance = light ? "light" : "dark";

        // A form of the dashboard's dialogs.
        const DialogCase* expense = nullptr;
        // The case is looked up by name, so the test does not depend on the order of
        // dialogCases(). The names are C strings, hence the std::string: a bare == would compare
        // pointers.
        for (const DialogCase& dialogCase : dialogCases())
            if (std::string(dialogCase.name) == "Expense")
                expense = &dialogCase;
        ASSERT_NE(expense, nullptr);
        ShopWindow window(screenFor(kShopScreens[2]));
        window.show();
        bool looked = false;
        whenShown(QString::fromLatin1(expense->objectName), [&](QWidget* dialog) {
            looked = true;
            auto* combo = dialog->findChild<QComboBox*>("expenseCategoryCombo");
            ASSERT_NE(combo, nullptr);
            for (const std::string& fault : popupFaults(*combo, appearance + " expense category"))
                ADD_FAILURE() << fault;
            static_cast<QDialog*>(dialog)->reject();
        });
        expense->open(&window);
        EXPECT_TRUE(looked);

        // A page's own drop-down, styled by its page.
        std::vector<std::shared_ptr<TokenEntry>> entries;
        // popupFaults selects entry 1 and steps on to entry 2, so the scope list has to offer at
        // least three. The tokens are spread over four days, 1 to 4 January 2025.
        for (int day = 1; day <= 4; ++day) {
            const BillingDateTime time = BillingDateTime::local(2025, 1, day, 10);
            entries.push_back(std::make_shared<TokenEntry>(std::vector<TokenItem>{TokenItem("Tea", 1, 15)},
                                                           "Token OFF", time, TokenEntry::buildTokenId(time)));
        }
        auto printer = std::make_shared<RecordingTokenPrinter>();
        DailySummaryScreen summary(entries, printer, {});
        summary.resize(1024, 700);
        summary.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&summary, pelmar_test::kHangLimitMs));
        // Looked up by type alone, so this is the first combo box found on the page. A second one
        // added to the page could be picked instead.
        auto* scope = summary.findChild<QComboBox*>();
        ASSERT_NE(scope, nullptr);
        for (const std::string& fault : popupFaults(*scope, appearance + " summary scope"))
            ADD_FAILURE() << fault;
    }
}

// Runs `look` on the menu once it has opened, then closes it.
void whenMenuOpens(QMenu* menu, std::function<void()> look)
{
    // The menu is closed here and not in `look`: a failed ASSERT returns only from `look`, so
    // close() still runs and the menu does not stay open.
    whenMenuShows(menu, [look = std::move(look)](QMenu* shown) {
        look();
        shown->close();
    });
}

// Each button is opened by Enter, by Space and by the mouse in turn, and each opening waits for
// the menu to be gone again before the next begins.
TEST_F(FocusVisibilityTest, AMenuOpenedByEnterOrSpaceLightsAnEntryAndAClickLightsNone)
{
    BillingDashboardScreen& screen = openCounter();
    struct MenuCase
    {
        const char* button;
        const char* menu;
        const char* lit;
    };
    // The tools start at their first entry; the page menu at the open page.
    const MenuCase cases[] = {{"toolsButton", "toolsMenu", "toolsAppearanceAction"},
                              {"pageMenuButton", "pageMenu", "pageMenuAction0"}};
    for (const MenuCase& menuCase : cases) {
        auto* button = screen.findChild<QToolButton*>(menuCase.button);
        auto* menu = screen.findChild<QMenu*>(menuCase.menu);
        ASSERT_TRUE(button && menu) << menuCase.button;
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            SCOPED_TRACE(std::string(menuCase.button) + (key == Qt::Key_Return ? " Enter" : " Space"));
            screen.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, pelmar_test::kHangLimitMs));
            // The focus is set afresh for each key, since the menu that has just closed may have
            // left it elsewhere.
            button->setFocus(Qt::TabFocusReason);
            bool looked = false;
            whenMenuOpens(menu, [&] {
                looked = true;
                // Qt's own record of the lit entry comes first, and the assert also protects the
                // name and geometry reads below from a null action.
                QAction* active = menu->activeAction();
                ASSERT_NE(active, nullptr) << "no entry is lit";
                EXPECT_EQ(active->objectName().toStdString(), menuCase.lit);
                const QImage image = menu->grab().toImage();
                const QRect lit = menu->actionGeometry(active);
                QRect plain;
                // Any other entry will do for the comparison; the loop keeps the last that is not
                // a separator, because a separator has no entry background to compare with.
                for (QAction* other : menu->actions())
                    if (other != active && !other->isSeparator())
                        plain = menu->actionGeometry(other);
                // Both samples are taken at the same x, 6 pixels in from the lit entry's right
                // edge, so they differ only in the row they lie on.
                const int x = lit.right() - 6;
                EXPECT_GE(distance(image.pixelColor(x, lit.center().y()), image.pixelColor(x, plain.center().y())),
                          kLitDistance)
                    << "the lit entry looks like the others";
            });
            QTest::keyClick(button, key);
            EXPECT_TRUE(pelmar_test::waitUntil([&] { return looked && !menu->isVisible(); }));
        }
        // The pointer opens it with nothing lit.
        bool clicked = false;
        whenMenuOpens(menu, [&] {
            clicked = true;
            EXPECT_EQ(menu->activeAction(), nullptr);
        });
        // A key press came before this click, so the test also shows that the menu does not go on
        // lighting entries from earlier keyboard use.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return clicked && !menu->isVisible(); }));
    }
}

// --- Rings on surfaces of their own colours --------------------------------------

double luminance(const QColor& color)
{
    // Turns a stored 0..255 channel into linear light, which is what the weights below apply to.
    // Black gives a luminance of 0, and white gives 1 because the three weights add up to 1.
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double one = luminance(a) + 0.05;
    const double other = luminance(b) + 0.05;
    return std::max(one, other) / std::min(one, other);
}

// The ring round the focused control, against what lies just outside it, in
// the window's own pixels: a ring seen at a glance stands 3:1 from it.
::testing::AssertionResult ringStandsOut(QWidget& window)
{
    const QWidget* ring = app_main::shownFocusRing();
    if (!ring)
        return ::testing::AssertionFailure() << "no ring shows";
    const QImage image = window.grab().toImage();
    // mapTo() needs `window` to be an ancestor of the ring, so the caller must pass the window
    // that holds the focused control.
    const QRect place(ring->mapTo(&window, QPoint(0, 0)), ring->size());
    const int y = place.center().y();
    // The ring is sampled one pixel inside its left edge and its surroundings three pixels outside
    // it, both at mid height, clear of the corners. The control must therefore stand at least that
    // far from the window's left edge.
    const QColor drawn = image.pixelColor(place.left() + 1, y);
    const QColor beside = image.pixelColor(place.left() - 3, y);
    const double ratio = contrast(drawn, beside);
    if (ratio < 3.0)
        return ::testing::AssertionFailure() << "the ring (" << drawn.name().toStdString() << ") stands "
                                             << ratio << ":1 from " << beside.name().toStdString();
    return ::testing::AssertionSuccess();
}

// Neither surface follows the appearance, so a ring colour that suits the theme could vanish on
// one of them. That is why the pixels are measured in light and in dark, and not just the ring's
// presence.
TEST_F(FocusVisibilityTest, TheRingShowsOnTheDarkChooserAndOnTheWhiteGuideCardInEitherAppearance)
{
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);

        AppNavigator navigator;
        navigator.resize(1024, 697);
        auto* chooser = new StartupScreen;
        navigator.push(chooser);
        navigator.show();
        navigator.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator, pelmar_test::kHangLimitMs));
        auto* card = chooser->findChild<QWidget*>("tokenModeCard");
        ASSERT_NE(card, nullptr);
        card->setFocus(Qt::TabFocusReason);
        // Tab and Backtab leave the card and come back to it, so the ring is brought up by real
        // key presses and not only by the setFocus call. The assert makes sure that the card is
        // the control being measured.
        QTest::keyClick(card, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), card);
        EXPECT_TRUE(ringStandsOut(navigator)) << "on the chooser";

        QWidget window;
        window.resize(1024, 697);
        auto* help = new QPushButton(QStringLiteral("Help"), &window);
        help->move(40, 40);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, pelmar_test::kHangLimitMs));
        // Both steps point at the same button, so next() changes the step without moving the
        // target. The overlay is declared after the window and so is destroyed before it, while
        // the button it points at still exists.
        GuideOverlay overlay(help, {{help, "Guide Mode", "Tap this help button."}, {help, "Again", "Still here."}});
        overlay.show();
        overlay.next();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab on the second step must land on the Back button. This is asserted first, so that the
        // ring measured next is known to stand on the guide card.
        ASSERT_EQ(QApplication::focusWidget(), overlay.findChild<QWidget*>("guideBackButton"));
        EXPECT_TRUE(ringStandsOut(window)) << "on the guide card";
        overlay.dismiss();
    }
}

} // namespace

} // namespace focus_visibility_test
