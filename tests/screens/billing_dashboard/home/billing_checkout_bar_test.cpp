// The checkout bar as a new user meets it: every button's label row whole at
// every window width, with the largest totals a shop types; the wide
// layout's icons and key caps; and the Print Action sheet's icons. With
// PELMAR_SCREENSHOT_DIR set, the dashboard with an 8-digit bill is saved
// there as PNGs in windows of 1024 x 768, 1180 x 720 and 1920 x 1080.

#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/home/billing_checkout_bar.h"
#include "screens/billing_dashboard/home/checkout_button.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "services/shell/appearance_service.h"
#include "support/checkout_bar_actions.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/layout_faults.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace billing_checkout_bar_test {

using namespace billing_dashboard_screen;
using namespace pelmar_test;
using billing_home::BillItem;

namespace {

using ButtonNames = std::array<const char*, 7>;
// Object names, looked up with findChild. Both lists share one array type, so the sweep below can
// pick either with a conditional expression and loop over the result.
constexpr ButtonNames kWideButtons = {"checkoutPaidButton",    "checkoutCreditButton",   "checkoutCollectButton",
                                      "checkoutPrintButton",   "checkoutEstimateButton", "homeShiftButton",
                                      "homeMergeButton"};
constexpr ButtonNames kCompactButtons = {"compactEstimateButton", "compactPaidButton",  "compactCreditButton",
                                         "compactCollectButton",  "compactPrintButton", "compactShiftButton",
                                         "compactMergeButton"};

// Sum of the red, green and blue differences, from 0 for equal colours to 765 for black against
// white; (10, 20, 30) and (30, 10, 30) are 30 apart. Alpha plays no part. The thresholds 20, 60
// and 120 in this file are on this scale.
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

QImage grabbed(QWidget* widget)
{
    // At a screen ratio of 2, a button of 200 x 40 is grabbed as 400 x 80. The label rows are in
    // logical coordinates, so without the scaling below the pixels looked up would not match them.
    QImage image = widget->grab().toImage();
    // One image pixel for one logical pixel, whatever the screen's ratio.
    if (image.size() != widget->size())
        image = image.scaled(widget->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// What the button draws outside its label row as it reports it, where only
// its own background belongs (its outline and round corners aside); the
// empty string when nothing is. With the row inside its room, this tells
// that the label, icon and cap are drawn whole where the button says.
std::string inkOutsideTheRow(CheckoutButton* button)
{
    const QImage image = grabbed(button);
    // Rounded outward to whole pixels, then widened by 2 on each side, so that the soft edges of
    // glyphs do not count as ink outside the row.
    const QRect row = button->shownRow().united().toAlignedRect().adjusted(-2, -2, 2, 2);
    // Taken at the middle of the top edge, two pixels down: past the outline, and above where a
    // label row is expected.
    const QColor background = image.pixelColor(image.width() / 2, 2);
    constexpr int kCorner = 8;
    // Leaves out a border of two pixels for the outline. An image of 200 x 40 is searched from x 2
    // to 197 and y 2 to 37.
    const QRect inside = image.rect().adjusted(2, 2, -2, -2);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // A corner needs both x and y near an edge: at 200 x 40, x below 8 or from 192 on,
            // together with y below 8 or from 32 on. The straight edges between the corners stay
            // in the search.
            const bool corner = (x < kCorner || x >= image.width() - kCorner)
                                && (y < kCorner || y >= image.height() - kCorner);
            if (!corner && !row.contains(x, y) && distance(image.pixelColor(x, y), background) > 60)
                return "ink at " + std::to_string(x) + "," + std::to_string(y) + " outside its row from "
                       + std::to_string(row.left()) + " to " + std::to_string(row.right());
        }
    // The search stops at the first stray pixel from the top, so a message names one point and not
    // the extent of the ink.
    return {};
}

// How many pixels inside `rect` stand out from `from`.
int inkIn(const QImage& image, const QRectF& rect, const QColor& from)
{
    int ink = 0;
    // Cut to the image, since a row may reach past the button and pixelColor needs a position
    // inside. An empty overlap counts as 0.
    const QRect pixels = rect.toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (distance(image.pixelColor(x, y), from) > 120)
                ++ink;
    return ink;
}

void settleEvents()
{
    // Handling one event can post others, such as a layout that asks for a repaint, so one pass
    // may leave work behind.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

// Lays the window out anew without painting it, which would take most of
// the time of a resize.
void settleLayouts()
{
    // Delivers posted layout requests to every receiver and leaves other posted events in the
    // queue. Repeated because a nested layout can pass a new request on to its parent.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Adds the return to the dark theme and the optional pictures to the shared dashboard fixture. The
// theme belongs to the whole process, so a test that ended in light mode would otherwise pass it
// on to the next one.
class BillingCheckoutBarTest : public DashboardFixture
{
protected:
    void TearDown() override
    {
        // The service's mode and the applied theme are set by separate calls, so both are put
        // back, and before the base fixture takes its own things down.
        AppearanceService::instance().setLightMode(false);
        app_main::applyPelmarTheme(false);
        DashboardFixture::TearDown();
    }

    void saveShot(const QString& name)
    {
        // An unset variable reads as an empty string, so an ordinary run writes no files.
        const QString shots = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        // Creates missing parent folders too and accepts a folder that exists. A name such as
        // "1024x768-light" gives checkout-bar-1024x768-light.png.
        QDir().mkpath(shots);
        screen_->grab().save(QStringLiteral("%1/checkout-bar-%2.png").arg(shots, name));
    }
};

} // namespace

// A bill of 7, 8 and 14 digits with a discount and a tip, the window
// resized through every width a shop PC shows: no button of the bar cuts its
// label or key cap, and nothing else in the bar is cut or pushed aside.
TEST_F(BillingCheckoutBarTest, EveryButtonShowsItsWholeLabelAtEveryWidth)
{
    constexpr int kHeight = 700;
    seed(BillingStoreSnapshot::empty());
    BillingDashboardScreen& screen = open(1366, kHeight);
    struct Bill
    {
        int slot;
        double rate;
        // The exact text the bar must show: 1234567 less 10 % is 1111110.3, and with the tip
        // 1123610.3, shown without its fraction as Rs 1123610. A change of rate, discount or tip
        // needs a new text here.
        const char* payable;
    };
    // 10 % off, and a tip of Rs 12500.
    const Bill bills[] = {
        {1, 1234567, "Rs 1123610"},
        {2, 56343210, "Rs 50721389"},
        {3, 98765432109876, "Rs 88888888911388"},
    };
    for (const Bill& bill : bills) {
        // The item and the discount go to whichever slot is selected, so the selection comes
        // first. Each bill has a slot of its own, and the sweep below only switches between them.
        screen.selectSlot(bill.slot);
        screen.addItemToSelectedSlot(BillItem({.productName = "Rice", .quantity = 1, .rate = bill.rate}), "manual");
        screen.draftFor(bill.slot).waiterTip = 12500;
        screen.updateSelectedSlotDiscount("percent", 10);
        waitIdle();
    }
    auto* bar = screen.findChild<BillingCheckoutBar*>();
    ASSERT_NE(bar, nullptr);
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        for (const Bill& bill : bills) {
            screen.selectSlot(bill.slot);
            // The previous sweep left the window at its last width, up to 1920, so each one starts
            // again from the same size.
            screen.resize(1366, kHeight);
            waitIdle();
            settleEvents();
            // Takes off the three characters of "Rs ": "Rs 1123610" has 10 characters and gives "7
            // digits".
            const std::string digits = std::to_string(std::string(bill.payable).size() - 3) + " digits";
            // Guards the sweep: with another total on show, the widths would be tested with the
            // wrong number of digits.
            ASSERT_EQ(bar->figure("Payable"), QString::fromLatin1(bill.payable)) << digits;
            int faultyWidths = 0;
            // Up to 897 widths for each of three bills in two themes, which is why the window is
            // laid out without a full repaint at each step.
            for (int width = 1024; width <= 1920 && faultyWidths < 8; ++width) {
                screen.resize(width, kHeight);
                settleLayouts();
                const std::string where =
                    std::to_string(width) + " wide, " + digits + (light ? ", light" : ", dark");
                // The bar changes layout at exactly 1180: 1179 is still compact. The other test's
                // 1179 relies on the same limit.
                const bool wide = width >= 1180;
                ASSERT_EQ(bar->currentLayout(), wide ? CheckoutBarLayout::Wide : CheckoutBarLayout::Compact) << where;
                std::vector<std::string> faults = layoutFaults(bar);
                // The bar's corner is mapped into the screen's coordinates first, as its own
                // position is relative to its parent. QRect::right() is the last pixel inside, so
                // 1 is added: a bar from 0 with a width of 1024 reports 1024 and not 1023.
                if (const QRect placed(bar->mapTo(&screen, QPoint(0, 0)), bar->size()); !screen.rect().contains(placed))
                    faults.push_back("the bar reaches past the window, " + std::to_string(placed.right() + 1)
                                     + " of " + std::to_string(screen.width()));
                for (const char* name : wide ? kWideButtons : kCompactButtons) {
                    auto* button = bar->findChild<CheckoutButton*>(name);
                    ASSERT_NE(button, nullptr) << name;
                    // Joins the layout faults, so that one width reports everything wrong with it
                    // before the next is tried.
                    if (const std::string ink = inkOutsideTheRow(button); !ink.empty())
                        faults.push_back(std::string(name) + " draws " + ink);
                }
                for (const std::string& fault : faults)
                    ADD_FAILURE() << where << ": " << fault;
                // A few widths tell the story; all of them would bury it.
                if (!faults.empty())
                    ++faultyWidths;
                // The 8-digit bill in windows of 1024 x 768, 1180 x 720 and 1920 x 1080.
                if (const int shotHeight = width == 1024 ? 768 : width == 1180 ? 720 : width == 1920 ? 1080 : 0;
                    bill.slot == 2 && shotHeight > 0) {
                    // Only the picture needs the real window height. It also needs the full event
                    // handling, because the whole screen is grabbed and not just the buttons.
                    screen.resize(width, shotHeight);
                    settleEvents();
                    saveShot(QStringLiteral("%1x%2-%3").arg(width).arg(shotHeight).arg(light ? "light" : "dark"));
                    // Back to the sweep's height, so the widths that follow are tested under the
                    // same conditions as those before.
                    screen.resize(width, kHeight);
                    settleLayouts();
                }
            }
        }
    }
}

// Each button of the wide layout with its icon and, for a key, a small cap
// of its own colour right of the label; the compact layout has neither.
TEST_F(BillingCheckoutBarTest, WideButtonsCarryIconsAndKeyCapsAndCompactOnesNeither)
{
    struct Expected
    {
        const char* name;
        const char* label;
        std::optional<DashboardIcon> icon;
        const char* cap;
        // How the cap's colour must differ from the button's: lighter, darker or nearer to the
        // accent colour. NoCap goes with an empty cap text.
        enum { LightCap, DarkCap, AccentCap, NoCap } capKind;
    };
    // Declared before the bar and so destroyed after it, as the bar's actions record into this
    // object.
    RecordedBarActions actions;
    // One bar serves both presets and both themes, so the test also shows that new inputs replace
    // the earlier labels, icons and caps.
    BillingCheckoutBar bar(actions.make());
    for (const std::string preset : {"general", "restaurant"}) {
        // The preset changes one button of the seven: checkoutPrintButton is KOT on F7 for a
        // restaurant and Token on F6 otherwise.
        const bool kot = preset == "restaurant";
        const Expected wide[] = {
            {"checkoutPaidButton", "Paid", DashboardIcon::Payments, "F9", Expected::DarkCap},
            {"checkoutCreditButton", "Credit", DashboardIcon::PersonAdd, "F10", Expected::LightCap},
            {"checkoutCollectButton", "Collect", DashboardIcon::Wallet, "F11", Expected::AccentCap},
            {"checkoutPrintButton", kot ? "KOT" : "Token",
             kot ? DashboardIcon::RestaurantMenu : DashboardIcon::Token, kot ? "F7" : "F6", Expected::DarkCap},
            {"checkoutEstimateButton", "Estimate", DashboardIcon::LongReceipt, "F8", Expected::AccentCap},
            {"homeShiftButton", "Shift", DashboardIcon::SwapHorizontal, "", Expected::NoCap},
            {"homeMergeButton", "Merge", DashboardIcon::Merge, "", Expected::NoCap},
        };
        for (const bool light : {true, false}) {
            AppearanceService::instance().setLightMode(light);
            app_main::applyPelmarTheme(light);
            // Read after the theme is applied, since the accent colour is compared with pixels
            // drawn in that theme.
            const DashboardColors colors = dashboardColors();
            BillingCheckoutBarInputs inputs;
            inputs.slotLabel = "Bill 1";
            inputs.total = 56343210;
            inputs.subtotal = 56343210;
            inputs.businessPreset = preset;
            // This value selects the layout, not the bar's own width, which is set to 1300 below.
            // The inputs go in before sizeHint() is asked, so the height fits the chosen layout.
            inputs.windowWidth = 1366;
            bar.setInputs(inputs);
            bar.resize(1300, bar.sizeHint().height());
            bar.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, pelmar_test::kHangLimitMs));
            settleEvents();
            const std::string look = preset + (light ? " light" : " dark");
            ASSERT_EQ(bar.currentLayout(), CheckoutBarLayout::Wide);
            for (const Expected& e : wide) {
                const std::string where = look + " " + e.name;
                auto* button = bar.findChild<CheckoutButton*>(e.name);
                ASSERT_NE(button, nullptr) << where;
                EXPECT_EQ(button->text(), e.label) << where;
                EXPECT_EQ(button->rowIcon(), e.icon) << where;
                EXPECT_EQ(button->keyCap(), e.cap) << where;
                const CheckoutButton::Row row = button->shownRow();
                // A row can be drawn at a smaller scale. At this width it must not be, or the
                // checks below would measure a shrunken row.
                EXPECT_DOUBLE_EQ(row.scale, 1) << where << ": the row has its full size at this width";
                EXPECT_TRUE(button->rowRoom().contains(row.united())) << where;
                EXPECT_LT(row.icon.right(), row.label.left()) << where << ": the icon stands before the label";
                const QImage image = grabbed(button);
                // Between the icon and the label: the button's own colour.
                const QColor background =
                    image.pixelColor(int((row.icon.right() + row.label.left()) / 2), int(row.label.center().y()));
                // At least 8 pixels must differ clearly from the background; a reserved but blank
                // icon area would count none.
                EXPECT_GE(inkIn(image, row.icon, background), 8) << where << ": the icon is drawn";
                if (e.capKind == Expected::NoCap) {
                    EXPECT_TRUE(row.cap.isEmpty()) << where;
                    continue;
                }
                ASSERT_FALSE(row.cap.isEmpty()) << where;
                EXPECT_GT(row.cap.left(), row.label.right()) << where << ": the cap stands right of the label";
                // Two pixels of allowance over the label's height.
                EXPECT_LE(row.cap.height(), row.label.height() + 2) << where << ": the cap is small";
                // Inside the cap, clear of its corner and its key.
                const QColor cap = image.pixelColor(int(row.cap.left() + 2), int(row.cap.center().y()));
                EXPECT_GE(distance(cap, background), 20) << where << ": the cap has a background of its own";
                EXPECT_GE(inkIn(image, row.cap, cap), 4) << where << ": the key is written on the cap";
                switch (e.capKind) {
                case Expected::LightCap:
                    EXPECT_GT(cap.lightness(), background.lightness()) << where << ": black text, a lighter cap";
                    break;
                case Expected::DarkCap:
                    EXPECT_LT(cap.lightness(), background.lightness()) << where << ": white text, a darker cap";
                    break;
                case Expected::AccentCap:
                    // Compared by nearness and not equality, so a tint of the accent colour passes
                    // as long as it is closer to it than the button's background.
                    EXPECT_LT(distance(cap, colors.accent), distance(background, colors.accent))
                        << where << ": an outlined button's cap is in the accent colour";
                    break;
                // Not reached, as buttons without a cap have left the loop above; it completes the
                // list of enumerators.
                case Expected::NoCap:
                    break;
                }
            }

            // The bar keeps its size and just the window width in its inputs changes, which is
            // enough to switch the layout.
            inputs.windowWidth = 1179;
            bar.setInputs(inputs);
            settleEvents();
            ASSERT_EQ(bar.currentLayout(), CheckoutBarLayout::Compact);
            for (const char* name : kCompactButtons) {
                auto* button = bar.findChild<CheckoutButton*>(name);
                ASSERT_NE(button, nullptr) << look << " " << name;
                EXPECT_EQ(button->rowIcon(), std::nullopt) << look << " " << name;
                EXPECT_TRUE(button->keyCap().isEmpty()) << look << " " << name;
                EXPECT_TRUE(button->shownRow().icon.isEmpty() && button->shownRow().cap.isEmpty())
                    << look << " " << name;
            }
            // The compact print button still follows the preset in its label, though it has lost
            // its icon and cap.
            EXPECT_EQ(bar.findChild<CheckoutButton*>("compactPrintButton")->text(), kot ? "KOT" : "Token");
        }
    }
}

