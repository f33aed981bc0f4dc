// Every dialog the dashboard opens, on each common shop screen and a
// netbook's 1024 x 600, in both appearances, holding what shops really type:
// 200-character names, Devanagari names and seven-digit totals. A dialog
// must fit its screen, every
// control must be in sight or reachable by scrolling, and every text must fit
// its room unless it wraps or ends in an ellipsis. The report boards' texts
// are held to the same rule. With PELMAR_SCREENSHOT_DIR set, each dialog is
// also saved there as a PNG, over its window.

#include "components/modal_dialog.h"
#include "components/printer_picker_dialog.h"
#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/bills/bill_details_dialog.h"
#include "screens/billing_dashboard/bills/collection_details_dialog.h"
#include "screens/billing_dashboard/bills/payment_swap_flow.h"
#include "screens/billing_dashboard/bills/sales_return_details_dialog.h"
#include "screens/billing_dashboard/shared/catalogue_log_views.h"
#include "screens/billing_dashboard/catalogue/default_source_picker_dialog.h"
#include "screens/billing_dashboard/catalogue/product_dialog.h"
#include "screens/billing_dashboard/catalogue/quick_barcode_assign_dialog.h"
#include "screens/billing_dashboard/shared/backup_restore_widgets.h"
#include "screens/billing_dashboard/shared/business_date_widgets.h"
#include "screens/billing_dashboard/shared/slot_operation_dialogs.h"
#include "screens/billing_dashboard/controller/slot_settings_dialog.h"
#include "screens/billing_dashboard/home/credit_bill_dialog.h"
#include "screens/billing_dashboard/home/entry_card_controls.h"
#include "screens/billing_dashboard/home/loose_source_picker_dialog.h"
#include "screens/billing_dashboard/shared/payment_dialogs.h"
#include "screens/billing_dashboard/logs/purchase_return_log_screen.h"
#include "screens/billing_dashboard/parties/borrower_collection_dialogs.h"
#include "screens/billing_dashboard/shared/borrower_picker_dialog.h"
#include "screens/billing_dashboard/parties/party_details_dialog.h"
#include "screens/billing_dashboard/parties/party_dialog.h"
#include "screens/billing_dashboard/parties/purchase_return_dialog.h"
#include "screens/billing_dashboard/parties/supplier_payment_dialog.h"
#include "screens/billing_dashboard/reports/day_close_views.h"
#include "screens/billing_dashboard/reports/report_dialogs.h"
#include "screens/billing_dashboard/reports/reports_section.h"
#include "screens/billing_dashboard/returns/sales_exchange_dialog.h"
#include "screens/billing_dashboard/returns/sales_return_dialog.h"
#include "screens/billing_dashboard/returns/settlement_mode_dialogs.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/printer_service/printer_service.h"
#include "services/shell/appearance_service.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/keyboard_driver.h"
#include "support/layout_faults.h"
#include "support/list_rows.h"
#include "support/recording_print_service.h"
#include "support/shop_texts.h"
#include "support/shop_dialogs.h"
#include "support/shop_screens.h"
#include "support/shown_glyphs.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace dialog_layout_test {

using namespace pelmar_test;

namespace {

using namespace shop_content;

// Common base of the dialog tests. As a parameterised fixture it runs each TEST_P once per
// DialogCase, and GetParam() gives the dialog under test. SetUp points the preference store at a
// file of the test's own before anything reads or sets the appearance, so the machine's real
// preferences take no part in the result.
class DialogLayoutTest : public ::testing::TestWithParam<DialogCase>
{
protected:
    // The appearance is a stored preference.
    void SetUp() override { PreferenceStore::setInstancePath(dir_.file("prefs.json").string()); }

    // The appearance service and the applied theme outlive a test, so both are put back to dark
    // here. A test that stops early at a failed ASSERT may still be in light mode, and TearDown
    // runs after such a failure as well. The preference path set in SetUp still holds at this
    // point, because dir_ is destroyed only after TearDown.
    void TearDown() override
    {
        AppearanceService::instance().setLightMode(false);
        app_main::applyPelmarTheme(false);
    }

    // The way in for the glyph and key tests, which leave the window to withShopDialog. The layout
    // test opens its dialogs itself, because it has to choose the screen and needs the window to
    // measure against.
    void withDialog(const DialogCase& dialogCase, const std::function<void(QDialog&)>& drive)
    {
        withShopDialog(dialogCase, drive);
    }

