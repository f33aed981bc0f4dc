/*
 * Drives the dashboard's shared widgets in a real, shown window: colours, page frames, the delete
 * dialog, bottom sheets, guide mode with its one-time introduction, and stock alerts. Sheets open
 * without blocking, so tests wait for them to become visible and watch a QPointer go null once
 * they are deleted. The delete dialog blocks its caller, so a timer set up beforehand answers it
 * from inside its loop. Appearance and preference path are process-wide state, which the fixture
 * sets afresh for each test. The last test writes pictures instead of checking values.
 */
#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/guide_mode.h"
#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/controller/stock_alerts_sheet.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "support/dialog_driver.h"
#include "support/failing_write.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>

namespace dashboard_view_kit_test {

namespace {

namespace kit = billing_dashboard_screen;
using billing_dashboard::BillingAlert;
using billing_dashboard::BillingAlertIcon;
using pelmar_test::TempDir;

using pelmar_test::visibleTopLevel;
using pelmar_test::waitUntil;

// Runs `drive` on the named window as soon as it shows, from inside the
// modal loop that shows it.
void whenShown(const QString& objectName, std::function<void(QWidget*)> drive)
{
    // Call this before the blocking call that opens the window, because nothing after that call
    // runs until the window closes. The timer has no parent and keeps polling until the window is
    // found. Name and callback are captured by value, since this function has returned by the
    // first tick.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, objectName, drive] {
        if (QWidget* window = visibleTopLevel(objectName)) {
            // Stopped before the callback runs: a callback may process events itself, as the
            // screenshot test does, and a live 10 ms timer would then call it a second time.
            poll->stop();
            poll->deleteLater();
            drive(window);
        }
    });
    poll->start();
}

// Any folder other than "godown" gets the counter texts, icon and colour, so a mistyped folder
// yields a counter-looking alert that still carries the mistyped folder name.
BillingAlert alert(const std::string& folder, const std::string& title)
{
    const bool godown = folder == "godown";
    return {folder, title, godown ? "Godown 1 / Min 2" : "Counter 4 / Min 5",
            godown ? "Includes 3 pending GTC transfer out." : "Includes 6 in active unsaved bills.",
            godown ? BillingAlertIcon::warehouse : BillingAlertIcon::warning,
            godown ? billing_dashboard::kGodownAlertColor : billing_dashboard::kCounterAlertColor};
}

class DashboardViewKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("APPDATA", QByteArray::fromStdString(dir_.path().string()));
        qputenv("LOCALAPPDATA", QByteArray::fromStdString(dir_.path().string()));
        PreferenceStore::setInstancePath(dir_.file("prefs.json").string());
        // Tests start in the dark appearance; the palette test relies on this when it expects the
        // dark surface colour before switching.
        AppearanceService::instance().setLightMode(false);
        window_.setObjectName("testWindow");
        window_.resize(1280, 800);
        window_.show();
        // A fatal failure here makes the test framework skip the test body, so no test works on a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_, pelmar_test::kHangLimitMs));
    }

    void TearDown() override
    {
        // Removes dialogs that a failed test left open, so the next test's search by name can't
        // find them. The window itself is a member of the fixture and must not be deleted here.
        // Bottom sheets are children of the window and go with it.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget != &window_ && qobject_cast<QDialog*>(widget))
                delete widget;
        }
        AppearanceService::instance().setLightMode(false);
    }

    TempDir dir_;
    // Declared after the folder, so it is destroyed first, while the temporary files still exist.
    QWidget window_;
};

// --- colour roles -----------------------------------------------------------

struct RoleCase
{
    const char* name;
    // Takes no argument, so the colour must come from the appearance in force at the moment of the
    // call.
    QColor (*getter)();
    // Written as 0xAARRGGBB, alpha first; the leading FF in the table means fully opaque.
    QRgb light;
    QRgb dark;
};

TEST_F(DashboardViewKitTest, colourRolesFollowTheAppearanceAtEachRead)
{
    const RoleCase cases[] = {
        {"canvas", kit::pcCanvasColor, 0xFFF4F7F8, 0xFF070B10},
        {"surface", kit::pcSurfaceColor, 0xFFFFFFFF, 0xFF111820},
        {"surface alt", kit::pcSurfaceAltColor, 0xFFEFF4F6, 0xFF17212B},
        {"header", kit::pcHeaderColor, 0xFFFFFFFF, 0xFF05080D},
        {"page header is white in light, deep green in dark", kit::pcPageHeaderColor, 0xFFFFFFFF, 0xFF063B35},
        {"page header text is the text colour in light, white in dark", kit::pcPageHeaderForegroundColor, 0xFF101820,
         0xFFFFFFFF},
        {"text", kit::pcTextColor, 0xFF101820, 0xFFEAF2F0},
        {"muted text", kit::pcMutedTextColor, 0xFF485865, 0xFF9AA8A4},
        {"accent", kit::pcAccentColor, 0xFF0F766E, 0xFF2DD4BF},
        {"accent strong", kit::pcAccentStrongColor, 0xFF0F766E, 0xFF14B8A6},
        {"section border", kit::pcSectionBorderColor, 0xFF425466, 0xFF34414D},
        {"slot border", kit::pcSlotBorderColor, 0xFF425466, 0xFF40505D},
        {"borrower panel", kit::pcBorrowerPanelColor, 0xFFEAF6FF, 0xFF082033},
        {"borrower accent", kit::pcBorrowerAccentColor, 0xFF0369A1, 0xFF38BDF8},
        {"borrower text", kit::pcBorrowerTextColor, 0xFF0C4A6E, 0xFFBDEBFF},
        {"supplier panel", kit::pcSupplierPanelColor, 0xFFFFF4DF, 0xFF241B0A},
        {"supplier accent", kit::pcSupplierAccentColor, 0xFFB45309, 0xFFE5A443},
        {"supplier text", kit::pcSupplierTextColor, 0xFF78350F, 0xFFFFD27A},
        {"dark panel text is the same in both", kit::pcDarkPanelTextColor, 0xFFF8FAFC, 0xFFF8FAFC},
        {"dark panel muted text is the same in both", kit::pcDarkPanelMutedTextColor, 0xFFDDE7EE, 0xFFDDE7EE},
        {"dark panel warning is the same in both", kit::pcDarkPanelWarningTextColor, 0xFFFFD27A, 0xFFFFD27A},
        {"dark panel danger is the same in both", kit::pcDarkPanelDangerTextColor, 0xFFFFA3A3, 0xFFFFA3A3},
    };
    // Dark, light and dark again: a getter that kept its first value fails on the second pass, and
    // one that switched over once and stayed there fails on the third.
    for (const bool light : {false, true, false}) {
        AppearanceService::instance().setLightMode(light);
        EXPECT_EQ(kit::pcLightMode(), light);
        // Taken inside the loop, after the switch, because this is a set of values for one
        // appearance and not a live view.
        const kit::DashboardColors all = kit::dashboardColors();
        EXPECT_EQ(all.light, light);
        for (const RoleCase& role : cases) {
            const QColor value = role.getter();
            EXPECT_EQ(value.rgba(), light ? role.light : role.dark) << role.name << (light ? " (light)" : " (dark)");
            EXPECT_EQ(value.alpha(), 255) << role.name;
        }
        EXPECT_EQ(all.pageHeader, kit::pcPageHeaderColor());
        EXPECT_EQ(all.supplierText, kit::pcSupplierTextColor());
        // Asks for the opposite appearance to show that the argument decides and not the current
        // setting: while light is on, the canvas must come back as the dark 070B10.
        EXPECT_EQ(kit::dashboardColorsFor(!light).canvas.rgba(), light ? 0xFF070B10 : 0xFFF4F7F8);
    }
}

