#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "services/billing_store/billing_store_service.h"
#include "services/sql/sql_database.h"
#include "support/dashboard_fixture.h"
#include "support/journal_left_behind.h"
#include "support/wait_until.h"

#include <QFuture>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The dashboard over a store whose files leave their names: what it says,
// and that no bill it said was saved is lost.
namespace moved_store_file_test {

namespace {

namespace fs = std::filesystem;

constexpr int kSeededBills = 1000;

BillingBill paidBill(int number)
{
    BillingBill bill;
    bill.id = "bill-" + std::to_string(number);
    bill.billNumber = number;
    bill.createdAt = BillingDateTime::now().addMicroseconds(-std::int64_t(number) * 1'000'000);
    bill.status = BillingBillStatus::paid;
    bill.total = 60;
    bill.subtotal = 60;
    bill.cashPaid = 60;
    bill.paidAt = bill.createdAt;
    BillingBillItem item;
    item.productId = "p1";
    item.productName = "Masala Tea";
    item.quantity = 3;
    item.rate = 20;
    bill.items = {item};
    return bill;
}

BillingBill swappedToUpi(int number)
{
    BillingBill bill = paidBill(number);
    bill.cashPaid = 0;
    bill.upiPaid = 60;
    return bill;
}

class MovedStoreFileTest : public pelmar_test::DashboardFixture
{
protected:
    void seedBills()
    {
        std::vector<BillingRecordPtr<BillingBill>> bills;
        for (int number = kSeededBills; number >= 1; --number)
            bills.push_back(std::make_shared<const BillingBill>(paidBill(number)));
        seed(BillingStoreSnapshot::empty().copyWith(
            {.bills = makeRecordList(std::move(bills)), .nextBillNumber = kSeededBills + 1}));
    }

    // The payment swap of a bill, as the bills page asks for it; whether the
    // dashboard said it was saved.
    bool swapToUpi(BillingDashboardScreen& screen, int number)
    {
        QFuture<bool> done = screen.updateBill(swappedToUpi(number));
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return done.isFinished(); }));
        waitIdle();
        return done.result();
    }

    // `store` holds every seeded bill, and bills 1 to `swapped` alone on UPI:
    // every swap the dashboard said was saved, and none other.
    static void expectEveryChangeSaidSaved(const BillingStoreSnapshot& store, int swapped)
    {
        ASSERT_EQ(store.bills->size(), std::size_t(kSeededBills));
        std::set<std::string> onUpi;
        for (const auto& bill : *store.bills)
            if (bill->upiPaid > 0)
                onUpi.insert(bill->id);
        std::set<std::string> saidSaved;
        for (int number = 1; number <= swapped; ++number)
            saidSaved.insert("bill-" + std::to_string(number));
        EXPECT_EQ(onUpi, saidSaved);
    }

    template <class Widget>
    Widget* child(const char* name)
    {
        auto* widget = screen_->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
};

} // namespace

#ifndef _WIN32

// The store's file renamed away while billing mode is open (a hand tidying
// the folder, a sync client): the next change is said not saved with where
// the store is now, and that file, read on its own once the program has
// closed it, holds every change the dashboard said was saved, also those
// whose pages were still in the journal left under the old name.
TEST_F(MovedStoreFileTest, AChangeAfterTheStoreFileMovedSaysWhereItIsAndTheFileHoldsEveryChangeSaid)
{
    seedBills();
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isStoreReady());
    for (int number = 1; number <= 20; ++number)
        ASSERT_TRUE(swapToUpi(screen, number)) << currentSnackBarText(&screen).toStdString();

    const fs::path movedFolder = dir_.file("moved by hand");
    fs::create_directories(movedFolder);
    const fs::path moved = movedFolder / "pelmar_billing.db";
    fs::rename(databaseFile(), moved);
    EXPECT_FALSE(swapToUpi(screen, 21)) << "a change the moved store did not take passed for saved";
    EXPECT_EQ(currentSnackBarText(&screen).toStdString(),
              "Bill not saved: the database file " + databaseFile().string() +
                  " was moved or replaced while it was open; the store is now at " + moved.string());
    EXPECT_EQ(screen.store().bills->size(), std::size_t(kSeededBills));

    // The program closes; the moved file is read where it lies now, alone.
    closeScreen();
    billing_store_service::detail::resetForTesting();
    SqlDatabase::setDatabasesPath(movedFolder.string());
    expectEveryChangeSaidSaved(BillingStoreService::load(), 20);
}