// The KOT / Token menu's entries show their icons as images, which any font
// draws, and their labels without pictographs.
TEST_F(BillingCheckoutBarTest, PrintActionEntriesCarryImageIcons)
{
    RecordedBarActions actions;
    BillingCheckoutBar bar(actions.make());
    BillingCheckoutBarInputs inputs;
    inputs.businessPreset = "restaurant";
    inputs.windowWidth = 1366;
    bar.setInputs(inputs);
    bar.resize(1100, bar.sizeHint().height());
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, pelmar_test::kHangLimitMs));
    bool checked = false;
    // Registered before the click that opens the sheet. A failed ASSERT in here leaves only this
    // function, so `checked` stays false and the wait at the end fails as well.
    whenShown("printActionSheet", [&](QWidget* sheet) {
        for (const auto& [name, label] : {std::pair{"printActionToken", "Token"}, std::pair{"printActionKot", "KOT"}}) {
            auto* entry = sheet->findChild<QPushButton*>(name);
            ASSERT_NE(entry, nullptr) << name;
            // The label is the entry's first line; the line break after it keeps a longer word
            // with the same beginning from passing.
            EXPECT_TRUE(entry->text().startsWith(QStringLiteral("%1\n").arg(QString::fromLatin1(label))))
                << name << ": " << entry->text().toStdString();
            // A character beyond U+FFFF is held as two surrogates, each a QChar of its own:
            // U+1F354 arrives as D83C and DF54.
            for (const QChar c : entry->text())
                EXPECT_FALSE(c.isSurrogate() || c.unicode() >= 0x2190) << name << " shows a pictograph";
            ASSERT_FALSE(entry->icon().isNull()) << name << " has no icon";
            // Drawn at the size the button uses. Pixels more than half opaque are counted, so an
            // icon that exists but is blank fails.
            const QImage icon = entry->icon().pixmap(entry->iconSize()).toImage();
            int drawn = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    drawn += qAlpha(icon.pixel(x, y)) > 128 ? 1 : 0;
            EXPECT_GE(drawn, 20) << name << ": its icon is drawn";
        }
        for (const std::string& fault : layoutFaults(sheet))
            ADD_FAILURE() << fault;
        checked = true;
        // Choosing an entry is part of the test: it must run exactly one action, the one for
        // Token.
        sheet->findChild<QPushButton*>("printActionToken")->click();
    });
    bar.findChild<QAbstractButton*>("checkoutPrintButton")->click();
    // Waits for both, as the action may run later than the checks of the sheet.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return checked && actions.ran.size() == 1; }));
    EXPECT_EQ(actions.ran, std::vector<QString>{"token"});
}

} // namespace billing_checkout_bar_test
