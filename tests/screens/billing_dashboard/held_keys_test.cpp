// A key held a moment too long at the counter answers the dialog it was
// pressed in, and nothing more: the dialog that press opens takes neither its
// repeats nor its release, whatever has the focus there, so no bill or refund
// is saved with what that dialog held as it opened, however the keyboard
// marks its repeats. Quick separate presses still answer one dialog each.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/returns/sales_return_item_picker.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/held_key.h"
#include "support/wait_until.h"
#include "support/keyboard_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace held_keys_test {

using pelmar_test::clickButton;
using pelmar_test::HeldKey;
using pelmar_test::KeyRepeats;
using pelmar_test::kHangLimitMs;
using pelmar_test::settle;
using pelmar_test::waitUntil;
using pelmar_test::whenShown;

namespace {

// A held key repeats some 30 times a second; half a second of it.
constexpr int kRepeats = 15;

BillingRecordPtr<BillingProduct> pen()
{
    BillingProduct p;
    p.id = "pen";
    p.name = "Pen";
    p.salePrice = 10;
    p.counterStock = 500;
    return std::make_shared<const BillingProduct>(p);
}

BillingRecordPtr<BillingDraft> penDraft(int slot, int quantity)
{
    billing_home::BillDraft draft(slot);
    draft.items = {billing_home::BillItem({.productId = "pen", .productName = "Pen", .quantity = quantity, .rate = 10})};
    return std::make_shared<const BillingDraft>(draft.toStoredDraft());
}

// Bill #7, paid in cash: 4 pens at 50.
BillingRecordPtr<BillingBill> paidPenBill()
{
    BillingBill bill;
    bill.id = "bill-7";
    bill.billNumber = 7;
    bill.status = "paid";
    BillingBillItem line;
    line.productId = "pen";
    line.productName = "Pen";
    line.quantity = 4;
    line.rate = 50;
    bill.items = {line};
    bill.subtotal = 200;
    bill.total = 200;
    bill.cashPaid = 200;
    return std::make_shared<const BillingBill>(bill);
}

// The dialog is in front with its focus inside, as the cashier sees it.
void waitInFront(QWidget* dialog)
{
    dialog->activateWindow();
    ASSERT_TRUE(waitUntil(
        [dialog] { return QApplication::activeWindow() == dialog && dialog->isAncestorOf(QApplication::focusWidget()); }));
}

QAbstractButton* buttonOf(QWidget* dialog, const char* name)
{
    auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
}

class HeldKeysTest : public pelmar_test::DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        BillingStoreSnapshot::Changes changes;
        changes.products = makeRecordList<BillingProduct>({pen()});
        changes.drafts = makeRecordList<BillingDraft>({penDraft(1, 27), penDraft(2, 3), penDraft(3, 5)});
        changes.bills = makeRecordList<BillingBill>({paidPenBill()});
        changes.nextBillNumber = 42;
        seed(BillingStoreSnapshot::empty().copyWith(changes));
    }

    // The billing home of `slot` in front, the product field focused.
    QLineEdit* onSlot(BillingDashboardScreen&, int slot) { return productFieldInFront(slot); }

    std::size_t billCount() { return screen_->store().bills->size(); }

    void holdEnterOnUpiSplit(KeyRepeats repeats);
    void holdEnterOnSplitRefund(KeyRepeats repeats);
};

