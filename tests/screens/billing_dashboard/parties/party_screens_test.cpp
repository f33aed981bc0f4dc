/*
 * Opens the party list, borrower picker, purchase return, party details and purchase entry windows
 * as real widgets, finds their parts by object name, and checks what they show, do and return.
 * Hooks stand in for storage and printing and answer with ready futures, so results that hang on
 * them are waited for rather than read at once. The dialog functions hand back their result when
 * the dialog closes, so a handler given to whenShown beforehand does the typing and clicking. The
 * key tests also need an active window, because without one no widget has the focus.
 */
#include "components/overlay_message.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/borrower_picker_dialog.h"
#include "screens/billing_dashboard/parties/party_details_dialog.h"
#include "screens/billing_dashboard/parties/party_list_screen.h"
#include "screens/billing_dashboard/parties/purchase_entry_screen.h"
#include "screens/billing_dashboard/parties/purchase_entry_widgets.h"
#include "screens/billing_dashboard/parties/purchase_return_dialog.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "support/temp_dir.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/keyboard_driver.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QKeySequence>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace party_screens_test {

using namespace billing_parties;
using billing_dashboard_screen::readyFuture;
using pelmar_test::whenShown;

namespace {

// The braces fill BillingParty by position, so this relies on its fields starting with id, name,
// phone and type in that order.
BillingParty borrower(std::string id, std::string name, std::string phone)
{
    return BillingParty{std::move(id), std::move(name), std::move(phone), "borrower"};
}

// Asha and bala owe 250 each, and Chitra has no balance entry, which counts as nothing owed. The
// lower-case "bala" is there for the sort: by plain character codes "C" (67) comes before "b"
// (98), so only a sort that ignores case puts bala ahead of Chitra.
PartyListData borrowerList()
{
    PartyListData data;
    data.partyType = "borrower";
    data.title = "Borrowers";
    data.parties = {borrower("a", "Asha", "98450"), borrower("b", "bala", "77001"), borrower("c", "Chitra", "")};
    data.borrowerOutstanding = {{"a", 250}, {"b", 250}};
    return data;
}

// Holds what the print hook was last given. Rows and label are overwritten by a later print, while
// calls keeps counting, so a test can tell that a second print never reached the hook.
struct RecordedPrint
{
    std::vector<BillingPartyPrintRow> rows;
    std::string filterLabel;
    int calls = 0;
};

// The print hook keeps the raw pointer it is given, so the RecordedPrint must outlive the screen;
// the tests declare it first for that reason. The saves succeed at once and store nothing, so a
// change seen on screen afterwards comes from the screen itself. printAnswer is what the print
// future reports: false stands for a failed print.
PartyListHooks hooksRecording(RecordedPrint* print, bool printAnswer = true)
{
    PartyListHooks hooks;
    hooks.requireStaffPermission = [](std::string_view, const QString&) { return true; };
    hooks.upsertParty = [](const BillingParty&) { return readyFuture(); };
    hooks.deleteParty = [](const std::string&) { return readyFuture(); };
    hooks.saveCollection = [](const BillingCollection&) { return readyFuture(true); };
    hooks.saveSupplierPayment = [](const BillingSupplierPayment&) { return readyFuture(true); };
    hooks.savePurchaseReturn = [](const BillingPurchaseReturn&) { return readyFuture(true); };
    hooks.printPartyList = [print, printAnswer](QWidget*, const std::vector<BillingPartyPrintRow>& rows,
                                                const std::string& label, const std::string&) {
        print->rows = rows;
        print->filterLabel = label;
        ++print->calls;
        return readyFuture(printAnswer);
    };
    // A fixed clock, 5 March 2026 at 10:00, keeps anything that depends on the date the same on
    // whichever day the tests run.
    hooks.now = [] { return BillingDateTime::local(2026, 3, 5, 10); };
    return hooks;
}

// The rows shown once the event loop has placed the new ones.
QStringList tileNames(QWidget* screen)
{
    pelmar_test::settle();
    QStringList names;
    // findChildren follows the object tree, not positions on the screen, and returns hidden tiles
    // too, hence the visibility check. isVisible is false while the window itself is not shown, so
    // calling this before show() gives an empty list.
    for (auto* label : screen->findChildren<QLabel*>("partyTileName"))
        if (label->parentWidget()->isVisible())
            names << label->text();
    return names;
}

} // namespace

