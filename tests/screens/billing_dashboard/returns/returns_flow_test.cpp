/*
 * Runs sales returns, exchanges and bill updates through the dashboard screen and checks the
 * dialogs, the messages, the stored records and the stock. A test calls open(), queues with
 * whenShown what to press in the dialogs it expects, then starts the flow and passes its future to
 * finish(), which waits before anything is read. The fixture seeds two bills, four products, a
 * borrower and one earlier return, so the count of returns starts at one and new ones are read
 * from the front. Flows run in one test share what is left to return on a bill.
 */
#include "components/overlay_message.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/returns/sales_return_item_picker.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace returns_flow_test {

using pelmar_test::clickButton;
using pelmar_test::whenShown;

namespace {

// Godown stock defaults to 20, which differs from the counter figures of the seeded goods, so
// stock booked to the wrong place shows. The record is handed out as a shared pointer to const,
// the form the record lists take.
BillingRecordPtr<BillingProduct> product(std::string id, std::string name, double price, double counter,
                                         double godown = 20, bool kitchen = false)
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.salePrice = price;
    p.counterStock = counter;
    p.godownStock = godown;
    p.kotEnabled = kitchen;
    return std::make_shared<const BillingProduct>(p);
}

BillingBillItem line(const std::string& id, const std::string& name, double quantity, double rate,
                     bool kitchen = false)
{
    BillingBillItem item;
    item.productId = id;
    item.productName = name;
    item.quantity = quantity;
    item.rate = rate;
    item.kotEnabled = kitchen;
    return item;
}

// Bill #7, paid in cash: 4 pens at 50, 7 caps at 100 and a kitchen dish
// that never comes back, 1000 with 100 off.
BillingBill paidBill()
{
    BillingBill bill;
    bill.id = "bill-7";
    bill.billNumber = 7;
    bill.status = "paid";
    bill.items = {line("pen", "Pen", 4, 50), line("cap", "Cap", 7, 100), line("dosa", "Dosa", 1, 100, true)};
    bill.subtotal = 1000;
    // A tenth off the whole bill, so goods come back at nine tenths of their rate: a pen at 45, a
    // cap at 90.
    bill.discountAmount = 100;
    bill.total = 900;
    bill.cashPaid = 900;
    return bill;
}

// Bill #9, paid by UPI: 4 pens at 50, no discount.
BillingBill penBill()
{
    // Not among the seeded bills: the flow works from the bill it is handed. Without a discount a
    // pen is worth its full 50, which keeps the exchange sums plain.
    BillingBill bill;
    bill.id = "bill-9";
    bill.billNumber = 9;
    bill.status = "paid";
    bill.items = {line("pen", "Pen", 4, 50)};
    bill.subtotal = 200;
    bill.total = 200;
    bill.upiPaid = 200;
    return bill;
}

// Bill #8 on credit for Asha: 500 of pens, 100 paid at once.
BillingBill creditBill()
{
    BillingBill bill;
    bill.id = "bill-8";
    bill.billNumber = 8;
    bill.status = "unpaid";
    bill.items = {line("pen", "Pen", 10, 50)};
    bill.subtotal = 500;
    bill.total = 500;
    // Leaves 500 - 100 = 400 owed by Asha.
    bill.cashPaid = 100;
    bill.partyId = "asha";
    bill.partyName = "Asha";
    return bill;
}

// Finds a picker by its place among the dialog's children, which for the paid bill gives 0 for the
// pen and 1 for the cap, as the kitchen dish has none. An index past the end fails the test and
// gives null.
SalesReturnItemPicker* picker(QWidget* dialog, int index)
{
    const QList<SalesReturnItemPicker*> pickers = dialog->findChildren<SalesReturnItemPicker*>();
    if (index >= pickers.size()) {
        ADD_FAILURE() << "no picker " << index;
        return nullptr;
    }
    return pickers[index];
}

// Presses the picker's plus button `times` times.
void increase(QWidget* dialog, int index, int times)
{
    for (int i = 0; i < times; ++i)
        clickButton(picker(dialog, index), "salesReturnIncreaseButton");
}

