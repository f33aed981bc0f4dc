// Billing mode opened on a store whose disk is full, on a file system of its
// own: a store that cannot open for want of space says so, with what to
// free and "Try again", and never advises a restore; a healthy store that
// can open does; a store that is really damaged keeps its recovery screen.

#include "components/overlay_message.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "services/sql/sql_database.h"
#include "support/billing_store_folder.h"
#include "support/dialog_driver.h"
#include "support/dashboard_fixture.h"
#include "support/small_disk.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace full_disk_start_test {

namespace fs = std::filesystem;
using pelmar_test::SmallDisk;

namespace {

// The bills run from 1 to 300, which makes 301 the next number. The expected counts and bill
// numbers below are worked out from this constant.
constexpr int kBills = 300;

// One paid bill whose figures agree: 6 units at 20 make the total of 120, all of it paid in cash.
// The creation time is the bill number in seconds after 09:00, so a higher number is a later bill;
// number 300 gives 300,000,000 microseconds, which is 09:05:00. The LL suffix keeps that product
// in 64 bits.
BillingRecordPtr<BillingBill> makeBill(int number)
{
    return std::make_shared<const BillingBill>(BillingBill::fromJson(
        BillingJson{{"id", "bill-" + std::to_string(number)},
                    {"billNumber", number},
                    {"createdAt", BillingDateTime::local(2025, 3, 1, 9).addMicroseconds(number * 1'000'000LL)
                                      .toIsoString()},
                    {"status", "paid"},
                    {"total", 120},
                    {"cashPaid", 120},
                    {"items", BillingJson::array({BillingJson{{"productId", "p1"}, {"productName", "Masala Tea"},
                                                              {"quantity", 6}, {"rate", 20}}})}}));
}

// The list is built from the highest number down, so the newest bill comes first. A test that adds
// a bill puts it at the front to keep that order.
BillingStoreSnapshot storeWithBills()
{
    std::vector<BillingRecordPtr<BillingBill>> bills;
    for (int number = kBills; number >= 1; --number)
        bills.push_back(makeBill(number));
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList<BillingProduct>({std::make_shared<const BillingProduct>(
        BillingProduct::fromJson(BillingJson{{"id", "p1"}, {"name", "Masala Tea"}, {"salePrice", 20}}))});
    changes.bills = makeRecordList(std::move(bills));
    changes.nextBillNumber = kBills + 1;
    return BillingStoreSnapshot::empty().copyWith(changes);
}

// Only for failure messages: an object name, empty if the widget has none, or "nothing" when no
// widget has the focus.
std::string focusedName()
{
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName().toStdString() : "nothing";
}

// False both for a widget that does not exist and for one that is hidden, itself or through a
// parent. The checks that something is not shown therefore hold whichever way the screen leaves it
// out.
bool shown(QWidget* parent, const char* name)
{
    auto* widget = parent->findChild<QWidget*>(QString::fromLatin1(name));
    return widget && widget->isVisible();
}

// Looks for a label of that name first and then for a push button, as findChild skips a widget of
// another type. An empty text means that neither was found, or that the one found has no text, so
// a check that a text lacks some word needs another check that the text is there.
QString textOf(QWidget* parent, const char* name)
{
    if (auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name)))
        return label->text();
    if (auto* button = parent->findChild<QPushButton*>(QString::fromLatin1(name)))
        return button->text();
    return {};
}

// Puts the store on a small disk of its own, so that a test can fill it without touching the disk
// the rest of the run uses. A test seeds or arranges the store while there is room, calls
// fillDisk(), opens the screen, and may call disk_->freeAll() to go on. The paths are public
// because the arrange functions of CannotOpenCase reach them from outside the class.
class FullDiskStartTest : public pelmar_test::DashboardFixture
{
public:
    // Reads disk_, so it may be called only between SetUp() and TearDown().
    fs::path folder() const { return disk_->root() / "databases"; }
    fs::path storeFile() const { return folder() / std::string(BillingStoreService::kDatabaseFileName); }

protected:
    // The base fixture is set up first, and the databases path is then pointed at the small disk,
    // so that setting is the last one made before the test body.
    void SetUp() override
    {
        DashboardFixture::SetUp();
        disk_.emplace(SmallDisk::Kind::Ext4);
        // Where the disk cannot be mounted the test is skipped with the reason. GTEST_SKIP returns
        // from here, so the store's path is not changed; TearDown() still runs.
        if (!disk_->mounted())
            GTEST_SKIP() << disk_->failure();
        fs::create_directories(folder());
        billing_store_service::detail::resetForTesting();
        SqlDatabase::setDatabasesPath(folder().string());
    }

