/*
 * Drives the sales exchange dialog, and in the screenshot test the return and refund mode dialogs,
 * through key presses and button clicks. The show functions return once their dialog has closed,
 * so each test first registers a handler with whenShown, which acts on the dialog while the show
 * call is still running and has to end by closing it. What the handler reads goes into locals
 * captured by reference, and is compared after the call returns. The small helpers above the tests
 * build the products and find widgets by object name.
 */
#include "components/overlay_message.h"
#include "screens/billing_dashboard/returns/exchange_product_list.h"
#include "screens/billing_dashboard/returns/sales_exchange_dialog.h"
#include "screens/billing_dashboard/returns/sales_return_dialog.h"
#include "screens/billing_dashboard/returns/settlement_mode_dialogs.h"
#include "support/dialog_driver.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace sales_exchange_dialog_test {

using billing_returns::ExchangeSelectionDraft;
using billing_returns::showSalesExchangeDialog;
using pelmar_test::whenShown;

namespace {

// Returns the product behind a shared pointer to const, the form the dialog's product list takes,
// so a test cannot change a record after handing it over.
BillingRecordPtr<BillingProduct> product(std::string id, std::string name, double price, double counter)
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.salePrice = price;
    p.counterStock = counter;
    return std::make_shared<const BillingProduct>(p);
}

// The order is deliberately not alphabetical, so a test that finds Shirt in the last row shows
// that the dialog sorts by name. The low stock of 2 shirts gives the tests a limit to run into.
std::vector<BillingRecordPtr<BillingProduct>> catalogue()
{
    return {product("shirt", "Shirt", 300, 2), product("cap", "Cap", 100, 10), product("belt", "Belt", 250, 4)};
}