// A missing label gives a text with its name in it instead of a null pointer, so the comparison
// that follows fails and says which label was not there.
QString labelText(QWidget* parent, const char* name)
{
    auto* label = parent->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// Picks `quantity` of the product found by `search` in the exchange item
// dialog with the keyboard: Enter selects the first row, Enter in the
// quantity field adds it.
void pickExchangeItem(QWidget* dialog, const QString& search, int quantity)
{
    auto* field = dialog->findChild<QLineEdit*>("salesExchangeSearchField");
    auto* qty = dialog->findChild<QLineEdit*>("salesExchangeQtyField");
    // A failed ASSERT leaves only this helper, not the calling test; it also needs the function to
    // return void.
    ASSERT_TRUE(field && qty);
    field->setText(search);
    QTest::keyClick(field, Qt::Key_Return);
    qty->setText(QString::number(quantity));
    QTest::keyClick(qty, Qt::Key_Return);
}

// An unknown product is a test failure of its own, since a plain 0 could pass for a real stock of
// none.
double counterStock(const BillingStoreSnapshot& store, const std::string& id)
{
    for (const auto& p : *store.products)
        if (p->id == id)
            return p->counterStock;
    ADD_FAILURE() << "no product " << id;
    return 0;
}

// Gives 0 for an unknown product without a failure; the checks here expect 20, so a missing
// product is still noticed.
double godownStock(const BillingStoreSnapshot& store, const std::string& id)
{
    for (const auto& p : *store.products)
        if (p->id == id)
            return p->godownStock;
    return 0;
}

class ReturnsFlowTest : public pelmar_test::DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        BillingStoreSnapshot::Changes changes;
        // Counter stocks of 30, 10 and 6 are the figures the tests count from. The kitchen dish
        // has no stock in either place.
        changes.products = makeRecordList<BillingProduct>({product("pen", "Pen", 50, 30), product("cap", "Cap", 100, 10),
                                                           product("sock", "Sock", 40, 6),
                                                           product("dosa", "Dosa", 80, 0, 0, true)});
        changes.bills = makeRecordList<BillingBill>(
            {std::make_shared<const BillingBill>(creditBill()), std::make_shared<const BillingBill>(paidBill())});
        changes.parties = makeRecordList<BillingParty>(
            {std::make_shared<const BillingParty>(BillingParty{"asha", "Asha", "98450", "borrower"})});
        changes.salesReturns = makeRecordList<BillingSalesReturn>({older()});
        seed(BillingStoreSnapshot::empty().copyWith(changes));
    }

    // A return of another bill, already stored.
    static BillingRecordPtr<BillingSalesReturn> older()
    {
        BillingSalesReturn record;
        // Its bill-1 is not one of the bills used here, so it takes nothing from what they can
        // return. It is there to show that saving a return keeps the earlier ones.
        record.id = "older";
        record.originalBillId = "bill-1";
        record.total = 10;
        return std::make_shared<const BillingSalesReturn>(record);
    }

    // Waits for the flow's future and then for the screen to go idle, so a test reads the store
    // after the save has settled. The result is true when the change was stored and false when the
    // flow was cancelled or refused.
    bool finish(QFuture<bool> saved)
    {
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return saved.isFinished(); }));
        waitIdle();
        return saved.result();
    }

    // Returns two of the credit bill's first line, refunded by the given
    // refund-mode button; true once the return is stored.
    bool returnTwoFromTheCreditBill(BillingDashboardScreen& screen, const char* refundButton)
    {
        // Two pens at 50 make a refund of 100. Both answers are queued before openSalesReturn,
        // because the dialogs open as part of that call's flow.
        whenShown("salesReturnDialog", [&](QWidget* dialog) {
            increase(dialog, 0, 2);
            clickButton(dialog, "salesReturnSubmitButton");
        });
        whenShown("salesReturnRefundModeDialog", [&](QWidget* dialog) { clickButton(dialog, refundButton); });
        return finish(screen.openSalesReturn(creditBill()));
    }

    // Closes the active business day, the one a new return would be dated on. It needs screen_, so
    // the tests call open() first.
    void closeDay()
    {
        BillingDayClose close;
        close.id = "close-1";
        close.businessDate = screen_->activeBillingDate();
        const auto withClose = std::make_shared<const BillingDayClose>(close);
        // The edit works on the latest snapshot and replaces just the list of day closes, leaving
        // bills, stock and returns as they are. The pointer is captured by value, so the edit does
        // not depend on this function's locals.
        screen_->saveBillingStore([withClose](const BillingStoreSnapshot& latest) {
            BillingStoreSnapshot::Changes changes;
            changes.dayCloses = makeRecordList<BillingDayClose>({withClose});
            return latest.copyWith(changes);
        });
        waitIdle();
    }
};

} // namespace

