// Tab that wraps round a dialog from its buttons below to the first control
// of its scrolling body brings that control into sight; Tab and Shift+Tab
// bring a field of several lines into sight whole, not its first line alone;
// a scroll area round every control of its window is never a stop of its own.

#include "support/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tab_wrap_sight_test {

namespace {

// A dialog as the program's forms are: a scrolling body of fields above a
// Save button.
struct ScrolledForm
{
    ScrolledForm()
    {
        dialog.resize(360, 300);
        auto* column = new QVBoxLayout(&dialog);
        scroll = new QScrollArea(&dialog);
        scroll->setWidgetResizable(true);
        body = new QWidget;
        fields = new QVBoxLayout(body);
        column->addWidget(scroll, 1);
        save = new QPushButton(QStringLiteral("Save"), &dialog);
        column->addWidget(save);
    }

    // Shown once its fields are in, its body taller than the dialog.
    void show()
    {
        scroll->setWidget(body);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, pelmar_test::kHangLimitMs));
        ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    }

    // Where `field` stands in the body's visible part.
    QRect placeOf(QWidget* field) const { return {field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size()}; }
    bool whollyInSight(QWidget* field) const { return scroll->viewport()->rect().contains(placeOf(field)); }

    QDialog dialog;
    QScrollArea* scroll = nullptr;
    QWidget* body = nullptr;
    QVBoxLayout* fields = nullptr;
    QPushButton* save = nullptr;
};

} // namespace

TEST(TabWrapSightTest, TabFromTheLastButtonShowsTheFirstFieldOfTheScrolledBody)
{
    ScrolledForm form;
    auto* first = new QLineEdit(form.body);
    first->setObjectName("firstField");
    form.fields->addWidget(first);
    for (int i = 0; i < 20; ++i)
        form.fields->addWidget(new QLineEdit(form.body));
    ASSERT_NO_FATAL_FAILURE(form.show());

    form.scroll->verticalScrollBar()->setValue(form.scroll->verticalScrollBar()->maximum());
    form.save->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.save, Qt::Key_Tab);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_TRUE(form.whollyInSight(first)) << "the focused field stays scrolled out of sight";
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
        ScrolledForm form;
        QLineEdit* above = nullptr;
        for (int i = 0; i < 12; ++i)
            form.fields->addWidget(above = new QLineEdit(form.body));
        auto* notes = new QPlainTextEdit(form.body);
        notes->setTabChangesFocus(true);
        notes->setFixedHeight(64);
        form.fields->addWidget(notes);
        ASSERT_NO_FATAL_FAILURE(form.show());

        QWidget* from = c.fromButton ? static_cast<QWidget*>(form.save) : above;
        from->setFocus(Qt::TabFocusReason);
        if (c.fromButton)
            form.scroll->verticalScrollBar()->setValue(0);
        QTest::keyClick(from, Qt::Key_Tab, c.modifiers);
        ASSERT_TRUE(notes->hasFocus());
        const QRect shown = form.placeOf(notes);
        EXPECT_TRUE(form.whollyInSight(notes))
            << "the notes show " << shown.top() << ".." << shown.bottom() << " of " << form.scroll->viewport()->height();
    }
}

// A window that is one scroll area round its buttons, as the mode chooser
// is: Tab past the last button and Shift+Tab past the first go round to the
// other end, never to the area, whose outline round the whole page says
// nothing.
TEST(TabWrapSightTest, AnAreaRoundEveryControlOfItsWindowPassesTabRoundItsControls)
{
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> road;
    };
    const Case cases[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, {"second", "first", "second", "first"}},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, {"second", "first", "second", "first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 200);
        auto* column = new QVBoxLayout(&window);
        auto* scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        column->addWidget(scroll);
        auto* body = new QWidget;
        auto* buttons = new QVBoxLayout(body);
        auto* first = new QPushButton(QStringLiteral("Token Mode"), body);
        first->setObjectName("first");
        auto* second = new QPushButton(QStringLiteral("Billing Mode"), body);
        second->setObjectName("second");
        buttons->addWidget(first);
        buttons->addWidget(second);
        scroll->setWidget(body);
        // The window opens with the keys on its first button.
        first->setFocus();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, pelmar_test::kHangLimitMs));
        ASSERT_TRUE(first->hasFocus());
        std::vector<std::string> road;
        for (std::size_t i = 0; i < c.road.size(); ++i) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            QTest::keyClick(at, c.key, c.modifiers);
            at = QApplication::focusWidget();
            road.push_back(at == scroll ? "the area" : at ? at->objectName().toStdString() : "nothing");
        }
        EXPECT_EQ(road, c.road);
    }
}

} // namespace tab_wrap_sight_test
