// The purchase entry on the windows of the narrowest and the commonest shop
// screens, with what shops type: very long names, Devanagari, six suppliers
// and products offered at once and five lines entered.

#include "screens/billing_dashboard/parties/purchase_entry_screen.h"
#include "support/layout_faults.h"
#include "support/wait_until.h"
#include "support/window_sizes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace purchase_entry_layout_test {

using namespace billing_parties;

namespace {

// The least width a field of the form must keep to show a figure or a few
// words of a name as they are typed.
constexpr int kUsableFieldWidth = 120;

// Seven products, one more than a blank search offers, so the list has to be cut off: the ids run
// p0 to p6 and "Salt" (p6) is the one left out. The order matters, because the tests enter the
// first five as lines by position.
std::vector<ProductPtr> shopProducts()
{
    const char* names[] = {
        "Basmati Rice Premium Extra Long Grain Export Quality Aged Two Years 25 kg Bag",
        "चाय पत्ती असम गोल्ड 1 किलो",
        "Toor Dal Unpolished Double Filtered Premium 5 kg Pouch",
        "Sunflower Refined Cooking Oil Jar 15 Litre Family Saver",
        "देसी घी शुद्ध गाय का 1 लीटर टिन",
        "Sugar Sulphurless Crystal 50 kg Sack",
        "Salt",
    };
    std::vector<ProductPtr> products;
    int index = 0;
    for (const char* name : names) {
        BillingProduct product;
        product.id = "p" + std::to_string(index++);
        product.name = name;
        // Every product carries the same eight-digit price and five-digit stock, so each line and
        // chip has to make room for wide figures whichever product is picked.
        product.purchasePrice = 12345678.5;
        product.godownStock = 99999;
        products.push_back(std::make_shared<const BillingProduct>(product));
    }
    return products;
}

// Exactly six suppliers, so a blank supplier search can show every one of them as a chip. Removing
// one would change the chip count the first test expects.
std::vector<BillingParty> shopSuppliers()
{
    return {{"s1", "Shree Balaji Wholesale Traders and General Commission Agents Pvt Ltd", "9845012345", "supplier"},
            {"s2", "गणेश ट्रेडिंग कंपनी होलसेल किराना", "", "supplier"},
            {"s3", "Asha Agencies", "", "supplier"},
            {"s4", "Mahalakshmi Oil Mills and Refinery Distributors", "", "supplier"},
            {"s5", "रवि एंटरप्राइजेज", "", "supplier"},
            {"s6", "Ravi", "", "supplier"}};
}

// The widget's rectangle in the coordinates of page, which must be one of its ancestors because
// mapTo requires it. Rectangles of widgets nested at different depths can then be compared with
// each other and with the window's width.
QRect inPage(const QWidget* widget, const QWidget* page)
{
    return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
}

} // namespace