TEST_F(ReturnsFlowTest, PartialReturnOfAPaidBillRefundsInCashAndRestocksTheCounter)
{
    BillingDashboardScreen& screen = open();
    std::vector<QString> dialogTexts;
    // Starts as true so that the check below passes only if the refund dialog was opened and
    // looked at.
    bool creditOffered = true;
    whenShown("salesReturnDialog", [&](QWidget* dialog) {
        // The kitchen dish is not offered.
        EXPECT_EQ(dialog->findChildren<SalesReturnItemPicker*>().size(), 2);
        dialogTexts.push_back(dialog->windowTitle());
        dialogTexts.push_back(labelText(dialog, "salesReturnAvailableLabel"));
        // Three pens at 50 and one cap at 100 make 250, and less the 25 the refund is 225.
        increase(dialog, 0, 3);
        increase(dialog, 1, 1);
        // 250 of 1000 chosen: 25 of the 100 off goes back.
        dialogTexts.push_back(labelText(dialog, "salesReturnDiscountLabel"));
        dialogTexts.push_back(labelText(dialog, "salesReturnValueLabel"));
        dialogTexts.push_back(labelText(picker(dialog, 0), "salesReturnItemFigures"));
        clickButton(dialog, "salesReturnSubmitButton");
    });
    whenShown("salesReturnRefundModeDialog", [&](QWidget* dialog) {
        creditOffered = dialog->findChild<QPushButton*>("refundCreditAdjustmentButton") != nullptr;
        dialogTexts.push_back(labelText(dialog, "settlementAmountLabel"));
        clickButton(dialog, "refundCashButton");
    });
    ASSERT_TRUE(finish(screen.openSalesReturn(paidBill())));

    // The texts were gathered in the order the dialogs showed them, so a dialog that never opened
    // leaves the list short and fails here.
    EXPECT_EQ(dialogTexts, (std::vector<QString>{"Return Bill #7", "Available return qty 11",
                                                 "Discount reversed on selected items: Rs 25.00",
                                                 "Refund amount Rs 225.00", "Sold 4 | Returned 0 | Available 4",
                                                 "Refund: Rs 225.00"}));
    EXPECT_FALSE(creditOffered);
    EXPECT_EQ(currentSnackBarText(&screen), "Sales return saved for Bill #7.");

    // Read back from the file, so the checks cover what was saved and not just what the screen
    // holds in memory.
    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.salesReturns->size(), 2u);
    const BillingSalesReturn& saved = *stored.salesReturns->front();
    EXPECT_EQ(saved.originalBillId, "bill-7");
    EXPECT_EQ(saved.originalBillNumber, 7);
    ASSERT_EQ(saved.items.size(), 2u);
    EXPECT_DOUBLE_EQ(saved.items[0].quantity, 3);
    EXPECT_DOUBLE_EQ(saved.subtotal, 250);
    EXPECT_DOUBLE_EQ(saved.discountAmount, 25);
    EXPECT_DOUBLE_EQ(saved.total, 225);
    EXPECT_EQ(saved.refundMode, "cash");
    EXPECT_DOUBLE_EQ(saved.cashRefund, 225);
    EXPECT_DOUBLE_EQ(saved.upiRefund, 0);
    EXPECT_EQ(saved.settlementMode, "none");
    EXPECT_EQ(stored.salesReturns->back()->id, "older");
    // Back on the counter, never in the godown.
    EXPECT_DOUBLE_EQ(counterStock(stored, "pen"), 33);
    EXPECT_DOUBLE_EQ(counterStock(stored, "cap"), 11);
    EXPECT_DOUBLE_EQ(godownStock(stored, "pen"), 20);
    EXPECT_DOUBLE_EQ(counterStock(stored, "sock"), 6);
}

TEST_F(ReturnsFlowTest, ASecondReturnTakesOnlyWhatIsLeft)
{
    BillingDashboardScreen& screen = open();
    whenShown("salesReturnDialog", [&](QWidget* dialog) {
        increase(dialog, 0, 3);
        clickButton(dialog, "salesReturnSubmitButton");
    });
    whenShown("salesReturnRefundModeDialog", [&](QWidget* dialog) { clickButton(dialog, "refundUpiButton"); });
    ASSERT_TRUE(finish(screen.openSalesReturn(paidBill())));

    QString figures;
    bool plusEnabled = true;
    whenShown("salesReturnDialog", [&](QWidget* dialog) {
        SalesReturnItemPicker* pen = picker(dialog, 0);
        // The button takes what is left, 1, and not the 4 that were sold, since the first return
        // already used up 3.
        clickButton(pen, "salesReturnAllButton");
        figures = labelText(pen, "salesReturnItemFigures");
        plusEnabled = pen->findChild<QPushButton*>("salesReturnIncreaseButton")->isEnabled();
        EXPECT_DOUBLE_EQ(pen->selected(), 1);
        // With the one pen these 7 caps make 50 + 700 = 750, less a tenth 675.
        increase(dialog, 1, 7);
        clickButton(dialog, "salesReturnSubmitButton");
    });
    whenShown("salesReturnRefundModeDialog", [&](QWidget* dialog) { clickButton(dialog, "refundSplitButton"); });
    whenShown("upiPaymentSplitDialog", [&](QWidget* dialog) {
        // Only the cash part is typed; the other 675 - 100 = 575 goes to UPI.
        pelmar_test::typeInto(dialog, "upiSplitCashField", "100");
        clickButton(dialog, "upiSplitContinueButton");
    });
    ASSERT_TRUE(finish(screen.openSalesReturn(paidBill())));
    EXPECT_EQ(figures, "Sold 4 | Returned 3 | Available 1");
    EXPECT_FALSE(plusEnabled);
    const BillingSalesReturn& split = *screen.store().salesReturns->front();
    EXPECT_EQ(split.refundMode, "split");
    EXPECT_DOUBLE_EQ(split.cashRefund, 100);
    EXPECT_DOUBLE_EQ(split.total, 675);
    EXPECT_DOUBLE_EQ(split.upiRefund, 575);
    // Both returns together bring back 4 pens and 7 caps: 30 + 4 = 34 and 10 + 7 = 17.
    EXPECT_DOUBLE_EQ(counterStock(screen.store(), "pen"), 34);
    EXPECT_DOUBLE_EQ(counterStock(screen.store(), "cap"), 17);

    // Everything returnable has come back: nothing opens.
    EXPECT_FALSE(finish(screen.openSalesReturn(paidBill())));
    EXPECT_EQ(currentSnackBarText(&screen), "All stock items on this bill are already returned.");
    EXPECT_EQ(screen.store().salesReturns->size(), 3u);
}

