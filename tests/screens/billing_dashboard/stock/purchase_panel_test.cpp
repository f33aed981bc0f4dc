/*
 * Checks purchase figures at three levels: the plain text functions for one purchase, the action
 * card and history report built directly from given values, and a whole StockSection fed with
 * records. Small builders make the purchases, and label helpers find widgets by object name, so
 * those object names are part of what the tests hold fixed. The expected strings pin down
 * rounding, payment status and due amounts together. Tests that build widgets need a live
 * QApplication. The last test writes an image and is skipped unless an environment variable names
 * a folder.
 */
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/stock/logic/purchase_history_texts.h"
#include "screens/billing_dashboard/stock/purchase_action_card.h"
#include "screens/billing_dashboard/stock/purchase_history_report.h"
#include "screens/billing_dashboard/stock/stock_section.h"

#include "stock_test_records.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace purchase_panel_test {

using namespace billing_dashboard_screen;
using namespace billing_stock;
using namespace stock_test;

namespace {

// The defaults describe a line with tax included and no tax figures, so its total is quantity
// times rate: 5 at 100 gives 500. Passing taxIncluded as false makes tax and cess count on top.
BillingPurchaseItem line(std::string name, double quantity, double rate, bool taxIncluded = true, double tax = 0,
                         double cess = 0, double taxable = 0)
{
    BillingPurchaseItem item;
    // Copied here before the move below; swapping the two would leave the id reading a moved-from
    // string.
    item.productId = name;
    item.productName = std::move(name);
    item.quantity = quantity;
    item.rate = rate;
    item.taxIncluded = taxIncluded;
    item.taxAmount = tax;
    item.cessAmount = cess;
    item.taxableValue = taxable;
    return item;
}

// Every purchase gets the same id, supplier, invoice and date, so cases differ only by mode, paid
// amount, items and location. Tests needing other values overwrite the fields afterwards.
BillingPurchase purchaseOf(std::string mode, double paid, std::vector<BillingPurchaseItem> items,
                           std::string location = "godown")
{
    BillingPurchase p;
    p.id = "p";
    p.date = day(5, 10);
    p.supplierName = "Ravi Traders";
    p.invoiceNumber = "INV-9";
    p.stockLocation = std::move(location);
    p.paymentMode = std::move(mode);
    p.paidAmount = paid;
    p.items = std::move(items);
    return p;
}

// findChild searches all descendants and returns one match, so where several tiles hold labels of
// the same name, pass the tile itself as parent.
QString labelText(const QWidget* parent, const char* name)
{
    auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name));
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value. A missing label therefore records a failure, and the empty string returned keeps
    // the test running.
    EXPECT_NE(label, nullptr) << name;
    return label ? label->text() : QString();
}

QString labelColor(const QWidget* parent, const char* name)
{
    auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    if (!label)
        return {};
    // A colour from a style sheet reaches the palette only once the widget is polished, which may
    // not have happened yet for a card that was never shown.
    label->ensurePolished();
    // HexArgb puts alpha first, so an opaque colour reads as #FF followed by its six digits; upper
    // case matches the expected literals.
    return label->palette().color(QPalette::WindowText).name(QColor::HexArgb).toUpper();
}

} // namespace