TEST(PurchaseEntryLayoutTest, TheBodyFitsTheWindowAndEveryFieldKeepsItsWidth)
{
    using pelmar_test::kShopWindows;
    // The two windows are picked by position, so reordering kShopWindows changes which screens are
    // measured here.
    for (const auto& window : {kShopWindows[0], kShopWindows[2]}) {
        SCOPED_TRACE(window.name);
        const std::vector<ProductPtr> products = shopProducts();
        // Each window size gets a screen of its own, so no size starts from a layout settled for
        // another one. The fixed date keeps the date's text the same on whatever day the test
        // runs.
        PurchaseEntryScreen entry(products, shopSuppliers(), BillingDateTime::local(2026, 3, 5));
        entry.resize(window.width, window.height);
        entry.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&entry, pelmar_test::kHangLimitMs));
        for (std::size_t line = 0; line < 5; ++line) {
            // addItem() adds the product selected at that moment, so each selection has to come
            // first.
            entry.selectProduct(products[line]);
            entry.addItem();
        }
        ASSERT_EQ(entry.items().size(), 5u);
        // Blank searches offer the first six suppliers and products.
        entry.findChild<QLineEdit*>("purchaseSupplierField")->clear();
        entry.findChild<QLineEdit*>("purchaseProductField")->clear();
        // Both searches are blank before this single wait, so the supplier and product chips stand
        // open together in everything measured below, which is when the form is at its fullest.
        pelmar_test::settle();

        auto* scroll = entry.findChild<QScrollArea*>("purchaseEntryScroll");
        auto* body = entry.findChild<QWidget*>("purchaseEntryBody");
        ASSERT_NE(scroll, nullptr);
        ASSERT_NE(body, nullptr);
        // The scroll bar's visibility is settled by layout passes that may still be running, so
        // its absence is waited for and not read once.
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return !scroll->horizontalScrollBar()->isVisible(); }))
            << "the page scrolls sideways";
        const QRect bodyArea = inPage(body, &entry);
        EXPECT_GE(bodyArea.left(), 0);
        // QRect::right() is left plus width minus one, so in a window 1024 wide the last column
        // that still fits is 1023.
        EXPECT_LE(bodyArea.right(), entry.width() - 1);
        // On a wide window the body must stop growing at 1120; on one narrower than that, the two
        // bounds above are the tighter check.
        EXPECT_LE(bodyArea.width(), 1120);

        // The search goes through all descendants and finds fields that are not on show as well.
        // Those are passed over, since a hidden widget may never have been given its final size.
        for (QLineEdit* field : entry.findChildren<QLineEdit*>()) {
            if (!field->isVisible())
                continue;
            const std::string name = field->objectName().toStdString();
            EXPECT_GE(field->width(), kUsableFieldWidth) << name;
            EXPECT_GE(field->height(), field->minimumSizeHint().height()) << name;
            const QRect area = inPage(field, &entry);
            EXPECT_LE(area.right(), entry.width() - 1) << name;
        }
        // Both kinds of chip go into one list, so the checks and the count below cover products
        // and suppliers together.
        QList<QPushButton*> chips = entry.findChildren<QPushButton*>("purchaseProductChip");
        chips += entry.findChildren<QPushButton*>("purchaseSupplierChip");
        int shownChips = 0;
        auto* rateCaption = entry.findChild<QLabel*>("purchaseRateFieldLabel");
        ASSERT_NE(rateCaption, nullptr);
        for (QPushButton* chip : chips) {
            if (!chip->isVisible())
                continue;
            ++shownChips;
            EXPECT_GE(chip->height(), chip->minimumSizeHint().height()) << chip->text().toStdString();
            EXPECT_LE(inPage(chip, &entry).right(), entry.width() - 1) << chip->text().toStdString();
            // The rate caption must stay clear of the chips: when long names make them wrap onto
            // more rows, the form has to move down and not slide underneath.
            EXPECT_FALSE(inPage(chip, &entry).intersects(inPage(rateCaption, &entry))) << chip->text().toStdString();
        }
        // Six products and six suppliers make 12. The count also keeps the loop above from passing
        // merely because no chip was visible.
        EXPECT_EQ(shownChips, 12);
        for (const std::string& fault : pelmar_test::layoutFaults(&entry))
            ADD_FAILURE() << fault;
    }
}

