// The dashboard while the store's file check holds the first writes after
// the open, as it does for seconds on a busy shop's large store: nothing rung
// up is sold twice or lost, whatever the cashier or the check does meanwhile.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "components/snack_bar.h"
#include "services/billing_store/billing_store_service.h"
#include "support/damaged_pages.h"
#include "support/database_file_set.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/release_gate.h"
#include "support/tea_shop.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace held_file_check_test {

using billing_home::BillItem;
using pelmar_test::AnswerWhileAlive;
using pelmar_test::clickButton;
using pelmar_test::labelTexts;
using pelmar_test::kTeaCode;
using pelmar_test::teaDraft;
using pelmar_test::teaShop;
using pelmar_test::whenShown;
namespace store_detail = billing_store_service::detail;

namespace {

// The store's check of its file, run on its worker (as for a large store)
// and held there until released: every write waits for it meanwhile.
class HeldFileCheck
{
public:
    HeldFileCheck()
    {
        store_detail::setFileCheckInLoadLimitForTesting(0);
        store_detail::setFileCheckGateForTesting([held = gate_.released()] { held.wait(); });
    }

    void release() { gate_.release(); }

private:
    pelmar_test::ReleaseGate gate_;
};

int quantityOnSlot(const billing_home::BillDraftMap& drafts, int slot)
{
    const auto found = drafts.find(slot);
    if (found == drafts.end())
        return 0;
    int quantity = 0;
    for (const BillItem& line : found->second.items)
        quantity += line.quantity();
    return quantity;
}

// Enter where the dialog put the focus as it opened.
void enterWhereTheFocusIs(QWidget* dialog)
{
    dialog->activateWindow();
    ASSERT_TRUE(pelmar_test::waitUntil(
        [dialog] { return QApplication::activeWindow() == dialog && dialog->isAncestorOf(QApplication::focusWidget()); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

double storedDraftQuantity(const BillingStoreSnapshot& snapshot, int slot)
{
    double quantity = 0;
    for (const auto& draft : *snapshot.drafts)
        if (draft->slotNumber == slot)
            for (const auto& line : draft->items)
                quantity += line.quantity;
    return quantity;
}

class HeldFileCheckTest : public pelmar_test::DashboardFixture
{
protected:
    void TearDown() override
    {
        // Released before the dashboard goes, which waits for its saves.
        hold_.reset();
        DashboardFixture::TearDown();
    }

    // A tea shop with 2 teas open on slot 1, opened while the check holds
    // (hold_): the billing home of slot 1 in front, its product field focused.
    QLineEdit* openTeaShopWhileTheCheckHolds()
    {
        seed(teaShop({teaDraft(1, 2)}));
        hold_.emplace();
        openCountingCloses();
        return productFieldInFront(1);
    }

    // The dashboard as billing mode opens it, its leaving counted.
    BillingDashboardScreen& openCountingCloses()
    {
        screen_ = std::make_unique<BillingDashboardScreen>([this] { ++closes_; });
        screen_->resize(1280, 800);
        screen_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get(), pelmar_test::kHangLimitMs));
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen_->isStoreReady() || screen_->isShowingRecovery(); }));
        return *screen_;
    }

    // A scanner's code and Enter, typed into whatever has the keys.
    static void scan(const char* code)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClicks(focused, QString::fromLatin1(code));
        focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Return);
    }

    // F9 on the billing home, the payment taken in cash and the bill
    // confirmed; returns once the checkout has asked for its save.
    void checkoutPaidWithF9(QLineEdit* product)
    {
        bool confirmed = false;
        whenShown("paidPaymentModeDialog", [](QWidget* dialog) { clickButton(dialog, "paidPaymentCashButton"); });
        whenShown("saveBillConfirmDialog", [&confirmed](QWidget* dialog) {
            clickButton(dialog, "saveBillConfirmSaveButton");
            confirmed = true;
        });
        QTest::keyClick(product, Qt::Key_F9);
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return confirmed; }));
        pelmar_test::settle();
    }

    // F9 on the billing home and Enter in each dialog (cash, then Save), as
    // a cashier checks out from the keys; the confirmation's lines, once it
    // has been answered.
    std::vector<std::string> checkoutPaidByKeys(QLineEdit* product)
    {
        std::vector<std::string> confirmation;
        bool answered = false;
        whenShown("paidPaymentModeDialog", [](QWidget* dialog) { enterWhereTheFocusIs(dialog); });
        whenShown("saveBillConfirmDialog", [&](QWidget* dialog) {
            confirmation = labelTexts(dialog, "saveBillConfirmLine");
            enterWhereTheFocusIs(dialog);
            answered = true;
        });
        QTest::keyClick(product, Qt::Key_F9);
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return answered; }));
        pelmar_test::settle();
        return confirmation;
    }

    int closes_ = 0;
    std::optional<HeldFileCheck> hold_;
};

} // namespace

