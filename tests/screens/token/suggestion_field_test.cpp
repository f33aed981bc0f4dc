// The product name field's suggestions hold what shops type: a long name
// ends in an ellipsis inside its row, a Devanagari name keeps its height, and
// the list is as tall as the rows it shows.

#include "screens/token/suggestion_field.h"
#include "screens/token/token_page_kit.h"
#include "support/list_rows.h"
#include "support/shop_texts.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "services/preferences/preference_store.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace suggestion_field_test {

using namespace pelmar_test;

namespace {

TEST(SuggestionField, RowsOfLongAndDevanagariNamesShowInAListAsTallAsThey)
{
    TempDir dir;
    PreferenceStore::setInstancePath(dir.file("prefs.json").string());
    const QStringList names = {repeatedTo(QStringLiteral("Masala Dosa with Extra Butter "), 5000), QStringLiteral("Tea"),
                               devanagariRun(200)};
    QWidget page;
    token_page_kit::followAppearance(&page);
    auto* column = new QVBoxLayout(&page);
    auto* field = new SuggestionField(QStringLiteral("Product Name"), [&](const QString&) { return names; }, &page);
    column->addWidget(field);
    column->addStretch(1);
    page.resize(480, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, pelmar_test::kHangLimitMs));

    QTest::keyClicks(field->lineEdit(), "a");
    QListWidget* list = field->suggestionList();
    ASSERT_TRUE(list->isVisible());
    std::vector<ListRow> rows;
    for (const QString& name : names)
        rows.push_back({name, QString()});
    for (const std::string& fault : listRowFaults(*list, rows))
        ADD_FAILURE() << fault;
    const QModelIndex last = list->model()->index(list->count() - 1, 0);
    EXPECT_LE(list->visualRect(last).bottom(), list->viewport()->height() - 1)
        << "three suggestions show without scrolling";
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
}

// A cashier without a mouse: Tab reaches the list, Down moves to the
// Devanagari name, Enter (or Space) picks it as a click does, once, and the
// keyboard is back in the name field.
TEST(SuggestionField, TabDownAndEnterOrSpacePickASuggestionAsAClickDoes)
{
    TempDir dir;
    PreferenceStore::setInstancePath(dir.file("prefs.json").string());
    const QStringList names = {QStringLiteral("Tea"), devanagariRun(40), QStringLiteral("Coffee")};
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* field = new SuggestionField(QStringLiteral("Product Name"), [&](const QString&) { return names; }, &page);
        auto* next = new QLineEdit(&page);
        column->addWidget(field);
        column->addWidget(next);
        page.resize(480, 400);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page, pelmar_test::kHangLimitMs));
        QStringList picked;
        QObject::connect(field, &SuggestionField::picked, [&](const QString& name) { picked << name; });

        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), "a");
        QListWidget* list = field->suggestionList();
        ASSERT_TRUE(list->isVisible());
        QTest::keyClick(field->lineEdit(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), list) << "Tab reaches the suggestions";
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, key);
        EXPECT_EQ(picked, QStringList{names[1]});
        EXPECT_EQ(field->text(), names[1]);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), field->lineEdit());
    }
}

} // namespace

} // namespace suggestion_field_test
