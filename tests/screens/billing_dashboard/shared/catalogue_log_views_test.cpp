/*
 * Checks the texts of catalogue rows and barcode coverage, then builds the real log and transfer
 * widgets and reads what they show. Records come from small JSON helpers that go through the same
 * fromJson readers as stored data, with fixed times so that dates can be compared as text. Widgets
 * are inspected through object names and child types, so renaming a label breaks these tests even
 * if the screen looks the same. One test clicks a tile and drives the dialog it opens, and the
 * last one writes pictures only when a folder is set.
 */
#include "screens/billing_dashboard/shared/catalogue_log_views.h"
#include "screens/billing_dashboard/shared/logic/catalogue_texts.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "support/dialog_driver.h"

#include "screens/billing_dashboard/catalogue/catalogue_test_products.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace catalogue_log_views_test {

using namespace billing_dashboard_screen;
using namespace catalogue_test;

namespace {

using ProductLogs = std::vector<BillingRecordPtr<BillingProductLog>>;
using Transfers = std::vector<BillingRecordPtr<BillingGtcTransfer>>;

// Each entry gets the same id and the time 14:05 on 5 March 2026, so tests must tell entries apart
// by name, action or position.
BillingRecordPtr<BillingProductLog> logEntry(const std::string& action, const std::string& name,
                                             const std::string& details = "")
{
    return std::make_shared<const BillingProductLog>(BillingProductLog::fromJson(
        {{"id", "l"}, {"time", "2026-03-05T14:05:00.000"}, {"action", action}, {"productName", name},
         {"details", details}}));
}

// The name doubles as product id, which is enough for tests that look only at names, counts and
// quantities.
BillingRecordPtr<BillingGtcTransfer> transfer(const std::string& id, std::vector<std::pair<std::string, double>> lines)
{
    // Starting from an explicit array keeps "items" an empty list when no lines are given, the
    // case used for transfers with 0 items.
    BillingJson items = BillingJson::array();
    for (const auto& [name, quantity] : lines)
        items.push_back({{"productId", name}, {"productName", name}, {"quantity", quantity}});
    return std::make_shared<const BillingGtcTransfer>(
        BillingGtcTransfer::fromJson({{"id", id}, {"date", "2026-03-05T09:30:00.000"}, {"items", items}}));
}

// Searches all descendants, so a label may sit at any depth. A missing label records a failure
// with its name and yields empty text, which lets the test go on without dereferencing null.
QString text(QWidget* parent, const char* name)
{
    auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    return label ? label->text() : QString();
}

// --- Product rows and the barcode card -------------------------------------------------

TEST(CatalogueTexts, ProductRowSubtitles)
{
    // Parts of the subtitle depend on the kind of product. Loose rows leave out barcode and
    // alerts, so the barcode "X" of Peg is not shown; Dosa, of KOT type Kitchen, also hides its
    // barcode but keeps the alerts part. Rum, of KOT type Bar, still reports a missing one. A
    // loose product with a source id says "Default source", one without says "Ask source".
    // Fractions get two decimals in a minimum, so 1.5 reads "G 1.50".
    const std::vector<std::pair<BillingJson, std::string>> cases = {
        {{{"name", "Tea"}, {"category", "Drinks"}, {"barcode", "B1"}, {"purchasePrice", 8}, {"counterMinimumStock", 2},
          {"godownMinimumStock", 10}, {"tokenEnabled", true}},
         "Drinks | Unit: pcs | Barcode B1 | Purchase Rs 8.00 | Pack/Stock | Min C 2 / G 10 | Token"},
        {{{"name", "Rum"}, {"unit", "ml"}, {"packSize", 750}, {"packUnit", "ml"}, {"godownMinimumStock", 1.5},
          {"kotEnabled", true}, {"kotType", "Bar"}},
         "General | Unit: ml | Barcode missing | Pack 750 ml | Min G 1.50 | KOT Bar"},
        {{{"name", "Peg"}, {"unit", "ml"}, {"stockMode", "loose"}, {"stockDeductionQuantity", 60},
          {"stockSourceProductId", "rum"}, {"barcode", "X"}},
         "General | Unit: ml | Loose 60 ml | Default source"},
        {{{"name", "Dosa"}, {"kotEnabled", true}, {"kotType", "Kitchen"}, {"barcode", "D"}},
         "General | Unit: pcs | Pack/Stock | Alerts off | KOT Kitchen"},
        {{{"name", "Sugar"}, {"stockMode", "loose"}, {"stockDeductionQuantity", 0.25}},
         "General | Unit: pcs | Loose 0.25 pcs | Ask source"},
    };
    for (const auto& [json, subtitle] : cases) {
        SCOPED_TRACE(subtitle);
        EXPECT_EQ(productTileSubtitle(*product(json)), subtitle);
    }
}

TEST(CatalogueTexts, BarcodeCoverage)
{
    // Only a, b and c count towards the total: d has KOT enabled and e is loose. The barcode of c
    // is blank once trimmed, which leaves 2 of 3, and 66.7 is shown as 67%.
    const auto list = products({{{"name", "a"}, {"barcode", "1"}}, {{"name", "b"}, {"barcode", " 2 "}},
                                {{"name", "c"}, {"barcode", "  "}}, {{"name", "d"}, {"kotEnabled", true}},
                                {{"name", "e"}, {"stockMode", "loose"}}});
    const BarcodeCoverage coverage = BarcodeCoverage::of(list);
    EXPECT_EQ(coverage.total, 3);
    EXPECT_EQ(coverage.with, 2);
    EXPECT_EQ(coverage.line(), "2 of 3 stock products ready - 67%");
    // Total comes first, then the number with a barcode. The extra parentheses are needed because
    // the preprocessor would split the macro arguments at the comma inside the braces.
    EXPECT_EQ((BarcodeCoverage{8, 1}).percent(), 13); // 12.5 rounds away from zero
    // A total of zero has its own sentence, so no percentage is worked out from an empty set.
    EXPECT_EQ(BarcodeCoverage{}.line(), "Kitchen items do not need barcode");
    EXPECT_EQ(barcodesAssignedMessage(0), "");
    EXPECT_EQ(barcodesAssignedMessage(1), "1 barcode assigned.");
    EXPECT_EQ(barcodesAssignedMessage(3), "3 barcodes assigned.");
}

// --- Product log --------------------------------------------------------------------------

TEST(ProductLogViews, TitlesLabelsAndColours)
{
    struct Case
    {
        std::string action;
        std::string name;
        std::string title;
        QColor colour;
    };
    // An unknown action takes the wording and colour of "added". A blank name becomes "product", a
    // preset change ignores the name, and a security change shows the name as the whole title when
    // there is one.
    const std::vector<Case> cases = {
        {"added", "Tea", "Added Tea", QColor(0x2E, 0x7D, 0x32)},
        {"something new", "Tea", "Added Tea", QColor(0x2E, 0x7D, 0x32)},
        {"edited", "Tea", "Edited Tea", QColor(0x2E, 0x7D, 0x32)},
        {"deleted", "  ", "Deleted product", QColor(0xD8, 0x45, 0x2F)},
        {"price_changed", "Tea", "Price changed Tea", QColor(0xE8, 0x79, 0x22)},
        {"imported", "Product import", "Imported Product import", QColor(0x60, 0xA5, 0xFA)},
        {"preset_changed", "Tea", "Preset changed", QColor(0x2E, 0x7D, 0x32)},
        {"security_changed", "", "Security changed", pcAccentColor()},
        {"security_changed", "Admin PIN reset", "Admin PIN reset", pcAccentColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action + "/" + c.name);
        // The stored reader keeps only the seven actions; the title rule sees
        // any text.
        BillingProductLog entry = *logEntry("added", c.name);
        // The helper returns a pointer to a const record, so the test changes its own copy.
        entry.action = c.action;
        EXPECT_EQ(productLogTitle(entry), c.title);
        EXPECT_EQ(ProductLogTile::actionColor(c.action), c.colour);
    }
}

TEST(ProductLogViews, ScreenListsTheEntriesOrTheEmptyState)
{
    // The range arrives as finished text; the banner only puts "Date range: " in front of it.
    ProductLogScreen empty({}, QStringLiteral("05 Mar 2026 active date"));
    EXPECT_EQ(empty.title(), "Product & Security Log (0)");
    EXPECT_EQ(empty.heading(), "0 change records");
    EXPECT_EQ(text(&empty, "activeDateLogBanner"), "Date range: 05 Mar 2026 active date");
    auto* state = empty.findChild<InlineEmptyState*>();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->title(), "No change logs");