// F9 again while the first checkout's save waits for the check: the slot
// says its bill is being saved and the second F9 sells nothing, so the sale
// is one bill.
TEST_F(HeldFileCheckTest, ASecondCheckoutOfABillBeingSavedSavesNothing)
{
    QLineEdit* product = openTeaShopWhileTheCheckHolds();
    ASSERT_NE(product, nullptr);
    BillingDashboardScreen& screen = *screen_;

    checkoutPaidWithF9(product);
    EXPECT_TRUE(screen.isSavingBill(1));
    auto* counts = screen.findChild<QLabel*>("currentBillCounts");
    ASSERT_NE(counts, nullptr);
    EXPECT_TRUE(counts->text().startsWith("Saving this bill...")) << counts->text().toStdString();
    {
        const AnswerWhileAlive payment("paidPaymentModeDialog",
                                       [](QWidget* dialog) { clickButton(dialog, "paidPaymentCashButton"); });
        const AnswerWhileAlive confirmation("saveBillConfirmDialog",
                                            [](QWidget* dialog) { clickButton(dialog, "saveBillConfirmSaveButton"); });
        QTest::keyClick(product, Qt::Key_F9);
        pelmar_test::settle();
    }
    EXPECT_EQ(currentSnackBarText(&screen), "This bill is being saved.");
    EXPECT_EQ(quantityOnSlot(screen.drafts(), 1), 2) << "the bill stays on its slot until it is saved";

    hold_->release();
    waitIdle();
    EXPECT_FALSE(screen.isSavingBill(1));
    EXPECT_EQ(screen.drafts().count(1), 0u);
    EXPECT_EQ(currentSnackBarText(&screen), "Bill #42 saved as paid.");
    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.bills->size(), 1u);
    EXPECT_EQ((*stored.bills)[0]->billNumber, 42);
    EXPECT_EQ(stored.nextBillNumber, 43);
    EXPECT_DOUBLE_EQ((*stored.products)[0]->counterStock, 98);
    EXPECT_TRUE(stored.drafts->empty());
}

// The confirmation names the number the bill is saved under, and none while
// another bill's save, still to take the next number, is held by the check.
TEST_F(HeldFileCheckTest, AConfirmationNamesOnlyTheNumberTheBillGets)
{
    for (const bool firstHeld : {false, true}) {
        SCOPED_TRACE(firstHeld ? "slot 1's bill still being saved" : "nothing being saved");
        seed(teaShop({teaDraft(1, 2), teaDraft(2, 3)}));
        if (firstHeld)
            hold_.emplace();
        BillingDashboardScreen& screen = openCountingCloses();
        QLineEdit* product = productFieldInFront(1);
        ASSERT_NE(product, nullptr);
        if (firstHeld) {
            checkoutPaidByKeys(product);
            ASSERT_TRUE(screen.isSavingBill(1));
            screen.selectSlot(2);
            pelmar_test::settle();
            product->setFocus();
        }
        const int slot = firstHeld ? 2 : 1;
        const std::vector<std::string> confirmation = checkoutPaidByKeys(product);
        ASSERT_FALSE(confirmation.empty());
        const std::string number = firstHeld ? "43" : "42";
        EXPECT_EQ(confirmation.front(),
                  (firstHeld ? "New bill for " : "Bill #" + number + " for ") + screen.slotLabel(slot));

        if (hold_)
            hold_->release();
        waitIdle();
        EXPECT_EQ(currentSnackBarText(&screen).toStdString(), "Bill #" + number + " saved as paid.");
        const BillingStoreSnapshot stored = reloadFromFile();
        std::map<int, std::int64_t> numbers;
        for (const auto& bill : *stored.bills)
            numbers[int(bill->slotNumber)] = bill->billNumber;
        const std::map<int, std::int64_t> expected =
            firstHeld ? std::map<int, std::int64_t>{{1, 42}, {2, 43}} : std::map<int, std::int64_t>{{1, 42}};
        EXPECT_EQ(numbers, expected);
        EXPECT_EQ(stored.nextBillNumber, firstHeld ? 44 : 43);
        hold_.reset();
        store_detail::resetForTesting();
    }
}