    // The base goes first, while the disk is still there, and the disk is let go last. The other
    // way round, the base would be torn down with the store's folder already gone.
    void TearDown() override
    {
        DashboardFixture::TearDown();
        disk_.reset();
    }

    // Accepts what is left only if it is at most the bytes asked for and less than 1024 below
    // them: for 4096 that is 3073 to 4096, for 0 it is exactly 0. The 1024 is added to the left
    // side because taking it from an unsigned 0 would wrap round to a huge number. A failed ASSERT
    // here ends this helper but not the test that called it.
    void fillDisk(std::uintmax_t free)
    {
        const std::uintmax_t left = disk_->leaveFree(free);
        ASSERT_LE(left, free);
        ASSERT_GT(left + 1024, free);
    }

    // Returns when the store is idle again, whatever the outcome; the caller checks whether it
    // opened.
    void pressTryAgain(BillingDashboardScreen& screen)
    {
        auto* button = screen.findChild<QPushButton*>("retryLoadButton");
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreIdle(); }));
    }

    // The start's full-disk screen's words for the store's disk.
    std::string fullDiskWords() const
    {
        return "The disk holding " + folder().string() + " is full. Free at least 20 MB on it, then try again.";
    }

    // Optional so that the disk is made in SetUp(), where a failed mount can still skip the test,
    // and is let go at a chosen point in TearDown().
    std::optional<SmallDisk> disk_;
};

// What a start on a full disk cannot do without writing.
struct CannotOpenCase
{
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    // Leaves the store's folder as the start finds it, with room on the disk.
    std::function<void(FullDiskStartTest&)> arrange;
    // The bills the store holds once it opens.
    int bills;
};

// Joins the small disk with the table of cases, so the arrange function can be given the test
// itself.
class StoreThatCannotOpen : public FullDiskStartTest, public ::testing::WithParamInterface<CannotOpenCase>
{
};

TEST_P(StoreThatCannotOpen, SaysTheDiskIsFullAndTryAgainOpensItOnceThereIsRoom)
{
    // Arranging writes to the disk, so it has to come before the disk is filled.
    GetParam().arrange(*this);
    fillDisk(0);

    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingDiskFull());
    EXPECT_FALSE(screen.isStoreReady());
    EXPECT_TRUE(shown(&screen, "dashboardRecoveryView"));
    EXPECT_EQ(textOf(&screen, "recoveryTitle"), "Disk full");
    EXPECT_EQ(textOf(&screen, "recoveryMessage").toStdString(),
              "The disk holding " + folder().string() + " is full. Free at least 20 MB on it, then try again.");
    // Nothing of a damaged store's advice: no restore, no backup to restore.
    EXPECT_EQ(textOf(&screen, "retryLoadButton"), "Try again");
    EXPECT_TRUE(shown(&screen, "retryLoadButton"));
    EXPECT_FALSE(shown(&screen, "openRestoreToolsButton"));
    EXPECT_FALSE(shown(&screen, "recoveryStopLine"));
    EXPECT_FALSE(shown(&screen, "recoveryBackupLabel"));
    EXPECT_FALSE(textOf(&screen, "recoveryMessage").contains("Restore"));

    // The keys start on "Try again", all the screen offers: Enter tries again.
    screen.activateWindow();
    // QApplication::focusWidget() gives a widget only while a window of the program is active, so
    // the focus checks below wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, pelmar_test::kHangLimitMs));
    pelmar_test::settle();
    auto* tryAgain = screen.findChild<QPushButton*>("retryLoadButton");
    ASSERT_NE(tryAgain, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), tryAgain) << "the keys are on " << focusedName();

    // Still full: the same screen, the keys still on "Try again".
    int tries = 0;
    // The screen looks the same before and after a try that fails, so the clicks are counted to
    // show that Enter did reach the button.
    QObject::connect(tryAgain, &QPushButton::clicked, &screen, [&tries] { ++tries; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(tries, 1) << "Enter pressed Try again";
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreIdle(); }));
    pelmar_test::settle();
    EXPECT_TRUE(screen.isShowingDiskFull());
    EXPECT_EQ(QApplication::focusWidget(), tryAgain) << "the keys are on " << focusedName();

    // From here on there is room, and the same screen object has to go from the disk-full view to
    // a ready store without being opened again.
    disk_->freeAll();
    pressTryAgain(screen);
    ASSERT_TRUE(screen.isStoreReady());
    EXPECT_FALSE(shown(&screen, "dashboardRecoveryView"));
    // For the older store this is 300 bills with 301 as the next number; for the first start it is
    // no bills and number 1.
    EXPECT_EQ(screen.store().bills->size(), std::size_t(GetParam().bills));
    EXPECT_EQ(screen.store().nextBillNumber, GetParam().bills + 1);
}