// Follows one screen through three states: the full list, a search with one match and a search
// with none. The print count runs across them, so it shows which states reached the printer hook.
TEST(PartyListScreenTest, SortsSearchesAndPrintsTheVisibleParties)
{
    RecordedPrint print;
    PartyListScreen screen(borrowerList(), hooksRecording(&print));
    screen.resize(900, 700);
    screen.show();
    pelmar_test::settle();
    EXPECT_EQ(screen.findChild<QLabel*>("partyListTitle")->text(), "Borrowers (3)");
    EXPECT_EQ(tileNames(&screen), (QStringList{"Asha", "bala", "Chitra"}));
    // 250 for Asha plus 250 for bala; Chitra adds nothing.
    EXPECT_EQ(screen.findChild<QLabel*>("partyListBalanceValue")->text(), "Rs 500");
    // Stored names are shown as written, never as markup.
    for (auto* label : screen.findChildren<QLabel*>("partyTileName"))
        EXPECT_EQ(label->textFormat(), Qt::PlainText);

    auto* search = screen.findChild<QLineEdit*>("partyListSearchField");
    // "7700" appears in no name but begins bala's phone number 77001, so this proves that the
    // search reads phone numbers as well.
    search->setText("7700");
    pelmar_test::settle();
    EXPECT_EQ(tileNames(&screen), (QStringList{"bala"}));
    EXPECT_EQ(screen.findChild<QLabel*>("partyListShowingValue")->text(), "1 / 3");
    screen.printPartyList();
    // The hook's record is read without waiting because printPartyList calls the hook before it
    // returns. The message further down needs a wait, since it depends on the answer in the
    // future.
    EXPECT_EQ(print.filterLabel, "Filtered: 7700");
    ASSERT_EQ(print.rows.size(), 1u);
    EXPECT_EQ(print.rows[0].metricText, "Credit Rs 250.00");
    EXPECT_TRUE(pelmar_test::waitUntil(
        [&] { return currentSnackBarText(&screen) == "Borrowers list sent to printer."; }));

    search->setText("zzzzzz");
    pelmar_test::settle();
    auto* empty = screen.findChild<billing_dashboard_screen::InlineEmptyState*>();
    ASSERT_NE(empty, nullptr);
    // "Found" is the wording when a search hides the rows that exist; a list with no parties at
    // all says "added" instead, as the next test checks.
    EXPECT_EQ(empty->title(), "No borrowers found");
    screen.printPartyList();
    EXPECT_EQ(currentSnackBarText(&screen), "No borrowers to print.");
    // Still 1 from the earlier print: with no rows in view the screen reports that and leaves the
    // hook alone.
    EXPECT_EQ(print.calls, 1);
}

// With no parties there is nothing to sum up or search, so the summary and the search field give
// way to the empty state.
TEST(PartyListScreenTest, EmptyListShowsOnlyTheHeaderCard)
{
    RecordedPrint print;
    PartyListData data;
    data.partyType = "supplier";
    data.title = "Suppliers";
    PartyListScreen screen(data, hooksRecording(&print, false));
    screen.show();
    pelmar_test::settle();
    auto* empty = screen.findChild<billing_dashboard_screen::InlineEmptyState*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), "No suppliers added");
    // The widgets are still created and merely hidden, so the check is on visibility; looking for
    // a null pointer would fail. It means something only because the screen has been shown.
    EXPECT_FALSE(screen.findChild<QWidget*>("partyListSummary")->isVisible());
    EXPECT_FALSE(screen.findChild<QLineEdit*>("partyListSearchField")->isVisible());
}

// Checks that a saved collection changes the row without new data being loaded: the save hook just
// answers true, so the new order must come from the screen adjusting its own figures.
TEST(PartyListScreenTest, CollectionLowersTheRowAtOnce)
{
    RecordedPrint print;
    PartyListScreen screen(borrowerList(), hooksRecording(&print));
    screen.show();
    // Registered before the dialog opens, or nothing would be there to press Save. The amount
    // comes filled in with the whole balance, so saving it untouched collects Asha's full 250.
    whenShown("borrowerCollectionDialog", [](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>("collectionAmountField")->text(), "250.00");
        pelmar_test::clickButton(dialog, "collectionSaveButton");
    });
    screen.openCollectionDialog(screen.data().parties[0]);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(&screen).startsWith("Collected"); }));
    EXPECT_EQ(currentSnackBarText(&screen), "Collected Rs 250.00 from Asha.");
    // Asha falls from 250 to 0 while bala still owes 250, so bala moves to the top. Asha and
    // Chitra are now level at 0 and stand by name. Before the collection Asha and bala were level
    // at 250, and the name put Asha first.
    EXPECT_EQ(tileNames(&screen), (QStringList{"bala", "Asha", "Chitra"}));
    EXPECT_EQ(screen.findChild<QLabel*>("partyListActivityValue")->text(), "Rs 500");
}

// A failed print differs from having nothing to print: here there are rows and the hook is called,
// but its future answers false, and the message must say that the print failed.
TEST(PartyListScreenTest, PrintWithoutAPrinterSaysSo)
{
    RecordedPrint print;
    PartyListHooks hooks = hooksRecording(&print);
    hooks.printPartyList = [](QWidget*, const std::vector<BillingPartyPrintRow>&, const std::string&,
                              const std::string&) { return readyFuture(false); };
    PartyListScreen screen(borrowerList(), hooks);
    screen.show();
    screen.printPartyList();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(&screen) == "Borrowers list print failed."; }));
}

// --- From the keyboard --------------------------------------------------------------

// The key goes where a cashier's would: to the control that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* focused = QApplication::focusWidget();
    // A failed ASSERT leaves only this function. The calling test goes on, without the key having
    // been sent.
    ASSERT_NE(focused, nullptr) << "nothing has the focus";
    QTest::keyClick(focused, key, modifiers);
}

// Climbs from the widget through its parents to the nearest row, so a row and a button inside it
// give the same id. A null widget, or one outside the rows, gives an empty string.
QString partyIdOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("partyTile"))
            return w->property("partyId").toString();
    return {};
}

class PartiesByKeysTest : public pelmar_test::DashboardFixture
{
protected:
    // The window in front again, as after a dialog closes at the counter;
    // the offscreen platform does not bring it back by itself.
    static void inFront(QWidget* window)
    {
        // Activation is a request that the window system answers later, so the wait is needed
        // before a key is sent: QApplication::focusWidget() stays null until a window of the
        // application is active.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, pelmar_test::kHangLimitMs));
    }
};