// A missing field is recorded as a failure but null is still returned, so a caller has to check
// the result before using it where the test should survive.
QLineEdit* field(QWidget* dialog, const char* name)
{
    auto* found = dialog->findChild<QLineEdit*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A missing label reads as an empty string, so the later comparison fails instead of the test
// crashing on a null pointer.
QString text(QWidget* dialog, const char* name)
{
    auto* label = dialog->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

// Picks the button by its place among the children sharing the name, so index 1 is the second
// line's button in a list of items. The ASSERT leaves this helper only: the calling test goes on
// after a failed click.
void click(QWidget* parent, const char* name, int index = 0)
{
    const QList<QAbstractButton*> buttons = parent->findChildren<QAbstractButton*>(name);
    ASSERT_GT(buttons.size(), index) << name;
    buttons[index]->click();
}

} // namespace

TEST(SalesExchangeDialogTest, KeyboardPicksAddsAndTotals)
{
    QWidget parent;
    parent.show();
    std::vector<QString> seen;
    whenShown("salesExchangeDialog", [&](QWidget* dialog) {
        // The ASSERT below ends just this handler, not the test. The dialog would then stay open,
        // as nothing further in the handler closes it.
        QLineEdit* search = field(dialog, "salesExchangeSearchField");
        QLineEdit* qty = field(dialog, "salesExchangeQtyField");
        auto* list = dialog->findChild<ExchangeProductList*>("salesExchangeProductList");
        ASSERT_TRUE(search && qty && list);
        // Belt, Cap, Shirt by name; Up from the first row wraps to Shirt.
        EXPECT_EQ(list->rowCount(), 3u);
        QTest::keyClick(search, Qt::Key_Up);
        QTest::keyClick(search, Qt::Key_Return);
        seen.push_back(text(dialog, "salesExchangeSelectionLabel"));
        // Three shirts are more than the counter holds.
        qty->setText("3");
        QTest::keyClick(qty, Qt::Key_Return);
        seen.push_back(currentOverlayMessage());
        // A fraction is not rounded to 2 or 3 and gives no sale of 2.5 either: the total read next
        // is Rs 300.00, which is one shirt.
        qty->setText("2.5");
        QTest::keyClick(qty, Qt::Key_Return);
        seen.push_back(text(dialog, "salesExchangeTotalLabel"));

        // Escape first clears the search, then (with nothing left) closes;
        // here a product is found again and added with Add.
        search->setText("cap");
        EXPECT_EQ(list->rowCount(), 1u);
        QTest::keyClick(search, Qt::Key_Escape);
        EXPECT_TRUE(search->text().isEmpty());
        EXPECT_TRUE(dialog->isVisible());
        search->setText("cap");
        // The first Add picks the only row, the second adds one.
        click(dialog, "salesExchangeAddButton");
        click(dialog, "salesExchangeAddButton");
        // Index 1 is the cap line, which goes from 1 to 3. Index 0 is the shirt line, which goes
        // from 1 to 2, and its second click is refused because the counter holds 2.
        click(dialog, "exchangeIncreaseButton", 1);
        click(dialog, "exchangeIncreaseButton", 1);
        click(dialog, "exchangeIncreaseButton", 0);
        click(dialog, "exchangeIncreaseButton", 0);
        seen.push_back(currentOverlayMessage());
        // Two shirts at 300 and three caps at 100 make 900, which shows that the refused click
        // left the shirt line at 2.
        seen.push_back(text(dialog, "salesExchangeTotalLabel"));
        dialog->findChild<QPlainTextEdit*>("salesExchangeNoteField")->setPlainText(" blue cap ");
        click(dialog, "salesExchangeSaveButton");
    });
    // Runs the handler above before it returns. A draft comes back because the handler ended with
    // Save; the note in it has lost its outer spaces.
    const std::optional<ExchangeSelectionDraft> draft = showSalesExchangeDialog(&parent, catalogue());
    ASSERT_TRUE(draft);
    EXPECT_EQ(seen, (std::vector<QString>{"Shirt | Stock 2", "Shirt has only 2 stock available.", "Rs 300.00",
                                          "Shirt has only 2 stock available.", "Rs 900.00"}));
    ASSERT_EQ(draft->lines.size(), 2u);
    EXPECT_EQ(draft->lines[1].productId(), "cap");
    EXPECT_EQ(draft->lines[1].quantity(), 3);
    EXPECT_DOUBLE_EQ(draft->total, 900);
    EXPECT_EQ(draft->note, "blue cap");
}

// Save on an empty selection leaves the dialog open with a message. The search field is empty as
// well, so one Escape is enough to close it, and the call returns no draft.
TEST(SalesExchangeDialogTest, EmptySaveRefusedAndEscapeCloses)
{
    QWidget parent;
    parent.show();
    QString message;
    whenShown("salesExchangeDialog", [&](QWidget* dialog) {
        click(dialog, "salesExchangeSaveButton");
        message = currentOverlayMessage();
        QTest::keyClick(field(dialog, "salesExchangeSearchField"), Qt::Key_Escape);
    });
    EXPECT_FALSE(showSalesExchangeDialog(&parent, catalogue()));
    EXPECT_EQ(message, "Add at least one exchange item.");
}

TEST(SalesExchangeDialogTest, ArrowKeysKeepTheHighlightedRowInView)
{
    std::vector<BillingRecordPtr<BillingProduct>> many;
    for (int i = 0; i < 30; ++i) {
        // Padding to two digits makes the order by name the same as the order by number. Without
        // it "Item 10" would sort before "Item 2", and row 20 would not be item 20.
        const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        many.push_back(product(("p" + number).toStdString(), ("Item " + number).toStdString(), 10, 5));
    }
    QWidget parent;
    parent.show();
    std::vector<std::tuple<int, int, int>> seen;
    whenShown("salesExchangeDialog", [&](QWidget* dialog) {
        QLineEdit* search = field(dialog, "salesExchangeSearchField");
        auto* list = dialog->findChild<ExchangeProductList*>("salesExchangeProductList");
        ASSERT_TRUE(search && list);
        // A row's place in the viewport is its offset in the list less the scroll position. It
        // counts as shown when both its edges are inside, so a half-visible row does not pass.
        const auto rowShown = [&](int row) {
            const int top = row * ExchangeProductList::kRowHeight - list->verticalScrollBar()->value();
            return top >= 0 && top + ExchangeProductList::kRowHeight <= list->viewport()->height();
        };
        // The list scrolls over a short animation: wait for the row.
        const auto press = [&](Qt::Key key, int times, int row) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(search, key);
            return pelmar_test::waitUntil([&] { return rowShown(row); });
        };
        // The highlight starts on row 0, so 20 presses reach row 20. From there 20 presses of Up
        // lead back to row 0 and the 21st wraps to row 29; one Down then wraps to row 0 again.
        const bool twentiethShown = press(Qt::Key_Down, 20, 20);
        seen.emplace_back(20, twentiethShown, list->verticalScrollBar()->value() > 0);
        // Up from the first row wraps to the last.
        const bool lastShown = press(Qt::Key_Up, 21, 29);
        // The last value is a plain 1 because there is no scroll check for this step. The booleans
        // are stored as ints so that one comparison at the end covers all three steps.
        seen.emplace_back(29, lastShown, 1);
        const bool firstShown = press(Qt::Key_Down, 1, 0);
        seen.emplace_back(0, firstShown, list->verticalScrollBar()->value() == 0);
        QTest::keyClick(search, Qt::Key_Escape);
    });
    EXPECT_FALSE(showSalesExchangeDialog(&parent, many));
    EXPECT_EQ(seen, (std::vector<std::tuple<int, int, int>>{{20, 1, 1}, {29, 1, 1}, {0, 1, 1}}));
}