// Two stores that need a write to open. The first is saved whole and then set back by hand; the
// second arranges nothing, so the folder that SetUp() made is still without a database file and
// the store has to be created.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreThatCannotOpen,
    ::testing::Values(
        // An update finds the store's tables to bring up to date.
        CannotOpenCase{"a_store_of_an_older_version",
                       [](FullDiskStartTest& test) {
                           // The save makes a current store with all the bills, and the reset
                           // comes before the file is changed from outside. Dropping a table and
                           // setting user_version back to 5 leaves the bills in place, so all 300
                           // are expected after the update.
                           BillingStoreService::save(storeWithBills());
                           billing_store_service::detail::resetForTesting();
                           pelmar_test::execSqlOn(test.storeFile(), "DROP TABLE billing_purchase_returns; "
                                                                    "PRAGMA user_version = 5;");
                       },
                       kBills},
        CannotOpenCase{"a_first_start_with_no_store_yet", [](FullDiskStartTest&) {}, 0}),
    [](const ::testing::TestParamInfo<CannotOpenCase>& info) { return std::string(info.param.name); });

// A healthy store needs no write to open: it opens whole on a full disk, and
// a change is refused with a message while the store stays as it was.
TEST_F(FullDiskStartTest, AHealthyStoreOnAFullDiskOpensAndRefusesChangesWithAMessage)
{
    // With no byte free and with a little free: a few kilobytes could let a write begin that then
    // cannot end, and the outcome has to be the same.
    for (const std::uintmax_t free : {std::uintmax_t(0), std::uintmax_t(4096)}) {
        SCOPED_TRACE(std::to_string(free) + " bytes free");
        // The round before may have left the disk full, so it is freed before the folder is made
        // again and the store is seeded.
        disk_->freeAll();
        fs::remove_all(folder());
        fs::create_directories(folder());
        seed(storeWithBills());
        fillDisk(free);

        BillingDashboardScreen& screen = open();
        ASSERT_TRUE(screen.isStoreReady());
        EXPECT_FALSE(screen.isShowingRecovery());
        EXPECT_EQ(screen.store().bills->size(), std::size_t(kBills));

        QFuture<void> save = screen.saveBillingStore(
            [](const BillingStoreSnapshot& latest) {
                // Starts from the snapshot handed in. Only the pointers to the bills are copied;
                // the new bill 301 goes to the front and the next number moves to 302.
                std::vector<BillingRecordPtr<BillingBill>> bills(latest.bills->begin(), latest.bills->end());
                bills.insert(bills.begin(), makeBill(kBills + 1));
                BillingStoreSnapshot::Changes changes;
                changes.bills = makeRecordList(std::move(bills));
                changes.nextBillNumber = kBills + 2;
                return latest.copyWith(changes);
            });
        // The wait comes first so that events go on being handled while the save runs. On a
        // finished future that failed, waitForFinished() throws the stored exception, which is how
        // the refusal shows here.
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return save.isFinished(); }));
        EXPECT_THROW(save.waitForFinished(), std::exception);
        EXPECT_EQ(screen.store().bills->size(), std::size_t(kBills));
        EXPECT_EQ(currentSnackBarText(&screen).toStdString(),
                  "Billing data could not be saved. " + fullDiskWords() + " The last saved data is kept.");
        // The screen is closed and the service reset before the load, so that the count does not
        // come from the screen's snapshot. The reset after it readies the service for the next
        // round, which deletes the folder.
        closeScreen();
        billing_store_service::detail::resetForTesting();
        disk_->freeAll();
        EXPECT_EQ(BillingStoreService::load().bills->size(), std::size_t(kBills));
        billing_store_service::detail::resetForTesting();
    }
}

