// Tab that wraps round a dialog from its buttons below to the first control
// of its scrolling body brings that control into sight.

#include "support/wait_until.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tab_wrap_sight_test {

TEST(TabWrapSightTest, TabFromTheLastButtonShowsTheFirstFieldOfTheScrolledBody)
{
    QDialog dialog;
    dialog.resize(360, 300);
    auto* column = new QVBoxLayout(&dialog);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* fields = new QVBoxLayout(body);
    auto* first = new QLineEdit(body);
    first->setObjectName("firstField");
    fields->addWidget(first);
    for (int i = 0; i < 20; ++i)
        fields->addWidget(new QLineEdit(body));
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    auto* save = new QPushButton(QStringLiteral("Save"), &dialog);
    column->addWidget(save);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, pelmar_test::kHangLimitMs));
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    bar->setValue(bar->maximum());
    save->setFocus(Qt::TabFocusReason);
    QTest::keyClick(save, Qt::Key_Tab);
    ASSERT_TRUE(first->hasFocus());
    const QRect shown(first->mapTo(scroll->viewport(), QPoint(0, 0)), first->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << "the focused field stays scrolled out of sight";
}

} // namespace tab_wrap_sight_test
