/*
 * Drives the home page inside the test navigator by clicks and key presses, and checks what the
 * user sees and what the preference and inventory files hold afterwards. Dialogs and the guide are
 * answered by a whenShown callback, which has to be registered before the step that opens them.
 * The callbacks write into locals of the test, so each test stays in scope until its dialog has
 * been met. Failing writes come from a FolderInPlace, which blocks one file for as long as the
 * object lives.
 */
#include "components/guide_overlay.h"
#include "components/navigation/app_home_restart.h"
#include "components/share_sheet.h"
#include "components/snack_bar.h"
#include "screens/token/home_page.h"
#include "screens/token/item_manager_screen.h"
#include "screens/token/suggestion_field.h"
#include "screens/token/token_fixture.h"
#include "screens/token/token_line_form.h"
#include "services/shell/store_service.h"
#include "support/failing_write.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace home_page_actions_test {

using namespace pelmar_test;

namespace {

class HomePageActionsTest : public TokenFixture
{
};

TEST_F(HomePageActionsTest, FirstOpeningShowsTheNineStepGuideOnce)
{
    // Takes away the mark that the guide was seen, so that opening the page below brings the guide
    // up.
    ASSERT_TRUE(PreferenceStore::instance()->remove("homeGuideShown"));
    QStringList titles;
    // The function queues itself again for each step, so it captures itself by reference and has
    // to outlive the last queued call. The wait below keeps this frame alive until then.
    std::function<void(QWidget*)> walk = [&titles, &walk](QWidget* widget) {
        auto* overlay = static_cast<GuideOverlay*>(widget);
        titles << overlay->findChild<QLabel*>("guideTitle")->text();
        // With nine steps, indexes 0 to 7 go on to another visit. At index 8, 8 + 1 < 9 is false,
        // and the last next() ends the guide.
        if (overlay->currentIndex() + 1 < overlay->stepCount()) {
            overlay->next();
            // The next title is read from a later turn of the event loop rather than from inside
            // this call, after the overlay has had its chance to react to next().
            QTimer::singleShot(0, [overlay, &walk] { walk(overlay); });
        } else {
            overlay->next();
        }
    };
    whenShown(QStringLiteral("guideOverlay"), walk);
    show(new HomePage(printer_));
    // A missing flag counts as not shown. The titles are compared as soon as the flag is stored,
    // so the test relies on the flag being written no earlier than the last step.
    ASSERT_TRUE(pelmar_test::waitUntil(
        [] { return PreferenceStore::instance()->getBool("homeGuideShown").value_or(false); }));
    EXPECT_EQ(titles, (QStringList{"Daily Summary", "Token History", "Settings", "Manage Products", "Product Name",
                                   "Quantity", "Price", "Add to Token", "Generate Token"}));
}

TEST_F(HomePageActionsTest, ProductsAddedInManageProductsAreOfferedAtOnce)
{
    auto* home = new HomePage(printer_);
    show(home);
    // A share handler that does nothing, in place for the length of this test.
    setShareFilesHandler([](const QStringList&, const QString&) {});
    click("manageProductsAction");
    auto* manager = qobject_cast<ItemManagerScreen*>(top());
    ASSERT_NE(manager, nullptr);
    // The dialog is filled in while the click below is still running. The pop right after that
    // click relies on the dialog being saved and closed by then.
    whenShown(QStringLiteral("productDialog"), [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("productNameInput")->setText("Masala Dosa");
        dialog->findChild<QLineEdit*>("productPriceInput")->setText("60");
        dialog->findChild<QPushButton*>("productDialogSave")->click();
    });
    click("addProductAction");
    navigator_->pop();
    QApplication::processEvents();
    ASSERT_EQ(top(), home);
    // Lower-case "dosa" has to find "Masala Dosa", so a match may ignore case and need not start
    // at the first word.
    QTest::keyClicks(home->form()->nameField()->lineEdit(), "dosa");
    EXPECT_EQ(home->form()->nameField()->suggestions(), QStringList{"Masala Dosa"});
    // Return takes the suggestion and brings its price along, written as "60" without decimals.
    QTest::keyClick(home->form()->nameField()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(home->form()->priceField()->text(), "60");
    // An empty handler takes the stub out again, so that it does not stay set after this test.
    setShareFilesHandler({});
}

// A product whose save failed in Manage Products is not kept there, and the
// home page, which reads the file again on the way back, offers what the
// products screen showed.
TEST_F(HomePageActionsTest, AProductThatCouldNotBeSavedIsOfferedNowhere)
{
    const TokenPriceList list({{"Tea", 15}});
    InventoryService::save(list);
    auto* home = new HomePage(printer_);
    show(home);
    click("manageProductsAction");
    auto* manager = qobject_cast<ItemManagerScreen*>(top());
    ASSERT_NE(manager, nullptr);
    // Held in an optional so that reset() can end the failure in the middle of the test, before
    // the way back to the home page.
    std::optional<FolderInPlace> held(documents() / "inventory.json");
    whenShown(QStringLiteral("productDialog"), [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("productNameInput")->setText("Masala Dosa");
        dialog->findChild<QLineEdit*>("productPriceInput")->setText("60");
        dialog->findChild<QPushButton*>("productDialogSave")->click();
    });
    click("addProductAction");
    EXPECT_EQ(currentSnackBarText(top()).toStdString(), "Products could not be saved. Please try again.");
    // Encoded to text now, so that the comparison after the pop need not touch manager again.
    const std::string shown = InventoryService::encode(manager->priceList());
    EXPECT_EQ(shown, InventoryService::encode(list));
    // The held file kept what it had; the folder stood in for it.
    held.reset();
    // The home page reads the file during the return, so the list has to be in it before the pop.
    InventoryService::save(list);
    navigator_->pop();
    QApplication::processEvents();
    ASSERT_EQ(top(), home);
    EXPECT_EQ(InventoryService::encode(home->priceList()), shown);
    QTest::keyClicks(home->form()->nameField()->lineEdit(), "dosa");
    EXPECT_TRUE(home->form()->nameField()->suggestions().isEmpty());
}

// A guide whose "shown" flag cannot be stored goes by like any other and
// comes again next time.
TEST_F(HomePageActionsTest, AGuideWhoseFlagCannotBeStoredShowsAgain)
{
    ASSERT_TRUE(PreferenceStore::instance()->remove("homeGuideShown"));
    // Put in place only after the flag was removed, because that removal needs a working write. It
    // stays for both visits.
    FolderInPlace held(dir_.path() / "prefs" / "shared_preferences.json");
    // The first visit tries to store the flag and fails; the second shows that the guide is
    // therefore still due.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        bool shown = false;
        whenShown(QStringLiteral("guideOverlay"), [&shown](QWidget* widget) {
            shown = true;
            auto* overlay = static_cast<GuideOverlay*>(widget);
            // Stops on the last step, where one more next() closes the guide. No titles are read
            // here, so the steps need no event loop turn between them.
            while (overlay->currentIndex() + 1 < overlay->stepCount())
                overlay->next();
            overlay->next();
        });
        show(new HomePage(printer_));
        ASSERT_TRUE(pelmar_test::waitUntil([&shown] { return shown; }));
        // The store must not report a refused write as if it had been made.
        EXPECT_FALSE(PreferenceStore::instance()->getBool("homeGuideShown").value_or(false));
        navigator_->pop();
        QApplication::processEvents();
    }
}

TEST_F(HomePageActionsTest, SettingsSheetRowsAndTheAccountDeletionForm)
{
    auto* home = new HomePage(printer_);
    show(home);
    click("settingsAction");
    QWidget* sheet = visibleTopLevel(QStringLiteral("tokenSettingsSheet"));
    ASSERT_NE(sheet, nullptr);
    QStringList rows;
    // A single & in a Qt button text marks a shortcut key, so the rows are compared as shownText
    // gives them and not as raw text().
    for (auto* button : sheet->findChildren<QPushButton*>())
        rows << shownText(button->text());
    EXPECT_EQ(rows, (QStringList{"Change PIN", "Privacy Policy", "Terms & Conditions", "Logout",
                                 "Request Account Deletion"}));

    // Also serves as the sign that the question came up: it stays empty until the callback has
    // read the message.
    QString asked;
    whenShown(QStringLiteral("confirmDialog"), [&asked](QWidget* dialog) {
        asked = dialog->findChild<QLabel*>("confirmMessage")->text();
        dialog->findChild<QPushButton*>("confirmNoButton")->click();
    });
    sheet->findChild<QPushButton*>("accountDeletionRow")->click();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked, "This will open the PELMAR account deletion request form. Your local app data on this device "
                     "will remain unless you clear it manually.");

