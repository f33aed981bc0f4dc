// A wheel turn over a scrolling page scrolls it, past dropdowns, spin boxes
// and sliders the user has not focused.

#include "components/scroll_wheel_guard.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace scroll_wheel_guard_test {

namespace {

// Turns the wheel one notch down over the middle of `widget`.
void wheelDown(QWidget* widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // An angle of -120 is one notch of a common wheel turned towards the user; there is no pixel
    // delta, as with a plain mouse.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent returns after the event has been handled, so callers can read values and scroll
    // positions straight away.
    QApplication::sendEvent(widget, &event);
}

struct Page
{
    // Lives in the struct and owns the widgets below through Qt's parent chain, so the bare
    // pointers are good for as long as the Page is.
    QWidget window;
    QScrollArea* area;
    QComboBox* combo;
    QSpinBox* spin;
    QSlider* slider;

    Page()
    {
        auto* column = new QVBoxLayout(&window);
        area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        column->addWidget(area);
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        combo = new QComboBox(content);
        combo->addItems({"Enter / CR", "Tab", "No suffix"});
        spin = new QSpinBox(content);
        // In the middle of the range, as is the slider: at the lowest value a notch down would
        // change nothing, and a test could not tell a guarded control from one at its end.
        spin->setValue(5);
        slider = new QSlider(Qt::Horizontal, content);
        slider->setRange(0, 10);
        slider->setValue(5);
        rows->addWidget(combo);
        rows->addWidget(spin);
        rows->addWidget(slider);
        // Makes the page far taller than the window of 300, so the scroll bar has room to move.
        rows->addSpacing(2000);
        // Takes ownership of the content, which was made without a parent. QScrollArea wants the
        // content's layout in place before this call.
        area->setWidget(content);
        window.resize(300, 300);
        window.show();
    }
};

TEST(ScrollWheelGuard, AWheelOverAnUnfocusedControlScrollsThePageAFocusedOneTakesIt)
{
    // Each test here calls this, so it can run several times on one application object.
    installScrollWheelGuard();
    struct Case
    {
        const char* name;
        std::function<QWidget*(Page&)> control;
        std::function<int(Page&)> value;
        // A closed dropdown keeps its choice even when focused.
        bool takesWheelWhenFocused;
    };
    const Case cases[] = {
        {"dropdown", [](Page& p) { return p.combo; }, [](Page& p) { return p.combo->currentIndex(); }, false},
        {"spin box", [](Page& p) { return p.spin; }, [](Page& p) { return p.spin->value(); }, true},
        {"slider", [](Page& p) { return p.slider; }, [](Page& p) { return p.slider->value(); }, true},
    };
    for (const Case& c : cases) {
        // A new page for each case starts unscrolled and with its values as set, so nothing
        // carries over from the control before.
        Page page;
        // A widget has the keyboard focus only in an active window, so the focus checks below
        // would fail in one that is merely shown.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page.window, pelmar_test::kHangLimitMs)) << c.name;
        QWidget* control = c.control(page);
        // WheelFocus is StrongFocus with one more bit for the wheel. Masking with it leaves
        // exactly StrongFocus only when that bit is off, so Tab and click still give focus and the
        // wheel does not.
        EXPECT_EQ(control->focusPolicy() & Qt::WheelFocus, Qt::StrongFocus) << c.name << ": no focus from the wheel";
        const int before = c.value(page);
        wheelDown(control);
        EXPECT_EQ(c.value(page), before) << c.name << ": unfocused, its value stays";
        // Kept as the mark for the second turn, which must either leave the page here or move it
        // further.
        const int scrolled = page.area->verticalScrollBar()->value();
        EXPECT_GT(scrolled, 0) << c.name << ": the page scrolled instead";
        EXPECT_FALSE(control->hasFocus()) << c.name;

        control->setFocus();
        ASSERT_TRUE(control->hasFocus()) << c.name;
        wheelDown(control);
        // The turn must have one effect and not both: either the value changes and the page stays,
        // or the page moves and the value stays.
        if (c.takesWheelWhenFocused) {
            EXPECT_NE(c.value(page), before) << c.name << ": focused, it takes the wheel";
            EXPECT_EQ(page.area->verticalScrollBar()->value(), scrolled) << c.name << ": and the page stays";
        } else {
            EXPECT_EQ(c.value(page), before) << c.name << ": focused, it still keeps its value";
            EXPECT_GT(page.area->verticalScrollBar()->value(), scrolled) << c.name << ": and the page scrolls on";
        }
    }
}

TEST(ScrollWheelGuard, AFocusedDropdownStillChangesByItsKeysAndItsOpenList)
{
    installScrollWheelGuard();
    Page page;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page.window, pelmar_test::kHangLimitMs));
    page.combo->setFocus(Qt::MouseFocusReason);
    // The guard is about the wheel alone: the arrow keys still step the closed dropdown from 0 to
    // 1 and back.
    QTest::keyClick(page.combo, Qt::Key_Down);
    EXPECT_EQ(page.combo->currentIndex(), 1);
    QTest::keyClick(page.combo, Qt::Key_Up);
    EXPECT_EQ(page.combo->currentIndex(), 0);

    // The open list is a window of its own: the wheel moves through it.
    page.combo->showPopup();
    QWidget* list = page.combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window(), pelmar_test::kHangLimitMs));
    // Read once the list is open, so that any scrolling by the steps above is not blamed on the
    // wheel.
    const int scrolled = page.area->verticalScrollBar()->value();
    // Sent to the list's top-level window, which is not a child area of the page though the
    // dropdown that opened it is inside one.
    wheelDown(list->window());
    EXPECT_EQ(page.area->verticalScrollBar()->value(), scrolled) << "the page underneath stays";
    page.combo->hidePopup();
}

TEST(ScrollWheelGuard, ControlsOutsideAScrollingPageAndScrollBarsKeepTheWheel)
{
    installScrollWheelGuard();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* combo = new QComboBox(&window);
    combo->addItems({"One", "Two"});
    column->addWidget(combo);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, pelmar_test::kHangLimitMs));
    // The first item added becomes the current one, so the index goes from 0 to 1.
    wheelDown(combo);
    EXPECT_EQ(combo->currentIndex(), 1) << "no page to scroll: the list turns as it always did";

    Page page;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window, pelmar_test::kHangLimitMs));
    // A scroll bar shares its base class QAbstractSlider with the guarded slider, so it must be
    // told apart and left to take the wheel itself, without focus.
    wheelDown(page.area->verticalScrollBar());
    EXPECT_GT(page.area->verticalScrollBar()->value(), 0);
}

} // namespace

} // namespace scroll_wheel_guard_test
