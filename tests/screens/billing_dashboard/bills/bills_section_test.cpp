// The bills page on its own, fed with record lists and recording callbacks
// in place of the dashboard.

#include "screens/billing_dashboard/bills/bill_details_dialog.h"
#include "screens/billing_dashboard/bills/bills_section.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/bills/bills_test_days.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace bills_section_test {

using namespace billing_bills;
using pelmar_test::clickButton;
using pelmar_test::whenShown;

namespace {

using bills_test::today;

// The cash taken includes the tip while the totals do not: total 500 with tip 20 gives cashPaid
// 520, subtotal and total 500. The swap test below depends on that split. The paid time equals the
// creation time, and the record is shared as const, so a test that needs another state edits a
// copy.
BillingRecordPtr<BillingBill> paidBill(std::int64_t number, BillingDateTime createdAt, double total, double tip = 0)
{
    BillingBill b;
    b.id = "bill-" + std::to_string(number);
    b.billNumber = number;
    b.slotNumber = 3;
    b.createdAt = createdAt;
    BillingBillItem item;
    item.productId = "tea";
    item.productName = "Tea";
    item.quantity = 1;
    item.rate = total;
    b.items = {item};
    b.subtotal = total;
    b.total = total;
    b.waiterTip = tip;
    b.status = "paid";
    b.cashPaid = total + tip;
    b.paidAt = createdAt;
    return std::make_shared<const BillingBill>(b);
}

// The permission callback grants every request, so no test stops at a staff check. updateBill is
// left unset here; a test that opens the swap sets its own before it builds the section. The
// active date is today without its time, which is why the bills are dated with today().
BillsSectionInputs inputsWith(std::vector<BillingRecordPtr<BillingBill>> bills)
{
    BillsSectionInputs inputs;
    inputs.records.bills = makeRecordList<BillingBill>(std::move(bills));
    inputs.activeDate = billing_dashboard_screen::dateOnly(BillingDateTime::now());
    inputs.requireStaffPermission = [](std::string_view, const QString&) { return true; };
    return inputs;
}

TEST(BillsSection, ATallWindowShowsEveryRowWithoutScrolling)
{
    std::vector<BillingRecordPtr<BillingBill>> bills;
    // The bills are one minute apart, 60,000,000 microseconds, so the last one stands at 9:59 and
    // all 120 stay on the active date. The cast matters: 119 times that step is about 7.1 billion,
    // more than a 32-bit int holds.
    for (int i = 0; i < 120; ++i)
        bills.push_back(paidBill(i + 1, today(8, 0).addMicroseconds(std::int64_t(i) * 60'000'000), 10));
    BillsSection section(inputsWith(bills));
    // Taller than every row together: there is nothing to scroll, so the
    // rows must not wait for a scroll to be built.
    section.resize(900, 40000);
    section.show();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return section.historyRows().size() == bills.size(); }))
        << section.historyRows().size();
}

TEST(BillsSection, SplitSwapKeepsTheTipAndStoresBothParts)
{
    BillsSectionInputs inputs = inputsWith({paidBill(7, today(10), 500, 20)});
    std::vector<BillingBill> updated;
    // Records each bill handed over for storing and answers at once with success. A split names no
    // borrower, so the second argument has to be empty.
    inputs.updateBill = [&](const BillingBill& bill, const std::optional<BillingParty>& newBorrower) {
        EXPECT_FALSE(newBorrower.has_value());
        updated.push_back(bill);
        return billing_dashboard_screen::readyFuture(true);
    };
    BillsSection section(inputs);
    section.resize(900, 700);
    section.show();

    QString payable;
    QString confirmation;
    // Each handler is set before the click that brings up its dialog: choice, then split, then
    // confirmation. The checks after openPaymentSwap read what these handlers captured, so the
    // whole chain must have run by the time that call returns.
    whenShown("paymentSwapChoiceDialog", [&](QWidget* choice) {
        whenShown("upiPaymentSplitDialog", [&](QWidget* split) {
            whenShown("paymentSwapConfirmDialog", [&](QWidget* confirm) {
                confirmation = confirm->findChild<QLabel*>("paymentSwapConfirmText")->text();
                clickButton(confirm, "paymentSwapConfirmButton");
            });
            payable = split->findChild<QLabel*>("upiSplitPayableLabel")->text();
            // Only the cash part is typed. The payable amount is 500 plus the 20 tip, so 100 in
            // cash leaves 420 for UPI.
            pelmar_test::typeInto(split, "upiSplitCashField", "100");
            clickButton(split, "upiSplitContinueButton");
        });
        clickButton(choice, "paymentSwapSplitButton");
    });
    section.openPaymentSwap(*inputs.records.bills->front());

    EXPECT_EQ(payable, "Payable: Rs 520.00");
    EXPECT_EQ(confirmation, "Change Bill #7 from Cash to Split?\n\nA swap log will be saved on this bill.");
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].status, "paid");
    EXPECT_EQ(updated[0].cashPaid, 100);
    EXPECT_EQ(updated[0].upiPaid, 420);
    EXPECT_EQ(updated[0].waiterTip, 20);
    ASSERT_EQ(updated[0].paymentSwapLogs.size(), 1u);
    // The log keeps the cash as it stood before the swap, tip included.
    EXPECT_EQ(updated[0].paymentSwapLogs[0].oldCashPaid, 520);
    EXPECT_EQ(updated[0].paymentSwapLogs[0].newUpiPaid, 420);
}

TEST(BillsSection, ClosingTheSwapChoiceChangesNothing)
{
    BillsSectionInputs inputs = inputsWith({paidBill(7, today(10), 500)});
    int updates = 0;
    inputs.updateBill = [&](const BillingBill&, const std::optional<BillingParty>&) {
        ++updates;
        return billing_dashboard_screen::readyFuture(true);
    };
    BillsSection section(inputs);
    section.show();
    // The choice is cancelled before any target is picked, so the counter in updateBill must stay
    // at zero.
    whenShown("paymentSwapChoiceDialog", [](QWidget* choice) { clickButton(choice, "paymentSwapCancelButton"); });
    section.openPaymentSwap(*inputs.records.bills->front());
    EXPECT_EQ(updates, 0);
}

TEST(BillDetailsDialog, OpenedWithTheBillAloneUsesTheDefaultSlotLabelAndTheBillsOwnDue)
{
    // Copied out of the const record so that it can be turned into a credit bill: 100 of 300 paid,
    // no paid time.
    BillingBill credit = *paidBill(9, today(10), 300);
    credit.status = "unpaid";
    credit.cashPaid = 100;
    credit.paidAt.reset();
    // With both optional arguments empty, the dialog takes "Bill 3" from slot number 3 and works
    // out the due from the bill itself, 300 - 100 = 200.
    BillDetailsDialog dialog(credit, std::nullopt, std::nullopt);
    EXPECT_EQ(dialog.windowTitle(), "Bill #9 - Bill 3");
    EXPECT_EQ(dialog.findChild<QLabel*>("billDetailsSlot")->text(), "Slot: Bill 3 (3)");
    QStringList payment;
    // The payment lines share one object name, so they are collected in child order and the
    // comparison also fixes their sequence.
    for (QLabel* label : dialog.findChildren<QLabel*>("billDetailsPaymentLine"))
        payment << label->text();
    EXPECT_EQ(payment, (QStringList{"Status: Credit / Unpaid", "Payment: Part Paid Cash", "Cash paid: Rs 100.00",
                                    "Due: Rs 200.00"}));
}

} // namespace

} // namespace bills_section_test