TEST_F(DashboardViewKitTest, viewsTakeTheNewPaletteAfterTheAppearanceChanges)
{
    kit::InlineEmptyState before(kit::DashboardIcon::Inbox, "No products", "Add a product to start.");
    // The dark value of the surface role, which becomes FFFFFF in light. Finding one or the other
    // in the style sheet tells which palette the view was built with.
    EXPECT_TRUE(before.styleSheet().contains("#111820"));

    AppearanceService::instance().setLightMode(true);
    kit::InlineEmptyState after(kit::DashboardIcon::Inbox, "No products", "Add a product to start.");
    EXPECT_TRUE(after.styleSheet().contains("#FFFFFF"));
    // A view that stays on screen restyles itself too.
    EXPECT_TRUE(before.styleSheet().contains("#FFFFFF"));
    // The old colour must be gone as well, so the view's style is replaced and not extended with
    // new rules.
    EXPECT_FALSE(before.styleSheet().contains("#111820"));

    // The notice card keeps its dark amber look in both appearances.
    kit::InlineNoticeCard lightNotice(kit::DashboardIcon::Warning, "Heads up", "Tax is included.");
    AppearanceService::instance().setLightMode(false);
    kit::InlineNoticeCard darkNotice(kit::DashboardIcon::Warning, "Heads up", "Tax is included.");
    // One card is created in light and the other in dark, so equal style sheets show that the
    // appearance had no part in building them. The colours checked below are the dark supplier
    // panel and supplier text values.
    EXPECT_EQ(lightNotice.styleSheet(), darkNotice.styleSheet());
    EXPECT_TRUE(darkNotice.styleSheet().contains("#241B0A"));
    EXPECT_TRUE(darkNotice.styleSheet().contains("#FFD27A"));
}

TEST_F(DashboardViewKitTest, auditDecorationsDifferOnlyInFillAndRadius)
{
    AppearanceService::instance().setLightMode(true);
    // Fill is the light surface role and border the light section border. The entry below shares
    // that border but takes the alternative surface and a radius of 10 instead of 12.
    EXPECT_EQ(kit::auditPanelStyle(), "background-color: #FFFFFF; border: 1px solid #425466; border-radius: 12px;");
    EXPECT_EQ(kit::auditEntryStyle(), "background-color: #EFF4F6; border: 1px solid #425466; border-radius: 10px;");
}

// --- width frames -----------------------------------------------------------

TEST_F(DashboardViewKitTest, constrainedBodyLimitsTheChildOnlyBeyondTheSlack)
{
    // A frame leaves the child at full width until the space exceeds the page's maximum by more
    // than 48 pixels, then limits it to the maximum and centres it. For page 2 the maximum is
    // 1180, so 1228 still fills. At 1229 the child drops to 1180, and its left edge is (1229 -
    // 1180) / 2 = 24, rounded down.
    struct Case
    {
        const char* name;
        int pageIndex;
        int available;
        int childWidth;
        int childLeft;
    };
    const Case cases[] = {
        {"parties at 1300 is limited to 1180 and centred", 2, 1300, 1180, 60},
        {"parties at exactly max + 48 fills the width", 2, 1228, 1228, 0},
        {"parties one pixel beyond the slack is limited", 2, 1229, 1180, 24},
        {"reports at 1500 fills (1420 + 48 = 1468 < 1500 is limited)", 7, 1500, 1420, 40},
        {"tokens on a compact 800 fills", 6, 800, 800, 0},
        {"an unknown page uses 1280", 42, 2000, 1280, 360},
    };
    for (const Case& c : cases) {
        auto* child = new QWidget;
        kit::DesktopSecondaryPageFrame frame(c.pageIndex, child);
        frame.resize(c.available, 600);
        frame.show();
        // Sizes reach the child through events, so they are processed before its geometry is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(child->width(), c.childWidth) << c.name;
        EXPECT_EQ(child->x(), c.childLeft) << c.name;
        EXPECT_EQ(child->y(), 0) << c.name;
        EXPECT_EQ(child->height(), 600) << c.name;
    }
}

TEST_F(DashboardViewKitTest, pageFrameWidthsByPage)
{
    // Page -1 gets 1280 like the unknown page 42 above, so an index without a width of its own is
    // harmless to pass.
    const std::pair<int, int> widths[] = {{0, 1280}, {1, 1280}, {2, 1180}, {3, 1260}, {4, 1280},
                                          {5, 1180}, {6, 1120}, {7, 1420}, {8, 1280}, {-1, 1280}};
    for (const auto& [page, width] : widths)
        EXPECT_EQ(kit::DesktopSecondaryPageFrame::maxWidthForPage(page), width) << "page " << page;
}