// Walks from the dashboard to a borrower's row and back to the search by keys alone. The steps
// build on each other: each press goes to whatever the one before left focused, so a step added in
// the middle shifts the ones after it.
TEST_F(PartiesByKeysTest, TheBorrowersCardAndRaviKumarsRowOpenByKeys)
{
    // Most recently added first: the list shows them sorted by name.
    BillingStoreSnapshot::Changes changes;
    // The long Devanagari name and the one with sixty W's put very wide rows next to Ravi Kumar's.
    // The supplier is there to be left out: the store holds four parties, but the list must show
    // three rows.
    changes.parties = makeRecordList<BillingParty>({
        std::make_shared<const BillingParty>(borrower("c1", "Ravi Kumar", "9876543210")),
        std::make_shared<const BillingParty>(
            borrower("c2", "श्री गणेश किराना एवं जनरल स्टोर्स होलसेल और रिटेल विक्रेता मुंबई", "")),
        std::make_shared<const BillingParty>(borrower("c3", "Asha " + std::string(60, 'W'), "98450")),
        std::make_shared<const BillingParty>(
            BillingParty{"s1", "Sri Lakshmi Wholesale", "9123456780", "supplier"}),
    });
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    BillingDashboardScreen& dashboard = open(1366, 768);
    dashboard.selectBottomIndex(2);
    waitIdle();
    inFront(&dashboard);

    // From "+ Supplier" Tab reaches the Borrowers card; Enter opens the list.
    auto* addSupplier = dashboard.findChild<QPushButton*>("partiesAddSupplierButton");
    ASSERT_NE(addSupplier, nullptr);
    addSupplier->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "partiesBorrowersCard");
    press(Qt::Key_Return);
    QWidget* list = nullptr;
    // The list opens as a window of its own, so it is looked for among the top-level windows and
    // not below the dashboard. The condition stores the pointer while it polls, and list is set
    // once the wait succeeds.
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return (list = pelmar_test::visibleTopLevel("partyListScreen")) != nullptr; }));
    // The list outlives the dashboard: the next test must not find it.
    const auto closeList = qScopeGuard([guarded = QPointer<QWidget>(list)] {
        if (guarded)
            guarded->close();
    });
    inFront(list->window());

    // Down from the search enters the rows; the arrows go on to Ravi Kumar.
    auto* search = list->findChild<QLineEdit*>("partyListSearchField");
    search->setFocus(Qt::TabFocusReason);
    QStringList order;
    // Hidden rows are skipped, so order[0] is the first row that Down can enter.
    for (QWidget* tile : list->findChildren<QWidget*>("partyTile"))
        if (tile->isVisible())
            order << tile->property("partyId").toString();
    ASSERT_EQ(order.size(), 3);
    press(Qt::Key_Down);
    EXPECT_EQ(partyIdOf(QApplication::focusWidget()), order[0]);
    // Walks until Ravi Kumar turns up instead of counting presses, so the test does not depend on
    // where the Devanagari name sorts. If Down leaves the focus where it was, the ASSERT ends the
    // test and the loop cannot run forever.
    while (partyIdOf(QApplication::focusWidget()) != "c1" && !QTest::currentTestFailed()) {
        const QWidget* before = QApplication::focusWidget();
        press(Qt::Key_Down);
        ASSERT_NE(QApplication::focusWidget(), before) << "Down stopped before Ravi Kumar";
    }
    // partyIdOf would also accept a button inside the row, so this makes sure that the row itself
    // has the focus before Enter and Space are tried.
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "partyTile");

    // Enter and Space each open Ravi Kumar's details.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // Declared inside the loop so that it starts empty for each key: if Space opened nothing,
        // the title left by Enter could not hide that.
        QString title;
        whenShown("partyDetailsDialog", [&](QWidget* dialog) {
            title = dialog->windowTitle();
            static_cast<QDialog*>(dialog)->reject();
        });
        press(key);
        // Closing the dialog leaves no active window on the offscreen platform. The list has to be
        // active again before the focus can be checked, and it must be back on the same row.
        inFront(list);
        EXPECT_EQ(title, "Ravi Kumar") << key;
        EXPECT_EQ(partyIdOf(QApplication::focusWidget()), "c1");
    }

    // Right reaches the row's delete button; Enter asks, and Cancel keeps him.
    press(Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "partyTileDeleteButton");
    EXPECT_EQ(partyIdOf(QApplication::focusWidget()), "c1");
    bool asked = false;
    whenShown("deleteConfirmDialog", [&](QWidget* dialog) {
        asked = true;
        static_cast<QDialog*>(dialog)->reject();
    });
    press(Qt::Key_Return);
    inFront(list);
    EXPECT_TRUE(asked);
    // The three borrowers and the supplier; cancelling has removed nobody.
    EXPECT_EQ(dashboard.store().parties->size(), 4u);

    // The rows are one Tab stop: Shift+Tab goes back to the search.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), search);
    press(Qt::Key_Tab);
    // Tab comes back to the delete button and not to the first row, so the rows' one stop is the
    // control that last had the focus among them.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "partyTileDeleteButton");
}