TEST(PurchaseHistoryTexts, TilesOfEachKindOfPurchase)
{
    struct Case
    {
        const char* name;
        BillingPurchase purchase;
        std::string subtitle;
        std::string amounts;
        std::string due;
    };
    // For credit, the paid amount picks the label: 0 of 500 is "Credit", 200 is "Part credit", 500
    // is "Credit paid". Other modes keep their own label even when short, and due stops at 0 when
    // 900 is paid against 500. In the taxed case Oil is 1000 plus 150 tax and 30 cess, Salt is 1.5
    // x 20 = 30, so the total is 1210 and paying 1180 leaves 30.
    const std::vector<Case> cases = {
        {"credit with nothing paid", purchaseOf("credit", 0, {line("Rice", 5, 100)}),
         "05 Mar 2026 | Inv INV-9 | Credit | 1 items | Qty 5", "Goods Rs 500 | Input tax Rs 0 | Paid Rs 0",
         "Due Rs 500"},
        {"credit partly paid", purchaseOf("credit", 200, {line("Rice", 5, 100)}),
         "05 Mar 2026 | Inv INV-9 | Part credit | 1 items | Qty 5", "Goods Rs 500 | Input tax Rs 0 | Paid Rs 200",
         "Due Rs 300"},
        {"credit fully paid", purchaseOf("credit", 500, {line("Rice", 5, 100)}),
         "05 Mar 2026 | Inv INV-9 | Credit paid | 1 items | Qty 5", "Goods Rs 500 | Input tax Rs 0 | Paid Rs 500",
         "Due Rs 0"},
        {"cash paid short still reads cash", purchaseOf("cash", 450, {line("Rice", 5, 100)}),
         "05 Mar 2026 | Inv INV-9 | Cash | 1 items | Qty 5", "Goods Rs 500 | Input tax Rs 0 | Paid Rs 450",
         "Due Rs 50"},
        {"paid above the total owes nothing", purchaseOf("upi", 900, {line("Rice", 5, 100)}),
         "05 Mar 2026 | Inv INV-9 | UPI | 1 items | Qty 5", "Goods Rs 500 | Input tax Rs 0 | Paid Rs 900",
         "Due Rs 0"},
        {"taxed line adds its tax, taxable value counts as goods",
         purchaseOf("cash", 1180, {line("Oil", 2, 500, false, 150, 30, 1000), line("Salt", 1.5, 20)}),
         "05 Mar 2026 | Inv INV-9 | Cash | 2 items | Qty 3.50", "Goods Rs 1030 | Input tax Rs 180 | Paid Rs 1180",
         "Due Rs 30"},
    };
    // The case name is attached to each check because all cases share the same three lines, and a
    // failure would otherwise not tell which one broke.
    for (const Case& c : cases) {
        EXPECT_EQ(purchaseTileSubtitle(c.purchase), c.subtitle) << c.name;
        EXPECT_EQ(purchaseTileAmounts(c.purchase), c.amounts) << c.name;
        EXPECT_EQ(purchaseTileDue(c.purchase), c.due) << c.name;
    }
}

TEST(PurchaseHistoryTexts, TitleBadgeAndLines)
{
    BillingPurchase nameless = purchaseOf("cash", 0, {line("Rice", 5, 100)}, "purchase");
    // A single space rather than an empty string, so the title must treat a blank supplier as
    // missing and fall back to "Purchase".
    nameless.supplierName = " ";
    nameless.invoiceNumber.clear();
    EXPECT_EQ(purchaseTileTitle(nameless), "Purchase");
    EXPECT_EQ(purchaseLocationBadge(nameless), "Purchase");
    EXPECT_FALSE(isCounterPurchase(nameless));
    // The first 25 characters end just after "No invoice ", which keeps the payment label and
    // quantities out of this check.
    EXPECT_EQ(purchaseTileSubtitle(nameless).substr(0, 25), "05 Mar 2026 | No invoice ");
    EXPECT_EQ(purchaseLocationBadge(purchaseOf("cash", 0, {}, "counter")), "Counter");
    EXPECT_EQ(purchaseLocationBadge(purchaseOf("cash", 0, {}, "godown")), "Godown");

    // The rate is rounded to whole rupees for display, 99.6 becoming 100. The next check shows tax
    // and cess merged into one figure, 150 + 30 = 180.
    EXPECT_EQ(purchaseLineDetail(line("Rice", 5, 99.6)), "5 pcs x Rs 100");
    EXPECT_EQ(purchaseLineDetail(line("Oil", 2, 500, false, 150, 30)), "2 pcs x Rs 500 | Tax Rs 180");
    // With tax included, the 150 is already inside the price, so the total stays 2 x 500 = 1000
    // instead of 1150.
    EXPECT_DOUBLE_EQ(line("Oil", 2, 500, true, 150).total(), 1000);
}