// --- delete confirmation ----------------------------------------------------

TEST_F(DashboardViewKitTest, deleteConfirmationAnswersTrueOnlyForDelete)
{
    struct Case
    {
        const char* name;
        // Must end the dialog in one way or another: confirmDeleteAction does not return while the
        // dialog is open, so an action that left it standing would hang the test.
        std::function<void(QWidget*)> close;
        bool expected;
    };
    const Case cases[] = {
        {"Delete answers true",
         [](QWidget* dialog) {
             QTest::mouseClick(dialog->findChild<QPushButton*>("deleteConfirmDeleteButton"), Qt::LeftButton);
         },
         true},
        {"Cancel answers false",
         [](QWidget* dialog) {
             QTest::mouseClick(dialog->findChild<QPushButton*>("deleteConfirmCancelButton"), Qt::LeftButton);
         },
         false},
        {"Escape answers false", [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, false},
        {"closing the window answers false", [](QWidget* dialog) { dialog->close(); }, false},
        {"Enter on the initial focus does not delete",
         [](QWidget* dialog) { QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return); },
         false},
    };
    for (const Case& c : cases) {
        QString heading;
        QString message;
        // Capturing by reference works here because confirmDeleteAction blocks below, which keeps
        // the two strings and the case alive while the callback runs.
        whenShown("deleteConfirmDialog", [&](QWidget* dialog) {
            // The texts are copied while the dialog is up and compared after the call, when the
            // dialog can no longer be relied on.
            heading = dialog->findChild<QLabel*>("deleteConfirmTitle")->text();
            message = dialog->findChild<QLabel*>("deleteConfirmMessage")->text();
            c.close(dialog);
        });
        EXPECT_EQ(kit::confirmDeleteAction(&window_, "Delete product?", "Tea will be removed."), c.expected) << c.name;
        EXPECT_EQ(heading, "Delete product?");
        EXPECT_EQ(message, "Tea will be removed.");
    }
}

// --- guide sheet ------------------------------------------------------------

TEST_F(DashboardViewKitTest, guideSheetWithoutBulletsShowsOnlyTheHeaderAndGotIt)
{
    bool closed = false;
    // A QPointer turns null when its object is deleted, so the test can see the sheet go away
    // without touching a dangling pointer.
    QPointer<kit::GuideInfoSheet> sheet =
        kit::showGuideInfoSheet(&window_, {"Bills", "Shows saved bills.", {}}, [&] { closed = true; });
    ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
    EXPECT_EQ(sheet->findChild<QLabel*>("guideSheetTitle")->text(), "Bills");
    EXPECT_EQ(sheet->findChild<QLabel*>("guideSheetDescription")->text(), "Shows saved bills.");
    // With an empty list not even the container for bullets is created, so no gap is left between
    // the description and the button.
    EXPECT_EQ(sheet->findChild<QWidget*>("guideSheetBullets"), nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>("guideSheetBullet0"), nullptr);
    auto* gotIt = sheet->findChild<QPushButton*>("guideSheetGotItButton");
    ASSERT_NE(gotIt, nullptr);
    EXPECT_EQ(gotIt->text(), "Got it");
    // Short content: the sheet is as tall as it needs, well under the limit,
    // anchored to the bottom of the window.
    EXPECT_LT(sheet->panel()->height(), sheet->maxPanelHeight());
    // QRect's bottom() is top + height - 1, so in a sheet 800 pixels high a panel touching the
    // lower edge reports 799.
    EXPECT_EQ(sheet->panel()->geometry().bottom(), sheet->height() - 1);

    QTest::mouseClick(gotIt, Qt::LeftButton);
    // The callback has run by the time the click returns, whereas deletion of the sheet may come
    // later and is therefore waited for.
    EXPECT_TRUE(closed);
    EXPECT_TRUE(waitUntil([&] { return sheet.isNull(); }));
}

TEST_F(DashboardViewKitTest, longBulletListScrollsWithinEightySixPercent)
{
    // Enough lines to exceed the height limit. The texts count from 1 and the object names from 0,
    // so the sixtieth line is guideSheetBullet59.
    QStringList bullets;
    for (int i = 0; i < 60; ++i)
        bullets << QStringLiteral("Bullet line %1 explains one more thing about this action.").arg(i + 1);
    QPointer<kit::GuideInfoSheet> sheet = kit::showGuideInfoSheet(&window_, {"Long", "Many lines.", bullets});
    ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
    QCoreApplication::processEvents();
    // The window is 800 high, so the limit is 688 pixels. The long list makes the panel take all
    // of it, and the rest has to scroll.
    EXPECT_EQ(sheet->maxPanelHeight(), int(800 * 0.86));
    EXPECT_EQ(sheet->panel()->height(), sheet->maxPanelHeight());
    EXPECT_NE(sheet->findChild<QLabel*>("guideSheetBullet59"), nullptr);
    EXPECT_GT(sheet->scrollArea()->verticalScrollBar()->maximum(), 0);
    // "Got it" stays reachable below the scrolling list.
    auto* gotIt = sheet->findChild<QPushButton*>("guideSheetGotItButton");
    // The button sits deeper in the widget tree, so its rectangle is mapped to sheet coordinates,
    // the ones the panel's geometry uses. The check then requires the whole button to lie inside
    // the panel, not just a corner.
    const QRect button(gotIt->mapTo(sheet, QPoint(0, 0)), gotIt->size());
    EXPECT_TRUE(sheet->panel()->geometry().contains(button));

    // The sheet follows the window.
    window_.resize(1000, 600);
    QCoreApplication::processEvents();
    // The limit is worked out again from the new height, 516 of 600 pixels, while the sheet stays
    // open.
    EXPECT_EQ(sheet->panel()->height(), int(600 * 0.86));
    sheet->reject();
}