TEST(SalesExchangeDialogTest, LongNamesStayWithinTheirLines)
{
    const std::string longName = "Extra large cotton bedsheet with two pillow covers, floral print, king size, "
                                 "blue, washed twice and ironed, in a gift box with a ribbon and a card";
    QWidget parent;
    parent.show();
    std::vector<int> lines;
    QString selection;
    whenShown("salesExchangeDialog", [&](QWidget* dialog) {
        QLineEdit* search = field(dialog, "salesExchangeSearchField");
        search->setText("bedsheet");
        QTest::keyClick(search, Qt::Key_Return);
        auto* selected = dialog->findChild<QLabel*>("salesExchangeSelectionLabel");
        pelmar_test::settle();
        selection = selected->text();
        // Whole-number division of the label's height by its line spacing gives the lines it has
        // room for. It is read after settle, since the label's height is known only once the
        // layout has run.
        lines.push_back(selected->height() / selected->fontMetrics().lineSpacing());
        // Return in the quantity field adds the chosen product without a quantity being typed,
        // which creates the item row whose name is measured next.
        QTest::keyClick(field(dialog, "salesExchangeQtyField"), Qt::Key_Return);
        pelmar_test::settle();
        auto* name = dialog->findChild<QLabel*>("exchangeItemName");
        ASSERT_NE(name, nullptr);
        lines.push_back(name->height() / name->fontMetrics().lineSpacing());
        click(dialog, "salesExchangeSaveButton");
    });
    const std::optional<ExchangeSelectionDraft> draft =
        showSalesExchangeDialog(&parent, {product("sheet", longName, 900, 3)});
    ASSERT_TRUE(draft);
    // The label's text still holds the whole name and the stock, so the limit of two lines is kept
    // by how the label is shown and not by cutting its text.
    EXPECT_EQ(selection.toStdString(), longName + " | Stock 3");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LE(lines[0], 2);
    EXPECT_EQ(lines[1], 1);
}

TEST(SalesExchangeDialogTest, Screenshots)
{
    // Writes pictures for people to look at, so it is skipped unless the variable names a folder.
    // The folder is made if it is not there.
    const QByteArray folder = qgetenv("PELMAR_RETURNS_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_RETURNS_SCREENSHOTS to write screenshots";
    QDir().mkpath(QString::fromUtf8(folder));
    const auto save = [&](QWidget* dialog, const QString& name) {
        // Fits the dialog to its contents, then lets events run for 50 ms so that the new size is
        // laid out and painted before the grab.
        dialog->adjustSize();
        QTest::qWait(50);
        EXPECT_TRUE(dialog->grab().save(QString::fromUtf8(folder) + "/" + name + ".png"));
    };
    QWidget parent;
    parent.resize(1280, 800);
    parent.show();

    // The figures agree with the lines added below: 2 shirts at 300 and 4 caps at 100 are 1000,
    // and 100 off leaves 900.
    BillingBill bill;
    bill.id = "b";
    bill.billNumber = 7;
    bill.subtotal = 1000;
    bill.discountAmount = 100;
    bill.total = 900;
    for (const auto& [id, name, quantity, rate] : std::vector<std::tuple<std::string, std::string, double, double>>{
             {"shirt", "Cotton Shirt Blue XL", 2, 300}, {"cap", "Cap", 4, 100}}) {
        BillingBillItem item;
        item.productId = id;
        item.productName = name;
        item.quantity = quantity;
        item.rate = rate;
        bill.items.push_back(item);
    }
    whenShown("salesReturnDialog", [&](QWidget* dialog) {
        dialog->findChildren<QAbstractButton*>("salesReturnIncreaseButton")[0]->click();
        save(dialog, "sales_return_dialog");
        // Closing ends the show call that is running, so the next handler can be registered and
        // its dialog opened.
        dialog->close();
    });
    billing_returns::showSalesReturnDialog(&parent, bill, bill.items, {});
    whenShown("salesReturnRefundModeDialog", [&](QWidget* dialog) {
        save(dialog, "refund_mode_dialog");
        dialog->close();
    });
    // 270 is one 300 shirt less its share of the bill's discount: 300 of 1000 carries 30 of the
    // 100.
    billing_returns::showSalesReturnRefundModeDialog(&parent, 270, true);
    whenShown("salesExchangeDialog", [&](QWidget* dialog) {
        QLineEdit* search = field(dialog, "salesExchangeSearchField");
        QTest::keyClick(search, Qt::Key_Return);
        QTest::keyClick(field(dialog, "salesExchangeQtyField"), Qt::Key_Return);
        // One product has been added by now. The search text then narrows the list, so that the
        // picture shows a filtered list and a chosen item together.
        search->setText("s");
        QTest::keyClick(search, Qt::Key_Down);
        save(dialog, "sales_exchange_dialog");
        dialog->close();
    });
    showSalesExchangeDialog(&parent, catalogue());
}

} // namespace sales_exchange_dialog_test