TEST_F(ReturnsFlowTest, ACreditBillReturnLowersWhatTheBorrowerOwes)
{
    BillingDashboardScreen& screen = open();
    const BillingParty asha{"asha", "Asha", "98450", "borrower"};
    // 500 billed less 100 paid at once; the return of two pens then takes 100 more off and leaves
    // 300.
    EXPECT_DOUBLE_EQ(screen.index().borrowerOutstandingFor(asha), 400);
    ASSERT_TRUE(returnTwoFromTheCreditBill(screen, "refundCreditAdjustmentButton"));
    const BillingSalesReturn& saved = *screen.store().salesReturns->front();
    EXPECT_EQ(saved.refundMode, "credit_adjustment");
    EXPECT_DOUBLE_EQ(saved.cashRefund + saved.upiRefund, 0);
    EXPECT_EQ(saved.partyId, std::optional<std::string>("asha"));
    EXPECT_DOUBLE_EQ(screen.index().borrowerOutstandingFor(asha), 300);
}

// Same goods and same worth as in the credit adjustment test, so the refund mode is the one
// difference between 300 and 400 still owed.
TEST_F(ReturnsFlowTest, ACashRefundOnACreditBillLeavesWhatTheBorrowerOwes)
{
    BillingDashboardScreen& screen = open();
    const BillingParty asha{"asha", "Asha", "98450", "borrower"};
    EXPECT_DOUBLE_EQ(screen.index().borrowerOutstandingFor(asha), 400);
    ASSERT_TRUE(returnTwoFromTheCreditBill(screen, "refundCashButton"));
    const BillingSalesReturn& saved = *screen.store().salesReturns->front();
    EXPECT_EQ(saved.refundMode, "cash");
    EXPECT_DOUBLE_EQ(saved.cashRefund, 100);
    // The money went back to the customer; the bill is owed as before.
    EXPECT_DOUBLE_EQ(screen.index().borrowerOutstandingFor(asha), 400);
}

TEST_F(ReturnsFlowTest, CancellingAnyStepStoresNothing)
{
    BillingDashboardScreen& screen = open();
    whenShown("salesReturnDialog", [&](QWidget* dialog) {
        increase(dialog, 0, 1);
        clickButton(dialog, "salesReturnCancelButton");
    });
    EXPECT_FALSE(finish(screen.openSalesReturn(paidBill())));
    whenShown("salesReturnDialog", [&](QWidget* dialog) {
        // Submitting an empty selection shows a message and keeps the dialog open, so the same
        // handler can go on to choose a pen and submit again.
        clickButton(dialog, "salesReturnSubmitButton");
        EXPECT_EQ(currentOverlayMessage(), "Select at least one item to return.");
        increase(dialog, 0, 1);
        clickButton(dialog, "salesReturnSubmitButton");
    });
    whenShown("salesReturnRefundModeDialog",
              [&](QWidget* dialog) { clickButton(dialog, "settlementCancelButton"); });
    EXPECT_FALSE(finish(screen.openSalesReturn(paidBill())));
    EXPECT_EQ(screen.store().salesReturns->size(), 1u);
    EXPECT_DOUBLE_EQ(counterStock(screen.store(), "pen"), 30);
}