    // Holds prefs.json. A fresh fixture object is made for each test, so no test reads an
    // appearance that an earlier one stored.
    TempDir dir_;
};

// The dialog over its window, where it stands on the screen.
void saveScreenshot(QWidget* window, QWidget* dialog, const QString& file)
{
    // The picture covers the available area of the window's own screen. On a desktop of several
    // screens that area need not start at 0,0, so both draws below subtract its corner: a window
    // at x 1366 on a screen that starts at x 1366 is drawn at x 0.
    const QRect screen = window->screen()->availableGeometry();
    QPixmap shot(screen.size());
    // A new pixmap's pixels are undefined, so whatever the window leaves uncovered needs a colour
    // first.
    shot.fill(Qt::black);
    QPainter painter(&shot);
    // The window is drawn first and the dialog over it. grab() paints only the widget itself, and
    // geometry() leaves out the frame, so title bars do not appear in these pictures.
    painter.drawPixmap(window->geometry().topLeft() - screen.topLeft(), window->grab());
    painter.drawPixmap(dialog->geometry().topLeft() - screen.topLeft(), dialog->grab());
    // Painting is ended before the save, so that the pixmap is no longer in use as a paint device
    // when it is written.
    painter.end();
    shot.save(file);
}

// One test per dialog, which opens it afresh for each appearance and each screen size. Faults are
// reported without stopping and carry the size and appearance in their text, so a single run lists
// what is wrong on each screen.
TEST_P(DialogLayoutTest, FitsEveryShopScreenInBothAppearances)
{
    const DialogCase& dialogCase = GetParam();
    const QString shots = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    for (const bool light : {true, false}) {
        // Both calls come before the window and the dialog are built, so that these are created
        // under the appearance being tested and are not restyled while open.
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        // The shop screens are copied into a vector so that the netbook can be added for this test
        // alone; the row and report tests further down go over kShopScreens without it.
        std::vector<ShopScreen> sizes(kShopScreens.begin(), kShopScreens.end());
        sizes.push_back(kNetbookScreen);
        for (const ShopScreen& size : sizes) {
            QScreen* screen = screenFor(size);
            // On a real display only the sizes that are present can be tested, so an absent one is
            // passed over. The offscreen platform is expected to offer each size, and an absent
            // one fails at the assert below, where skipping it would quietly shrink the test.
            if (!screen && QGuiApplication::platformName() != QLatin1String("offscreen"))
                continue;
            ASSERT_NE(screen, nullptr) << "the offscreen platform has no screen " << size.name;
            ShopWindow window(screen);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, pelmar_test::kHangLimitMs));
            const std::string where = std::string(size.name) + (light ? " light" : " dark");
            bool shown = false;
            // The handler has to be armed before open() is called at the end of this pass: the
            // dialog is measured and closed from inside that call, and `shown` is read as soon as
            // it returns.
            whenShown(QString::fromLatin1(dialogCase.objectName), [&](QWidget* dialog) {
                shown = true;
                // Filling is optional for a case. It comes before the measuring, so that the typed
                // contents count in the layout.
                if (dialogCase.fill)
                    dialogCase.fill(dialog);
                // Each fault is added as a non-fatal failure, so the handler goes on to the size
                // checks and to the reject() that lets open() return.
                for (const std::string& fault : layoutFaults(dialog))
                    ADD_FAILURE() << where << ": " << fault;
                // Height is held against the shop window and width against the whole available
                // area, because a title bar takes room from the height only.
                const QRect room = screen->availableGeometry();
                // The dialog's own title bar takes as much.
                EXPECT_LE(dialog->height(), window.height())
                    << where << ": the dialog is taller than the screen leaves it";
                // The limit itself is allowed: with 1024 pixels available, a dialog 1024 wide
                // passes and one 1025 wide fails.
                EXPECT_LE(dialog->width(), room.width()) << where << ": the dialog is wider than the screen";
                // A dialog can be small enough and still stand partly off the screen, for instance
                // when it is centred over a window near an edge. Only its position shows that.
                EXPECT_TRUE(room.contains(dialog->geometry()))
                    << where << ": the dialog at " << dialog->x() << "," << dialog->y() << " "
                    << dialog->width() << "x" << dialog->height() << " leaves the screen";
                // The case, size and appearance are all in the file name, so the pictures of one
                // run do not overwrite each other. The four values go in with one arg() call,
                // which replaces the markers in a single pass and leaves any percent sign inside a
                // value alone.
                if (!shots.isEmpty())
                    saveScreenshot(&window, dialog,
                                   QStringLiteral("%1/dialog-%2-%3-%4.png")
                                       .arg(shots, QString::fromLatin1(dialogCase.name), QString::fromLatin1(size.name),
                                            light ? QStringLiteral("light") : QStringLiteral("dark")));
                // Closes the dialog without saving anything. The cast is unchecked, so the
                // objectName in a DialogCase must belong to a QDialog.
                static_cast<QDialog*>(dialog)->reject();
            });
            dialogCase.open(&window);
            // Without this check, a dialog that never opened, or opened under another object name,
            // would pass, since none of the expectations above would have run.
            EXPECT_TRUE(shown) << where;
        }
    }
}