TEST_F(DashboardViewKitTest, sheetClosesOnATapOutsideOrADragDown)
{
    struct Case
    {
        const char* name;
        // Takes the base sheet type, since taps, dragging and Escape are handled the same way
        // whatever the sheet contains.
        std::function<void(kit::DashboardBottomSheet*)> act;
        bool closes;
    };
    const Case cases[] = {
        {"a tap on the dimmed area closes",
         [](kit::DashboardBottomSheet* s) { QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(20, 20)); }, true},
        {"a tap on the panel does not",
         [](kit::DashboardBottomSheet* s) {
             // A point 40 pixels right and 6 down from the panel's top-left corner lies inside the
             // panel. The click is still sent to the sheet itself, which has to tell inside from
             // outside by position.
             QTest::mouseClick(s, Qt::LeftButton, {}, s->panel()->geometry().topLeft() + QPoint(40, 6));
         },
         false},
        {"dragging the handle well down closes",
         [](kit::DashboardBottomSheet* s) {
             // Of the centre just the horizontal position is used; the press lands 6 pixels below
             // the panel's top edge, on the handle.
             const QPoint start = s->panel()->geometry().center();
             const QPoint top(start.x(), s->panel()->geometry().top() + 6);
             QTest::mousePress(s, Qt::LeftButton, {}, top);
             // Built by hand so that it reports the left button as held, which is what makes a
             // move a drag. The button that caused the event is NoButton, as for any move. The
             // pointer travels 300 pixels down.
             QMouseEvent move(QEvent::MouseMove, QPointF(top + QPoint(0, 300)), s->mapToGlobal(top + QPoint(0, 300)),
                              Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(s, &move);
             QTest::mouseRelease(s, Qt::LeftButton, {}, top + QPoint(0, 300));
         },
         true},
        {"Escape closes", [](kit::DashboardBottomSheet* s) { QTest::keyClick(s, Qt::Key_Escape); }, true},
    };
    for (const Case& c : cases) {
        QPointer<kit::GuideInfoSheet> sheet = kit::showGuideInfoSheet(&window_, kit::bottomNavGuide(1));
        ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
        c.act(sheet);
        // Gives a closing sheet time to finish, and equally gives one that ought to stay open the
        // chance to close wrongly before the check.
        pelmar_test::settle();
        // Deleted and merely hidden both count as closed.
        EXPECT_EQ(sheet.isNull() || !sheet->isVisible(), c.closes) << c.name;
        // A sheet that stayed open is closed here, and its deletion awaited, so the next case does
        // not open a second one on top of it.
        if (sheet)
            sheet->reject();
        waitUntil([&] { return sheet.isNull(); });
    }
}

TEST_F(DashboardViewKitTest, sheetDimsItsWindowFromInsideAndKeepsItsKeysFocusAndShortcutsWhileOpen)
{
    // A white page with a field that has the focus and a window shortcut.
    QPalette white = window_.palette();
    // A plain white page makes the dimmed colour predictable: black at 54 % leaves 46 % of 255,
    // about 117 in each channel.
    white.setColor(QPalette::Window, Qt::white);
    window_.setPalette(white);
    window_.setAutoFillBackground(true);
    auto* field = new QLineEdit(&window_);
    field->setObjectName("pageField");
    field->setGeometry(400, 20, 200, 30);
    field->show();
    int fired = 0;
    // A shortcut on the window, so it would fire for this key wherever in the window the focus is,
    // unless the open sheet holds it back.
    auto* shortcut = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_B), &window_);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++fired; });
    window_.activateWindow();
    // The application has a focus widget only while one of its windows is active, so the focus
    // checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_, pelmar_test::kHangLimitMs));
    field->setFocus();

    QPointer<kit::GuideInfoSheet> sheet = kit::showGuideInfoSheet(&window_, kit::bottomNavGuide(1));
    ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
    EXPECT_FALSE(sheet->isWindow()) << "drawn inside the window, not as a window of its own";
    EXPECT_EQ(sheet->parentWidget(), &window_);
    EXPECT_EQ(sheet->geometry(), window_.rect());
    // The search helper finds the sheet by name although it is a child widget. Other tests and the
    // introduction's overlay check rely on the same helper.
    EXPECT_EQ(visibleTopLevel("guideInfoSheet"), sheet.data());

    // The window shows through the dimming, black at 54 % over white, with
    // or without a compositor.
    const QColor dimmed = window_.grab().toImage().pixelColor(8, 8);
    for (const int channel : {dimmed.red(), dimmed.green(), dimmed.blue()})
        EXPECT_NEAR(channel, 117, 3);

    // The keyboard is the sheet's: keys meant for the page go nowhere, the
    // window's shortcut stays quiet, and Tab goes round the sheet alone.
    EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == sheet);
    // These keys are delivered straight to the field, not to the focus widget, so an empty field
    // shows that the sheet intercepts them and does not rely on focus alone.
    QTest::keyClicks(field, "abc");
    EXPECT_EQ(field->text(), "");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(fired, 0);
    // Several steps in a row, so that the focus has to wrap round inside the sheet instead of
    // leaving it at the last button.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget())) << "Tab " << i + 1;
    }
    // The page asking for the focus meanwhile does not get it while the
    // sheet is open.
    field->setFocus();
    // Taking the focus back may happen a moment after the field asked for it, so events are
    // processed before looking.
    pelmar_test::settle();
    EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == sheet);

    // Escape closes it from anywhere; the page has its keys back.
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); }));
    // The focus returns to the field that had it, without the test setting it again. The same keys
    // and shortcut that were held back before must now arrive, which shows that the sheet left no
    // filter behind.
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "abc");
    EXPECT_EQ(field->text(), "abc");
    QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
}

// --- guide mode -------------------------------------------------------------