TEST_F(ReturnsFlowTest, EvenAndUnevenExchangesMoveStockBothWaysAndSettle)
{
    BillingDashboardScreen& screen = open();
    // One row for each way the difference can go. A pen is worth 50, a cap 100 and a sock 40: two
    // pens for a cap come out even, one pen for a cap leaves 50 to receive, and one pen for a sock
    // leaves 10 to give back.
    struct Case
    {
        const char* name;
        int pensBack;
        const char* handedOut;
        // Null when the exchange is even and no settlement dialog is expected.
        const char* settlementDialog;
        const char* settlementButton;
        const char* mode;
        double cashRefund;
        double cashReceived;
        double upiReceived;
        const char* message;
    };
    const Case cases[] = {
        {"even: two pens for a cap", 2, "Cap", nullptr, nullptr, "none", 0, 0, 0,
         "Exchange saved for Bill #9. No extra amount difference."},
        {"extra: one pen for a cap, paid by UPI", 1, "Cap", "exchangeReceiveModeDialog", "exchangeReceiveUpiButton",
         "upi", 0, 0, 50, "Exchange saved for Bill #9. Received extra Rs 50.00."},
        {"refund: one pen for a sock, cash back", 1, "Sock", "salesReturnRefundModeDialog", "refundCashButton", "cash",
         10, 0, 0, "Exchange saved for Bill #9. Returned Rs 10.00."},
    };
    // The cases share one store, so these running totals carry over: pens go 32, 33, 34, caps 9,
    // 8, 8 and socks 6, 6, 5. Together the cases return all 4 pens of bill #9, so a further case
    // would need another bill.
    double pens = 30;
    double caps = 10;
    double socks = 6;
    for (const Case& c : cases) {
        QString title;
        bool creditOffered = false;
        whenShown("salesReturnDialog", [&](QWidget* dialog) {
            title = dialog->windowTitle();
            EXPECT_EQ(dialog->findChild<QPushButton*>("salesReturnSubmitButton")->text(), "Select return items");
            increase(dialog, 0, c.pensBack);
            clickButton(dialog, "salesReturnSubmitButton");
        });
        whenShown("salesExchangeDialog", [&](QWidget* dialog) {
            pickExchangeItem(dialog, c.handedOut, 1);
            clickButton(dialog, "salesExchangeSaveButton");
        });
        if (c.settlementDialog)
            whenShown(c.settlementDialog, [&](QWidget* dialog) {
                creditOffered = dialog->findChild<QPushButton*>("refundCreditAdjustmentButton") != nullptr;
                clickButton(dialog, c.settlementButton);
            });
        ASSERT_TRUE(finish(screen.openSalesExchange(penBill()))) << c.name;
        EXPECT_EQ(title, "Exchange Bill #9") << c.name;
        EXPECT_FALSE(creditOffered) << c.name;
        const BillingSalesReturn& saved = *screen.store().salesReturns->front();
        EXPECT_TRUE(saved.isExchange()) << c.name;
        EXPECT_EQ(saved.settlementMode, c.mode) << c.name;
        // The refund mode is set only when money goes back. In the second case the settlement mode
        // is upi for the 50 received, yet the refund mode stays none.
        EXPECT_EQ(saved.refundMode, c.cashRefund > 0 ? c.mode : "none") << c.name;
        EXPECT_DOUBLE_EQ(saved.cashRefund, c.cashRefund) << c.name;
        EXPECT_DOUBLE_EQ(saved.cashReceived, c.cashReceived) << c.name;
        EXPECT_DOUBLE_EQ(saved.upiReceived, c.upiReceived) << c.name;
        EXPECT_DOUBLE_EQ(saved.exchangeDiscountAmount, 0) << c.name;
        EXPECT_EQ(currentSnackBarText(&screen), c.message) << c.name;
        // Pens go up by the case's count, while one cap or one sock leaves the counter, so the
        // conditional below picks which total to lower.
        pens += c.pensBack;
        (std::string(c.handedOut) == "Cap" ? caps : socks) -= 1;
        EXPECT_DOUBLE_EQ(counterStock(screen.store(), "pen"), pens) << c.name;
        EXPECT_DOUBLE_EQ(counterStock(screen.store(), "cap"), caps) << c.name;
        EXPECT_DOUBLE_EQ(counterStock(screen.store(), "sock"), socks) << c.name;
    }
    EXPECT_EQ(screen.store().salesReturns->size(), 4u);
    EXPECT_DOUBLE_EQ(godownStock(reloadFromFile(), "cap"), 20);
}