    // The second entry has blank details and the third has padded ones. Trimming decides only
    // whether details are shown; the text itself keeps its spaces.
    ProductLogScreen screen(ProductLogs{logEntry("edited", "Tea", "Rate: Rs 40.00 -> Rs 45.00"),
                                        logEntry("deleted", "Soap", "   "), logEntry("added", "Oil", "  spaced  ")},
                            QStringLiteral("01 Mar 2026 - 05 Mar 2026"));
    EXPECT_EQ(screen.title(), "Product & Security Log (3)");
    EXPECT_EQ(screen.heading(), "3 change records");
    const QList<ProductLogTile*> tiles = screen.findChildren<ProductLogTile*>();
    // Ends the test on a wrong count, since the tiles are indexed below.
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(text(tiles[0], "productLogTitle"), "Edited Tea");
    EXPECT_EQ(text(tiles[0], "productLogTime"), "05 Mar 2026 14:05");
    EXPECT_EQ(text(tiles[0], "productLogDetails"), "Rate: Rs 40.00 -> Rs 45.00");
    // The label must not be created at all for blank details; a hidden one would still be found
    // here.
    EXPECT_EQ(tiles[1]->findChild<QLabel*>("productLogDetails"), nullptr);
    EXPECT_EQ(text(tiles[2], "productLogDetails"), "  spaced  ");
    EXPECT_EQ(screen.findChild<InlineEmptyState*>(), nullptr);
}