    // Logout cancelled changes nothing.
    click("settingsAction");
    sheet = visibleTopLevel(QStringLiteral("tokenSettingsSheet"));
    ASSERT_NE(sheet, nullptr);
    // Emptied so that the text checked below can only come from the logout question.
    asked.clear();
    whenShown(QStringLiteral("confirmDialog"), [&asked](QWidget* dialog) {
        asked = dialog->findChild<QLabel*>("confirmTitle")->text();
        dialog->findChild<QPushButton*>("confirmNoButton")->click();
    });
    sheet->findChild<QPushButton*>("logoutRow")->click();
    // The result is left unused on purpose: after a timeout the assertion below prints the title
    // that was really seen.
    pelmar_test::waitUntil([&] { return asked == "Logout"; });
    ASSERT_EQ(asked, QStringLiteral("Logout"));
    EXPECT_EQ(top(), home);
}

// Logout from the settings sheet, as the owner meets it with the preference
// file held by another program: the PC stays signed in and bound, so the
// screen stays too and says the sign-out failed, instead of restarting to the
// store setup that the next start would not show. With a working file the
// logout is stored and the program goes back to its root.
TEST_F(HomePageActionsTest, ALogoutTheFileRefusesStaysSignedInAndSaysSo)
{
    // A stored logout gives one restart and no message; a refused one gives the message and no
    // restart.
    const struct
    {
        const char* name;
        bool refused;
        const char* snack;
        int restarts;
    } cases[] = {
        // First, so that no message of the other case is still on screen.
        {"the file takes the write", false, "", 1},
        {"the file refuses the write", true, "Could not sign out. Please try again.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Signs in anew for each case, since the stored logout of the first one removes the store
        // name.
        ASSERT_TRUE(PreferenceStore::instance()->setStrings({{"storeId", "uid-7"}, {"storeName", "Sharma Store"}}));
        int restarts = 0;
        // Counts restarts instead of performing them.
        app_main::registerAppHome(navigator_.get(), [&restarts] { ++restarts; });
        auto* home = new HomePage(printer_);
        show(home);
        click("settingsAction");
        QWidget* sheet = visibleTopLevel(QStringLiteral("tokenSettingsSheet"));
        ASSERT_NE(sheet, nullptr);
        // Filled only after the sign-in above, which needs a working file, and released at the end
        // of this pass.
        std::optional<FolderInPlace> held;
        if (c.refused)
            held.emplace(PreferenceStore::instance()->filePath());
        bool asked = false;
        whenShown(QStringLiteral("confirmDialog"), [&asked](QWidget* dialog) {
            asked = true;
            dialog->findChild<QPushButton*>("confirmYesButton")->click();
        });
        sheet->findChild<QPushButton*>("logoutRow")->click();
        // Waits for either outcome, so a wrong one also ends the wait and is reported by the
        // checks below.
        ASSERT_TRUE(pelmar_test::waitUntil(
            [&] { return asked && (restarts > 0 || !currentSnackBarText(navigator_.get()).isEmpty()); }));
        // Gives pending work time to run, so that a second restart or a late message would still
        // be noticed.
        pelmar_test::settle();

        EXPECT_EQ(restarts, c.restarts);
        EXPECT_EQ(currentSnackBarText(navigator_.get()).toStdString(), c.snack);
        // The name is still there exactly when the write was refused.
        EXPECT_EQ(StoreService::getStoreName().has_value(), c.refused) << "bound as the next start finds it";
        EXPECT_EQ(top(), home);
        // The registered callback refers to this pass's restarts, so it has to be dropped before
        // that variable goes out of scope.
        app_main::registerAppHome(nullptr, {});
        navigator_->pop();
        QApplication::processEvents();
    }
}

} // namespace