TEST_F(ReturnsFlowTest, RefusalsBeforeAnyDialog)
{
    // No dialog answers are queued in this test, as each call has to be refused before one opens.
    BillingDashboardScreen& screen = open();
    EXPECT_FALSE(finish(screen.openSalesExchange(creditBill())));
    EXPECT_EQ(currentSnackBarText(&screen), "Exchange is available only for paid bills. Use Return for unpaid bills.");

    BillingBill kitchenOnly = penBill();
    // Neither line can come back: the dish is marked as a kitchen item, and no product with the id
    // "gone" is stored.
    kitchenOnly.items = {line("dosa", "Dosa", 2, 100, true), line("gone", "Deleted", 1, 10)};
    EXPECT_FALSE(finish(screen.openSalesExchange(kitchenOnly)));
    EXPECT_EQ(currentSnackBarText(&screen), "This bill has no stock items that can be exchanged.");
    EXPECT_FALSE(finish(screen.openSalesReturn(kitchenOnly)));
    EXPECT_EQ(currentSnackBarText(&screen), "This bill has no stock items that can be returned.");

    // A closed business day refuses both, whatever the bill's own date.
    closeDay();
    EXPECT_FALSE(finish(screen.openSalesReturn(paidBill())));
    EXPECT_TRUE(currentSnackBarText(&screen).startsWith("Closed day ")) << currentSnackBarText(&screen).toStdString();
    EXPECT_FALSE(finish(screen.openSalesExchange(penBill())));
    EXPECT_TRUE(currentSnackBarText(&screen).startsWith("Closed day "));
    EXPECT_EQ(screen.store().salesReturns->size(), 1u);
}

TEST_F(ReturnsFlowTest, GuideModeDoesNotStopReturnsOrExchanges)
{
    BillingDashboardScreen& screen = open();
    screen.setGuideMode(true);
    whenShown("salesReturnDialog", [&](QWidget* dialog) {
        increase(dialog, 0, 1);
        clickButton(dialog, "salesReturnSubmitButton");
    });
    whenShown("salesReturnRefundModeDialog", [&](QWidget* dialog) { clickButton(dialog, "refundCashButton"); });
    EXPECT_TRUE(finish(screen.openSalesReturn(penBill())));

    whenShown("salesReturnDialog", [&](QWidget* dialog) {
        // Two pens for one cap is even at 100, so no settlement dialog is queued. With the pen
        // returned before, 3 of the bill's 4 are used.
        increase(dialog, 0, 2);
        clickButton(dialog, "salesReturnSubmitButton");
    });
    whenShown("salesExchangeDialog", [&](QWidget* dialog) {
        pickExchangeItem(dialog, "Cap", 1);
        clickButton(dialog, "salesExchangeSaveButton");
    });
    EXPECT_TRUE(finish(screen.openSalesExchange(penBill())));
    EXPECT_EQ(screen.store().salesReturns->size(), 3u);
}

namespace {

// The day close of the day `when` falls on, stored through the dashboard.
void closeDayOf(BillingDashboardScreen& screen, const BillingDateTime& when)
{
    BillingDayClose close;
    // The id takes the day of the month, so a close for the 2nd is "close-2". The date below is
    // rebuilt without the time of day, as a close stands for a whole day.
    close.id = "close-" + std::to_string(when.day());
    close.businessDate = BillingDateTime::local(when.year(), when.month(), when.day());
    const auto withClose = std::make_shared<const BillingDayClose>(close);
    // Nothing here waits for the save, so a caller has to run waitIdle() before counting on the
    // close. The captured shared pointer keeps the record alive until then.
    screen.saveBillingStore([withClose](const BillingStoreSnapshot& latest) {
        BillingStoreSnapshot::Changes changes;
        changes.dayCloses = makeRecordList<BillingDayClose>({withClose});
        return latest.copyWith(changes);
    });
}

// Subtracts from the day of the month alone, so early in a month it asks for a day below 1: 2 - 3
// gives -1, and local() has to carry that into the month before. The fixed 11:30 stays clear of
// midnight.
BillingDateTime daysBefore(const BillingDateTime& day, int days)
{
    return BillingDateTime::local(day.year(), day.month(), day.day() - days, 11, 30);
}

} // namespace

TEST_F(ReturnsFlowTest, ABillFromAClosedDayIsReturnedOnTheOpenActiveDay)
{
    BillingDashboardScreen& screen = open();
    BillingBill old = paidBill();
    // Only the bill's own day, three days back, is closed; the active day stays open, and that is
    // the day the return is checked against. The date and the status are set on the copy passed
    // in, not on the stored bill.
    old.createdAt = daysBefore(screen.activeBillingDate(), 3);
    closeDayOf(screen, old.createdAt);
    waitIdle();
    // An older bill whose status is neither paid nor unpaid gets its money
    // back; nothing is owed to adjust.
    old.status = "saved";
    bool creditOffered = true;
    whenShown("salesReturnDialog", [&](QWidget* dialog) {
        increase(dialog, 0, 1);
        clickButton(dialog, "salesReturnSubmitButton");
    });
    whenShown("salesReturnRefundModeDialog", [&](QWidget* dialog) {
        creditOffered = dialog->findChild<QPushButton*>("refundCreditAdjustmentButton") != nullptr;
        clickButton(dialog, "refundUpiButton");
    });
    ASSERT_TRUE(finish(screen.openSalesReturn(old)));
    EXPECT_FALSE(creditOffered);
    const BillingSalesReturn& saved = *screen.store().salesReturns->front();
    EXPECT_EQ(saved.originalBillId, "bill-7");
    EXPECT_EQ(saved.date.year(), screen.activeBillingDate().year());
    EXPECT_EQ(saved.date.month(), screen.activeBillingDate().month());
    EXPECT_EQ(saved.date.day(), screen.activeBillingDate().day());
    EXPECT_EQ(saved.refundMode, "upi");
}

