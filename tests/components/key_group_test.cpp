#include "components/key_group.h"
#include "support/hang_limit.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace key_group_test {

namespace {

// A search field over two rows of a row tile and its button, as the bills
// and party lists have them.
struct SearchOverGrid
{
    QWidget window;
    QLineEdit* search = nullptr;
    QList<QWidget*> items;
    KeyGroup* group = nullptr;

    SearchOverGrid()
    {
        auto* column = new QVBoxLayout(&window);
        search = new QLineEdit(&window);
        column->addWidget(search);
        auto* grid = new QGridLayout;
        for (int row = 0; row < 2; ++row) {
            for (int place = 0; place < 2; ++place) {
                auto* item = new QPushButton(QStringLiteral("Row %1 item %2").arg(row).arg(place), &window);
                grid->addWidget(item, row, place);
                items.append(item);
            }
        }
        column->addLayout(grid);
        group = new KeyGroup(&window, KeyGroup::Arrows::Grid);
        group->setItems(items);
        group->setEntryField(search);
        window.resize(480, 240);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, pelmar_test::kHangLimitMs));
    }
};

} // namespace

TEST(KeyGroupTest, UpFromTheTopRowOfAGridGoesBackToItsSearchField)
{
    SearchOverGrid screen;
    screen.search->setFocus();
    QTest::keyClick(screen.search, Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), screen.items[0]);
    QTest::keyClick(screen.items[0], Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), screen.items[1]);
    // Down goes to the row below, Up back to the top row, and Up once more
    // to the field.
    QTest::keyClick(screen.items[1], Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), screen.items[3]);
    QTest::keyClick(screen.items[3], Qt::Key_Up);
    ASSERT_EQ(QApplication::focusWidget(), screen.items[1]);
    QTest::keyClick(screen.items[1], Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), screen.search);
    // Tab still stops at the group once: on the item last used.
    QTest::keyClick(screen.search, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), screen.items[1]);
}

} // namespace key_group_test