// --- Transfers ------------------------------------------------------------------------------

TEST(GtcViews, LogScreenWithAndWithoutTransfers)
{
    GtcLogScreen empty({}, QStringLiteral("05 Mar 2026 active date"));
    EXPECT_EQ(empty.title(), "GTC Log (0)");
    EXPECT_EQ(empty.heading(), "0 GTC transfers | Qty 0");
    ASSERT_NE(empty.findChild<InlineEmptyState*>(), nullptr);
    EXPECT_EQ(empty.findChild<InlineEmptyState*>()->title(), "No GTC logs");

    // The heading adds up the quantities of all transfers: 12 + 0.25 from the first and nothing
    // from the second gives 12.25.
    GtcLogScreen screen(Transfers{transfer("7", {{"Cola", 12}, {"Chips", 0.25}}), transfer("6", {})},
                        QStringLiteral("range"));
    EXPECT_EQ(screen.title(), "GTC Log (2)");
    EXPECT_EQ(screen.heading(), "2 GTC transfers | Qty 12.25");
    const QList<GtcTransferTile*> tiles = screen.findChildren<GtcTransferTile*>();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(text(tiles[0], "gtcTransferTitle"), "GTC #7");
    EXPECT_EQ(text(tiles[0], "gtcTransferLine"), "05 Mar 2026 | 2 items | 12.25 qty");
    // Each product line has its own row, so an empty transfer has a tile but no rows.
    EXPECT_EQ(tiles[0]->findChildren<QWidget*>("gtcTransferProductRow").size(), 2);
    EXPECT_EQ(text(tiles[1], "gtcTransferLine"), "05 Mar 2026 | 0 items | 0 qty");
    EXPECT_TRUE(tiles[1]->findChildren<QWidget*>("gtcTransferProductRow").isEmpty());
}

