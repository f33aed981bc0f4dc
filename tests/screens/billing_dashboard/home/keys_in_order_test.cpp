// What the cashier typed or scanned before a click acts before it, on the
// bill it was typed for, though the catalogue's search has not answered when
// the click comes: a slot tile, Paid, another window taking the keys, a
// resize across the narrow layout. No key waits for that search, so none is
// dropped, typed into another window, or pressed in a dialog opened after it.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/home/bill_entry_card.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace keys_in_order_test {

using namespace pelmar_test;

namespace {

constexpr const char* kScannedCode = "8900004321";
constexpr const char* kScannedName = "Item 4321 Tea";

// A catalogue past the size searched on the UI thread, each product with a
// code a scanner reads.
BillingStoreSnapshot largeShop()
{
    std::vector<BillingRecordPtr<BillingProduct>> products;
    for (int i = 0; i < int(billing_dashboard_screen::BillEntryCard::kInlineSearchLimit) + 1000; ++i) {
        BillingProduct p;
        p.id = "p" + std::to_string(i);
        p.name = "Item " + std::to_string(i) + (i % 2 ? " Tea" : " Soap");
        p.barcode = std::to_string(8'900'000'000LL + i);
        p.salePrice = 10;
        p.counterStock = 100;
        products.push_back(std::make_shared<const BillingProduct>(p));
    }
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList<BillingProduct>(std::move(products));
    return BillingStoreSnapshot::empty().copyWith(changes);
}

// Keys as a keyboard sends them: each to whatever has the focus.
void typeKeys(const QString& text)
{
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, c.toLatin1());
    }
}

void pressReturn()
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_Return);
}

// The lines of a slot's bill: quantity and name.
std::vector<std::pair<int, std::string>> linesOf(const BillingDashboardScreen& screen, int slot)
{
    std::vector<std::pair<int, std::string>> lines;
    const auto found = screen.drafts().find(slot);
    if (found == screen.drafts().end())
        return lines;
    for (const auto& item : found->second.items)
        lines.emplace_back(item.quantity(), item.productName());
    return lines;
}

struct Case
{
    const char* name;
    // What comes after the keys, before anything else is handled.
    std::function<void(BillingDashboardScreen&)> then;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class KeysInOrderTest : public DashboardFixture, public ::testing::WithParamInterface<Case>
{
};

class KeysAfterAClickTest : public DashboardFixture
{
};

} // namespace

TEST_P(KeysInOrderTest, KeysBeforeAClickActBeforeItOnTheirOwnBill)
{
    seed(largeShop());
    BillingDashboardScreen& screen = open(1280, 800);
    ASSERT_NE(productFieldInFront(1), nullptr);

    // A quantity command whose Enter needs the search's matches, then a scan
    // and its Enter: all before the worker's search could answer.
    typeKeys("2 x item 7 so");
    pressReturn();
    typeKeys(QString::fromLatin1(kScannedCode));
    pressReturn();
    GetParam().then(screen);

    const auto slot1 = linesOf(screen, 1);
    ASSERT_EQ(slot1.size(), 2u) << "the keys typed before the click were lost or moved";
    EXPECT_EQ(slot1[0].first, 2);
    EXPECT_EQ(slot1[1], std::make_pair(1, std::string(kScannedName)));
    EXPECT_TRUE(linesOf(screen, 2).empty()) << "a line landed in the next customer's bill";
    EXPECT_TRUE(screen.store().bills->empty()) << "a bill was saved though the cashier answered nothing";
    waitIdle();
}

// A scan right behind a click on a tile: its first characters came with the
// click, the rest after the switch was handled. The whole code lands in the
// bill of the slot clicked.
TEST_F(KeysAfterAClickTest, AScanRightBehindAClickOnATileLandsWholeInThatBill)
{
    seed(largeShop());
    BillingDashboardScreen& screen = open(1280, 800);
    ASSERT_NE(productFieldInFront(1), nullptr);
    auto* tile = screen.findChild<QWidget*>("desktopSlotTile_2");
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
    const QString code = QString::fromLatin1(kScannedCode);
    typeKeys(code.left(4));
    settle();
    typeKeys(code.mid(4));
    pressReturn();
    EXPECT_EQ(linesOf(screen, 2), (std::vector<std::pair<int, std::string>>{{1, kScannedName}}));
    EXPECT_TRUE(linesOf(screen, 1).empty());
    waitIdle();
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, KeysInOrderTest,
    ::testing::Values(
        Case{"SlotTile",
             [](BillingDashboardScreen& screen) {
                 auto* tile = screen.findChild<QWidget*>("desktopSlotTile_2");
                 ASSERT_NE(tile, nullptr);
                 QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
                 settle();
                 EXPECT_EQ(screen.selectedSlot(), 2);
             }},
        Case{"Paid",
             [](BillingDashboardScreen& screen) {
                 std::vector<std::pair<int, std::string>> atDialog;
                 bool shown = false;
                 whenShown("paidPaymentModeDialog", [&](QWidget* dialog) {
                     shown = true;
                     atDialog = linesOf(screen, 1);
                     QTest::keyClick(dialog, Qt::Key_Escape);
                 });
                 auto* paid = screen.findChild<QWidget*>("checkoutPaidButton");
                 ASSERT_NE(paid, nullptr);
                 QTest::mouseClick(paid, Qt::LeftButton, Qt::NoModifier, paid->rect().center());
                 ASSERT_TRUE(waitUntil([&] { return shown; }));
                 settle();
                 EXPECT_EQ(atDialog.size(), 2u) << "the checkout started without the lines scanned before it";
             }},
        Case{"AnotherWindow",
             [](BillingDashboardScreen& screen) {
                 QWidget other;
                 auto* field = new QLineEdit(&other);
                 other.show();
                 other.activateWindow();
                 ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kHangLimitMs));
                 field->setFocus();
                 settle();
                 EXPECT_TRUE(field->text().isEmpty()) << "held keys typed into another window";
                 screen.activateWindow();
                 ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, kHangLimitMs));
             }},
        Case{"ResizeToNarrow",
             [](BillingDashboardScreen& screen) {
                 screen.resize(900, 700);
                 settle();
             }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace keys_in_order_test