// A product, a bill or the open bills refused on a full disk say that the
// disk is full and what to free, in the start's full-disk words, and the
// store stays as it was.
TEST_F(FullDiskStartTest, AProductOrABillRefusedOnAFullDiskSaysTheDiskIsFullAndWhatToFree)
{
    // The expected message is lead, then the full-disk words, then end. The words depend on the
    // disk's folder, so they are added in the test body and not in the table.
    struct Case
    {
        const char* name;
        // Makes the change by the dashboard's own way.
        std::function<void(BillingDashboardScreen&)> change;
        // What the message starts with, before the full-disk words.
        std::string lead;
        // Empty for the messages that stop after the full-disk words.
        std::string end;
    };
    const std::vector<Case> cases = {
        {"a product",
         [](BillingDashboardScreen& screen) {
             BillingProduct product = BillingProduct::fromJson(
                 BillingJson{{"id", "p2"}, {"name", "Ginger Tea"}, {"salePrice", 25}});
             QFuture<void> saved = screen.upsertProduct(product);
             EXPECT_TRUE(pelmar_test::waitUntil([&] { return saved.isFinished(); }));
         },
         "Billing data could not be saved. ", " The last saved data is kept."},
        {"a paid bill",
         [](BillingDashboardScreen& screen) {
             // Both answers are set up before the save is asked for, because the dialogs appear in
             // the course of it. The objects stay in scope until the save has finished: one picks
             // cash, the other confirms.
             pelmar_test::AnswerWhileAlive paid("paidPaymentModeDialog", [](QWidget* dialog) {
                 dialog->findChild<QPushButton*>("paidPaymentCashButton")->click();
             });
             pelmar_test::AnswerWhileAlive confirm("saveBillConfirmDialog", [](QWidget* dialog) {
                 dialog->findChild<QPushButton*>("saveBillConfirmSaveButton")->click();
             });
             // The refusal comes back as false here, where upsertProduct and addItemToSelectedSlot
             // give a QFuture<void> with no result to read.
             QFuture<bool> saved = screen.saveSelectedBill("paid");
             EXPECT_TRUE(pelmar_test::waitUntil([&] { return saved.isFinished(); }));
             EXPECT_FALSE(saved.result());
         },
         "Bill not saved. ", ""},
        {"the open bills",
         [](BillingDashboardScreen& screen) {
             QFuture<void> saved = screen.addItemToSelectedSlot(
                 billing_home::BillItem({.productId = "p1", .productName = "Masala Tea", .quantity = 1, .rate = 20}),
                 "manual");
             EXPECT_TRUE(pelmar_test::waitUntil([&] { return saved.isFinished(); }));
         },
         "Open bills not saved. ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen of the round before is closed and the service reset before the folder under
        // them is deleted.
        closeScreen();
        billing_store_service::detail::resetForTesting();
        disk_->freeAll();
        fs::remove_all(folder());
        fs::create_directories(folder());
        BillingStoreSnapshot store = storeWithBills();
        // Gives slot 1 an open bill with two teas at 20, so that the row that saves a paid bill
        // has 40 worth of items to save. The other rows start from the same store.
        billing_home::BillDraft draft(1);
        draft.items = {billing_home::BillItem(
            {.productId = "p1", .productName = "Masala Tea", .quantity = 2, .rate = 20})};
        store = store.copyWith({.drafts = makeRecordList<BillingDraft>(
                                    {std::make_shared<const BillingDraft>(draft.toStoredDraft())})});
        seed(store);
        fillDisk(0);

        BillingDashboardScreen& screen = open();
        ASSERT_TRUE(screen.isStoreReady());
        screen.selectSlot(1);
        // Lets the work of opening and choosing the slot end before the change, so that the
        // message read afterwards belongs to the change.
        waitIdle();
        c.change(screen);
        waitIdle();
        EXPECT_EQ(currentSnackBarText(&screen).toStdString(), c.lead + fullDiskWords() + c.end);
        // Still the 300 seeded bills and the one seeded product: neither the new product nor the
        // new bill may show after the refusal.
        EXPECT_EQ(screen.store().bills->size(), std::size_t(kBills));
        EXPECT_EQ(screen.store().products->size(), 1u);
    }
}

// A form whose save is refused on a full disk (Add Product, Add Supplier)
// stays open with everything typed and says why; once there is room, Save
// stores what was typed and the form closes.
TEST_F(FullDiskStartTest, AFormRefusedOnAFullDiskStaysOpenWithWhatWasTyped)
{
    // One form to fill in: how to reach it, what to type in which field, and how to count its
    // records in a snapshot.
    struct FormCase
    {
        const char* name;
        // Used twice: as the index given to selectBottomIndex() and as the number in the page's
        // object name, so 3 finds "dashboardPage3".
        int page;
        const char* openButton;
        const char* dialog;
        std::vector<std::pair<const char*, QString>> fields;
        const char* saveButton;
        // Counts the list that the form adds to; the test compares it before and after and needs
        // no knowledge of the record type.
        std::function<std::size_t(const BillingStoreSnapshot&)> count;
        // What the message says before and after the full-disk words.
        std::string lead;
        std::string end;
    };
    const FormCase cases[] = {
        {"Add Product", 3, "addProductButton", "productDialog",
         {{"productNameField", QStringLiteral("Ginger Tea")}, {"productSalePriceField", QStringLiteral("25")}},
         "productDialogSaveButton", [](const BillingStoreSnapshot& store) { return store.products->size(); },
         "Billing data could not be saved. ", " The last saved data is kept."},
        {"Add Supplier", 2, "partiesAddSupplierButton", "partyDialog",
         {{"partyNameField", QStringLiteral("Kaveri Dairy")}, {"partyPhoneField", QStringLiteral("9845011111")}},
         "partySaveButton", [](const BillingStoreSnapshot& store) { return store.parties->size(); },
         "Party not saved. ", ""},
    };
    for (const FormCase& form : cases) {
        SCOPED_TRACE(form.name);
        closeScreen();
        billing_store_service::detail::resetForTesting();
        disk_->freeAll();
        fs::remove_all(folder());
        fs::create_directories(folder());
        seed(storeWithBills());
        BillingDashboardScreen& screen = open();
        ASSERT_TRUE(screen.isStoreReady());
        // The two forms start from different counts, one product and no parties, so the test
        // checks for one more than before.
        const std::size_t before = form.count(screen.store());
        screen.selectBottomIndex(form.page);
        pelmar_test::settle();
        // Filled after the page is chosen and before the form is opened, so the form's save is the
        // first thing asked of the full disk.
        fillDisk(0);

        // What is seen inside the form is kept out here, because the form is gone by the time it
        // is checked. keptOpen starts as false, so a form that never appears fails the test too.
        bool keptOpen = false;
        QStringList typed;
        QString told;
        // Has to be set up before the button that opens the form is clicked further down. It does
        // the whole exchange in the form: type, fail to save, look at what is left, make room and
        // save.
        pelmar_test::whenShown(QString::fromLatin1(form.dialog), [&](QWidget* dialog) {
            // Ends up as the last field in the row, the sale price or the phone number; Enter is
            // pressed there, and the focus is expected back there.
            QLineEdit* last = nullptr;
            for (const auto& [name, text] : form.fields) {
                last = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
                last->clear();
                QTest::keyClicks(last, text);
            }
            auto* save = dialog->findChild<QPushButton*>(QString::fromLatin1(form.saveButton));
            ASSERT_TRUE(save && last);
            // Enter in the last field saves, as at the counter.
            last->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(last, Qt::Key_Return);
            // An idle store is not enough: the Save button must be enabled again too, or the
            // second click below would do nothing.
            EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreIdle() && save->isEnabled(); }));
            pelmar_test::settle();
            keptOpen = dialog->isVisible();
            // Asks the dialog for its own focus widget, which Qt remembers for a window even while
            // that window is not the active one.
            EXPECT_EQ(dialog->focusWidget(), last) << "the keys did not go back to the field";
            for (const auto& [name, text] : form.fields)
                typed << dialog->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
            // Read before the second save, as that may change the message.
            told = currentOverlayMessage();
            // Room is made while the form is still open, and nothing is typed again, so the record
            // stored by this click comes from what the refused form kept.
            disk_->freeAll();
            save->click();
        });
        pelmar_test::clickButton(screen.findChild<QWidget*>(QStringLiteral("dashboardPage%1").arg(form.page)),
                                 QString::fromLatin1(form.openButton));
        waitIdle();
        EXPECT_TRUE(keptOpen) << "the refused form closed";
        QStringList wanted;
        for (const auto& field : form.fields)
            wanted << field.second;
        EXPECT_EQ(typed, wanted);
        EXPECT_EQ(told.toStdString(), form.lead + fullDiskWords() + form.end);
        // Save was asked for twice but one record is expected, on the screen and in the file, so
        // the refused try may leave nothing behind.
        EXPECT_EQ(form.count(screen.store()), before + 1);
        EXPECT_EQ(form.count(reloadFromFile()), before + 1);
    }
}