namespace {

TEST_F(HomePageActionsTest, TheSaveNewProductQuestionLeavesTheButtonsReadable)
{
    auto* home = new HomePage(printer_);
    show(home);
    home->form()->nameField()->lineEdit()->setText("Masala Dosa");
    home->form()->priceField()->setText("60");
    auto* generate = find<QPushButton>("generateTokenButton");
    auto* add = find<QPushButton>("addToTokenButton");
    // Gives a button's rectangle in screen coordinates, the same ones frameGeometry() uses for a
    // top-level dialog; without the mapping the intersection would mean nothing.
    const auto placed = [](const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    bool asked = false;
    whenShown(QStringLiteral("confirmDialog"), [&](QWidget* dialog) {
        asked = true;
        EXPECT_EQ(dialog->findChild<QLabel*>("confirmTitle")->text(), "Save New Product?");
        // The buttons behind the question keep their labels in sight.
        EXPECT_FALSE(dialog->frameGeometry().intersects(placed(generate)));
        EXPECT_FALSE(dialog->frameGeometry().intersects(placed(add)));
        EXPECT_EQ(add->text(), "Add to Token");
        // Any label will do while the question is open; the exact "Generate Token" is expected
        // once it has been answered.
        EXPECT_FALSE(generate->text().isEmpty());
        dialog->findChild<QPushButton*>("confirmNoButton")->click();
    });
    click("generateTokenButton");
    // Checked without waiting: the click is expected to return only after the question was
    // answered.
    EXPECT_TRUE(asked);
    EXPECT_EQ(generate->text(), "Generate Token");
    EXPECT_TRUE(add->isEnabled());
}

// Generating disables the buttons for the while, which pushes the keys on
// from the focused Generate; once the question is answered they come back
// to it, not to the page's Back.
TEST_F(HomePageActionsTest, AfterTheSaveNewProductQuestionTheKeysAreBackOnGenerate)
{
    auto* home = new HomePage(printer_);
    show(home);
    navigator_->activateWindow();
    // Qt gives keyboard focus to widgets of the active window, so the focus set below counts only
    // once activation has arrived.
    ASSERT_TRUE(QTest::qWaitForWindowActive(navigator_.get(), pelmar_test::kHangLimitMs));
    home->form()->nameField()->lineEdit()->setText("Masala Dosa");
    home->form()->priceField()->setText("60");
    auto* generate = find<QPushButton>("generateTokenButton");
    generate->setFocus(Qt::TabFocusReason);
    bool asked = false;
    whenShown(QStringLiteral("confirmDialog"), [&](QWidget* dialog) {
        asked = true;
        dialog->findChild<QPushButton*>("confirmNoButton")->click();
    });
    // Sends the key to the button instead of using click(), so the run starts with the focus where
    // a keyboard user has it.
    QTest::keyClick(generate, Qt::Key_Return);
    EXPECT_TRUE(asked);
    QWidget* focused = navigator_->focusWidget();
    // Prints the name of the widget that has the focus instead, allowing for none at all.
    EXPECT_EQ(focused, generate) << (focused ? focused->objectName().toStdString() : "<nothing>");
}

} // namespace

} // namespace home_page_actions_test
