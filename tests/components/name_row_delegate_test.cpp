// Rows of a name over a line of detail keep both, in any script and at any
// width: the name ends in an ellipsis, the detail wraps and the row grows.

#include "components/name_row_delegate.h"
#include "support/list_rows.h"
#include "support/shop_texts.h"
#include "support/wait_until.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace name_row_delegate_test {

using namespace pelmar_test;

namespace {

// The rows are added once and the list is only resized between the two passes, so the second pass
// shows that a new width alone lays them out again.
TEST(NameRowDelegate, RowsKeepTheirNameAndWholeDetailAsTheListNarrows)
{
    // The order matters below: index 0 is the overlong name, index 1 the Devanagari row, index 2 a
    // name without detail.
    const std::vector<ListRow> rows = {
        {repeatedTo(QStringLiteral("Premium Basmati Rice "), 5000), QStringLiteral("Grocery | kg | Counter 1234567")},
        {devanagariRun(200), repeatedWords(QStringLiteral("\u0915\u093F\u0930\u093E\u0928\u093E \u0938\u093E\u092E\u093E\u0928"), 60)},
        {QStringLiteral("Tea"), QString()},
    };
    QListWidget list;
    NameRowDelegate::install(&list);
    for (const ListRow& row : rows)
        NameRowDelegate::addRow(&list, row.name, row.detail);
    list.item(0)->setData(NameRowDelegate::TagRole, QStringLiteral("Scan"));
    list.resize(600, 500);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, pelmar_test::kHangLimitMs));

    for (const std::string& fault : listRowFaults(list, rows))
        ADD_FAILURE() << "600 wide: " << fault;
    // Kept as the baseline, since the next resize changes this row's height.
    const int wideHeight = list.visualRect(list.model()->index(1, 0)).height();

    list.resize(260, 500);
    for (const std::string& fault : listRowFaults(list, rows))
        ADD_FAILURE() << "260 wide: " << fault;
    EXPECT_GT(list.visualRect(list.model()->index(1, 0)).height(), wideHeight)
        << "the Devanagari detail takes more lines in a narrower list";
    // static_cast checks nothing at run time; it relies on install() having made a NameRowDelegate
    // the list's delegate.
    const NameRowDelegate::Lines tagged =
        static_cast<NameRowDelegate*>(list.itemDelegate())->shownLines(list, list.model()->index(0, 0));
    // 0x2026 is the single ellipsis character, so three full stops would fail.
    EXPECT_TRUE(tagged.name.endsWith(QChar(0x2026)));
    EXPECT_TRUE(tagged.cut);
}

} // namespace

} // namespace name_row_delegate_test