// A manual backup refused for want of space says that the disk is full and
// what to free there: about the store's file for the backup, and the
// store's own room beside it.
TEST_F(FullDiskStartTest, AManualBackupRefusedOnAFullDiskSaysTheDiskIsFullAndWhatToFree)
{
    // The folder for temporary files is put on the same small disk, so that the backup runs out of
    // room there, and the message is expected to name this folder and not the store's.
    const fs::path temporary = disk_->root() / "temporary";
    fs::create_directories(temporary);
    BillingBackupService::setTemporaryDirectory(temporary);
    seed(storeWithBills());
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isStoreReady());
    fillDisk(0);

    screen.createManualBackup();
    // The future of the backup is not at hand here, so the test waits for the message itself.
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return !currentSnackBarText(&screen).isEmpty(); }));
    constexpr std::uintmax_t kMegabyte = 1024 * 1024;
    // Rounds the store file's size up to whole megabytes and adds the store's own 20. A file of
    // 300,000 bytes counts as 1 and gives 21; one of 1,048,577 bytes, a byte over a megabyte,
    // counts as 2 and gives 22.
    const std::uintmax_t room = 20 + (fs::file_size(storeFile()) + kMegabyte - 1) / kMegabyte;
    EXPECT_EQ(currentSnackBarText(&screen).toStdString(),
              "Backup file not created. The disk holding " + temporary.string() + " is full. Free at least "
                  + std::to_string(room) + " MB on it, then try again.");
    // A backup that was begun and refused must not leave a partial file, which would go on taking
    // up the room the user is asked to free.
    for (const auto& entry : fs::directory_iterator(temporary))
        ADD_FAILURE() << "left behind: " << entry.path().string();
}

