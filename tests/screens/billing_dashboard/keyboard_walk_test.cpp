// The counter from the keyboard alone: on every page of the dashboard with a
// shop's day in it, every control a mouse can act on (a button, and a tile,
// card, row or board that answers a click) is reached by Tab or by the arrows
// of its list or board, shows the ring, and Enter and Space do what its click
// does. A failure lists the controls by page.

#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/logs/logs_section.h"
#include "screens/billing_dashboard/shared/guide_mode.h"
#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/keyboard_walk.h"
#include "support/recording_print_service.h"
#include "support/shop_dialogs.h"
#include "support/wait_until.h"
#include "support/window_sizes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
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

// --- The walk ----------------------------------------------------------------------

class KeyboardWalkTest;

struct WalkCase
{
    std::string name;
    // Walks the screen and returns its faults.
    std::function<std::vector<std::string>(KeyboardWalkTest&)> walk;
};

std::ostream& operator<<(std::ostream& out, const WalkCase& walkCase)
{
    return out << walkCase.name;
}

class KeyboardWalkTest : public DashboardFixture, public ::testing::WithParamInterface<WalkCase>
{
public:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        printer_ = std::make_shared<RecordingPrintService>();
        printer_->printers = {"POS-58", "Office Laser"};
        WindowsPrintService::setInstance(printer_);
        AppearanceService::instance().setLightMode(true);
        app_main::applyPelmarTheme(true);
    }

    void TearDown() override
    {
        DashboardFixture::TearDown();
        WindowsPrintService::setInstance(nullptr);
    }

    // The dashboard on a shop's day, in front, with its lists laid out.
    BillingDashboardScreen& openShop()
    {
        seed(shopDay());
        BillingDashboardScreen& screen = open(kSize.width, kSize.height);
        bringForward();
        return screen;
    }

    void bringForward()
    {
        screen_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen_.get(), kHangLimitMs));
        settle();
    }

    // Lists and boards lay out over a few turns of the event loop.
    static void settle() { pelmar_test::settle(); }

    // A page of the dashboard, walked where it stands.
    std::vector<std::string> walkPage(int page)
    {
        BillingDashboardScreen& screen = openShop();
        screen.selectBottomIndex(page);
        waitIdle();
        settle();
        KeyboardWalk walk;
        walk.restore = [&] {
            if (screen.bottomIndex() != page)
                screen.selectBottomIndex(page);
            waitIdle();
        };
        return keyboardFaults(&screen, walk);
    }

    // A screen the dashboard opens over itself (a page, a sheet, a dialog),
    // opened afresh for each press.
    std::vector<std::string> walkOpened(const char* objectName, const std::function<void(BillingDashboardScreen&)>& show,
                                        bool pressButtons)
    {
        BillingDashboardScreen& screen = openShop();
        const WithScreen withScreen = [&](const std::function<void(QWidget&)>& step) {
            bringForward();
            show(screen);
            QWidget* shown = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (shown = visibleTopLevel(QString::fromLatin1(objectName))) != nullptr; }))
                << objectName << " did not open";
            if (shown->isWindow()) {
                shown->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(shown, kHangLimitMs));
            }
            settle();
            QPointer<QWidget> guard(shown);
            {
                // What a press asks next is answered as a cancel.
                NewWindowCloser closer;
                step(*shown);
                settle();
            }
            if (guard && guard->isVisible()) {
                if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                    dialog->reject();
                else
                    guard->close();
            }
            EXPECT_TRUE(waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
            // A page closed over the dashboard goes back to the page under it.
            screen.selectBottomIndex(0);
            waitIdle();
        };
        return keyboardFaultsOf(withScreen, pressButtons);
    }

    std::shared_ptr<RecordingPrintService> printer_;
};

TEST_P(KeyboardWalkTest, EveryControlAMouseCanUseTheKeysReachAndPress)
{
    const WalkCase& walkCase = GetParam();
    for (const std::string& fault : walkCase.walk(*this))
        ADD_FAILURE() << walkCase.name << ": " << fault;
}

