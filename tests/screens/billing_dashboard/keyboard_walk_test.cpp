// The counter from the keyboard alone: on every page of the dashboard with a
// shop's day in it, every control a mouse can act on (a button, and a tile,
// card, row or board that answers a click) is reached by Tab or by the arrows
// of its list or board, shows the ring, and Enter and Space do what its click
// does. A failure lists the controls by page.

#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/logs/logs_section.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/keyboard_walk.h"
#include "support/recording_print_service.h"
#include "support/window_sizes.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace keyboard_walk_test {

using namespace pelmar_test;

namespace {

constexpr WindowSize kSize = kShopWindows[2];

// A shop's day: twenty slots each holding a bill, saved bills paid and on
// credit, a return, collections, purchases, every log, borrowers and
// suppliers.
BillingStoreSnapshot shopDay()
{
    const std::string today = BillingDateTime::now().toIsoString();
    BillingJson products = BillingJson::array();
    for (int i = 0; i < 12; ++i)
        products.push_back({{"id", "p" + std::to_string(i)},
                            {"name", "Product number " + std::to_string(i)},
                            {"category", i % 2 ? "Snacks" : "Tea & Coffee"},
                            {"barcode", "890123456" + std::to_string(1000 + i)},
                            {"salePrice", 10 + i * 7},
                            {"purchasePrice", 8 + i * 5},
                            {"counterStock", i % 5 == 0 ? 1 : 40},
                            {"godownStock", 100},
                            {"counterMinimumStock", 5},
                            {"godownMinimumStock", 10},
                            {"kotEnabled", i % 3 == 0},
                            {"tokenEnabled", i % 2 == 0}});
    const auto line = [](int product, int quantity) {
        return BillingJson{{"productId", "p" + std::to_string(product)},
                           {"productName", "Product number " + std::to_string(product)},
                           {"category", "Snacks"},
                           {"quantity", quantity},
                           {"rate", 10 + product * 7}};
    };
    BillingJson drafts = BillingJson::array();
    for (int slot = 1; slot <= 20; ++slot)
        drafts.push_back({{"id", "d" + std::to_string(slot)},
                          {"slotNumber", slot},
                          {"updatedAt", today},
                          {"items", {line(slot % 12, 1 + slot % 3), line((slot + 5) % 12, 2)}}});
    BillingJson bills = BillingJson::array();
    for (int i = 0; i < 6; ++i) {
        const bool credit = i % 3 == 2;
        const double total = 2 * (10 + i * 7);
        BillingJson bill = {{"id", "b" + std::to_string(i)},
                            {"billNumber", i + 1},
                            {"slotNumber", 1 + i % 3},
                            {"createdAt", today},
                            {"items", {line(i, 2)}},
                            {"subtotal", total},
                            {"total", total},
                            {"status", credit ? "unpaid" : "paid"},
                            {"cashPaid", credit ? 0.0 : total},
                            {"partyId", credit ? "c1" : ""},
                            {"partyName", credit ? "Ravi Kumar" : ""}};
        if (i == 1)
            bill["paymentSwapLogs"] = {{{"time", today},
                                        {"oldStatus", "paid"},
                                        {"newStatus", "paid"},
                                        {"oldCashPaid", total},
                                        {"newUpiPaid", total}}};
        bills.push_back(bill);
    }
    const BillingJson json = {
        {"products", products},
        {"parties",
         {{{"id", "c1"}, {"name", "Ravi Kumar"}, {"phone", "9876543210"}, {"type", "borrower"}},
          {{"id", "c2"}, {"name", "Meena Stores"}, {"phone", "9876500000"}, {"type", "borrower"}},
          {{"id", "s1"}, {"name", "Sri Lakshmi Wholesale"}, {"phone", "9123456780"}, {"type", "supplier"}}}},
        {"bills", bills},
        {"salesReturns",
         {{{"id", "r1"},
           {"date", today},
           {"originalBillId", "b0"},
           {"originalBillNumber", 1},
           {"items", {line(0, 1)}},
           {"subtotal", 10},
           {"total", 10},
           {"refundMode", "cash"},
           {"cashRefund", 10}}}},
        {"collections",
         {{{"id", "col1"}, {"date", today}, {"borrowerId", "c1"}, {"borrowerName", "Ravi Kumar"}, {"amount", 20}}}},
        {"purchases",
         {{{"id", "pu1"},
           {"date", today},
           {"supplierId", "s1"},
           {"supplierName", "Sri Lakshmi Wholesale"},
           {"stockLocation", "godown"},
           {"invoiceNumber", "INV-2231"},
           {"paymentMode", "credit"},
           {"items", {{{"productId", "p1"}, {"productName", "Product number 1"}, {"quantity", 24}, {"rate", 13}}}}}}},
        {"purchaseReturns",
         {{{"id", "pr1"},
           {"date", today},
           {"originalPurchaseId", "pu1"},
           {"originalInvoiceNumber", "INV-2231"},
           {"supplierId", "s1"},
           {"supplierName", "Sri Lakshmi Wholesale"},
           {"items", {{{"productId", "p1"}, {"productName", "Product number 1"}, {"quantity", 2}, {"rate", 13}}}},
           {"cashRefund", 26}}}},
        {"gtcTransfers",
         {{{"id", "gtc1"},
           {"date", today},
           {"items", {{{"productId", "p2"}, {"productName", "Product number 2"}, {"quantity", 5}}}}}}},
        {"kotCancelLogs",
         {{{"id", "k1"}, {"time", today}, {"slotNumber", 3}, {"productName", "Product number 3"}, {"quantity", 1}}}},
        {"productLogs",
         {{{"id", "pl1"}, {"time", today}, {"action", "added"}, {"productId", "p1"}, {"productName", "Product number 1"}}}},
        {"drafts", drafts},
        {"nextBillNumber", 7},
    };
    return BillingStoreSnapshot::fromJson(json);
}

const char* const kPageNames[BillingDashboardScreen::kPageCount] = {"billing home", "bills",  "parties", "products",
                                                                     "stock",        "logs",   "tokens",  "reports"};

class KeyboardWalkTest : public DashboardFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        printer_ = std::make_shared<RecordingPrintService>();
        WindowsPrintService::setInstance(printer_);
        AppearanceService::instance().setLightMode(true);
        app_main::applyPelmarTheme(true);
    }

    void TearDown() override
    {
        DashboardFixture::TearDown();
        WindowsPrintService::setInstance(nullptr);
    }

    std::shared_ptr<RecordingPrintService> printer_;
};

TEST_P(KeyboardWalkTest, EveryControlAMouseCanUseTheKeysReachAndPress)
{
    const int page = GetParam();
    seed(shopDay());
    BillingDashboardScreen& screen = open(kSize.width, kSize.height);
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    screen.selectBottomIndex(page);
    waitIdle();
    // Lists and boards lay out over a few turns of the event loop.
    QTest::qWait(100);
    KeyboardWalk walk;
    walk.restore = [&] {
        if (screen.bottomIndex() != page)
            screen.selectBottomIndex(page);
        waitIdle();
    };
    for (const std::string& fault : keyboardFaults(&screen, walk))
        ADD_FAILURE() << kPageNames[page] << ": " << fault;
}

INSTANTIATE_TEST_SUITE_P(Pages, KeyboardWalkTest, ::testing::Range(0, BillingDashboardScreen::kPageCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = kPageNames[info.param];
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

} // namespace

} // namespace keyboard_walk_test