TEST(PurchasePanel, ActionCardFigures)
{
    // Declared before the card because the callback holds a reference to it.
    int opened = 0;
    PurchaseActionCard empty(QStringLiteral("Godown Stock"), 0, 0, 0, 0, [&] { ++opened; });
    EXPECT_EQ(labelText(&empty, "purchaseActionBills"), "0");
    EXPECT_EQ(labelText(&empty, "purchaseActionQty"), "0");
    EXPECT_EQ(labelText(&empty, "purchaseActionTotal"), "Rs 0");
    EXPECT_EQ(labelText(&empty, "purchaseActionDue"), "Rs 0");
    // A card with nothing due uses a different colour from the owing card below.
    EXPECT_EQ(labelColor(&empty, "purchaseActionDue"), "#FFFFD27A");
    EXPECT_EQ(labelText(&empty, "purchaseActionLine"),
              "Add stock into Godown Stock with supplier, invoice and payment details.");
    empty.findChild<QPushButton*>("purchaseActionButton")->click();
    EXPECT_EQ(opened, 1);

    // Whole quantities print without decimals and others with two, so 12.5 reads "12.50". Money
    // rounds to whole rupees: 1499.5 goes up to 1500 and 300.4 down to 300. The callback is empty,
    // so this card's button is not clicked.
    PurchaseActionCard owing(QStringLiteral("Counter Stock"), 3, 12.5, 1499.5, 300.4, {});
    EXPECT_EQ(labelText(&owing, "purchaseActionBills"), "3");
    EXPECT_EQ(labelText(&owing, "purchaseActionQty"), "12.50");
    EXPECT_EQ(labelText(&owing, "purchaseActionTotal"), "Rs 1500");
    EXPECT_EQ(labelText(&owing, "purchaseActionDue"), "Rs 300");
    EXPECT_EQ(labelColor(&owing, "purchaseActionDue"), "#FFFFA3A3");
}

TEST(PurchasePanel, HistoryCountsPurchasesAndTilesExpand)
{
    // The second purchase is at the counter although the report is titled for the godown: the
    // report shows what it is given and leaves filtering by location to its caller. All three also
    // share one id and must still give three tiles.
    const std::vector<BillingRecordPtr<BillingPurchase>> purchases = {
        std::make_shared<const BillingPurchase>(purchaseOf("credit", 0, {line("Rice", 5, 100), line("Dal", 1, 80)})),
        std::make_shared<const BillingPurchase>(purchaseOf("cash", 60, {line("Salt", 3, 20)}, "counter")),
        std::make_shared<const BillingPurchase>(purchaseOf("upi", 10, {line("Tea", 1, 10)})),
    };
    PurchaseHistoryReport report(QStringLiteral("Godown Stock"), purchases);
    report.resize(700, 900);
    report.show();
    EXPECT_EQ(labelText(&report, "purchaseHistoryTitle"), "Godown Stock Purchase History");
    // Quantity is 5 + 1 + 3 + 1 = 10 and the total 580 + 60 + 10 = 650. Only the credit purchase
    // is unpaid, so due is its full 580.
    EXPECT_EQ(labelText(&report, "purchaseHistoryLine"), "3 bills | Qty 10 | Rs 650 | Input tax Rs 0 | Due Rs 580");
    const QList<PurchaseTile*> tiles = report.findChildren<PurchaseTile*>();
    // Fatal, because the indexing below would run past the list if tiles were missing. The indexes
    // also rely on tiles being created in the order of the purchases.
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_FALSE(tiles[0]->isExpanded());
    // The click goes to the header near its top left corner, which needs the size and show above
    // to have given the header its geometry.
    QTest::mouseClick(tiles[0]->findChild<QWidget*>("purchaseTileHeader"), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(tiles[0]->isExpanded());
    EXPECT_EQ(labelText(tiles[0], "purchaseStatusBadge"), "Credit");
    EXPECT_EQ(labelColor(tiles[0], "purchaseTileDue"), "#FFFFA3A3");
    EXPECT_EQ(tiles[0]->findChildren<QLabel*>("purchaseLineName").size(), 2);
    EXPECT_EQ(labelText(tiles[1], "purchaseTileBadge"), "Counter");
    EXPECT_EQ(labelColor(tiles[1], "purchaseTileDue"), "#FF7DD3A8");
    EXPECT_EQ(labelText(tiles[2], "purchaseTileTotal"), "Rs 10");

    // With no purchases the summary line stays, reading zeros, next to the empty state.
    PurchaseHistoryReport empty(QStringLiteral("Counter Stock"), {});
    auto* state = empty.findChild<InlineEmptyState*>("purchaseHistoryEmpty");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->title(), "No purchases in this range");
    EXPECT_EQ(labelText(&empty, "purchaseHistoryLine"), "0 bills | Qty 0 | Rs 0 | Input tax Rs 0 | Due Rs 0");
}