TEST_F(DashboardViewKitTest, guideModeFlagAndMessages)
{
    // The preference file is new for each test, so this is the answer for a flag that was never
    // stored: guide mode starts off.
    EXPECT_FALSE(kit::readGuideMode());
    EXPECT_TRUE(kit::writeGuideMode(true));
    EXPECT_TRUE(kit::readGuideMode());
    // Read straight from the store to pin the key under which the flag is kept; renaming the key
    // would lose the setting of existing users.
    EXPECT_EQ(PreferenceStore::instance()->getBool("billingGuideMode"), true);
    EXPECT_TRUE(kit::writeGuideMode(false));
    EXPECT_FALSE(kit::readGuideMode());
    EXPECT_EQ(kit::guideModeChangedMessage(true), "Guide Mode ON. Tap buttons to learn what they do.");
    EXPECT_EQ(kit::guideModeChangedMessage(false), "Guide Mode OFF. Buttons will work normally.");
}

TEST_F(DashboardViewKitTest, appBarAndPageGuides)
{
    struct Case
    {
        // Built while the table is initialised, so the cases hold finished guides and the loop
        // compares nothing but data.
        kit::GuideInfo info;
        const char* title;
        int bullets;
    };
    // The two lookups treat unknown input differently. An unknown app bar name gives an empty
    // guide with no title and no bullets, while a page number outside the range, such as 8 or -1,
    // gives the Reports guide.
    const Case cases[] = {
        {kit::appBarGuide("alerts", 3), "Alerts", 3},
        {kit::appBarGuide("printer"), "Printer Settings", 3},
        {kit::appBarGuide("backup"), "Backup And Restore", 3},
        {kit::appBarGuide("admin"), "Admin Control", 3},
        {kit::appBarGuide("date"), "Billing Date", 3},
        {kit::appBarGuide("slots"), "Slot Settings", 3},
        {kit::appBarGuide("unknown"), "", 0},
        {kit::bottomNavGuide(0), "Home", 2},
        {kit::bottomNavGuide(1), "Bills", 2},
        {kit::bottomNavGuide(2), "Parties", 2},
        {kit::bottomNavGuide(3), "Products", 2},
        {kit::bottomNavGuide(4), "Stock", 2},
        {kit::bottomNavGuide(5), "Logs", 2},
        {kit::bottomNavGuide(6), "Tokens", 2},
        {kit::bottomNavGuide(7), "Reports", 2},
        {kit::bottomNavGuide(8), "Reports", 2},
        {kit::bottomNavGuide(-1), "Reports", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.info.title, c.title);
        EXPECT_EQ(c.info.bullets.size(), c.bullets) << c.title;
    }
    // The count passed to appBarGuide ends up in the first bullet, in the wording that
    // alertsGuideCountLine produces below.
    EXPECT_EQ(kit::appBarGuide("alerts", 3).bullets.first(), "3 alerts currently need attention.");
    EXPECT_EQ(kit::appBarGuide("date").description,
              "Controls which business date new bills, reports and logs belong to.");

    // Zero has a sentence of its own, one uses the singular noun, and larger numbers the plural.
    const std::pair<int, const char*> lines[] = {{0, "No active alerts are available right now."},
                                                 {1, "1 alert currently need attention."},
                                                 {3, "3 alerts currently need attention."}};
    for (const auto& [count, line] : lines)
        EXPECT_EQ(kit::alertsGuideCountLine(count), line);
}

TEST_F(DashboardViewKitTest, showGuideIfEnabledShowsOnlyInGuideMode)
{
    // The result tells whether a guide was shown. False means that guide mode is off and nothing
    // was opened.
    EXPECT_FALSE(kit::showGuideIfEnabled(false, &window_, kit::appBarGuide("backup")));
    // A sheet that was opened with a delay would have appeared by the end of this wait.
    QTest::qWait(20);
    EXPECT_EQ(visibleTopLevel("guideInfoSheet"), nullptr);

    EXPECT_TRUE(kit::showGuideIfEnabled(true, &window_, kit::appBarGuide("backup")));
    ASSERT_TRUE(waitUntil([] { return visibleTopLevel("guideInfoSheet") != nullptr; }));
    // The helper returns a plain QWidget, so the cast depends on the object name belonging to
    // guide sheets alone.
    auto* sheet = static_cast<kit::GuideInfoSheet*>(visibleTopLevel("guideInfoSheet"));
    EXPECT_EQ(sheet->info().title, "Backup And Restore");
    sheet->reject();
}

TEST_F(DashboardViewKitTest, guideModeBannerRunsItsActionAndElides)
{
    // Counts calls of the banner's action. The lambda refers to this local, so the page holding
    // the banner is deleted before the test returns.
    int taps = 0;
    auto* page = new QWidget(&window_);
    auto* layout = new QVBoxLayout(page);
    auto* banner = new kit::GuideModeBanner([&] { ++taps; }, page);
    layout->addWidget(banner);
    layout->addStretch(1);
    page->setGeometry(0, 0, 900, 200);
    page->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(banner->shownText(), "Guide Mode ON - tap buttons to learn, not execute.");

    // Ten pixels from the right edge the click reaches the banner itself. The next click goes to
    // the text label inside it, and must run the action too, once and not twice.
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(banner->width() - 10, banner->height() / 2));
    EXPECT_EQ(taps, 1);
    QTest::mouseClick(banner->findChild<QLabel*>("guideModeBannerText"), Qt::LeftButton);
    EXPECT_EQ(taps, 2);

    // Too narrow for the whole sentence, so the text has to end in an ellipsis, U+2026, while the
    // height stays at the size hint instead of growing for a second line.
    page->setGeometry(0, 0, 220, 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(banner->shownText().endsWith(QChar(0x2026))) << banner->shownText().toStdString();
    EXPECT_EQ(banner->height(), banner->sizeHint().height());
    delete page;
}