TEST_F(ReturnsFlowTest, UpdateBillReplacesInPlaceUnlessTheBillsDayIsClosed)
{
    BillingDashboardScreen& screen = open();
    const auto ids = [&] {
        std::vector<std::string> order;
        for (const auto& bill : *screen.store().bills)
            order.push_back(bill->id);
        return order;
    };
    // The "<missing>" text keeps a lost bill apart from one without a staff name. Both returns are
    // std::string, as a lambda with a deduced return type needs them to match.
    const auto staffOf = [](const BillingStoreSnapshot& store, const std::string& id) {
        for (const auto& bill : *store.bills)
            if (bill->id == id)
                return bill->staffName.str();
        return std::string("<missing>");
    };
    const std::vector<std::string> before = ids();
    ASSERT_EQ(before.size(), 2u);
    BillingBill changed = paidBill();
    changed.staffName = "Ravi";
    ASSERT_TRUE(finish(screen.updateBill(changed)));
    // bill-7 sits second, so a save that moved the changed bill to the front would show in the
    // order.
    EXPECT_EQ(ids(), before);
    EXPECT_EQ(staffOf(screen.store(), "bill-7"), "Ravi");

    // A bill of a closed day stays as stored; with admin control off nothing
    // can unlock it.
    BillingBill old = creditBill();
    // Two days back and closed below, while the active day stays open: an update is judged by the
    // day of the bill, unlike a return.
    old.createdAt = daysBefore(screen.activeBillingDate(), 2);
    closeDayOf(screen, old.createdAt);
    waitIdle();
    old.staffName = "Ravi";
    EXPECT_FALSE(finish(screen.updateBill(old)));
    EXPECT_TRUE(currentSnackBarText(&screen).endsWith("Turn on Admin Control to unlock corrections."))
        << currentSnackBarText(&screen).toStdString();
    // An empty name rather than "<missing>" shows that the bill is still in the file and unchanged
    // by the refused update.
    EXPECT_EQ(staffOf(reloadFromFile(), "bill-8"), "");
}

TEST_F(ReturnsFlowTest, ExchangeGuardsRunBeforeTheNothingLeftMessage)
{
    BillingDashboardScreen& screen = open();
    whenShown("salesReturnDialog", [&](QWidget* dialog) {
        clickButton(picker(dialog, 0), "salesReturnAllButton");
        clickButton(dialog, "salesReturnSubmitButton");
    });
    whenShown("salesReturnRefundModeDialog", [&](QWidget* dialog) { clickButton(dialog, "refundCashButton"); });
    ASSERT_TRUE(finish(screen.openSalesReturn(penBill())));

    EXPECT_FALSE(finish(screen.openSalesExchange(penBill())));
    EXPECT_EQ(currentSnackBarText(&screen), "All stock items on this bill are already returned.");
    // The bill has just as little left as before, but now the closed day is named first, which
    // shows the order of the checks.
    closeDay();
    EXPECT_FALSE(finish(screen.openSalesExchange(penBill())));
    EXPECT_TRUE(currentSnackBarText(&screen).startsWith("Closed day ")) << currentSnackBarText(&screen).toStdString();
}