// Tab brings every control of the form it reaches wholly into sight, the
// notes' field of several lines as well as the one-line fields, on the
// narrowest shop screen and in a wide, low window, with five lines entered.
TEST(PurchaseEntryLayoutTest, TabBringsEachControlWhollyIntoSight)
{
    for (const QSize size : {QSize(1024, 768), QSize(1366, 748)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        const std::vector<ProductPtr> products = shopProducts();
        PurchaseEntryScreen entry(products, shopSuppliers(), BillingDateTime::local(2026, 3, 5));
        entry.resize(size);
        entry.show();
        entry.activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // key presses below need this window active first.
        ASSERT_TRUE(pelmar_test::waitUntil([&entry] { return QApplication::activeWindow() == &entry; }));
        for (std::size_t line = 0; line < 5; ++line) {
            entry.selectProduct(products[line]);
            entry.addItem();
        }
        ASSERT_EQ(entry.items().size(), 5u);
        auto* supplier = entry.findChild<QLineEdit*>("purchaseSupplierField");
        auto* note = entry.findChild<QPlainTextEdit*>("purchaseNoteField");
        auto* scroll = entry.findChild<QScrollArea*>("purchaseEntryScroll");
        ASSERT_NE(supplier, nullptr);
        ASSERT_NE(note, nullptr);
        ASSERT_NE(scroll, nullptr);
        // Adding a line hands the keys back to the product search a moment later.
        pelmar_test::settle();
        // This comes after the wait, or the delayed return to the product search would take the
        // focus away again. The page is then scrolled back to its top, so that Tab itself has to
        // bring the lower controls into sight.
        supplier->setFocus(Qt::OtherFocusReason);
        scroll->verticalScrollBar()->setValue(0);
        // If the whole page fitted the window, every control would be in sight without scrolling
        // and the test would prove nothing.
        ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page scrolls";

        QWidget* viewport = scroll->viewport();
        bool reachedNote = false;
        // Tab goes round the window in a circle, so without a limit a notes field that is never
        // reached would keep the loop running for ever. Presses that land outside the page count
        // towards the 80 too.
        for (int press = 0; press < 80 && !reachedNote; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            // The app bar's buttons stand above the page.
            if (!scroll->widget()->isAncestorOf(focused))
                continue;
            // Measured against the viewport and not the page, so the position already includes the
            // current scrolling; a control cut off at either edge is not contained in the
            // viewport's rectangle.
            const QRect shown(focused->mapTo(viewport, QPoint(0, 0)), focused->size());
            EXPECT_TRUE(viewport->rect().contains(shown))
                << focused->objectName().toStdString() << " shows " << shown.top() << ".." << shown.bottom()
                << " of a viewport " << viewport->height() << " high, scrolled to "
                << scroll->verticalScrollBar()->value() << " of " << scroll->verticalScrollBar()->maximum();
            // Set only after the check above, so the notes field has been measured itself before
            // the loop ends.
            reachedNote = focused == note;
        }
        EXPECT_TRUE(reachedNote) << "Tab reaches the notes";
    }
}

// For looking at: the page of five lines with long and Devanagari names and
// eight-digit amounts, at the top and at its end.
TEST(PurchaseEntryLayoutTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    // A variable set to nothing counts as unset, so an ordinary run writes no pictures.
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SCREENSHOT_DIR to write screenshots";
    for (const QSize size : {QSize(1024, 768), QSize(1180, 720), QSize(1920, 1080)}) {
        const std::vector<ProductPtr> products = shopProducts();
        PurchaseEntryScreen entry(products, shopSuppliers(), BillingDateTime::local(2026, 3, 5));
        entry.resize(size);
        entry.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&entry, pelmar_test::kHangLimitMs));
        for (std::size_t line = 0; line < 5; ++line) {
            entry.selectProduct(products[line]);
            entry.addItem();
        }
        pelmar_test::settle();
        // Only the size is filled in here, and %3 stays open for "top" or "end", giving for
        // example /purchase_1024x768_top.png. Saving does not create the folder, so a missing one
        // fails the expectation below.
        const QString name = QStringLiteral("/purchase_%1x%2_%3.png").arg(size.width()).arg(size.height());
        EXPECT_TRUE(entry.grab().save(folder + name.arg("top")));
        auto* scroll = entry.findChild<QScrollArea*>("purchaseEntryScroll");
        ASSERT_NE(scroll, nullptr);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        pelmar_test::settle();
        EXPECT_TRUE(entry.grab().save(folder + name.arg("end")));
    }
}

} // namespace purchase_entry_layout_test