// Runs the picker twice, first choosing from two borrowers and then adding one where there are
// none. A refused Save shows a message and leaves the dialog open, so one handler can try the
// mistake first and then the valid entry.
TEST(BorrowerPickerTest, SelectsSearchesAndAddsBorrowers)
{
    // Bala's phone is a single space, which must count as no number; a plain test for an empty
    // string would let her through.
    const std::vector<BillingParty> borrowers{borrower("a", "Asha", "98450"), borrower("b", "Bala", " ")};
    std::optional<BillingParty> picked;
    whenShown("borrowerPickerDialog", [](QWidget* dialog) {
        const auto tiles = dialog->findChildren<QFrame*>("borrowerSearchTile");
        ASSERT_EQ(tiles.size(), 2);
        QTest::mouseClick(tiles[1], Qt::LeftButton);
        pelmar_test::settle();
        EXPECT_EQ(dialog->findChild<QLabel*>("borrowerPickerSelectedLine")->text(), "Selected: Bala");
        pelmar_test::clickButton(dialog, "borrowerPickerSaveButton");
        EXPECT_EQ(currentOverlayMessage(), "Selected borrower has no mobile number. Edit borrower details first.");
        // A search that hides the selection drops it.
        dialog->findChild<QLineEdit*>("borrowerPickerSearchField")->setText("asha");
        pelmar_test::settle();
        EXPECT_FALSE(dialog->findChild<QLabel*>("borrowerPickerSelectedLine")->isVisible());
        // Lower-case "asha" still finds Asha, and with Bala's tile gone hers is the first one
        // left. She has a phone number, so this time Save closes the dialog and returns her.
        QTest::mouseClick(dialog->findChildren<QFrame*>("borrowerSearchTile").front(), Qt::LeftButton);
        pelmar_test::settle();
        pelmar_test::clickButton(dialog, "borrowerPickerSaveButton");
    });
    picked = showBorrowerPickerDialog(nullptr, borrowers);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->id, "a");

    // With no borrowers to choose from the dialog offers the entry fields. Saving them blank is
    // refused; a name with a five-digit phone is accepted, and the type "borrower" is filled in
    // without being typed.
    whenShown("borrowerPickerDialog", [](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLabel*>("borrowerPickerAddHeading")->text(), "Add borrower");
        pelmar_test::clickButton(dialog, "borrowerPickerSaveButton");
        EXPECT_EQ(currentOverlayMessage(), "Select or add a borrower.");
        dialog->findChild<QLineEdit*>("borrowerPickerNameField")->setText("Chitra");
        dialog->findChild<QLineEdit*>("borrowerPickerPhoneField")->setText("12345");
        pelmar_test::clickButton(dialog, "borrowerPickerSaveButton");
    });
    picked = showBorrowerPickerDialog(nullptr, {});
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name, "Chitra");
    EXPECT_EQ(picked->type, "borrower");
}

// Two purchases of 2 rice differ only in their id, and one earlier return of 2 names p1. That
// leaves 2 - 2 = 0 to return on p1 and 2 on p2, so returns must be matched by purchase as well as
// by product.
TEST(PurchaseReturnDialogTest, FullyReturnedPurchaseShowsTheEmptyStateAndChoosingAnotherClears)
{
    BillingPurchase returned;
    returned.id = "p1";
    BillingPurchaseItem line;
    line.productId = "rice";
    line.productName = "Rice";
    line.quantity = 2;
    line.rate = 10;
    returned.items = {line};
    // Copied after the item is in place, so p2 has the same line; the earlier return does not
    // touch it because it points to p1.
    BillingPurchase open = returned;
    open.id = "p2";
    BillingPurchaseReturn earlier;
    earlier.originalPurchaseId = "p1";
    BillingPurchaseReturnItem back;
    back.productId = "rice";
    back.quantity = 2;
    back.rate = 10;
    earlier.items = {back};
    const BillingParty supplier{"s1", "Ravi", "", "supplier"};

    whenShown("purchaseReturnDialog", [](QWidget* dialog) {
        auto* combo = dialog->findChild<QComboBox*>("purchaseReturnPurchaseCombo");
        // The first bill with something returnable is offered first.
        EXPECT_EQ(combo->currentIndex(), 1);
        // Typed so that there is something to lose: after switching to p1 and back, the field must
        // be blank again, not still 1.
        dialog->findChild<QLineEdit*>("purchaseReturnQty_rice")->setText("1");
        combo->setCurrentIndex(0);
        pelmar_test::settle();
        EXPECT_FALSE(dialog->findChild<QPushButton*>("purchaseReturnAllButton")->isEnabled());
        EXPECT_NE(dialog->findChild<billing_dashboard_screen::InlineEmptyState*>(), nullptr);
        combo->setCurrentIndex(1);
        pelmar_test::settle();
        EXPECT_EQ(dialog->findChild<QLineEdit*>("purchaseReturnQty_rice")->text(), "");
        // The blank field makes this Save fail, and the dialog stays open for the next steps. The
        // button for returning everything then fills in the 2 still open on p2, and the second
        // Save goes through.
        pelmar_test::clickButton(dialog, "purchaseReturnSaveButton");
        EXPECT_EQ(currentOverlayMessage(), "Enter quantity for at least one item.");
        pelmar_test::clickButton(dialog, "purchaseReturnAllButton");
        pelmar_test::settle();
        EXPECT_EQ(dialog->findChild<QLineEdit*>("purchaseReturnQty_rice")->text(), "2");
        pelmar_test::clickButton(dialog, "purchaseReturnSaveButton");
    });
    const std::optional<BillingPurchaseReturn> made =
        showPurchaseReturnDialog(nullptr, supplier, {returned, open}, {earlier}, BillingDateTime::local(2026, 3, 5));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->originalPurchaseId, "p2");
    // The handler never picks a refund mode, so this is the one the dialog starts with.
    EXPECT_EQ(made->refundMode, "credit_adjustment");
    EXPECT_DOUBLE_EQ(made->items.at(0).quantity, 2);
}