TEST_F(ReturnsFlowTest, AnExchangeLeftUnsettledStoresNothing)
{
    BillingDashboardScreen& screen = open();
    {
        // Built without the product() helper and with no sale price set, since the first case
        // needs goods worth nothing.
        BillingProduct tag;
        tag.id = "tag";
        tag.name = "Gift tag";
        tag.counterStock = 50;
        const auto free = std::make_shared<const BillingProduct>(tag);
        screen.saveBillingStore([free](const BillingStoreSnapshot& latest) {
            BillingStoreSnapshot::Changes changes;
            changes.products = prependRecords<BillingProduct>({free}, latest.products);
            return latest.copyWith(changes);
        });
        waitIdle();
    }
    struct Case
    {
        const char* name;
        const char* handedOut;
        // Dialogs after the goods are chosen and the button that leaves each.
        std::vector<std::pair<const char*, const char*>> steps;
        QString overlay;
    };
    // Each case gives back one pen worth 50. The cap leaves 50 to receive and the sock 10 to
    // refund, which decides which settlement dialog is cancelled; the split case cancels one
    // dialog deeper. The worthless tag ends at the message, so it has no steps.
    const Case cases[] = {
        {"goods worth nothing", "Gift tag", {}, "Select at least one exchange item."},
        {"extra payment cancelled", "Cap", {{"exchangeReceiveModeDialog", "settlementCancelButton"}}, {}},
        {"split of the extra cancelled",
         "Cap",
         {{"exchangeReceiveModeDialog", "exchangeReceiveSplitButton"}, {"upiPaymentSplitDialog", "upiSplitCancelButton"}},
         {}},
        {"refund cancelled", "Sock", {{"salesReturnRefundModeDialog", "settlementCancelButton"}}, {}},
    };
    for (const Case& c : cases) {
        whenShown("salesReturnDialog", [&](QWidget* dialog) {
            increase(dialog, 0, 1);
            clickButton(dialog, "salesReturnSubmitButton");
        });
        whenShown("salesExchangeDialog", [&](QWidget* dialog) {
            pickExchangeItem(dialog, c.handedOut, 1);
            clickButton(dialog, "salesExchangeSaveButton");
        });
        for (const auto& [dialogName, button] : c.steps) {
            // A structured binding cannot be captured by a lambda before C++20, so the name is
            // copied to a plain variable first.
            const char* pressed = button;
            whenShown(dialogName, [pressed](QWidget* dialog) { clickButton(dialog, pressed); });
        }
        EXPECT_FALSE(finish(screen.openSalesExchange(penBill()))) << c.name;
        if (!c.overlay.isEmpty()) {
            EXPECT_EQ(currentOverlayMessage(), c.overlay) << c.name;
        }
        EXPECT_FALSE(currentSnackBarText(&screen).startsWith("Exchange saved")) << c.name;
        // Nothing is stored by any case, so each one starts from the same stock and the same
        // single return, without running totals.
        EXPECT_EQ(screen.store().salesReturns->size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(counterStock(screen.store(), "pen"), 30) << c.name;
        EXPECT_DOUBLE_EQ(counterStock(screen.store(), "cap"), 10) << c.name;
    }
}

TEST_F(ReturnsFlowTest, StaffNeedTheAdminPinForEveryReturnAndExchange)
{
    // Both preferences are set before open(), so the screen starts with admin control on.
    EXPECT_TRUE(PreferenceStore::instance()->setBool("billingAdminEnabled", true));
    EXPECT_TRUE(PreferenceStore::instance()->setString("billingAdminPin", "2468"));
    BillingDashboardScreen& screen = open();
    std::vector<QString> asked;
    const auto answerPin = [&](bool unlock) {
        // Queues one answer to one PIN request. `unlock` is captured by value because the handler
        // runs after this lambda has returned; `asked` belongs to the test and outlives it.
        whenShown("adminPinDialog", [&asked, unlock](QWidget* dialog) {
            asked.push_back(dialog->findChild<QLabel*>("adminPinActionLine")->text());
            if (!unlock) {
                clickButton(dialog, "adminPinCancelButton");
                return;
            }
            pelmar_test::typeInto(dialog, "adminPinField", "2468");
            clickButton(dialog, "adminPinUnlockButton");
        });
    };
    // Refused: no dialog of the return opens and nothing is stored.
    answerPin(false);
    EXPECT_FALSE(finish(screen.openSalesReturn(penBill())));
    answerPin(false);
    EXPECT_FALSE(finish(screen.openSalesExchange(penBill())));
    EXPECT_EQ(screen.store().salesReturns->size(), 1u);

    // Granted once, asked again next time: the unlock is not remembered.
    for (int round = 0; round < 2; ++round) {
        // Each round needs an answer of its own; if the unlock were remembered, the dialog would
        // not come up and `asked` would end up short.
        answerPin(true);
        whenShown("salesReturnDialog", [&](QWidget* dialog) {
            increase(dialog, 0, 1);
            clickButton(dialog, "salesReturnSubmitButton");
        });
        whenShown("salesReturnRefundModeDialog", [&](QWidget* dialog) { clickButton(dialog, "refundCashButton"); });
        EXPECT_TRUE(finish(screen.openSalesReturn(penBill()))) << round;
    }
    EXPECT_EQ(screen.store().salesReturns->size(), 3u);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_TRUE(asked[0].contains("create sales return")) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].contains("create sales exchange")) << asked[1].toStdString();
    EXPECT_EQ(asked[2], asked[0]);
    EXPECT_EQ(asked[3], asked[0]);
}

} // namespace returns_flow_test