TEST(GtcViews, HistoryTileListsThreeLinesAndOpensTheDetails)
{
    // The five quantities add up to 10.5, printed as "10.50", while whole figures such as "A 1"
    // carry no decimals. Five lines are also more than the tile lists, so the cut after three
    // shows.
    auto five = transfer("9", {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 0.5}});
    GtcHistoryBillTile tile(five);
    tile.resize(500, 90);
    tile.show();
    EXPECT_EQ(text(&tile, "gtcHistoryLine"), "05 Mar 2026 09:30 | 5 items | Qty 10.50");
    EXPECT_EQ(text(&tile, "gtcHistoryItems"), "A 1, B 2, C 3");
    bool opened = false;
    // The handler must be registered before the click, because the flag is checked straight
    // afterwards and nothing in between waits for the dialog. It reads the full list, which has
    // all five rows, and then closes the dialog with its own button.
    pelmar_test::whenShown("gtcTransferDetailsDialog", [&](QWidget* dialog) {
        EXPECT_EQ(dialog->findChildren<QWidget*>("gtcTransferProductRow").size(), 5);
        EXPECT_EQ(text(dialog, "gtcDetailsTotal"), "Total Qty: 10.50");
        EXPECT_EQ(dialog->findChildren<QFrame*>("gtcDetailsDivider").size(), 2);
        dialog->findChild<QPushButton*>("gtcDetailsCloseButton")->click();
        opened = true;
    });
    QTest::mouseClick(&tile, Qt::LeftButton);
    EXPECT_TRUE(opened);

    GtcHistoryBillTile none(transfer("1", {}));
    EXPECT_EQ(text(&none, "gtcHistoryLine"), "05 Mar 2026 09:30 | 0 items | Qty 0");
    // Without items the second line is left out entirely, not shown empty.
    EXPECT_EQ(none.findChild<QLabel*>("gtcHistoryItems"), nullptr);
}

TEST(GtcViews, ReportBoard)
{
    // Count and quantity are passed in, not computed from transfers. 12.004 rounds to two decimals
    // with nothing left after the point, so it reads "12".
    ReportGtcBoard board(3, 12.004, QStringLiteral("01 Mar 2026 - 05 Mar 2026"));
    EXPECT_EQ(text(&board, "reportGtcCount"), "3 GTC transfers");
    EXPECT_EQ(text(&board, "reportGtcQuantity"), "Qty 12 moved in 01 Mar 2026 - 05 Mar 2026");
}

// Writes the two log screens and the transfer tiles as PNG files, when
// PELMAR_SCREENSHOT_DIR names a folder.
TEST(CatalogueLogViews, Screenshots)
{
    const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    // Leaves the test as skipped, so a normal run writes no files.
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SCREENSHOT_DIR to write screenshots";
    // Mixes long and short details with different actions, so that the pictures show several title
    // forms and colours at once.
    ProductLogScreen products(ProductLogs{logEntry("price_changed", "Masala Tea", "Rate: Rs 40.00 -> Rs 45.00"),
                               logEntry("added", "Samosa", "Created Samosa | Category Snacks | Rate Rs 20.00 | Pack"),
                               logEntry("deleted", "Old Soap", "Deleted Old Soap | Category Home | Rate Rs 30.00"),
                               logEntry("imported", "Product import", "Imported 120 billing products with full data."),
                               logEntry("security_changed", "", "Admin PIN changed"),
                               logEntry("preset_changed", "", "Preset changed: General Retail -> Restaurant")},
                              QStringLiteral("05 Mar 2026 active date"));
    products.resize(1000, 700);
    products.show();
    // Keeps the event loop running for a moment, so the shown window can be laid out and painted
    // before it is grabbed.
    QTest::qWait(50);
    // The folder must already exist: save() does not create it and returns false, which fails the
    // test. The file ending selects PNG.
    EXPECT_TRUE(products.grab().save(folder + QStringLiteral("/product_log.png")));
    GtcLogScreen transfers(Transfers{transfer("17411", {{"Cola 300 ml", 24}, {"Chips", 12}, {"Paneer", 0.25}}),
                            transfer("17410", {{"Water 1 L", 48}})},
                           QStringLiteral("01 Mar 2026 - 05 Mar 2026"));
    transfers.resize(1000, 600);
    transfers.show();
    QTest::qWait(50);
    EXPECT_TRUE(transfers.grab().save(folder + QStringLiteral("/gtc_log.png")));
}

} // namespace

} // namespace catalogue_log_views_test