// Writes the purchase entry and the party list as PNG files for a look by
// eye, when PELMAR_PARTY_SCREENSHOTS names a folder.
TEST(PartyScreensTest, Screenshots)
{
    // qgetenv gives an empty array both for a variable that is not set and for one set to nothing,
    // so either way the test is skipped.
    const QByteArray folder = qgetenv("PELMAR_PARTY_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_PARTY_SCREENSHOTS to write screenshots";
    QDir().mkpath(QString::fromUtf8(folder));
    pelmar_test::TempDir dir;
    // Done before the theme is switched or a screen is built, so that preferences are kept in the
    // temporary folder during the run and not in the user's own file.
    PreferenceStore::setInstancePath(dir.file("prefs.json").string());
    std::vector<ProductPtr> products;
    for (const auto& [id, name, price, category] :
         std::vector<std::tuple<std::string, std::string, double, std::string>>{
             {"rice", "Basmati Rice 5kg", 410, "Grocery"}, {"dal", "Toor Dal 1kg", 118, "Grocery"},
             {"oil", "Sunflower Oil 1L", 145, "Oil"}, {"soap", "Neem Soap", 32, "Personal"}}) {
        BillingProduct p;
        p.id = id;
        p.name = name;
        p.category = category;
        p.purchasePrice = price;
        p.godownStock = 12;
        p.counterStock = 4;
        // Oil alone carries a tax that is not included in its price, so the picture shows a taxed
        // line beside an untaxed one.
        if (id == "oil") {
            p.taxCategory = "gst";
            p.taxRate = 5;
            p.taxIncluded = false;
        }
        products.push_back(std::make_shared<const BillingProduct>(p));
    }
    const std::vector<BillingParty> suppliers{{"s1", "Ravi Traders", "9845012345", "supplier"},
                                              {"s2", "Asha Wholesale", "", "supplier"}};
    // The first pass draws dark, the second light. The screens are built anew in each pass, after
    // the theme is set.
    for (const bool light : {false, true}) {
        AppearanceService::instance().setLightMode(light);
        PurchaseEntryScreen entry(products, suppliers, BillingDateTime::local(2026, 3, 5));
        entry.resize(1180, 1500);
        entry.show();
        QTest::qWait(50);
        entry.selectProduct(products[0]);
        entry.findChild<QLineEdit*>("purchaseQuantityField")->setText("3");
        entry.addItem();
        entry.selectProduct(products[2]);
        entry.findChild<QLineEdit*>("purchaseQuantityField")->setText("12");
        entry.addItem();
        QTest::mouseClick(entry.findChild<QPushButton*>("purchasePayment_credit"), Qt::LeftButton);
        // Before tax the lines come to 3 x 410 = 1230 and 12 x 145 = 1740, together 2970, so 1000
        // leaves the purchase partly paid and the picture shows an amount due.
        entry.findChild<QLineEdit*>("purchasePaidField")->setText("1000");
        // Selected but not added, so the form above the lines is filled in as well when the
        // picture is taken.
        entry.selectProduct(products[1]);
        QTest::qWait(100);
        // save() returns false when the file cannot be written, for example in a read-only folder,
        // and that fails the test.
        EXPECT_TRUE(entry.grab().save(QStringLiteral("%1/purchase_entry_%2.png")
                                          .arg(QString::fromUtf8(folder), light ? "light" : "dark")));

        RecordedPrint print;
        PartyListData data;
        data.partyType = "supplier";
        data.title = "Suppliers";
        data.parties = {suppliers[0], suppliers[1], {"s3", "Kaveri Dairy", "9900112233", "supplier"}};
        // Three different cases in one picture: s1 still has 2450 of 8200 to be paid, s2 is
        // settled, and s3 has its whole 610.50 open.
        data.supplierPayable = {{"s1", 2450}, {"s2", 0}, {"s3", 610.5}};
        data.supplierPurchaseTotal = {{"s1", 8200}, {"s2", 1500}, {"s3", 610.5}};
        PartyListScreen list(data, hooksRecording(&print));
        list.resize(1100, 640);
        list.show();
        QTest::qWait(100);
        EXPECT_TRUE(list.grab().save(QStringLiteral("%1/party_list_%2.png")
                                         .arg(QString::fromUtf8(folder), light ? "light" : "dark")));

        PartyLedgerRecords borrowerBook;
        borrowerBook.party = {"b1", "Meena Stores", "9845011111", "borrower"};
        for (int i = 1; i <= 3; ++i) {
            BillingBill bill;
            bill.id = "bill-" + std::to_string(i);
            bill.billNumber = 40 + i;
            bill.status = "unpaid";
            bill.partyId = "b1";
            // The bills are 300, 600 and 900, together 1800; the collection of 700 below leaves
            // 1100 owed.
            bill.total = 300.0 * i;
            bill.createdAt = BillingDateTime::local(2026, 3, i, 11, 15);
            // Adds i blank items, so the three bills differ in their number of items: 1, 2 and 3.
            bill.items.resize(std::size_t(i));
            borrowerBook.creditBills.push_back(bill);
        }
        BillingCollection paid;
        paid.id = "c1";
        paid.borrowerId = "b1";
        paid.amount = 700;
        paid.paymentMode = "upi";
        paid.note = "GPay";
        paid.date = BillingDateTime::local(2026, 3, 4, 18, 30);
        borrowerBook.collections = {paid};
        PartyLedgerRecords supplierBook;
        supplierBook.party = suppliers[0];
        BillingPurchase bought;
        bought.supplierId = "s1";
        bought.paymentMode = "credit";
        bought.paidAmount = 500;
        bought.invoiceNumber = "RT-118";
        bought.date = BillingDateTime::local(2026, 3, 2, 10);
        BillingPurchaseItem rice;
        rice.productName = "Basmati Rice 5kg";
        rice.quantity = 6;
        rice.rate = 410;
        // 6 x 410 = 2460 for the goods; 500 paid with the purchase and 1000 paid later leave 960
        // before any tax.
        bought.items = {rice};
        supplierBook.purchases = {bought};
        BillingSupplierPayment settled;
        settled.supplierId = "s1";
        settled.amount = 1000;
        settled.date = BillingDateTime::local(2026, 3, 3, 17);
        supplierBook.supplierPayments = {settled};
        for (const PartyLedgerRecords* book : {&borrowerBook, &supplierBook}) {
            const QString shot = QStringLiteral("%1/party_details_%2_%3.png")
                                     .arg(QString::fromUtf8(folder), book->isSupplier() ? "supplier" : "borrower",
                                          light ? "light" : "dark");
            // The file name is captured by value, so the handler has its own copy. It must end by
            // closing the dialog, or showPartyDetailsDialog would not return and the loop would
            // stop there.
            whenShown("partyDetailsDialog", [shot](QWidget* dialog) {
                dialog->resize(620, 760);
                QTest::qWait(50);
                EXPECT_TRUE(dialog->grab().save(shot));
                pelmar_test::clickButton(dialog, "partyDetailsCloseButton");
            });
            showPartyDetailsDialog(&list, *book, {});
        }
    }
}

// Seven products, "p0" to "p6", priced 10 to 16, with the last in a category of its own. The steps
// share one screen and depend on order: the product picked with Enter is the one that the category
// change then hides.
TEST(PurchaseEntryKeysTest, ArrowsWrapEscapeAndCategory)
{
    std::vector<ProductPtr> products;
    for (int i = 0; i < 7; ++i) {
        BillingProduct p;
        p.id = "p" + std::to_string(i);
        p.name = "Item " + std::to_string(i);
        p.category = i == 6 ? "Oil" : "Grocery";
        p.salePrice = 10 + i;
        products.push_back(std::make_shared<const BillingProduct>(p));
    }
    const std::vector<BillingParty> suppliers{{"s1", "Ravi", "", "supplier"}};
    PurchaseEntryScreen entry(products, suppliers, BillingDateTime::local(2026, 3, 5));
    entry.show();
    pelmar_test::settle();
    auto* product = entry.findChild<QLineEdit*>("purchaseProductField");
    product->setFocus();
    // Escape clears a typed search, then is left to the page.
    QTest::keyClick(product, Qt::Key_Escape);
    EXPECT_EQ(product->text(), "");
    EXPECT_FALSE(entry.selectedProduct());
    // Sent by hand because keyClick does not tell whether the key was taken. An unaccepted key
    // press is passed on to the parent widgets, so a false result means that neither the field nor
    // a parent used it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(product, &escape);
    EXPECT_FALSE(escape.isAccepted());
    // Up from the first of six matches highlights the last; Enter picks it.
    QTest::keyClick(product, Qt::Key_Up);
    QTest::keyClick(product, Qt::Key_Return);
    ASSERT_TRUE(entry.selectedProduct());
    // Counting from p0, the sixth match is p5. It has no purchase price, so the rate falls back to
    // the sale price, 10 + 5 = 15.
    EXPECT_EQ(entry.selectedProduct()->id, "p5");
    EXPECT_EQ(entry.findChild<QLineEdit*>("purchaseRateField")->text(), "15.00");
    // A category that hides the selection clears it and the rate.
    entry.selectProductCategory("Oil");
    EXPECT_FALSE(entry.selectedProduct());
    EXPECT_EQ(entry.findChild<QLineEdit*>("purchaseRateField")->text(), "");
    // With no product, submitting the quantity moves on to the rate.
    auto* quantity = entry.findChild<QLineEdit*>("purchaseQuantityField");
    quantity->setFocus();
    QTest::keyClick(quantity, Qt::Key_Return);
    pelmar_test::settle();
    EXPECT_TRUE(entry.findChild<QLineEdit*>("purchaseRateField")->hasFocus());
    EXPECT_TRUE(entry.items().empty());
}

// A push button reads a single "&" as the mark of a shortcut letter and does not draw it. The
// chips must therefore double it: "A&B Traders" has to be set as "A&&B Traders".
TEST(PurchaseEntryKeysTest, ChipsShowStoredNamesWithAmpersandsAsTheyAre)
{
    BillingProduct salt;
    salt.id = "salt";
    salt.name = "Salt & Pepper";
    salt.salePrice = 20;
    const std::vector<ProductPtr> products{std::make_shared<const BillingProduct>(salt)};
    const std::vector<BillingParty> suppliers{{"s1", "A&B Traders", "", "supplier"}};
    PurchaseEntryScreen entry(products, suppliers, BillingDateTime::local(2026, 3, 5));
    // Chips of earlier refreshes go once the event loop is back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char* name : {"purchaseSupplierChip", "purchaseProductChip"}) {
        const QList<QPushButton*> chips = entry.findChildren<QPushButton*>(name);
        ASSERT_EQ(chips.size(), 1) << name;
        const QString shown = chips.front()->text();
        // mnemonic() finds a shortcut where a lone "&" is left in the text, so an empty result
        // means that each one was doubled. Turning the pairs back must then give the stored name.
        EXPECT_TRUE(QKeySequence::mnemonic(shown).isEmpty()) << name;
        EXPECT_EQ(QString(shown).replace(QStringLiteral("&&"), QStringLiteral("&")),
                  name == std::string("purchaseSupplierChip") ? "A&B Traders" : "Salt & Pepper");
    }
}