// The cashier holds Enter or Space a little long on the focused banner: the
// page is explained once, not once more for every repeat of the key.
TEST_F(DashboardViewKitTest, guideModeBannerAnswersAHeldKeyOnce)
{
    // A widget has the keyboard focus only in an active window, and the focus assertion in the
    // loop would stop the test otherwise.
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_, pelmar_test::kHangLimitMs));
    // Return is the main key and Enter the one on the number pad; Qt reports them as different
    // keys, so both are tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        int taps = 0;
        auto* page = new QWidget(&window_);
        auto* layout = new QVBoxLayout(page);
        auto* banner = new kit::GuideModeBanner([&] { ++taps; }, page);
        layout->addWidget(banner);
        page->setGeometry(0, 0, 900, 200);
        page->show();
        banner->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(banner->hasFocus());
        QTest::keyPress(banner, key);
        // A held key arrives as pairs of release and press marked as repeats. The second argument
        // tells press from release and the last one sets the repeat mark. With the real press and
        // release around the loop the banner gets twelve key events and must answer one.
        for (int i = 0; i < 5; ++i) {
            QTest::simulateEvent(banner, false, key, Qt::NoModifier, QString(), true);
            QTest::simulateEvent(banner, true, key, Qt::NoModifier, QString(), true);
        }
        QTest::keyRelease(banner, key);
        EXPECT_EQ(taps, 1);
        // Deleting the page takes the banner and its action with it, so the next key starts with a
        // fresh banner and a fresh counter.
        delete page;
    }
}

// Adds a toggle button to the shared window and a helper that runs the introduction to its end.
// The flag for having been shown is absent at the start, since the base fixture points the
// preferences at a new file.
class GuideToggleIntroTest : public DashboardViewKitTest
{
protected:
    void SetUp() override
    {
        DashboardViewKitTest::SetUp();
        // The window owns the button through Qt's parent relation, so the fixture needs no
        // clean-up of its own. It is also what makes the button count as part of the screen.
        toggle_ = new QToolButton(&window_);
        toggle_->setObjectName("guideToggle");
        toggle_->setGeometry(1200, 10, 40, 40);
        toggle_->show();
    }

    // Starts the intro and presses Done on its overlay when one shows.
    std::optional<kit::GuideToggleIntro::Outcome> run(std::function<QWidget*()> findToggle, bool* overlayShown)
    {
        // Stays empty until the introduction reports back. An empty optional equals no outcome, so
        // if the wait below runs out of time the caller's comparison fails.
        std::optional<kit::GuideToggleIntro::Outcome> outcome;
        // Ticks while waitUntil processes events below. In some cases no overlay appears, so the
        // timer can't end itself in each run and is deleted after the wait.
        auto* poll = new QTimer(&window_);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [poll, overlayShown] {
            if (QWidget* overlay = visibleTopLevel("guideOverlay")) {
                // Stopped before the click, so a later tick can't press the button again on an
                // overlay that is still closing.
                poll->stop();
                *overlayShown = true;
                EXPECT_EQ(overlay->findChild<QLabel*>("guideTitle")->text(), "Guide Mode");
                QTest::mouseClick(overlay->findChild<QPushButton*>("guideNextButton"), Qt::LeftButton);
            }
        });
        poll->start();
        kit::GuideToggleIntro::start(&window_, std::move(findToggle),
                                     [&](kit::GuideToggleIntro::Outcome o) { outcome = o; });
        // The callback writes to a local variable by reference, so this function has to stay here
        // until the answer has come.
        waitUntil([&] { return outcome.has_value(); });
        delete poll;
        return outcome;
    }

    QToolButton* toggle_ = nullptr;
};

TEST_F(GuideToggleIntroTest, pointsAtTheToggleOnceAndStoresThatItWasShown)
{
    bool overlayShown = false;
    EXPECT_EQ(run([this] { return toggle_; }, &overlayShown), kit::GuideToggleIntro::Outcome::Shown);
    EXPECT_TRUE(overlayShown);
    EXPECT_EQ(PreferenceStore::instance()->getBool("billingGuideToggleIntroShown"), true);

    // The helper sets the flag to true but never back, so it is cleared before a run that should
    // show nothing.
    overlayShown = false;
    EXPECT_EQ(run([this] { return toggle_; }, &overlayShown), kit::GuideToggleIntro::Outcome::AlreadyShown);
    EXPECT_FALSE(overlayShown);
}

// The flag the preference file refuses: the introduction was shown, so it is
// not shown again in this run, and nothing claims it stored; the next start,
// which reads the file, shows it again.
TEST_F(GuideToggleIntroTest, anIntroWhoseFlagTheFileRefusesIsNotRepeatedThisRun)
{
    // The rest means something only if the key is absent at the start; otherwise the first run
    // would already answer AlreadyShown.
    ASSERT_FALSE(PreferenceStore::instance()->containsKey("billingGuideToggleIntroShown"));
    // Occupies the path of the preference file so that writing it fails. Being optional, it can be
    // released in the middle of the test.
    std::optional<pelmar_test::FolderInPlace> held(std::in_place, PreferenceStore::instance()->filePath());
    bool overlayShown = false;
    EXPECT_EQ(run([this] { return toggle_; }, &overlayShown), kit::GuideToggleIntro::Outcome::ShownNotStored);
    EXPECT_TRUE(overlayShown);
    // The failed write must not leave the value in memory either, or the store would report a
    // setting that the file doesn't have.
    EXPECT_FALSE(PreferenceStore::instance()->containsKey("billingGuideToggleIntroShown"));

    overlayShown = false;
    // The store has no flag, yet the answer is AlreadyShown, so the introduction remembers within
    // the run that it was on screen.
    EXPECT_EQ(run([this] { return toggle_; }, &overlayShown), kit::GuideToggleIntro::Outcome::AlreadyShown);
    EXPECT_FALSE(overlayShown);

    // The next start.
    held.reset();
    const std::string file = PreferenceStore::instance()->filePath();
    // Moving to another path and back stands for a restart: the store is set up anew from the
    // file, which holds no flag. The introduction therefore shows again, and this time the flag
    // can be written, so the outcome is Shown and not ShownNotStored.
    PreferenceStore::setInstancePath(file + ".elsewhere");
    PreferenceStore::setInstancePath(file);
    EXPECT_EQ(run([this] { return toggle_; }, &overlayShown), kit::GuideToggleIntro::Outcome::Shown);
    EXPECT_TRUE(overlayShown);
}

