#include "components/theme/app_theme.h"
#include "components/theme/appearance_sheets.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace appearance_sheets_test {

namespace {

QString colourAt(QWidget* widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at * widget->devicePixelRatioF()).name();
}

QWidget* shownToolTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    return nullptr;
}

class AppearanceSheetsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QToolTip::hideText();
        app_main::applyPelmarTheme(false);
    }
};

} // namespace

// Every kind of window the program opens shows the colours of the
// appearance after a change: its main window, a dialog and a menu that
// belong to it, and a dialog, a menu, a message box and a tool tip that
// have no parent window of their own.
TEST_F(AppearanceSheetsTest, EveryWindowShowsTheColoursOfTheNewAppearance)
{
    app_main::applyPelmarTheme(false);
    QWidget window;
    window.resize(400, 300);
    auto* layout = new QVBoxLayout(&window);
    auto* filled = new QPushButton(&window);
    filled->setProperty("variant", "filled");
    filled->setFixedSize(120, 40);
    layout->addWidget(filled);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, pelmar_test::kHangLimitMs));

    QDialog owned(&window);
    QDialog lone;
    for (QDialog* dialog : {&owned, &lone}) {
        dialog->setFixedSize(200, 100);
        dialog->show();
    }
    QMenu ownedMenu(&window);
    QMenu loneMenu;
    for (QMenu* menu : {&ownedMenu, &loneMenu}) {
        menu->addAction(QStringLiteral("Billing date"));
        menu->popup(window.mapToGlobal(QPoint(20, 20)));
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Backup"), QStringLiteral("Saved."));
    box.setModal(false);
    box.show();

    struct Case
    {
        bool light;
        const char* surface;
        const char* primary;
    };
    for (const Case& c : {Case{true, "#ffffff", "#0f766e"}, Case{false, "#111820", "#14b8a6"}}) {
        SCOPED_TRACE(c.light ? "light" : "dark");
        app_main::applyPelmarTheme(c.light);
        EXPECT_EQ(colourAt(filled, QPoint(60, 20)), c.primary);
        EXPECT_EQ(colourAt(&owned, QPoint(100, 50)), c.surface);
        EXPECT_EQ(colourAt(&lone, QPoint(100, 50)), c.surface);
        EXPECT_EQ(colourAt(&ownedMenu, QPoint(ownedMenu.width() / 2, 2)), c.surface);
        EXPECT_EQ(colourAt(&loneMenu, QPoint(loneMenu.width() / 2, 2)), c.surface);
        EXPECT_EQ(colourAt(&box, QPoint(3, 3)), c.surface);
        QToolTip::showText(filled->mapToGlobal(QPoint(10, 10)), QStringLiteral("Turn Guide Mode on"), filled);
        ASSERT_TRUE(pelmar_test::waitUntil([] { return shownToolTip() != nullptr; }));
        EXPECT_EQ(colourAt(shownToolTip(), QPoint(2, 2)), c.surface);
        QToolTip::hideText();
    }
}

// A window made while the light appearance is on takes it from the start.
TEST_F(AppearanceSheetsTest, AWindowMadeAfterAChangeTakesTheAppearance)
{
    app_main::applyPelmarTheme(true);
    QDialog dialog;
    dialog.setFixedSize(200, 100);
    dialog.show();
    EXPECT_EQ(colourAt(&dialog, QPoint(100, 50)), "#ffffff");
    EXPECT_TRUE(dialog.property(app_main::kLightWindowProperty).toBool());
}

// A widget's own sheet for both appearances: inside a light window the light
// rules apply and win as its own rules won over each other, inside a dark
// one the dark rules; a change restyles the widget with its window, and
// its sheet is not set again.
TEST_F(AppearanceSheetsTest, AWidgetsOwnSheetFollowsItsWindowWithoutBeingSetAgain)
{
    app_main::applyPelmarTheme(false);
    const auto sheetFor = [](const QString& text, const QString& strong) {
        return QStringLiteral("QLabel { color: %1; } QLabel#strong, QLabel[emphasised=\"true\"] { color: %2; }")
            .arg(text, strong);
    };
    QWidget window;
    auto* card = new QWidget(&window);
    auto* plain = new QLabel(QStringLiteral("Subtotal"), card);
    auto* strong = new QLabel(QStringLiteral("Total"), card);
    strong->setObjectName("strong");
    auto* emphasised = new QLabel(QStringLiteral("Due"), card);
    emphasised->setProperty("emphasised", true);
    app_main::setAppearanceStyleSheet(card, sheetFor("#101010", "#202020"), sheetFor("#e0e0e0", "#f0f0f0"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, pelmar_test::kHangLimitMs));
    const QString sheet = card->styleSheet();

    struct Case
    {
        bool light;
        const char* text;
        const char* strong;
    };
    for (const Case& c : {Case{true, "#e0e0e0", "#f0f0f0"}, Case{false, "#101010", "#202020"}}) {
        SCOPED_TRACE(c.light ? "light" : "dark");
        app_main::applyPelmarTheme(c.light);
        EXPECT_EQ(plain->palette().color(QPalette::WindowText).name(), c.text);
        EXPECT_EQ(strong->palette().color(QPalette::WindowText).name(), c.strong);
        EXPECT_EQ(emphasised->palette().color(QPalette::WindowText).name(), c.strong);
        EXPECT_EQ(card->styleSheet(), sheet);
    }
}

// Sheets that differ in more than their colours cannot share one text: the
// widget gets the sheet of the appearance in use.
TEST(AppearanceRules, SheetsThatDifferInMoreThanColoursAreNotJoined)
{
    EXPECT_TRUE(app_main::appearanceRules("QLabel { color: #101010; }", "QLabel { color: #e0e0e0; font-weight: bold; }")
                    .isEmpty());
    const QString joined = app_main::appearanceRules("color: #101010;", "color: rgba(1, 2, 3, 0.5);");
    EXPECT_TRUE(joined.startsWith("* {color: #101010;}")) << joined.toStdString();
    EXPECT_TRUE(joined.contains("[pelmarLight=\"true\"] *, *[pelmarLight=\"true\"] {color: rgba(1, 2, 3, 0.5);}"))
        << joined.toStdString();
    EXPECT_EQ(app_main::appearanceRules("QLabel { color: white; }", "QLabel { color: white; }"),
              "QLabel { color: white; }");
}

} // namespace appearance_sheets_test