// A name typed in letters the search does not read (Devanagari) reads as no
// words: no chip is offered, so Enter picks nothing and no line is added,
// not the first product at its price.
TEST(PurchaseEntryKeysTest, ANameTheSearchCannotReadOffersNoChipAndEnterPicksNothing)
{
    BillingProduct costly;
    costly.id = "costly";
    costly.name = "Kesar Premium";
    costly.purchasePrice = 12345.50;
    BillingProduct tea;
    tea.id = "tea";
    tea.name = "Tea";
    tea.purchasePrice = 120;
    const std::vector<ProductPtr> products{std::make_shared<const BillingProduct>(costly),
                                           std::make_shared<const BillingProduct>(tea)};
    const std::vector<BillingParty> suppliers{{"s1", "Ravi Traders", "", "supplier"}, {"s2", "Asha", "", "supplier"}};
    PurchaseEntryScreen entry(products, suppliers, BillingDateTime::local(2026, 3, 5));
    entry.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&entry, pelmar_test::kHangLimitMs));
    // Counts the chips on offer. Replaced chips are deleted first so that they are not counted,
    // and isVisibleTo asks about visibility within the form.
    const auto shownChips = [&entry](const char* name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int shown = 0;
        for (QPushButton* chip : entry.findChildren<QPushButton*>(name))
            shown += chip->isVisibleTo(&entry) ? 1 : 0;
        return shown;
    };

    auto* product = entry.findChild<QLineEdit*>("purchaseProductField");
    product->setFocus();
    // The form opens with a product already chosen and its name in the field. Selecting the text
    // lets the typing replace it, and the old choice must go with it.
    product->selectAll();
    pelmar_test::typeText(product, QStringLiteral("चाय"));
    EXPECT_EQ(shownChips("purchaseProductChip"), 0);
    EXPECT_FALSE(entry.selectedProduct());
    QTest::keyClick(product, Qt::Key_Return);
    EXPECT_FALSE(entry.selectedProduct());
    EXPECT_TRUE(product->hasFocus());
    QTest::keyClick(product, Qt::Key_F4);
    EXPECT_TRUE(entry.items().empty());

    auto* supplier = entry.findChild<QLineEdit*>("purchaseSupplierField");
    supplier->setFocus();
    supplier->selectAll();
    // This spells Ravi in Devanagari, yet it must not match "Ravi Traders" or keep that supplier
    // selected from the opening.
    pelmar_test::typeText(supplier, QStringLiteral("रवि"));
    EXPECT_EQ(shownChips("purchaseSupplierChip"), 0);
    QTest::keyClick(supplier, Qt::Key_Return);
    EXPECT_FALSE(entry.selectedSupplier());
}