TEST_F(GuideToggleIntroTest, withoutAToggleNothingIsStoredAndItStaysPending)
{
    bool overlayShown = false;
    // The finder is a function, so the toggle is looked up by the introduction itself. Returning
    // null ends it without an overlay and leaves the flag unset, so a later start can still show
    // it.
    EXPECT_EQ(run([] { return nullptr; }, &overlayShown), kit::GuideToggleIntro::Outcome::NoToggle);
    EXPECT_FALSE(overlayShown);
    EXPECT_FALSE(PreferenceStore::instance()->containsKey("billingGuideToggleIntroShown"));

    // A toggle outside the screen counts as absent too.
    QWidget elsewhere;
    // The button exists but its parent is another window, so there would be nothing on this screen
    // to point at.
    QToolButton stray(&elsewhere);
    EXPECT_EQ(run([&] { return &stray; }, &overlayShown), kit::GuideToggleIntro::Outcome::NoToggle);
    EXPECT_FALSE(PreferenceStore::instance()->containsKey("billingGuideToggleIntroShown"));
}

TEST_F(GuideToggleIntroTest, aToggleWithoutSizeStillGetsTheIntroAfterTheWaits)
{
    // A hidden button is still a child of the window, so it doesn't count as missing. The
    // introduction goes ahead, shows its overlay and stores the flag as usual.
    toggle_->hide();
    bool overlayShown = false;
    EXPECT_EQ(run([this] { return toggle_; }, &overlayShown), kit::GuideToggleIntro::Outcome::Shown);
    EXPECT_TRUE(overlayShown);
    EXPECT_EQ(PreferenceStore::instance()->getBool("billingGuideToggleIntroShown"), true);
}

// --- stock alerts -----------------------------------------------------------

TEST_F(DashboardViewKitTest, alertBadgeAndCountTexts)
{
    // The columns are count, badge, sheet text and tooltip. The badge is empty at zero and capped
    // above 99, so 99 shows "99" and 100 shows "99+", while the longer texts keep the real number.
    const std::tuple<int, const char*, const char*, const char*> cases[] = {
        {0, "", "No active alerts right now.", "Alerts"},
        {1, "1", "1 active alert", "1 active alerts"},
        {2, "2", "2 active alerts", "2 active alerts"},
        {99, "99", "99 active alerts", "99 active alerts"},
        {100, "99+", "100 active alerts", "100 active alerts"},
        {250, "99+", "250 active alerts", "250 active alerts"},
    };
    // One bell takes all counts in turn, so each setCount has to replace the badge and tooltip of
    // the one before.
    kit::AlertBellButton bell;
    for (const auto& [count, badge, text, tooltip] : cases) {
        EXPECT_EQ(kit::alertBadgeText(count), badge) << count;
        EXPECT_EQ(kit::activeAlertsText(count), text) << count;
        bell.setCount(count);
        EXPECT_EQ(bell.badgeText(), badge) << count;
        EXPECT_EQ(bell.toolTip(), tooltip) << count;
    }
}

TEST_F(DashboardViewKitTest, alertsSheetListsFoldersCollapsedAndExpandsOnTap)
{
    // Sorted by title as the alerts computation leaves them.
    std::vector<BillingAlert> alerts = {alert("godown", "Sugar godown stock low"),
                                        alert("counter", "Tea counter stock low")};
    QPointer<kit::BillingAlertsSheet> sheet = kit::showBillingAlertsSheet(&window_, alerts);
    ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
    // 78 % of the 800 pixel window is 624. Unlike the guide sheet, this one takes its full height
    // even for two alerts.
    EXPECT_EQ(sheet->panel()->height(), int(800 * 0.78));
    EXPECT_EQ(sheet->findChild<QLabel*>("alertsSheetTitle")->text(), "Alerts");
    EXPECT_EQ(sheet->findChild<QLabel*>("alertsSheetCount")->text(), "2 active alerts");

    auto* counter = sheet->findChild<kit::BillingAlertSectionCard*>("counterAlertFolder");
    auto* godown = sheet->findChild<kit::BillingAlertSectionCard*>("godownAlertFolder");
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(godown, nullptr);
    // The list passed in has the godown alert first, so the order of the folders is fixed by the
    // sheet and not by the data.
    EXPECT_LT(counter->y(), godown->y());
    EXPECT_EQ(counter->summaryText(), "1 active counter alert");
    EXPECT_EQ(godown->summaryText(), "1 active godown alert");
    EXPECT_EQ(counter->findChild<QLabel*>("alertFolderBadge")->text(), "1");
    EXPECT_FALSE(counter->isExpanded());
    // A collapsed folder shows its badge and summary but no tiles.
    EXPECT_EQ(counter->shownTileCount(), 0);

    QTest::mouseClick(counter->findChild<QPushButton*>("alertFolderHeader"), Qt::LeftButton);
    EXPECT_TRUE(counter->isExpanded());
    ASSERT_EQ(counter->shownTileCount(), 1);
    // Looked up by type without a name, which is unambiguous because the folder holds exactly one
    // tile.
    auto* tile = counter->findChild<kit::BillingAlertTile*>();
    EXPECT_EQ(tile->findChild<QLabel*>("billingAlertTitle")->text(), "Tea counter stock low");
    EXPECT_EQ(tile->findChild<QLabel*>("billingAlertDetail")->text(), "Counter 4 / Min 5");
    EXPECT_EQ(tile->findChild<QLabel*>("billingAlertHint")->text(), "Includes 6 in active unsaved bills.");
    // Opening one folder leaves the other as it was.
    EXPECT_FALSE(godown->isExpanded());

    QTest::mouseClick(counter->findChild<QPushButton*>("alertFolderHeader"), Qt::LeftButton);
    EXPECT_FALSE(counter->isExpanded());
    EXPECT_EQ(counter->shownTileCount(), 0);

    bool closed = false;
    // Connected before the click, because the dialog finishes during it and a later connection
    // would miss the signal.
    QObject::connect(sheet, &QDialog::finished, [&] { closed = true; });
    QTest::mouseClick(sheet->findChild<QToolButton*>("alertsSheetCloseButton"), Qt::LeftButton);
    EXPECT_TRUE(closed);
}

