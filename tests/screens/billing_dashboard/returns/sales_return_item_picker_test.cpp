/*
 * Shows one return line in a narrow picker and checks that a long name and large figures keep to
 * their lines, and that its buttons report the wanted quantity to the callback.
 */
#include "screens/billing_dashboard/returns/sales_return_item_picker.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace sales_return_item_picker_test {

namespace {

int shownLines(const QLabel* label)
{
    return label->height() / label->fontMetrics().lineSpacing();
}

} // namespace

TEST(SalesReturnItemPickerTest, LongNamesAndFiguresKeepTheirLineLimits)
{
    BillingBillItem line;
    line.productId = "p1";
    line.productName = "Extra large cotton bedsheet with two pillow covers, floral print, king size, blue";
    line.quantity = 123456.75;
    line.rate = 10;
    std::vector<double> chosen;
    SalesReturnItemPicker picker(line, [&](double quantity) { chosen.push_back(quantity); });
    picker.setState(23456.25, 100000.5, 3);
    // A height for the width of 0 or less means the layout offers none, so 400 is used instead.
    picker.resize(180, picker.heightForWidth(180) > 0 ? picker.heightForWidth(180) : 400);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker, pelmar_test::kHangLimitMs));

    auto* name = picker.findChild<QLabel*>("salesReturnItemName");
    auto* figures = picker.findChild<QLabel*>("salesReturnItemFigures");
    ASSERT_TRUE(name && figures);
    // The whole name stays the label's text; one line of it shows.
    EXPECT_EQ(name->text().toStdString(), line.productName);
    EXPECT_EQ(shownLines(name), 1);
    EXPECT_LE(shownLines(figures), 2);
    EXPECT_EQ(figures->text(), "Sold 123456.75 | Returned 23456.25 | Available 100000.50");

    picker.findChild<QPushButton*>("salesReturnAllButton")->click();
    picker.findChild<QPushButton*>("salesReturnDecreaseButton")->click();
    // The picker reports a quantity but keeps the 3 it was given until setState is called again.
    // That is why the decrease after "all" reports 2 and not 99999.5.
    EXPECT_EQ(chosen, (std::vector<double>{100000.5, 2}));
}

} // namespace sales_return_item_picker_test
