// Tab that wraps round a dialog from its buttons below to the first control
// of its scrolling body brings that control into sight; Tab and Shift+Tab
// bring a field of several lines into sight whole, not its first line alone.

#include "support/wait_until.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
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

TEST(TabWrapSightTest, TabAndShiftTabShowAFieldOfSeveralLinesWhole)
{
    struct Case
    {
        const char* name;
        // Where the key is pressed: the field above the notes, or the
        // button below the body scrolled to its top.
        bool fromButton;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Tab from the field above", false, Qt::NoModifier},
        {"Shift+Tab from the button below", true, Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        dialog.resize(360, 300);
        auto* column = new QVBoxLayout(&dialog);
        auto* scroll = new QScrollArea(&dialog);
        scroll->setWidgetResizable(true);
        auto* body = new QWidget;
        auto* fields = new QVBoxLayout(body);
        QLineEdit* above = nullptr;
        for (int i = 0; i < 12; ++i)
            fields->addWidget(above = new QLineEdit(body));
        auto* notes = new QPlainTextEdit(body);
        notes->setTabChangesFocus(true);
        notes->setFixedHeight(64);
        fields->addWidget(notes);
        scroll->setWidget(body);
        column->addWidget(scroll, 1);
        auto* save = new QPushButton(QStringLiteral("Save"), &dialog);
        column->addWidget(save);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, pelmar_test::kHangLimitMs));
        QScrollBar* bar = scroll->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);

        QWidget* from = c.fromButton ? static_cast<QWidget*>(save) : above;
        from->setFocus(Qt::TabFocusReason);
        if (c.fromButton)
            bar->setValue(0);
        QTest::keyClick(from, Qt::Key_Tab, c.modifiers);
        ASSERT_TRUE(notes->hasFocus());
        const QRect shown(notes->mapTo(scroll->viewport(), QPoint(0, 0)), notes->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
            << "the notes show " << shown.top() << ".." << shown.bottom() << " of " << scroll->viewport()->height();
    }
}

} // namespace tab_wrap_sight_test