TEST_F(DashboardViewKitTest, alertsFolderWithoutAlertsSaysSoWhenExpanded)
{
    // The card gets a counter alert but stands for the godown folder, so it has to filter by
    // folder itself and count none.
    kit::BillingAlertSectionCard godown("godown", {alert("counter", "Tea counter stock low")});
    EXPECT_EQ(godown.alertCount(), 0);
    EXPECT_EQ(godown.summaryText(), "No godown stock alerts");
    // Expanding an empty folder gives a line of text in place of tiles, so the tap has a visible
    // effect.
    godown.setExpanded(true);
    auto* none = godown.findChild<QLabel*>("alertFolderEmpty");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), "No active alerts in this folder.");
    kit::BillingAlertSectionCard counter("counter", {});
    EXPECT_EQ(counter.summaryText(), "No counter stock alerts");
}

TEST_F(DashboardViewKitTest, alertsSheetWithoutAlertsShowsTheEmptyState)
{
    QPointer<kit::BillingAlertsSheet> sheet = kit::showBillingAlertsSheet(&window_, {});
    ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
    EXPECT_EQ(sheet->findChild<QLabel*>("alertsSheetCount")->text(), "No active alerts right now.");
    auto* empty = sheet->findChild<kit::InlineEmptyState*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), "No alerts");
    EXPECT_EQ(empty->message(), "Low stock and future business alerts will appear here.");
    // Without any alerts the folders are left out altogether; the empty state takes their place
    // instead of two folders that each say zero.
    EXPECT_EQ(sheet->findChild<kit::BillingAlertSectionCard*>(), nullptr);
    sheet->reject();
}

// --- pictures for a person to look at ----------------------------------------

// Writes PNGs of the kit in both appearances when PELMAR_SCREENSHOT_DIR is set.
TEST_F(DashboardViewKitTest, screenshots)
{
    const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    // An unset and an empty variable are treated alike, and the test is reported as skipped, not
    // as passed.
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SCREENSHOT_DIR to write screenshots";

    // Saves the window alone when given null; otherwise the sheet's children are painted over the
    // picture from its top left corner before saving. The file type follows from the .png ending
    // of the path.
    auto composite = [this](QWidget* sheet, const QString& path) {
        QPixmap picture = window_.grab();
        if (sheet) {
            QPainter painter(&picture);
            sheet->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        picture.save(path);
    };

    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        // The appearance service and the application theme are switched separately, and both
        // before any widget is created, so a picture doesn't mix the two looks.
        app_main::applyPelmarTheme(light);
        const QString mode = light ? "light" : "dark";

        auto* page = new QWidget(&window_);
        page->setObjectName("kitPage");
        page->setGeometry(0, 0, 1280, 800);
        kit::applyDashboardPalette(page);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(24, 20, 24, 20);
        column->setSpacing(16);
        column->addWidget(new kit::GuideModeBanner({}, page));
        column->addWidget(new kit::InlineEmptyState(kit::DashboardIcon::Inbox, "No bills yet",
                                                    "Saved bills of the selected date will appear here.", page));
        column->addWidget(new kit::InlineNoticeCard(kit::DashboardIcon::Warning, "Prices include tax",
                                                    "Tax is worked out from the price when a bill is saved.", page));
        auto* bells = new QWidget(page);
        auto* row = new QHBoxLayout(bells);
        // One count for each look of the badge: none at 0, the number at 3 and "99+" at 150.
        for (int count : {0, 3, 150}) {
            auto* bell = new kit::AlertBellButton(bells);
            bell->setCount(count);
            row->addWidget(bell);
        }
        row->addStretch(1);
        column->addWidget(bells);
        column->addStretch(1);
        page->show();
        // Leaves time for layout and painting before the window is grabbed.
        QTest::qWait(30);
        composite(nullptr, folder + "/kit_page_" + mode + ".png");

        QPointer<kit::GuideInfoSheet> guide = kit::showGuideInfoSheet(&window_, kit::appBarGuide("backup"));
        waitUntil([&] { return guide && guide->isVisible(); });
        QTest::qWait(30);
        composite(guide, folder + "/kit_guide_sheet_" + mode + ".png");
        guide->reject();
        // The next picture must not be taken while this sheet still lies over the page.
        waitUntil([&] { return guide.isNull(); });

        std::vector<BillingAlert> alerts = {alert("godown", "Sugar godown stock low"),
                                            alert("counter", "Milk counter stock low"),
                                            alert("counter", "Tea counter stock low")};
        QPointer<kit::BillingAlertsSheet> sheet = kit::showBillingAlertsSheet(&window_, alerts);
        waitUntil([&] { return sheet && sheet->isVisible(); });
        // Folders start collapsed, so this one is opened to get its two tiles into the picture.
        sheet->findChild<kit::BillingAlertSectionCard*>("counterAlertFolder")->setExpanded(true);
        QTest::qWait(30);
        composite(sheet, folder + "/kit_alerts_sheet_" + mode + ".png");
        sheet->reject();
        waitUntil([&] { return sheet.isNull(); });

        QPointer<kit::BillingAlertsSheet> empty = kit::showBillingAlertsSheet(&window_, {});
        waitUntil([&] { return empty && empty->isVisible(); });
        QTest::qWait(30);
        composite(empty, folder + "/kit_alerts_empty_" + mode + ".png");
        empty->reject();
        waitUntil([&] { return empty.isNull(); });

        // Registered before confirmDeleteAction, which blocks until the callback has saved its
        // picture and closed the dialog. The answer is of no interest here.
        whenShown("deleteConfirmDialog", [&](QWidget* dialog) {
            QTest::qWait(30);
            dialog->grab().save(folder + "/kit_delete_" + mode + ".png");
            dialog->close();
        });
        kit::confirmDeleteAction(&window_, "Delete product?", "Tea will be removed from the catalogue.");
        // Clears the page before the next appearance, so the light one doesn't stay underneath the
        // dark one.
        delete page;
    }
}

} // namespace

} // namespace dashboard_view_kit_test
