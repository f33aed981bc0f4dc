// Whatever a checkout bar button opens gives the keys back to the product
// field as it closes, however the button was pressed (Tab and Enter, or a
// click) and however what it opened was closed (Escape, Cancel): the next
// scan's characters land in the field and its Enter adds the line, instead
// of pressing the button again and opening the same dialog over a bill that
// misses the line.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "services/preferences/preference_store.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/keyboard_driver.h"
#include "support/tea_shop.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace checkout_bar_keys_test {

using namespace pelmar_test;

namespace {

// Tab from where the keys are until they reach the named control, then
// Enter on it.
void tabToAndPress(QWidget* screen, const char* name)
{
    auto* control = screen->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(control, nullptr) << name;
    ASSERT_TRUE(control->isVisible()) << name;
    for (int step = 0; step < 80 && QApplication::focusWidget() != control; ++step)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control) << name << " is reached by Tab; the keys are on " << keysAt();
    pressKey(Qt::Key_Return);
}

// A click, with the keys on the bill's discount field.
void clickFromTheDiscount(QWidget* screen, const char* name)
{
    auto* discount = screen->findChild<QLineEdit*>("discountField");
    ASSERT_NE(discount, nullptr);
    discount->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), discount);
    auto* control = screen->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(control, nullptr) << name;
    QTest::mouseClick(control, Qt::LeftButton);
}

void escape(QWidget* opened)
{
    inFront(opened);
    pressKey(Qt::Key_Escape);
}

// Tab to the dialog's Cancel and Enter on it.
std::function<void(QWidget*)> cancelBy(const char* button)
{
    return [=](QWidget* opened) {
        inFront(opened);
        tabToAndPress(opened, button);
    };
}

struct BarCase
{
    const char* name;
    // The bar's button.
    const char* button;
    // The dialog or sheet it opens; none where it only tells something.
    const char* opened = nullptr;
    std::function<void(QWidget* opened)> close = {};
    // Pressed by a click, with the keys elsewhere on the bar.
    bool clicked = false;
    // Narrower than the wide bar: the compact layout's buttons.
    bool compact = false;
    // The restaurant preset: the print button opens the KOT or token sheet.
    bool restaurant = false;
};

std::ostream& operator<<(std::ostream& out, const BarCase& barCase)
{
    return out << barCase.name;
}

const std::vector<BarCase>& barCases()
{
    static const std::vector<BarCase> cases = {
        {"PaidEscape", "checkoutPaidButton", "paidPaymentModeDialog", escape},
        {"PaidCancel", "checkoutPaidButton", "paidPaymentModeDialog", cancelBy("paidPaymentCancelButton")},
        {"PaidClickedFromTheDiscountEscape", "checkoutPaidButton", "paidPaymentModeDialog", escape, true},
        {"CreditEscape", "checkoutCreditButton", "creditBillDialog", escape},
        {"CreditCancel", "checkoutCreditButton", "creditBillDialog", cancelBy("creditBillCancelButton")},
        {"CollectEscape", "checkoutCollectButton", "borrowerCollectionPickerDialog", escape},
        {"CollectCancel", "checkoutCollectButton", "borrowerCollectionPickerDialog",
         cancelBy("collectionPickerCancelButton")},
        {"EstimateEscape", "checkoutEstimateButton", "waiterTipDialog", escape},
        {"EstimateCancel", "checkoutEstimateButton", "waiterTipDialog", cancelBy("waiterTipCancelButton")},
        {"ShiftEscape", "homeShiftButton", "slotTargetDialog", escape},
        {"ShiftCancel", "homeShiftButton", "slotTargetDialog", cancelBy("slotTargetCancelButton")},
        {"ShiftClickedFromTheDiscountCancel", "homeShiftButton", "slotTargetDialog",
         cancelBy("slotTargetCancelButton"), true},
        {"MergeEscape", "homeMergeButton", "slotTargetDialog", escape},
        {"MergeCancel", "homeMergeButton", "slotTargetDialog", cancelBy("slotTargetCancelButton")},
        {"TokenWithoutTokenItems", "checkoutPrintButton"},
        {"KotSheetEscape", "checkoutPrintButton", "printActionSheet", escape, false, false, true},
        {"CompactPaidEscape", "compactPaidButton", "paidPaymentModeDialog", escape, false, true},
        {"CompactCreditCancel", "compactCreditButton", "creditBillDialog", cancelBy("creditBillCancelButton"), false,
         true},
        {"CompactShiftEscape", "compactShiftButton", "slotTargetDialog", escape, false, true},
    };
    return cases;
}