// The case's name becomes the last part of the test's name, as in
// Dialogs/DialogLayoutTest.FitsEveryShopScreenInBothAppearances/Expense. GoogleTest therefore
// needs the names in dialogCases() to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLayoutTest, ::testing::ValuesIn(dialogCases()),
                         [](const ::testing::TestParamInfo<DialogCase>& info) {
                             return std::string(info.param.name);
                         });

// --- The store's questions on a netbook --------------------------------------------

// "Restore Backup?" and "Start an empty store?" over a window filling a
// netbook's 1024 x 600 screen: each fits the screen below its title bar,
// with its buttons whole inside it.
TEST(StoreQuestionsOnANetbook, FitTheScreenWithTheirButtonsInSight)
{
    // This test has a single screen to work with, so its absence skips the test on any platform;
    // the sweep above can pass over one size and go on with the others.
    QScreen* screen = screenFor(kNetbookScreen);
    if (!screen)
        GTEST_SKIP() << "no " << kNetbookScreen.name << " screen on this platform";
    ShopWindow window(screen);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, pelmar_test::kHangLimitMs));

    // Seven-digit counts make the summary texts long. The same summary serves as the shop's
    // present state and as the backup's, so both sides of the comparison are equally wide.
    BillingBackupSummary summary;
    summary.products = 1234567;
    summary.bills = 7654321;
    summary.nextBillNumber = 7654322;
    BillingBackupPreview preview;
    preview.fileName = "pelmar_auto_backup_20260314.json";
    preview.source = "auto_daily";
    preview.version = 1;
    preview.generatedAt = today();
    preview.summary = summary;
    // One row per dialog: the name to wait for, the buttons that must be in sight, and the call
    // that opens it. The calls capture the window, summary and preview by reference, so those must
    // outlive the loop below.
    struct Question
    {
        const char* objectName;
        std::vector<const char*> buttons;
        std::function<void()> open;
    };
    // The answers are discarded because the handler below rejects each dialog; nothing is restored
    // and no store is started.
    const Question questions[] = {
        {"backupRestorePreviewDialog",
         {"restorePreviewCancelButton", "restorePreviewRestoreButton"},
         [&] { (void)showBackupRestorePreview(&window, summary, preview); }},
        {"confirmDialog",
         {"confirmNoButton", "confirmYesButton"},
         [&] {
             (void)confirmYesNo(&window, QStringLiteral("Start an empty store?"),
                                QStringLiteral("Billing starts again with no products, bills or parties, and bill "
                                               "numbers start again from 1, repeating numbers this shop has already "
                                               "given. The backups stay where they are; one can still be restored "
                                               "later."),
                                QStringLiteral("Start empty store"), QStringLiteral("Cancel"), nullptr,
                                ConfirmStart::No);
         }},
    };
    // Only the top edge is moved down. geometry() measures a dialog without its frame, so on a
    // 600-pixel screen its contents must lie between kTitleBarHeight and 600, which leaves its own
    // title bar room above them.
    const QRect room = screen->availableGeometry().adjusted(0, kTitleBarHeight, 0, 0);
    for (const Question& question : questions) {
        SCOPED_TRACE(question.objectName);
        bool shown = false;
        whenShown(QString::fromLatin1(question.objectName), [&](QWidget* dialog) {
            shown = true;
            // Under a display server, where the window manager places it.
            if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, pelmar_test::kHangLimitMs));
                // A window's frame and contents have the same rectangle until the window manager
                // has added its frame. Measuring before that could catch the dialog at a position
                // it does not keep. The result is not tested, so a desktop that adds no frame does
                // not fail here.
                pelmar_test::waitUntil([&] { return dialog->frameGeometry() != dialog->geometry(); });
            }
            pelmar_test::settle();
            // Unlike the sweep above, which compares heights, this compares the position with the
            // room below the title bar, so a dialog that is short enough but stands too high fails
            // as well.
            EXPECT_TRUE(room.contains(dialog->geometry()))
                << "the dialog at " << dialog->x() << "," << dialog->y() << " " << dialog->width() << "x"
                << dialog->height() << " leaves the " << room.height() << " pixels below the title bar";
            for (const char* name : question.buttons) {
                auto* button = dialog->findChild<QWidget*>(QString::fromLatin1(name));
                ASSERT_NE(button, nullptr) << name;
                // A button's own position is relative to its parent, while `room` is in screen
                // coordinates, so the corner is mapped to the screen before the two are compared.
                const QRect placed(button->mapToGlobal(QPoint(0, 0)), button->size());
                // isVisible() stays true for a button that lies beyond the screen's edge, so the
                // rectangle is checked too. QRect::bottom() is the last row inside, hence the + 1
                // in the message: a button at y 560 and 40 high has bottom() 599 and is reported
                // as 560..600.
                EXPECT_TRUE(button->isVisible() && room.contains(placed))
                    << name << " at " << placed.y() << ".." << placed.bottom() + 1 << " on a screen of "
                    << room.bottom() + 1;
            }
            // Under a display server, the whole screen as a person sees it,
            // the window manager's frames included.
            const QString shots = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
            if (!shots.isEmpty() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
                QDir().mkpath(shots);
                // Window id 0 stands for the whole screen, which is how the frames get into the
                // picture; grabbing the dialog itself would leave them out.
                screen->grabWindow(0).save(
                    QStringLiteral("%1/netbook-%2.png").arg(shots, QString::fromLatin1(question.objectName)));
            }
            static_cast<QDialog*>(dialog)->reject();
        });
        question.open();
        EXPECT_TRUE(shown);
    }
}