// A copy of the store file renamed over it while billing mode is open (a
// restore by hand, a sync client), with bills told saved still in the
// journal: the next change is said not saved, naming the copy of the
// replaced file kept beside the store, and that copy holds every change the
// dashboard said was saved. Billing mode opened again reads the file now at
// the store's name and tells where the copy was kept.
TEST_F(MovedStoreFileTest, AChangeAfterTheStoreFileWasReplacedNamesTheKeptCopyThatHoldsEveryChangeSaid)
{
    seedBills();
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isStoreReady());
    const fs::path copy = dir_.file("copy of the store.db");
    fs::copy_file(databaseFile(), copy);
    for (int number = 1; number <= 20; ++number)
        ASSERT_TRUE(swapToUpi(screen, number)) << currentSnackBarText(&screen).toStdString();

    fs::rename(copy, databaseFile());
    EXPECT_FALSE(swapToUpi(screen, 21)) << "a change the replaced store did not take passed for saved";
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(databaseFile().parent_path()))
        if (entry.path().filename().string().starts_with("pelmar_billing_kept_"))
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(currentSnackBarText(&screen).toStdString(),
              "Bill not saved: the database file " + databaseFile().string() +
                  " was replaced or removed while it was open; everything it held, every change saved so far "
                  "included, is kept at " +
                  kept.front().string());

    // Billing mode opened again: the file at the store's name, and a word
    // of the copy.
    closeScreen();
    BillingDashboardScreen& again = open();
    ASSERT_TRUE(again.isStoreReady());
    for (const auto& bill : *again.store().bills)
        EXPECT_EQ(bill->upiPaid, 0) << bill->id;
    EXPECT_TRUE(currentSnackBarText(&again).contains(QString::fromStdString(kept.front().string())))
        << currentSnackBarText(&again).toStdString();

    closeScreen();
    billing_store_service::detail::resetForTesting();
    SqlDatabase::setDatabasesPath(dir_.file("kept").string());
    fs::create_directories(dir_.file("kept"));
    fs::copy_file(kept.front(), dir_.file("kept") / "pelmar_billing.db");
    expectEveryChangeSaidSaved(BillingStoreService::load(), 20);
}

// A copy of the store renamed over it while billing mode is open, after
// bills beyond the copy's were saved: everything is kept beside the store as
// the change after it says. The next start finds that kept copy holding
// bills the store at its place lacks, says so and offers to open it, and no
// bill number is given twice whichever the shop chooses: the kept copy
// opened goes on after its own bills; the store kept as it is goes on after
// the kept copy's numbers. Either way the start after asks no more.
TEST_F(MovedStoreFileTest, TheStartAfterACopyWasKeptOffersItAndGivesNoBillNumberTwice)
{
    constexpr int kLaterBills = 120;
    struct ChoiceCase
    {
        const char* name;
        const char* button;
        std::size_t bills;
    };
    const ChoiceCase cases[] = {{"the kept copy opened", "openKeptCopyButton", kSeededBills + kLaterBills},
                                {"the store kept as it is", "keepStoreButton", kSeededBills}};
    for (const ChoiceCase& row : cases) {
        SCOPED_TRACE(row.name);
        removeStore();
        seedBills();
        BillingDashboardScreen& screen = open();
        ASSERT_TRUE(screen.isStoreReady());
        const fs::path copy = dir_.file("copy of the store.db");
        fs::remove(copy);
        fs::copy_file(databaseFile(), copy);
        QFuture<void> sold = screen.saveBillingStore([](const BillingStoreSnapshot& latest) {
            std::vector<BillingRecordPtr<BillingBill>> later;
            for (int number = kSeededBills + kLaterBills; number > kSeededBills; --number)
                later.push_back(std::make_shared<const BillingBill>(paidBill(number)));
            return latest.copyWith({.bills = prependRecords<BillingBill>(later, latest.bills),
                                    .nextBillNumber = kSeededBills + kLaterBills + 1});
        });
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return sold.isFinished(); }));
        sold.waitForFinished();
        fs::rename(copy, databaseFile());
        EXPECT_FALSE(swapToUpi(screen, 1));
        // The program ends.
        closeScreen();
        billing_store_service::detail::resetForTesting();

        BillingDashboardScreen& again = open();
        ASSERT_TRUE(again.isShowingRecovery()) << "the kept copy was forgotten";
        EXPECT_FALSE(again.isStoreReady());
        EXPECT_EQ(child<QLabel>("recoveryTitle")->text().toStdString(), "Billing data has a kept copy");
        EXPECT_TRUE(child<QLabel>("recoveryMessage")->text().contains(QStringLiteral(" holds 120 bills ")))
            << child<QLabel>("recoveryMessage")->text().toStdString();
        child<QPushButton>(row.button)->click();
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return again.isStoreReady(); }))
            << currentSnackBarText(&again).toStdString();
        waitIdle();
        EXPECT_EQ(again.store().bills->size(), row.bills);
        EXPECT_EQ(again.store().nextBillNumber, kSeededBills + kLaterBills + 1);

        closeScreen();
        billing_store_service::detail::resetForTesting();
        BillingDashboardScreen& next = open();
        ASSERT_TRUE(next.isStoreReady());
        EXPECT_EQ(next.store().bills->size(), row.bills);
        EXPECT_EQ(next.store().nextBillNumber, kSeededBills + kLaterBills + 1);
    }
}