std::string testName(const ::testing::TestParamInfo<WalkCase>& info)
{
    std::string name;
    for (const char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// --- The pages of the dashboard ----------------------------------------------------

std::vector<WalkCase> pageCases()
{
    const char* const names[BillingDashboardScreen::kPageCount] = {"billing home", "bills", "parties", "products",
                                                                  "stock", "logs", "tokens", "reports"};
    std::vector<WalkCase> cases;
    for (int page = 0; page < BillingDashboardScreen::kPageCount; ++page)
        cases.push_back({names[page], [page](KeyboardWalkTest& test) { return test.walkPage(page); }});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pages, KeyboardWalkTest, ::testing::ValuesIn(pageCases()), testName);

// --- The pages opened over the dashboard --------------------------------------------

std::vector<WalkCase> overPageCases()
{
    using billing_logs::LogType;
    const auto page = [](std::string name, const char* objectName, std::function<void(BillingDashboardScreen&)> show) {
        return WalkCase{std::move(name), [objectName, show](KeyboardWalkTest& test) {
                            return test.walkOpened(objectName, show, true);
                        }};
    };
    const auto log = [](LogType type) {
        return [type](BillingDashboardScreen& screen) {
            screen.selectBottomIndex(5);
            auto* logs = screen.findChild<billing_logs::LogsSection*>();
            ASSERT_NE(logs, nullptr);
            logs->openLog(type);
        };
    };
    return {
        page("borrower list", "partyListScreen", [](auto& s) { s.openPartyList("borrower"); }),
        page("supplier list", "partyListScreen", [](auto& s) { s.openPartyList("supplier"); }),
        page("purchase entry", "purchaseEntryScreen", [](auto& s) { s.openPurchaseEntry(); }),
        page("payment swap log", "billSwapLogScreen", log(LogType::BillSwap)),
        page("sales return log", "salesReturnLogScreen", log(LogType::SalesReturn)),
        page("purchase return log", "purchaseReturnLogScreen", log(LogType::PurchaseReturn)),
        page("product log", "productLogScreen", log(LogType::Product)),
        page("KOT cancel log", "kotCancelLogScreen", log(LogType::KotCancel)),
        page("stock transfer log", "gtcLogScreen", log(LogType::Gtc)),
    };
}

INSTANTIATE_TEST_SUITE_P(PagesOverTheDashboard, KeyboardWalkTest, ::testing::ValuesIn(overPageCases()), testName);

// --- The sheets ----------------------------------------------------------------------

std::vector<WalkCase> sheetCases()
{
    using namespace billing_dashboard_screen;
    const auto sheet = [](std::string name, const char* objectName, std::function<void(BillingDashboardScreen&)> show) {
        return WalkCase{std::move(name), [objectName, show](KeyboardWalkTest& test) {
                            return test.walkOpened(objectName, show, false);
                        }};
    };
    const auto pressed = [](const char* button) {
        return [button](BillingDashboardScreen& screen) {
            screen.selectBottomIndex(0);
            auto* found = screen.findChild<QAbstractButton*>(QString::fromLatin1(button));
            ASSERT_NE(found, nullptr) << button;
            found->click();
        };
    };
    return {
        sheet("printer settings", "printerSettingsSheet", [](auto& s) { s.openPrinterSettingsSheet(); }),
        sheet("backup and restore", "backupRestoreSheet", [](auto& s) { s.openBackupRestoreSheet(); }),
        sheet("stock alerts", "billingAlertsSheet", [](auto& s) { s.openAlertsSheet(); }),
        sheet("guide", "guideInfoSheet", [](auto& s) { showGuideInfoSheet(&s, appBarGuide("printer")); }),
        sheet("product grid", "posProductGridSheet", pressed("posGridButton")),
        // The print button opens its sheet in a shop that prints KOTs.
        WalkCase{"print actions",
                 [pressed](KeyboardWalkTest& test) {
                     PreferenceStore::instance()->setString("billingBusinessPreset", "restaurant");
                     return test.walkOpened("printActionSheet", pressed("checkoutPrintButton"), false);
                 }},
    };
}

INSTANTIATE_TEST_SUITE_P(Sheets, KeyboardWalkTest, ::testing::ValuesIn(sheetCases()), testName);

// --- The dialogs ---------------------------------------------------------------------

std::vector<WalkCase> dialogWalkCases()
{
    std::vector<WalkCase> cases;
    for (const DialogCase& dialogCase : dialogCases()) {
        cases.push_back({dialogCase.name, [dialogCase](KeyboardWalkTest&) {
                             const WithScreen withScreen = [&](const std::function<void(QWidget&)>& step) {
                                 withShopDialog(dialogCase, [&](QDialog& dialog) { step(dialog); });
                             };
                             return keyboardFaultsOf(withScreen, false);
                         }});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, KeyboardWalkTest, ::testing::ValuesIn(dialogWalkCases()), testName);

} // namespace

} // namespace keyboard_walk_test