// Damage is damage on a full disk too: the recovery screen and its restore.
TEST_F(FullDiskStartTest, AReallyDamagedStoreOnAFullDiskKeepsTheRecoveryScreen)
{
    seed(storeWithBills());
    // Cuts short the JSON of one bill out of 300. The SQL row and the database file stay well
    // formed, so the damage comes to light only when the payload is read. It is done before the
    // disk is filled because the update itself needs to write.
    pelmar_test::execSqlOn(storeFile(), "UPDATE billing_bills SET payload = '{\"id\": ' WHERE id = 'bill-7'");
    fillDisk(0);

    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingRecovery());
    // The two screens share their widgets: title, message and the retryLoadButton are the same
    // objects with other words, here "Retry load" in place of "Try again". The flag and the texts
    // are therefore both checked.
    EXPECT_FALSE(screen.isShowingDiskFull());
    EXPECT_EQ(textOf(&screen, "recoveryTitle"), "Billing data needs recovery");
    EXPECT_EQ(textOf(&screen, "recoveryMessage").toStdString(), BillingStoreLoadException::kMessage);
    EXPECT_EQ(textOf(&screen, "retryLoadButton"), "Retry load");
    EXPECT_TRUE(shown(&screen, "openRestoreToolsButton"));
    EXPECT_TRUE(shown(&screen, "recoveryStopLine"));
}

} // namespace

} // namespace full_disk_start_test