// The store file removed while billing mode is open: the next start finds
// no store in its place and offers the copy kept of it beside the other
// choices; opened, it holds every change the dashboard said was saved.
TEST_F(MovedStoreFileTest, AStoreRemovedWhileOpenIsOpenedFromItsKeptCopy)
{
    seedBills();
    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isStoreReady());
    for (int number = 1; number <= 5; ++number)
        ASSERT_TRUE(swapToUpi(screen, number)) << currentSnackBarText(&screen).toStdString();
    fs::remove(databaseFile());
    EXPECT_FALSE(swapToUpi(screen, 6));
    closeScreen();
    billing_store_service::detail::resetForTesting();

    BillingDashboardScreen& again = open();
    ASSERT_TRUE(again.isShowingMissingStore());
    EXPECT_TRUE(child<QLabel>("recoveryMessage")->text().contains(QStringLiteral(", with 1000 bills; Open kept copy")))
        << child<QLabel>("recoveryMessage")->text().toStdString();
    auto* openCopy = child<QPushButton>("openKeptCopyButton");
    ASSERT_TRUE(openCopy && openCopy->isVisible());
    openCopy->click();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return again.isStoreReady(); }))
        << currentSnackBarText(&again).toStdString();
    expectEveryChangeSaidSaved(again.store(), 5);
    EXPECT_EQ(again.store().nextBillNumber, kSeededBills + 1);
    expectEveryChangeSaidSaved(reloadFromFile(), 5);
}

#endif

// Billing mode opened where the store's journal lies without its database
// file (moved or removed while the program was stopped): the journal is kept
// aside whole and the recovery screen says so, where it is kept, and what
// Retry load does; no empty store is made over the journal. Retry load then
// starts the new store, the journal still kept.
TEST_F(MovedStoreFileTest, AStartThatFindsAJournalWithoutItsDatabaseKeepsItAsideAndSaysSo)
{
    const std::string journalBytes = pelmar_test::leaveJournalWithoutItsFile(databaseFile());
    ASSERT_FALSE(journalBytes.empty());

    BillingDashboardScreen& screen = open();
    ASSERT_TRUE(screen.isShowingRecovery());
    EXPECT_EQ(child<QLabel>("recoveryMessage")->text().toStdString(),
              std::string(BillingDashboardScreen::kJournalKeptMessage));
    EXPECT_EQ(child<QLabel>("recoveryDatabasePath")->text().toStdString(), databaseFile().string());
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(databaseFile().parent_path()))
        if (entry.path().filename().string().rfind("pelmar_billing.db-wal_kept_", 0) == 0)
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(pelmar_test::readFile(kept.front()), journalBytes);
    EXPECT_EQ(child<QLabel>("recoveryKeptText")->text().toStdString(),
              "The journal found under the name pelmar_billing.db-wal without its database file was kept at " +
                  kept.front().string() + ". It holds no bills.");
    EXPECT_FALSE(fs::exists(databaseFile())) << "a store was made over the journal";

    child<QPushButton>("retryLoadButton")->click();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreReady(); }));
    EXPECT_TRUE(screen.store().bills->empty());
    EXPECT_EQ(pelmar_test::readFile(kept.front()), journalBytes);
}

} // namespace moved_store_file_test