// Checks the values the form fills in by itself, first for oil on opening and then for rice when
// it is chosen, and follows both through to the totals and the lines.
TEST(PurchaseEntryKeysTest, OpensOnTheFirstSupplierAndProduct)
{
    BillingProduct oil;
    oil.id = "oil";
    oil.name = "Sunflower Oil";
    oil.salePrice = 150;
    oil.godownStock = 12;
    oil.counterStock = 3;
    oil.taxCategory = "cess";
    oil.taxRate = 0;
    BillingProduct rice;
    rice.id = "rice";
    rice.name = "Rice";
    rice.purchasePrice = 42.5;
    rice.taxCategory = "gst";
    rice.taxRate = 0;
    rice.cessRate = 1.5;
    const std::vector<ProductPtr> products{std::make_shared<const BillingProduct>(oil),
                                           std::make_shared<const BillingProduct>(rice)};
    const std::vector<BillingParty> suppliers{{"s1", "Ravi Traders", "", "supplier"}, {"s2", "Asha", "", "supplier"}};
    PurchaseEntryScreen entry(products, suppliers, BillingDateTime::local(2026, 3, 5));
    entry.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&entry, pelmar_test::kHangLimitMs));
    auto* supplier = entry.findChild<QLineEdit*>("purchaseSupplierField");
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return supplier->hasFocus(); }));
    // The name is selected as well as focused, so the first letter typed replaces it.
    EXPECT_EQ(supplier->selectedText(), "Ravi Traders");
    EXPECT_EQ(entry.findChild<PurchaseSelectionStatus*>("purchaseSupplierStatus")->text(),
              "Supplier selected: Ravi Traders");
    // 12 is the godown stock by itself; with the 3 on the counter it would read 15.
    EXPECT_EQ(entry.findChild<PurchaseSelectionStatus*>("purchaseProductStatus")->text(),
              "Selected: Sunflower Oil | Stock 12");
    // No purchase price: the sale price; a category other than GST or VAT
    // leaves no tax to enter.
    EXPECT_EQ(entry.findChild<QLineEdit*>("purchaseRateField")->text(), "150.00");
    EXPECT_EQ(entry.findChild<QComboBox*>("purchaseTaxCombo")->currentText(), "No Tax");
    // Accepts either way of hiding the field: hidden itself, or placed in a parent that is hidden.
    EXPECT_TRUE(entry.findChild<QLineEdit*>("purchaseTaxRateField")->isHidden()
                || !entry.findChild<QLineEdit*>("purchaseTaxRateField")->isVisibleTo(&entry));
    EXPECT_EQ(entry.findChild<QLineEdit*>("purchaseQuantityField")->text(), "1");
    EXPECT_EQ(entry.findChild<QLineEdit*>("purchasePaidField")->text(), "0");

    entry.selectProduct(products[1]);
    EXPECT_EQ(entry.findChild<QLineEdit*>("purchaseRateField")->text(), "42.50");
    // A tax rate of 0 is shown as a blank field, while the cess rate of 1.5 is written out with
    // two decimals.
    EXPECT_EQ(entry.findChild<QLineEdit*>("purchaseTaxRateField")->text(), "");
    EXPECT_EQ(entry.findChild<QLineEdit*>("purchaseCessRateField")->text(), "1.50");

    // A cash purchase owes nothing; the due is red only above 0.
    entry.addItem();
    ASSERT_EQ(entry.items().size(), 1u);
    auto* due = entry.findChild<QLabel*>("purchaseTotalsDue");
    EXPECT_EQ(due->text(), "Rs 0");
    EXPECT_FALSE(due->property("danger").toBool());
    auto* credit = entry.findChild<QPushButton*>("purchasePayment_credit");
    ASSERT_NE(credit, nullptr);
    // Nothing has been entered as paid, so on credit the whole amount falls due. The label shows
    // whole rupees: 42.50 alone, or with 1.5% cess of about 0.64 on top, 43.14, rounds to 43 in
    // both cases.
    credit->click();
    EXPECT_TRUE(due->property("danger").toBool());
    EXPECT_EQ(due->text(), "Rs 43");
    // A line without tax or cess shows no tax line.
    entry.selectProduct(products[0]);
    entry.addItem();
    // Replaced rows leave once the event loop is back.
    pelmar_test::settle();
    ASSERT_EQ(entry.items().size(), 2u);
    // Two lines but one tax label: rice has its cess, oil has neither tax nor cess.
    EXPECT_EQ(entry.findChildren<QLabel*>("purchaseEntryItemTax").size(), 1);
}

