/*
 * Checks the payment swap rules on plain records, with no widgets or dialogs. A target describes
 * the wanted payment, swappedBill applies it to a copy of the bill and adds a log entry, and
 * snapshotWithReplacedBill puts that copy into a store snapshot. The current time is passed in as
 * a fixed value, so paid times and log times can be compared exactly. The later tests cover the
 * texts shown to the user and two swaps that start from the same copy of a bill.
 */
#include "screens/billing_dashboard/bills/logic/payment_swap.h"

#include <gtest/gtest.h>

namespace payment_swap_test {

using namespace billing_bills;

namespace {

// The tip is not added to the amounts here, so a caller with a tip includes it in cash or upi, as
// in paidBill(500, 520, 0, 20). The paid time equals createdAt, which differs from kNow, so a test
// can tell a kept paid time from a new one.
BillingBill paidBill(double total, double cash, double upi, double tip = 0)
{
    BillingBill b;
    b.id = "b1";
    b.billNumber = 12;
    b.createdAt = BillingDateTime::local(2025, 3, 12, 14, 5);
    b.subtotal = total;
    b.total = total;
    b.waiterTip = tip;
    b.status = "paid";
    b.cashPaid = cash;
    b.upiPaid = upi;
    b.paidAt = b.createdAt;
    return b;
}

// An unpaid bill of 500 owed by p1; cash and upi are what was already paid towards it. Swaps to p2
// therefore show a change of borrower.
BillingBill creditBill(double cash, double upi)
{
    BillingBill b = paidBill(500, cash, upi);
    b.status = "unpaid";
    b.paidAt.reset();
    b.partyId = "p1";
    b.partyName = "Meena";
    return b;
}

BillingParty borrower(std::string id, std::string name)
{
    return BillingParty{std::move(id), std::move(name), "98450", "borrower"};
}

const BillingDateTime kNow = BillingDateTime::local(2025, 3, 20, 10, 30);

TEST(PaymentSwap, SamePaymentIsRefused)
{
    // Status and both amounts decide the result. 499.999 equals 500 at two decimals, and a
    // different borrower alone does not make a credit payment different. Credit with 100 already
    // paid does differ from a credit target, which carries no paid amount.
    const struct
    {
        const char* name;
        BillingBill bill;
        PaymentSwapTarget target;
        bool same;
    } cases[] = {
        {"cash bill to cash", paidBill(500, 500, 0), cashSwapTarget(paidBill(500, 500, 0)), true},
        {"cash bill to UPI", paidBill(500, 500, 0), upiSwapTarget(paidBill(500, 500, 0)), false},
        {"amounts compared at two decimals", paidBill(500, 499.999, 0), splitSwapTarget(500, 0), true},
        {"credit to credit with another borrower", creditBill(0, 0), creditSwapTarget(borrower("p2", "Ravi")), true},
        {"part paid credit to credit", creditBill(100, 0), creditSwapTarget(borrower("p2", "Ravi")), false},
        {"saved bill to cash", [] {
             // The amounts match the target exactly, so only the status "saved" can make this case
             // differ.
             BillingBill b = paidBill(500, 500, 0);
             b.status = "saved";
             return b;
         }(),
         splitSwapTarget(500, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasSamePayment(c.bill, c.target), c.same) << c.name;
}

TEST(PaymentSwap, TipFollowsThePaymentAcrossSwaps)
{
    const BillingBill bill = paidBill(500, 520, 0, 20);
    // The payable amount is the total plus the tip, 500 + 20.
    EXPECT_EQ(paymentSwapPayable(bill), 520);

    // Going from paid to paid moves the full 520 and keeps the original paid time.
    const BillingBill upi = swappedBill(bill, upiSwapTarget(bill), kNow);
    EXPECT_EQ(upi.status, "paid");
    EXPECT_EQ(upi.cashPaid, 0);
    EXPECT_EQ(upi.upiPaid, 520);
    EXPECT_EQ(upi.waiterTip, 20);
    EXPECT_EQ(upi.paidAt, bill.paidAt);

    // Credit takes no payment, so both amounts, the tip and the paid time are cleared, and the
    // chosen borrower is written on the bill.
    const BillingBill credit = swappedBill(upi, creditSwapTarget(borrower("p2", "Ravi")), kNow);
    EXPECT_EQ(credit.status, "unpaid");
    EXPECT_EQ(credit.cashPaid, 0);
    EXPECT_EQ(credit.upiPaid, 0);
    EXPECT_EQ(credit.waiterTip, 0);
    EXPECT_FALSE(credit.paidAt.has_value());
    EXPECT_EQ(credit.partyId, "p2");
    EXPECT_EQ(credit.partyName, "Ravi");

    // The tip was dropped by the step through credit, so cash is now 500 and not 520. The paid
    // time was cleared too, so it becomes kNow, and the borrower is removed.
    const BillingBill cash = swappedBill(credit, cashSwapTarget(credit), kNow);
    EXPECT_EQ(cash.cashPaid, 500);
    EXPECT_EQ(cash.waiterTip, 0);
    EXPECT_EQ(cash.paidAt, kNow);
    EXPECT_FALSE(cash.partyId.has_value());
    EXPECT_FALSE(cash.partyName.has_value());

    // Logs run newest first: entry 0 is credit to cash, entry 1 UPI to credit, entry 2 the first
    // swap from cash to UPI. Each swap carries the earlier entries along.
    ASSERT_EQ(cash.paymentSwapLogs.size(), 3u);
    EXPECT_EQ(cash.paymentSwapLogs[0].oldStatus, "unpaid");
    EXPECT_EQ(cash.paymentSwapLogs[0].newStatus, "paid");
    EXPECT_EQ(cash.paymentSwapLogs[0].newCashPaid, 500);
    EXPECT_EQ(cash.paymentSwapLogs[1].oldUpiPaid, 520);
    EXPECT_EQ(cash.paymentSwapLogs[2].oldCashPaid, 520);
    EXPECT_EQ(cash.paymentSwapLogs[2].newUpiPaid, 520);
    EXPECT_EQ(cash.paymentSwapLogs[0].time, kNow);

    // Lines, discount and total are never touched.
    EXPECT_EQ(cash.id, bill.id);
    EXPECT_EQ(cash.total, bill.total);
    EXPECT_EQ(cash.subtotal, bill.subtotal);
    EXPECT_EQ(cash.createdAt, bill.createdAt);
}

TEST(PaymentSwap, PartPaidCreditBecomesPlainCredit)
{
    // The 100 already paid is not carried over: the new borrower starts with nothing paid, and the
    // current line no longer mentions a part payment.
    const BillingBill swapped = swappedBill(creditBill(100, 0), creditSwapTarget(borrower("p2", "Ravi")), kNow);
    EXPECT_EQ(swapped.cashPaid, 0);
    EXPECT_EQ(swapped.partyId, "p2");
    EXPECT_EQ(paymentSwapCurrentLine(swapped), "Current: Credit / Unpaid");
}

TEST(PaymentSwap, PaidChoiceSetsAPaidTimeOnlyWhenMissing)
{
    BillingBill noPaidTime = paidBill(500, 500, 0);
    noPaidTime.paidAt.reset();
    EXPECT_EQ(swappedBill(noPaidTime, upiSwapTarget(noPaidTime), kNow).paidAt, kNow);
    const BillingBill withPaidTime = paidBill(500, 500, 0);
    // createdAt stands for the old paid time here, since paidBill sets both to the same value.
    EXPECT_EQ(swappedBill(withPaidTime, upiSwapTarget(withPaidTime), kNow).paidAt, withPaidTime.createdAt);
}

TEST(PaymentSwap, Texts)
{
    const BillingBill bill = paidBill(500, 500, 0);
    EXPECT_EQ(paymentSwapTitle(bill), "Swap Bill #12");
    EXPECT_EQ(paymentSwapCurrentLine(bill), "Current: Cash");
    // The name of the new payment follows the amounts, not the function that built the target: (0,
    // 500) reads UPI, (500, 0) Cash and (200, 300) Split. The text is also built for Cash to Cash;
    // refusing an equal payment is left to hasSamePayment.
    EXPECT_EQ(paymentSwapConfirmationText(bill, splitSwapTarget(0, 500)),
              "Change Bill #12 from Cash to UPI?\n\nA swap log will be saved on this bill.");
    EXPECT_EQ(paymentSwapConfirmationText(bill, splitSwapTarget(500, 0)),
              "Change Bill #12 from Cash to Cash?\n\nA swap log will be saved on this bill.");
    EXPECT_EQ(paymentSwapConfirmationText(bill, splitSwapTarget(200, 300)),
              "Change Bill #12 from Cash to Split?\n\nA swap log will be saved on this bill.");
    EXPECT_EQ(paymentSwappedMessage(bill), "Bill #12 payment swapped.");
}

TEST(PaymentSwap, ReplacedBillKeepsTheListOrder)
{
    BillingBill first = paidBill(100, 100, 0);
    // paidBill gives every bill the same id and number, so the ids are set apart here for the
    // replacement to find the right one.
    first.id = "a";
    BillingBill second = paidBill(200, 200, 0);
    second.id = "b";
    BillingStoreSnapshot::Changes changes;
    changes.bills = makeRecordList<BillingBill>(
        {std::make_shared<const BillingBill>(first), std::make_shared<const BillingBill>(second)});
    const BillingStoreSnapshot store = BillingStoreSnapshot::empty().copyWith(changes);

    auto changed = std::make_shared<const BillingBill>(swappedBill(second, upiSwapTarget(second), kNow));
    const BillingStoreSnapshot next = snapshotWithReplacedBill(store, changed);
    ASSERT_EQ(next.bills->size(), 2u);
    // These compare pointers, not contents: the untouched bill and the product list must be shared
    // with the old snapshot, and the new record must be stored as the very object passed in.
    EXPECT_EQ((*next.bills)[0], (*store.bills)[0]);
    EXPECT_EQ((*next.bills)[1], changed);
    EXPECT_EQ(next.products, store.products);
}

TEST(PaymentSwap, ASwapBuiltFromAnOlderCopyKeepsTheLogStoredSince)
{
    BillingBill bill = paidBill(300, 300, 0);
    bill.id = "a";
    BillingStoreSnapshot::Changes changes;
    changes.bills = makeRecordList<BillingBill>({std::make_shared<const BillingBill>(bill)});
    const BillingStoreSnapshot store = BillingStoreSnapshot::empty().copyWith(changes);

    // Both swaps start from the bill as the page showed it.
    auto toUpi = std::make_shared<const BillingBill>(swappedBill(bill, upiSwapTarget(bill), kNow));
    // Made from the same cash bill as toUpi, one second later, so its only log entry says cash to
    // split and it knows nothing of the UPI swap.
    auto toSplit = std::make_shared<const BillingBill>(
        swappedBill(bill, splitSwapTarget(100, 200), kNow.addMicroseconds(1'000'000)));
    const BillingStoreSnapshot afterFirst = snapshotWithReplacedBill(store, toUpi);
    const BillingStoreSnapshot afterSecond = snapshotWithReplacedBill(afterFirst, toSplit);

    // The later swap decides the amounts, 100 and 200, while the UPI entry stored in between is
    // kept behind the newer one. Without that merge, the second replacement would erase the first
    // log.
    const BillingBill& stored = *afterSecond.bills->at(0);
    EXPECT_EQ(stored.cashPaid, 100);
    EXPECT_EQ(stored.upiPaid, 200);
    ASSERT_EQ(stored.paymentSwapLogs.size(), 2u);
    EXPECT_EQ(stored.paymentSwapLogs[0].toJson(), toSplit->paymentSwapLogs[0].toJson());
    EXPECT_EQ(stored.paymentSwapLogs[1].toJson(), toUpi->paymentSwapLogs[0].toJson());
    // A change built from the stored bill is stored as it is.
    EXPECT_EQ((*snapshotWithReplacedBill(afterFirst, toUpi).bills)[0], toUpi);
}

} // namespace

} // namespace payment_swap_test