// F9, Tab to "UPI / Split" and Enter held there; the cashier then answers
// the split, or cancels it.
void HeldKeysTest::holdEnterOnUpiSplit(KeyRepeats repeats)
{
    struct Case
    {
        const char* name;
        int slot;
        // What the cashier does in the split dialog once the key is up.
        std::function<void(QWidget* split)> answer;
        // The bill saved: cash and UPI; none when nothing is saved.
        std::optional<std::pair<double, double>> bill;
    };
    const std::vector<Case> cases = {
        {"Rs 100 in cash, the rest by UPI", 1,
         [](QWidget* split) {
             auto* cash = split->findChild<QLineEdit*>("upiSplitCashField");
             ASSERT_NE(cash, nullptr);
             cash->selectAll();
             QTest::keyClicks(cash, "100");
             QTest::keyClick(cash, Qt::Key_Return);
         },
         std::pair{100.0, 170.0}},
        {"cancelled", 2, [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
         std::nullopt},
    };
    BillingDashboardScreen& screen = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldKey enter(Qt::Key_Return, repeats);
        QLineEdit* product = onSlot(screen, c.slot);
        ASSERT_NE(product, nullptr);
        const std::size_t billsBefore = billCount();
        bool splitStayedOpen = false;
        QString cashAfterTheRepeats;
        std::size_t billsWhileHeld = 0;
        bool splitShown = false;
        bool asked = false;

        // F9, Tab to "UPI / Split" and Enter goes down on it.
        whenShown("paidPaymentModeDialog", [&](QWidget* dialog) {
            waitInFront(dialog);
            QAbstractButton* upi = buttonOf(dialog, "paidPaymentUpiButton");
            ASSERT_TRUE(upi && pelmar_test::tabTo(dialog, upi));
            enter.press(upi);
        });
        // The split dialog opens with the key still down, its focus in the
        // cash field: the repeats and the release come, and the cashier
        // then answers it.
        whenShown("upiPaymentSplitDialog", [&](QWidget* dialog) {
            splitShown = true;
            QPointer<QWidget> split(dialog);
            waitInFront(dialog);
            enter.repeat(kRepeats);
            enter.release();
            settle();
            splitStayedOpen = split && split->isVisible();
            if (split)
                cashAfterTheRepeats = split->findChild<QLineEdit*>("upiSplitCashField")->text();
            billsWhileHeld = billCount();
            if (splitStayedOpen) {
                c.answer(split);
            } else if (!c.bill) {
                // The repeats went on to "Save paid bill?": it is cancelled,
                // so the test ends.
                whenShown("saveBillConfirmDialog", [](QWidget* confirm) { static_cast<QDialog*>(confirm)->reject(); });
            }
        });
        if (c.bill) {
            whenShown("saveBillConfirmDialog", [&](QWidget* dialog) {
                asked = true;
                waitInFront(dialog);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
        }
        QTest::keyClick(product, Qt::Key_F9);
        ASSERT_TRUE(waitUntil(
            [&] {
                return splitShown && !pelmar_test::visibleTopLevel("paidPaymentModeDialog")
                       && !pelmar_test::visibleTopLevel("upiPaymentSplitDialog")
                       && !pelmar_test::visibleTopLevel("saveBillConfirmDialog") && (!c.bill || asked);
            }));
        waitIdle();

        EXPECT_TRUE(splitStayedOpen) << "the held key answered the split dialog";
        EXPECT_EQ(cashAfterTheRepeats, "0");
        EXPECT_EQ(billsWhileHeld, billsBefore) << "a bill was saved by the repeats";
        if (c.bill) {
            ASSERT_EQ(billCount(), billsBefore + 1);
            const BillingBill& bill = *(*screen.store().bills)[0];
            EXPECT_EQ(bill.slotNumber, c.slot);
            EXPECT_DOUBLE_EQ(bill.cashPaid, c.bill->first);
            EXPECT_DOUBLE_EQ(bill.upiPaid, c.bill->second);
            EXPECT_EQ(screen.drafts().count(c.slot), 0u);
        } else {
            EXPECT_EQ(billCount(), billsBefore);
            EXPECT_EQ(screen.drafts().count(c.slot), 1u);
        }
    }
}

} // namespace

TEST_F(HeldKeysTest, EnterHeldOnUpiSplitAnswersThePaymentDialogAloneAndTheBillIsTheOneTheCashierChose)
{
    holdEnterOnUpiSplit(KeyRepeats::Marked);
}

TEST_F(HeldKeysTest, EnterHeldOnUpiSplitAnswersThePaymentDialogAloneWhenItsRepeatsComeAsReleaseAndPress)
{
    holdEnterOnUpiSplit(KeyRepeats::ReleaseAndPress);
}

TEST_F(HeldKeysTest, QuickSeparatePressesAnswerOneDialogEach)
{
    BillingDashboardScreen& screen = open();
    QLineEdit* product = onSlot(screen, 3);
    ASSERT_NE(product, nullptr);
    const std::size_t billsBefore = billCount();
    std::vector<std::string> answered;
    // F9, then Enter, let go, Enter, let go, Enter, as fast as each dialog
    // takes the keys: "UPI / Split", Continue with the whole 50 by UPI, Save.
    whenShown("paidPaymentModeDialog", [&](QWidget* dialog) {
        waitInFront(dialog);
        QAbstractButton* upi = buttonOf(dialog, "paidPaymentUpiButton");
        ASSERT_TRUE(upi && pelmar_test::tabTo(dialog, upi));
        answered.push_back("payment");
        QTest::keyClick(upi, Qt::Key_Return);
    });
    whenShown("upiPaymentSplitDialog", [&](QWidget* dialog) {
        waitInFront(dialog);
        answered.push_back("split");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    whenShown("saveBillConfirmDialog", [&](QWidget* dialog) {
        waitInFront(dialog);
        answered.push_back("confirmation");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(product, Qt::Key_F9);
    ASSERT_TRUE(waitUntil([&] { return billCount() == billsBefore + 1; }));
    waitIdle();
    EXPECT_EQ(answered, (std::vector<std::string>{"payment", "split", "confirmation"}));
    const BillingBill& bill = *(*screen.store().bills)[0];
    EXPECT_EQ(bill.slotNumber, 3);
    EXPECT_DOUBLE_EQ(bill.cashPaid, 0);
    EXPECT_DOUBLE_EQ(bill.upiPaid, 50);
}

namespace {

// A return of two pens, "Split refund" chosen with Enter held; the cashier
// then answers the split with Rs 40 in cash.
void HeldKeysTest::holdEnterOnSplitRefund(KeyRepeats repeats)
{
    HeldKey enter(Qt::Key_Return, repeats);
    BillingDashboardScreen& screen = open();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, kHangLimitMs));
    const std::size_t returnsBefore = screen.store().salesReturns->size();
    bool splitStayedOpen = false;
    QString cashAfterTheRepeats;
    std::size_t returnsWhileHeld = 0;

    // Two of the four pens come back, 100 to refund.
    whenShown("salesReturnDialog", [&](QWidget* dialog) {
        auto* pens = dialog->findChild<SalesReturnItemPicker*>();
        ASSERT_NE(pens, nullptr);
        for (int i = 0; i < 2; ++i)
            clickButton(pens, "salesReturnIncreaseButton");
        clickButton(dialog, "salesReturnSubmitButton");
    });
    whenShown("salesReturnRefundModeDialog", [&](QWidget* dialog) {
        waitInFront(dialog);
        QAbstractButton* split = buttonOf(dialog, "refundSplitButton");
        ASSERT_TRUE(split && pelmar_test::tabTo(dialog, split));
        enter.press(split);
    });
    whenShown("upiPaymentSplitDialog", [&](QWidget* dialog) {
        QPointer<QWidget> split(dialog);
        waitInFront(dialog);
        enter.repeat(kRepeats);
        enter.release();
        settle();
        splitStayedOpen = split && split->isVisible();
        if (split)
            cashAfterTheRepeats = split->findChild<QLineEdit*>("upiSplitCashField")->text();
        returnsWhileHeld = screen.store().salesReturns->size();
        if (!splitStayedOpen)
            return;
        // Rs 40 back in cash, the rest by UPI.
        auto* cash = split->findChild<QLineEdit*>("upiSplitCashField");
        cash->selectAll();
        QTest::keyClicks(cash, "40");
        QTest::keyClick(cash, Qt::Key_Return);
    });
    QFuture<bool> saved = screen.openSalesReturn(*paidPenBill());
    ASSERT_TRUE(waitUntil([&] { return saved.isFinished(); }));
    waitIdle();

    EXPECT_TRUE(splitStayedOpen) << "the held key answered the refund split";
    EXPECT_EQ(cashAfterTheRepeats, "0");
    EXPECT_EQ(returnsWhileHeld, returnsBefore) << "a return was saved by the repeats";
    ASSERT_TRUE(saved.result());
    ASSERT_EQ(screen.store().salesReturns->size(), returnsBefore + 1);
    const BillingSalesReturn& refund = *screen.store().salesReturns->front();
    EXPECT_EQ(refund.refundMode, "split");
    EXPECT_DOUBLE_EQ(refund.total, 100);
    EXPECT_DOUBLE_EQ(refund.cashRefund, 40);
    EXPECT_DOUBLE_EQ(refund.upiRefund, 60);
}

} // namespace

TEST_F(HeldKeysTest, EnterHeldOnSplitRefundSavesNoReturnUntilTheCashierAnswersTheSplit)
{
    holdEnterOnSplitRefund(KeyRepeats::Marked);
}

TEST_F(HeldKeysTest, EnterHeldOnSplitRefundSavesNoReturnWhenItsRepeatsComeAsReleaseAndPress)
{
    holdEnterOnSplitRefund(KeyRepeats::ReleaseAndPress);
}

} // namespace held_keys_test