// --- Glyphs -----------------------------------------------------------------------

class DialogGlyphsTest : public DialogLayoutTest
{
};

// Faults are collected by glyphFaults on the open dialog and each is reported separately, so one
// missing character does not hide the next.
TEST_P(DialogGlyphsTest, DrawsEveryCharacterAndShowsItsIconsAsImages)
{
    withDialog(GetParam(), [](QDialog& dialog) {
        for (const std::string& fault : glyphFaults(&dialog))
            ADD_FAILURE() << fault;
    });
}

// Parameters belong to a fixture class and are not inherited from DialogLayoutTest, so each
// derived suite needs an instantiation of its own or its TEST_P would never run.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogGlyphsTest, ::testing::ValuesIn(dialogCases()),
                         [](const ::testing::TestParamInfo<DialogCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Keys -------------------------------------------------------------------------

// The button that Enter in a text field presses (the dialog's primary); none
// for a dialog without one (a picker, whose rows are its answers).
const char* primaryButton(const std::string& dialogCase)
{
    // Keyed by the DialogCase name, not by the dialog's object name: UpiSplit and RefundSplit are
    // separate cases whose primary button has the same name. A new dialog with a primary button
    // needs a row here, or the key test takes it to have none.
    static const std::map<std::string, const char*> primaries = {
        {"PaymentReceivedBy", "paidPaymentCashButton"},
        {"EstimateTip", "waiterTipConfirmButton"},
        {"UpiSplit", "upiSplitContinueButton"},
        {"CreditBill", "creditBillSaveButton"},
        {"BorrowerCollection", "collectionSaveButton"},
        {"ProductNew", "productDialogSaveButton"},
        {"ProductEdit", "productDialogSaveButton"},
        {"SlotSettings", "slotSettingsApplyButton"},
        {"SlotRename", "slotRenameSaveButton"},
        {"Expense", "expenseSaveButton"},
        {"StartShift", "startShiftSaveButton"},
        {"CloseShift", "closeShiftSaveButton"},
        {"DayClose", "dayCloseSaveButton"},
        {"PurchaseReturn", "purchaseReturnSaveButton"},
        {"SupplierPayment", "supplierPaymentSaveButton"},
        {"PartyEdit", "partySaveButton"},
        {"BorrowerPicker", "borrowerPickerSaveButton"},
        {"SalesReturn", "salesReturnSubmitButton"},
        {"SalesExchange", "salesExchangeSaveButton"},
        {"RefundSplit", "upiSplitContinueButton"},
    };
    // The null returned for an unlisted case is the agreed sign for "no primary". The other values
    // are string literals, so the pointers stay valid for the whole run.
    const auto found = primaries.find(dialogCase);
    return found == primaries.end() ? nullptr : found->second;
}

// Fields whose Enter is their own: a scanner's end of code, or the entry of
// a search that adds or picks what it found.
bool hasItsOwnEnter(const QWidget* field)
{
    static const std::set<QString> own = {"productBarcodeField", "salesExchangeSearchField", "salesExchangeQtyField",
                                          "looseSourceSearchField", "quickAssignSearchField", "quickAssignBarcodeField"};
    // The match is on the exact object name, so a renamed field loses its exemption and is then
    // expected to press the primary button on Enter.
    return own.contains(field->objectName());
}

// Adds nothing to the base. A class of its own gives the key tests their own suite name, so they
// can be filtered and reported apart from the layout tests.
class DialogKeysTest : public DialogLayoutTest
{
};

// The dialog's rules are gathered in `keys`, and checkDialogKeys gets them together with a way to
// open the dialog. Each call of that opener runs one step on a newly opened dialog, so a step that
// closes it does not spoil the next.
TEST_P(DialogKeysTest, EnterAndSpacePressTheFocusedButtonEnterInAFieldThePrimaryEscapeCancels)
{
    const DialogCase& dialogCase = GetParam();
    DialogKeys keys;
    keys.primary = primaryButton(dialogCase.name);
    keys.ownEnter = hasItsOwnEnter;
    // Closing the quick assignment answers with the barcodes it assigned.
    keys.escapeRejects = dialogCase.name != std::string("QuickBarcodeAssign");
    checkDialogKeys([&](const std::function<void(QDialog&)>& step) { withDialog(dialogCase, step); }, keys);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogKeysTest, ::testing::ValuesIn(dialogCases()),
                         [](const ::testing::TestParamInfo<DialogCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Rows of the product pickers ---------------------------------------------------

// Products whose rows hold what shops type: a 5,000-letter name, a short name
// in a long Devanagari category and 200 Devanagari letters; listed in this
// order, which is also their order by name.
std::vector<BillingRecordPtr<BillingProduct>> rowProducts()
{
    // Cut to a fixed 5,000 letters, so the name is far wider than any row and has to be shortened
    // there, while the detail beside it must still be whole.
    const std::string latin = repeatedTo(QStringLiteral("Premium Basmati Rice Extra Long Grain "), 5000).toStdString();
    // "Grocery and daily use goods", as a shop might name a shelf.
    const std::string shelf =
        repeatedWords(QStringLiteral("\u0915\u093F\u0930\u093E\u0928\u093E \u0914\u0930 \u0926\u0948\u0928\u093F\u0915 "
                                     "\u0909\u092A\u092F\u094B\u0917 \u0915\u093E \u0938\u093E\u092E\u093E\u0928"),
                      90)
            .toStdString();
    // The three products come out the same on each call. The test relies on that, since the
    // dialogs and the expected rows are made from separate calls.
    std::vector<BillingRecordPtr<BillingProduct>> products;
    products.push_back(std::make_shared<const BillingProduct>(product("p1", latin, "Grocery")));
    products.push_back(std::make_shared<const BillingProduct>(product("p2", "Tea", shelf)));
    products.push_back(
        std::make_shared<const BillingProduct>(product("p3", devanagariRun(200).toStdString(), "Grocery")));
    return products;
}

// The rows `rowProducts` make in a list whose detail holds `detail` of a
// product (its category, or a text common to every row).
std::vector<ListRow> expectedRows(const std::function<QString(const BillingProduct&)>& detail)
{
    // Rows are built in the order of rowProducts(), so row 0 stands for p1 and row 2 for p3. A
    // dialog that sorts by name lists them in the same order.
    std::vector<ListRow> rows;
    for (const BillingRecordPtr<BillingProduct>& product : rowProducts())
        rows.push_back({QString::fromStdString(product->name), detail(*product)});
    return rows;
}

// `name` is used only in failure messages; `dialog` and `list` are the object names to look for,
// and `rows` is what the list must show from top to bottom.
struct RowListCase
{
    const char* name;
    const char* dialog;
    const char* list;
    std::function<void(QWidget* window)> open;
    std::vector<ListRow> rows;
};

std::vector<RowListCase> rowListCases()
{
    using namespace billing_dashboard_screen;
    // Two of the three pickers show the category as the detail. For p2 that is the long Devanagari
    // text, which makes it the hardest row for them.
    const auto category = [](const BillingProduct& product) { return QString::fromStdString(product.category); };
    return {
        {"QuickBarcodeAssign", "quickBarcodeAssignDialog", "quickAssignList",
         [](QWidget* window) {
             // The last argument would store an assigned barcode. The test rejects the dialog
             // without assigning one, so an empty future is enough.
             showQuickBarcodeAssignDialog(window, rowProducts(), rowProducts(),
                                          [](const BillingProduct&) { return QFuture<void>(); });
         },
         expectedRows(category)},
        {"DefaultSourcePicker", "defaultSourcePickerDialog", "sourcePickerList",
         [](QWidget* window) { showDefaultSourcePicker(window, rowProducts(), "p3"); }, expectedRows(category)},
        {"LooseSourcePicker", "looseSourcePickerDialog", "looseSourceOptions",
         [](QWidget* window) { pickLooseSourcePack(window, product("loose", "Sugar loose", "Grocery"), rowProducts()); },
         expectedRows([](const BillingProduct&) { return QStringLiteral("Pack 1000 ml | Counter 1234567"); })},
    };
}

// Derives from the parameterised fixture for its preference file and its return to dark. Its test
// is a plain TEST_F, so GetParam() must not be called in it.
class PickerRowsTest : public DialogLayoutTest
{
};

TEST_F(PickerRowsTest, EveryRowShowsItsNameAndItsWholeDetailInAnyScript)
{
    for (const RowListCase& listCase : rowListCases()) {
        // Each list is opened twice, on the first shop screen in light and on the last in dark.
        // That makes six openings for the three lists, instead of each screen in both appearances.
        for (const auto& [size, light] :
             {std::pair{kShopScreens.front(), true}, std::pair{kShopScreens.back(), false}}) {
            AppearanceService::instance().setLightMode(light);
            app_main::applyPelmarTheme(light);
            QScreen* screen = screenFor(size);
            if (!screen && QGuiApplication::platformName() != QLatin1String("offscreen"))
                continue;
            ASSERT_NE(screen, nullptr) << size.name;
            ShopWindow window(screen);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, pelmar_test::kHangLimitMs));
            bool shown = false;
            whenShown(QString::fromLatin1(listCase.dialog), [&](QWidget* dialog) {
                shown = true;
                // The lookup needs both the name and the type to match. A missing list is reported
                // in the else branch without leaving the handler, so that reject() still runs and
                // the dialog closes.
                auto* list = dialog->findChild<QListView*>(QString::fromLatin1(listCase.list));
                if (list) {
                    for (const std::string& fault : listRowFaults(*list, listCase.rows))
                        ADD_FAILURE() << listCase.name << " " << size.name << (light ? " light: " : " dark: ") << fault;
                } else {
                    ADD_FAILURE() << listCase.name << ": no list " << listCase.list;
                }
                static_cast<QDialog*>(dialog)->reject();
            });
            listCase.open(&window);
            EXPECT_TRUE(shown) << listCase.name << " " << size.name;
        }
    }
}

// A day of a busy shop: seven-digit sales, purchases, supplier payments,
// expenses, collections and an exchange, long names and notes, the day
// closed, and a staff shift still open.
BillingStoreSnapshot busyDay()
{
    const std::string now = today().toIsoString();
    BillingJson bills = BillingJson::array();
    // Bills 2 and 5 come out unpaid (i % 3 == 2) and the other four paid, numbered 1234560 to
    // 1234565. Each gets its own id and number because all of them start from the same bigBill,
    // and today's date puts them in the day being reported.
    for (int i = 0; i < 6; ++i) {
        BillingJson bill = bigBill(i % 3 == 2 ? "unpaid" : "paid").toJson();
        bill["id"] = "bill-" + std::to_string(i);
        bill["billNumber"] = 1234560 + i;
        bill["createdAt"] = now;
        bills.push_back(bill);
    }
    // bigPurchase supplies the bulk of the record; only the payment is overwritten, so that the
    // day also has a seven-digit cash purchase.
    BillingJson purchase = bigPurchase("purchase-1").toJson();
    purchase["paymentMode"] = "cash";
    purchase["paidAmount"] = 5634343.5;
    // The Latin and Devanagari names change places between the two products and are spread over
    // the parties, notes and titles, so the boards are tried with both scripts. The shift has no
    // closing time, which leaves it open, and the next bill number lies above those of the six
    // bills.
    const BillingJson json = {
        {"products", {product("p1", longName(), devanagariName()).toJson(), product("p2", devanagariName(), longName()).toJson()}},
        {"parties", {party("b1", longName(), "borrower").toJson(), party("s1", devanagariName(), "supplier").toJson()}},
        {"bills", bills},
        {"purchases", {purchase}},
        {"supplierPayments",
         {{{"id", "pay-1"}, {"date", now}, {"supplierId", "s1"}, {"supplierName", devanagariName()},
           {"amount", 4567890.25}, {"paymentMode", "cash"}}}},
        {"expenses",
         {{{"id", "expense-1"}, {"date", now}, {"category", "Electricity"}, {"title", longName()},
           {"amount", 3456789.75}, {"paymentMode", "cash"}, {"note", devanagariName()}}}},
        {"collections",
         {{{"id", "collection-1"}, {"date", now}, {"borrowerId", "b1"}, {"borrowerName", longName()},
           {"amount", 2345678.5}, {"paymentMode", "upi"}}}},
        {"dayCloses",
         {{{"id", "close-1"}, {"businessDate", now}, {"closedAt", now}, {"openingCash", 1234567.5},
           {"countedCash", 9999999.99}, {"difference", 1234567.25}, {"note", devanagariName()}}}},
        {"salesReturns", {bigExchange().toJson()}},
        {"staffShifts",
         {{{"id", "shift-1"}, {"staffName", devanagariName()}, {"openedAt", now}, {"openingCash", 1234567.5}}}},
        {"nextBillNumber", 1234567},
    };
    return BillingStoreSnapshot::fromJson(json);
}

class ReportBoardsLayoutTest : public DashboardFixture
{
};

TEST_F(ReportBoardsLayoutTest, EveryTextFitsOrWrapsOrEndsInAnEllipsis)
{
    using billing_reports::ReportFocus;
    // The data is stored before the dashboard opens, so the screen starts with the busy day
    // already in place.
    seed(busyDay());
    const QString shots = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    // One dashboard serves the whole test and is resized and restyled in place, so the boards are
    // also tested on following a change of size and appearance while open.
    BillingDashboardScreen& screen = open(kShopWindows[0].width, kShopWindows[0].height);
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        for (const ShopScreen& size : kShopScreens) {
            const WindowSize window = filledWindow(size);
            screen.resize(window.width, window.height);
            // Page 7 must be the one that holds the ReportsSection, which the assert below relies
            // on. waitIdle() lets the page's pending work end before anything is measured.
            screen.selectBottomIndex(7);
            waitIdle();
            auto* section = screen.findChild<billing_reports::ReportsSection*>();
            ASSERT_NE(section, nullptr);
            for (const ReportFocus focus :
                 {ReportFocus::overview, ReportFocus::accounting, ReportFocus::staff, ReportFocus::activity}) {
                section->setReportFocus(focus);
                // The focus appears as its number in the enum, both here and in the screenshot
                // names, so a failure can be matched to its picture.
                const std::string where = std::string(size.name) + (light ? " light" : " dark") + " focus "
                                          + std::to_string(int(focus));
                for (const std::string& fault : layoutFaults(section))
                    ADD_FAILURE() << where << ": " << fault;
                // Guards the test itself: if the stored day close did not reach the board, its
                // long note would be missing and the layout check would pass without having met
                // it.
                if (focus == ReportFocus::overview) {
                    EXPECT_NE(section->findChild<QLabel*>("dayCloseNote"), nullptr) << where << ": the stored close";
                }
                if (!shots.isEmpty())
                    screen.grab().save(QStringLiteral("%1/reports-%2-%3-focus%4.png")
                                           .arg(shots, QString::fromLatin1(size.name),
                                                light ? QStringLiteral("light") : QStringLiteral("dark"))
                                           .arg(int(focus)));
            }
        }
    }
}

} // namespace

} // namespace dialog_layout_test