// Tab walks the form in its order: each field's suggestions right after
// it, the lines' remove buttons after Add Item, and Save Purchase after the
// notes; Enter on the focused Save saves, as F9 does.
TEST(PurchaseEntryKeysTest, TabWalksTheFormInOrderAndReachesSavePurchase)
{
    // One product and one supplier give one chip each, so the number of Tab stops below is exact;
    // another match could add a stop between the fields.
    BillingProduct rice;
    rice.id = "rice";
    rice.name = "चावल Basmati " + std::string(60, 'W');
    rice.purchasePrice = 42.5;
    const std::vector<ProductPtr> products{std::make_shared<const BillingProduct>(rice)};
    const std::vector<BillingParty> suppliers{{"s1", "श्री लक्ष्मी होलसेल", "", "supplier"}};
    PurchaseEntryScreen entry(products, suppliers, BillingDateTime::local(2026, 3, 5));
    std::optional<BillingPurchase> saved;
    entry.setSaveHandler([&](const BillingPurchase& purchase) {
        saved = purchase;
        return readyFuture(true);
    });
    entry.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&entry, pelmar_test::kHangLimitMs));
    // Adds the product selected on opening. Without a line there would be no remove button for Tab
    // to reach after Add Item.
    entry.addItem();
    pelmar_test::settle();
    ASSERT_EQ(entry.items().size(), 1u);

    // Focuses the starting widget, then presses Tab the given number of times on whatever has the
    // focus by then, and returns the names of the widgets reached. The start itself is not in the
    // list.
    const auto road = [&](QWidget* from, int stops) {
        QStringList names;
        from->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < stops; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << QApplication::focusWidget()->objectName();
        }
        return names;
    };
    EXPECT_EQ(road(entry.findChild<QLineEdit*>("purchaseSupplierField"), 2),
              (QStringList{"purchaseSupplierChip", "purchaseInvoiceField"}));
    EXPECT_EQ(road(entry.findChild<QLineEdit*>("purchaseProductField"), 2),
              (QStringList{"purchaseProductChip", "purchaseQuantityField"}));
    EXPECT_EQ(road(entry.findChild<QPushButton*>("purchaseAddItemButton"), 1),
              (QStringList{"purchaseEntryItemRemoveButton"}));
    EXPECT_EQ(road(entry.findChild<QWidget*>("purchaseNoteField"), 1), (QStringList{"purchaseSaveButton"}));
    // The walk just above ended on Save Purchase, so Enter goes to that button; a step put between
    // the two would send it elsewhere.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return saved.has_value(); }));
}

// Runs the form without suppliers, without products and without both. The screen is never shown,
// so the empty state must already exist once the constructor is done.
TEST(PurchaseEntryKeysTest, SetupIncompleteWithoutSuppliersOrProducts)
{
    BillingProduct rice;
    rice.id = "rice";
    rice.name = "Rice";
    const std::vector<ProductPtr> products{std::make_shared<const BillingProduct>(rice)};
    struct Case
    {
        bool withProducts;
        bool withSuppliers;
        const char* message;
    };
    // With both missing the message is the one about products, so products take precedence over
    // suppliers.
    const Case cases[] = {
        {true, false, "Add at least one supplier in Parties & Ledgers before creating purchase bills."},
        {false, true, "Add stock-managed products before creating purchase bills."},
        {false, false, "Add stock-managed products before creating purchase bills."},
    };
    for (const Case& c : cases) {
        std::vector<BillingParty> suppliers;
        if (c.withSuppliers)
            suppliers.push_back({"s1", "Ravi", "", "supplier"});
        PurchaseEntryScreen entry(c.withProducts ? products : std::vector<ProductPtr>{}, suppliers,
                                  BillingDateTime::local(2026, 3, 5));
        auto* empty = entry.findChild<billing_dashboard_screen::InlineEmptyState*>();
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->title(), "Purchase setup is incomplete");
        EXPECT_EQ(empty->message(), c.message);
        // The save button is not created at all, rather than hidden or disabled, so code that
        // looks it up must expect null in this state.
        EXPECT_EQ(entry.findChild<QPushButton*>("purchaseSaveButton"), nullptr);
    }
}

} // namespace party_screens_test