TEST(PurchasePanel, StockPageFiguresFollowTheLocation)
{
    StockSectionInputs inputs;
    inputs.records.products = makeRecordList<BillingProduct>({product("p1", "Tea", 4)});
    // The active date and the purchases are all built from day 5, and the counts below need all
    // three purchases to fall in the range shown.
    inputs.records.activeDate = day(5, 9);
    inputs.records.purchases = makeRecordList<BillingPurchase>(
        {purchase(day(5, 10), "counter", "p1", 5), purchase(day(5, 11), "godown", "p1", 2),
         purchase(day(5, 12), "godown", "p1", 4)});
    StockSection section(inputs);
    section.resize(900, 1200);
    section.show();
    section.selectPanel("purchase");
    // Read before any location is chosen, so this also fixes counter as the starting location: one
    // bill of 5.
    EXPECT_EQ(labelText(&section, "purchaseActionBills"), "1");
    EXPECT_EQ(labelText(&section, "purchaseActionQty"), "5");
    EXPECT_EQ(labelText(&section, "purchaseHistoryTitle"), "Counter Stock Purchase History");
    // The panel is already open, so its card and history must refresh in place. The godown has 2 +
    // 4 = 6 units, and Rs 60 means 10 a unit.
    section.selectLocation("godown");
    EXPECT_EQ(labelText(&section, "purchaseActionBills"), "2");
    EXPECT_EQ(labelText(&section, "purchaseActionTotal"), "Rs 60");
    EXPECT_EQ(labelText(&section, "purchaseHistoryTitle"), "Godown Stock Purchase History");
    // Counts tiles in the whole section, so a counter tile still parented there after the switch
    // would make it 3.
    EXPECT_EQ(section.findChildren<PurchaseTile*>().size(), 2);
}

TEST(PurchasePanel, Screenshots)
{
    const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    // GTEST_SKIP returns from the test, so nothing below runs without a folder.
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SCREENSHOT_DIR to write screenshots";
    StockSectionInputs inputs;
    inputs.records.products = makeRecordList<BillingProduct>({product("p1", "Tea", 4)});
    inputs.records.activeDate = day(5, 9);
    // Mixes a plain and a taxed line so the expanded tile has both to draw: 6250 + 1180 = 7430,
    // less 200 paid, leaves 7230 due.
    BillingPurchase credit = purchaseOf("credit", 200, {line("Rice 25kg", 5, 1250), line("Oil", 2, 500, false, 150, 30)});
    credit.date = day(5, 10);
    credit.note = "Second lot of the week";
    BillingPurchase cash = purchaseOf("cash", 60, {line("Salt", 3, 20)});
    cash.date = day(5, 11);
    cash.invoiceNumber.clear();
    inputs.records.purchases = makeRecordList<BillingPurchase>(
        {std::make_shared<const BillingPurchase>(credit), std::make_shared<const BillingPurchase>(cash)});
    StockSection section(inputs);
    section.resize(900, 1100);
    section.show();
    section.selectPanel("purchase");
    section.selectLocation("godown");
    // Runs the event loop so pending layout and painting can finish; the wait after expanding does
    // the same before the grab.
    QTest::qWait(50);
    auto* tile = section.findChild<PurchaseTile*>();
    ASSERT_NE(tile, nullptr);
    tile->setExpanded(true);
    QTest::qWait(100);
    // Saving does not create folders, so a path that doesn't exist fails here. The file name is
    // fixed, and each run overwrites the previous image.
    EXPECT_TRUE(section.grab().save(folder + QStringLiteral("/purchase_panel.png")));
}

} // namespace purchase_panel_test