BillingRecordPtr<BillingBill> creditBill()
{
    BillingBill bill;
    bill.id = "bill-7";
    bill.billNumber = 7;
    bill.status = "unpaid";
    bill.subtotal = 120;
    bill.total = 120;
    bill.partyId = "ravi";
    bill.partyName = "Ravi Kumar";
    return std::make_shared<const BillingBill>(bill);
}

} // namespace

class CheckoutBarKeysTest : public DashboardFixture, public ::testing::WithParamInterface<BarCase>
{
protected:
    // The billing home in front on slot 1, which holds a tea; slot 2 holds
    // a bill too (a slot to merge into), and a borrower owes a credit bill.
    BillingDashboardScreen& openCounter(const BarCase& barCase)
    {
        BillingStoreSnapshot shop = teaShop({teaDraft(1, 1), teaDraft(2, 2)});
        shop = shop.copyWith(
            {.parties = makeRecordList<BillingParty>(
                 {std::make_shared<const BillingParty>(BillingParty{"ravi", "Ravi Kumar", "9876543210", "borrower"})}),
             .bills = makeRecordList<BillingBill>({creditBill()})});
        seed(shop);
        if (barCase.restaurant) {
            EXPECT_TRUE(PreferenceStore::instance()->setString("billingBusinessPreset", "restaurant"));
        }
        BillingDashboardScreen& screen = barCase.compact ? open(1100, 700) : open(1366, 737);
        product_ = productFieldInFront(1);
        return screen;
    }

    bool productFieldHasKeys() const
    {
        QWidget* focused = QApplication::focusWidget();
        return focused && focused == product_.data() && focused->isVisible();
    }

    QPointer<QLineEdit> product_;
};

TEST_P(CheckoutBarKeysTest, TheNextScanAddsItsLine)
{
    const BarCase& barCase = GetParam();
    BillingDashboardScreen& screen = openCounter(barCase);
    ASSERT_NE(product_, nullptr);
    ASSERT_EQ(quantityInSlot(1, "Tea"), 1);

    auto closed = std::make_shared<bool>(false);
    if (barCase.opened)
        whenShown(QString::fromLatin1(barCase.opened), [closed, close = barCase.close](QWidget* shown) {
            close(shown);
            *closed = true;
        });
    if (barCase.clicked)
        clickFromTheDiscount(&screen, barCase.button);
    else
        tabToAndPress(&screen, barCase.button);
    if (barCase.opened) {
        ASSERT_TRUE(waitUntil([&] { return *closed && !visibleTopLevel(QString::fromLatin1(barCase.opened)); }))
            << barCase.opened << " opened and closed";
    }
    backInFront();
    EXPECT_TRUE(productFieldHasKeys()) << "the keys are on " << keysAt();

    {
        // What a lost scan's Enter opens (the bar's button pressed again)
        // is closed, so the test goes on to tell of it.
        NewWindowCloser closer;
        for (const char digit : std::string(kTeaCode))
            if (QWidget* target = keyTarget())
                QTest::keyClick(target, digit);
        pressKey(Qt::Key_Return);
        waitUntil([&] { return quantityInSlot(1, "Tea") == 2 || !productFieldHasKeys(); });
        settle();
    }
    EXPECT_EQ(quantityInSlot(1, "Tea"), 2) << "the scan added no line; the keys are on " << keysAt();
}

INSTANTIATE_TEST_SUITE_P(EveryButtonAndClosing, CheckoutBarKeysTest, ::testing::ValuesIn(barCases()),
                         [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

} // namespace checkout_bar_keys_test
