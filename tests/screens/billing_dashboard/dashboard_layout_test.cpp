// Every dashboard page, in both appearances, at the window sizes of common
// shop screens: nothing a person would see as broken, such as a control past
// the part of the window that holds it, one no scrolling reaches, or a text
// cut without an ellipsis. With PELMAR_SCREENSHOT_DIR set, each page is also
// saved there as a PNG.

#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/layout_faults.h"
#include "support/window_sizes.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dashboard_layout_test {

using namespace pelmar_test;

namespace {

// The common screens filled, and the 1280 x 720 window of a larger screen.
std::vector<WindowSize> windowSizes()
{
    std::vector<WindowSize> sizes(kShopWindows.begin(), kShopWindows.end());
    sizes.push_back(kWindowOfALargerScreen);
    return sizes;
}

BillingStoreSnapshot shopStore()
{
    const BillingDateTime now = BillingDateTime::now();
    const std::string today = now.toIsoString();
    BillingJson products = BillingJson::array();
    const char* categories[] = {"Tea & Coffee", "Snacks", "Cold Drinks", "Bakery", "Grocery Staples"};
    for (int i = 0; i < 40; ++i) {
        products.push_back({{"id", "p" + std::to_string(i)},
                            {"name", "Product number " + std::to_string(i) + (i % 7 == 0 ? " family pack" : "")},
                            {"category", categories[i % 5]},
                            {"barcode", i % 3 == 0 ? std::string() : "89012345" + std::to_string(1000 + i)},
                            {"salePrice", 10 + i * 7},
                            {"purchasePrice", 8 + i * 5},
                            {"counterStock", i % 6 == 0 ? 1 : 25 + i},
                            {"godownStock", i % 4 == 0 ? 0 : 100},
                            {"counterMinimumStock", 5},
                            {"godownMinimumStock", 10},
                            {"tokenEnabled", i % 2 == 0},
                            {"taxRate", i % 3 == 0 ? 5 : 18}});
    }
    BillingJson bills = BillingJson::array();
    for (int i = 0; i < 12; ++i) {
        const bool credit = i % 4 == 3;
        const double total = 120 + i * 35;
        bills.push_back({{"id", "b" + std::to_string(i)},
                         {"billNumber", i + 1},
                         {"slotNumber", 1 + i % 3},
                         {"createdAt", today},
                         {"items",
                          {{{"productId", "p" + std::to_string(i)},
                            {"productName", "Product number " + std::to_string(i)},
                            {"category", categories[i % 5]},
                            {"quantity", 2},
                            {"rate", total / 2}}}},
                         {"subtotal", total},
                         {"total", total},
                         {"status", credit ? "unpaid" : "paid"},
                         {"cashPaid", credit ? 0.0 : total},
                         {"partyId", credit ? "c1" : ""},
                         {"partyName", credit ? "Ramesh & Sons Traders" : ""}});
    }
    const BillingJson json = {
        {"products", products},
        {"parties",
         {{{"id", "c1"}, {"name", "Ramesh & Sons Traders"}, {"phone", "9876543210"}, {"type", "customer"}},
          {{"id", "s1"}, {"name", "Sri Lakshmi Wholesale Distributors"}, {"phone", "9123456780"}, {"type", "supplier"}}}},
        {"bills", bills},
        {"purchases",
         {{{"id", "pu1"},
           {"date", today},
           {"supplierId", "s1"},
           {"supplierName", "Sri Lakshmi Wholesale Distributors"},
           {"stockLocation", "godown"},
           {"invoiceNumber", "INV-2231"},
           {"paymentMode", "credit"},
           {"items", {{{"productId", "p1"}, {"productName", "Product number 1"}, {"quantity", 24}, {"rate", 13}}}}}}},
        {"drafts",
         {{{"id", "d1"},
           {"slotNumber", 1},
           {"updatedAt", today},
           {"discountType", "amount"},
           {"discountValue", 20},
           {"items",
            {{{"productId", "p2"}, {"productName", "Product number 2"}, {"quantity", 3}, {"rate", 24}},
             {{"productId", "p5"}, {"productName", "Product number 5 with a rather long name"}, {"quantity", 1},
              {"rate", 45}}}}}}},
        {"nextBillNumber", 13},
    };
    return BillingStoreSnapshot::fromJson(json);
}

class DashboardLayoutTest : public DashboardFixture
{
};

TEST_F(DashboardLayoutTest, EveryPageFitsTheCommonWindowSizesInBothAppearances)
{
    seed(shopStore());
    const QString shots = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    const std::vector<WindowSize> sizes = windowSizes();
    BillingDashboardScreen& screen = open(sizes.front().width, sizes.front().height);
    for (const bool light : {true, false}) {
        // As the running program has it: the application theme follows the
        // appearance.
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        for (const WindowSize& size : sizes) {
            screen.resize(size.width, size.height);
            EXPECT_EQ(screen.size(), QSize(size.width, size.height)) << size.name << ": the dashboard's least size fits";
            for (int page = 0; page < BillingDashboardScreen::kPageCount; ++page) {
                screen.selectBottomIndex(page);
                waitIdle();
                QTest::qWait(20);
                const std::string where = std::string(size.name) + (light ? " light" : " dark") + " page "
                                          + std::to_string(page);
                for (const std::string& fault : layoutFaults(&screen))
                    ADD_FAILURE() << where << ": " << fault;
                if (page == 3) {
                    // The category and search row is in sight whole.
                    QWidget* filters = screen.findChild<QWidget*>("productsFilterRow");
                    ASSERT_NE(filters, nullptr);
                    EXPECT_TRUE(filters->isVisible()) << where;
                    EXPECT_FALSE(shownThroughScrollArea(filters)) << where;
                    const QRect placed(filters->mapTo(&screen, QPoint(0, 0)), filters->size());
                    EXPECT_TRUE(screen.rect().contains(placed)) << where;
                }
                if (!shots.isEmpty())
                    screen.grab().save(QStringLiteral("%1/%2-%3-page%4.png")
                                           .arg(shots, QString::fromLatin1(size.name),
                                                light ? QStringLiteral("light") : QStringLiteral("dark"))
                                           .arg(page));
            }
        }
    }
}

} // namespace

} // namespace dashboard_layout_test