// Two scans while the check holds the drafts saves, then billing mode closed
// through its question: it closes once both are stored, showing meanwhile
// that it saves, and the stored bill holds what the screen showed.
TEST_F(HeldFileCheckTest, ClosingBillingModeStoresEveryScanFirst)
{
    QLineEdit* product = openTeaShopWhileTheCheckHolds();
    ASSERT_NE(product, nullptr);
    BillingDashboardScreen& screen = *screen_;
    scan(kTeaCode);
    scan(kTeaCode);
    ASSERT_EQ(quantityOnSlot(screen.drafts(), 1), 4);

    whenShown("closeBillingModeDialog", [](QWidget* dialog) { clickButton(dialog, "closeBillingModeCloseButton"); });
    screen.handleBackNavigation();
    if (closes_ > 0) {
        // Billing mode's page goes as soon as it has closed.
        screen_.reset();
    } else {
        EXPECT_TRUE(screen.isClosingAfterSaves());
        auto* title = screen.findChild<QLabel*>("printProgressTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->isVisible());
        EXPECT_EQ(title->text(), "Saving");
        EXPECT_FALSE(product->isEnabled()) << "no key starts anything that would outlast billing mode";
    }
    hold_->release();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return closes_ > 0; }));
    EXPECT_EQ(closes_, 1);
    const BillingStoreSnapshot stored = reloadFromFile();
    EXPECT_DOUBLE_EQ(storedDraftQuantity(stored, 1), 4);
}

// The program closed right after a paid checkout was confirmed, the check
// still holding the save and a scan's drafts save ahead of it: the window
// closes once the bill is stored, and a dashboard that goes without its
// window's close stores it as it goes.
TEST_F(HeldFileCheckTest, ClosedRightAfterACheckoutTheBillIsStored)
{
    for (const bool windowClosed : {true, false}) {
        SCOPED_TRACE(windowClosed ? "the window closed" : "the dashboard deleted");
        for (const char* suffix : pelmar_test::kDatabaseFileSuffixes)
            std::filesystem::remove(databaseFile().string() + suffix);
        QLineEdit* product = openTeaShopWhileTheCheckHolds();
        ASSERT_NE(product, nullptr);
        BillingDashboardScreen& screen = *screen_;
        scan(kTeaCode);
        checkoutPaidWithF9(product);

        if (windowClosed) {
            screen.close();
            if (!screen.isVisible())
                screen_.reset();
            hold_->release();
            EXPECT_TRUE(pelmar_test::waitUntil([&] { return !screen_ || !screen_->isVisible(); }));
        } else {
            hold_->release();
        }
        screen_.reset();
        const BillingStoreSnapshot stored = reloadFromFile();
        ASSERT_EQ(stored.bills->size(), 1u);
        EXPECT_EQ((*stored.bills)[0]->billNumber, 42);
        EXPECT_DOUBLE_EQ((*stored.bills)[0]->items[0].quantity, 3);
        EXPECT_EQ(stored.nextBillNumber, 43);
        EXPECT_TRUE(stored.drafts->empty());
        store_detail::resetForTesting();
    }
}

// The check fails while a scanner goes on: the recovery screen comes and
// stays, the keys on its message, and billing mode stays open however many
// codes and Enters follow; it says which open bill the store could not take.
TEST_F(HeldFileCheckTest, AFailingCheckKeepsTheRecoveryScreenUpWhileScansGoOn)
{
    BillingStoreSnapshot shop = pelmar_test::storeWithTwentyBills();
    shop = shop.copyWith({.products = makeRecordList<BillingProduct>({pelmar_test::teaProduct()})});
    seed(shop);
    pelmar_test::damagedPagesCases().at(0).damage(databaseFile());
    hold_.emplace();
    BillingDashboardScreen& screen = openCountingCloses();
    ASSERT_TRUE(screen.isStoreReady());
    ASSERT_NE(productFieldInFront(1), nullptr);
    scan(kTeaCode);
    scan(kTeaCode);

    hold_->release();
    // The scanner goes on until the recovery screen is up, and after.
    EXPECT_TRUE(pelmar_test::waitUntil([&] {
        scan(kTeaCode);
        return screen.isShowingRecovery() || closes_ > 0;
    }));
    for (int i = 0; i < 3; ++i)
        scan(kTeaCode);
    pelmar_test::settle();
    EXPECT_EQ(closes_, 0);
    EXPECT_TRUE(screen.isShowingRecovery());
    EXPECT_EQ(QApplication::focusWidget(), screen.findChild<QLabel*>("recoveryMessage"));
    auto* notSaved = screen.findChild<QLabel*>("recoveryNotSavedText");
    ASSERT_NE(notSaved, nullptr);
    EXPECT_TRUE(notSaved->isVisible());
    EXPECT_EQ(notSaved->text().toStdString(), "The open bill of " + screen.slotLabel(1) + " (" +
                                                  std::to_string(quantityOnSlot(screen.drafts(), 1)) + " qty, Rs " +
                                                  std::to_string(15 * quantityOnSlot(screen.drafts(), 1)) +
                                                  ".00) is not saved.");
}

} // namespace held_file_check_test
