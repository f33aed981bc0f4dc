// The program's keys: Enter presses the focused button on a page as in a
// dialog, and a key held from before a dialog opened, or from before the
// focus moved, does nothing in it.

#include "components/key_rules.h"
#include "components/tap_target.h"
#include "support/held_key.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace key_rules_test {

namespace {

// A key held down: the repeats the keyboard sends while it stays down.
void repeatKey(QWidget* widget, Qt::Key key, int repeats)
{
    for (int i = 0; i < repeats; ++i) {
        QTest::simulateEvent(widget, false, key, Qt::NoModifier, QString(), true);
        QTest::simulateEvent(widget, true, key, Qt::NoModifier, QString(), true);
    }
}

QString textOf(Qt::Key key)
{
    return key == Qt::Key_Return ? QStringLiteral("\r") : QStringLiteral(" ");
}

// A dialog with an amount field and OK, as the split of a payment: Enter in
// the field answers it with what the field holds.
class AmountDialog : public QDialog
{
public:
    explicit AmountDialog(QWidget* parent) : QDialog(parent)
    {
        setObjectName("amountDialog");
        auto* column = new QVBoxLayout(this);
        field = new QLineEdit(this);
        field->setObjectName("amountField");
        field->setText(QStringLiteral("0"));
        column->addWidget(field);
        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName("amountOkButton");
        ok->setDefault(true);
        column->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }

    QLineEdit* field;
    QPushButton* ok;
};

// Runs `step` on the next dialog once it shows and is active.
void whenDialogShows(std::function<void(AmountDialog*)> step, int triesLeft = pelmar_test::kHangLimitMs / 10)
{
    QTimer::singleShot(10, [step, triesLeft] {
        auto* dialog = dynamic_cast<AmountDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isActiveWindow()) {
            step(dialog);
            return;
        }
        if (triesLeft > 0)
            whenDialogShows(step, triesLeft - 1);
        else if (dialog)
            dialog->reject();
    });
}

struct Counter
{
    QWidget window;
    QPushButton* open;
    int answers = 0;
    int opened = 0;

    Counter()
    {
        auto* row = new QHBoxLayout(&window);
        open = new QPushButton(QStringLiteral("Pay"), &window);
        open->setObjectName("payButton");
        row->addWidget(open);
        QObject::connect(open, &QPushButton::clicked, &window, [this] {
            ++opened;
            AmountDialog dialog(&window);
            if (dialog.exec() == QDialog::Accepted)
                ++answers;
        });
        window.resize(300, 120);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, pelmar_test::kHangLimitMs));
    }
};

} // namespace

TEST(KeyRulesTest, EnterAndSpacePressTheFocusedButtonOfAPage)
{
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    auto* button = new QPushButton(QStringLiteral("Add Product"), &page);
    row->addWidget(button);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page, pelmar_test::kHangLimitMs));
    int presses = 0;
    QObject::connect(button, &QPushButton::clicked, [&presses] { ++presses; });
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(presses, 1);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(presses, 2);
    // Held, Enter presses once.
    QTest::keyPress(button, Qt::Key_Return);
    repeatKey(button, Qt::Key_Return, 5);
    QTest::keyRelease(button, Qt::Key_Return);
    EXPECT_EQ(presses, 3);
}

// The cashier holds Enter a little long on the button that opens a dialog:
// the repeats and the release reach the dialog and answer nothing there, in
// its field or on its button; the dialog answers the next fresh press.
TEST(KeyRulesTest, AKeyHeldFromBeforeADialogOpenedDoesNothingInIt)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        for (const char* focus : {"amountField", "amountOkButton"}) {
            Counter counter;
            counter.open->setFocus(Qt::TabFocusReason);
            bool checked = false;
            whenDialogShows([&](AmountDialog* dialog) {
                QWidget* target = dialog->findChild<QWidget*>(focus);
                target->setFocus(Qt::TabFocusReason);
                repeatKey(target, key, 6);
                QTest::simulateEvent(target, false, key, Qt::NoModifier, textOf(key), false);
                EXPECT_TRUE(dialog->isVisible()) << focus << ": the held key answered the dialog";
                EXPECT_EQ(counter.answers, 0);
                checked = true;
                // The next press is the cashier's own.
                QTest::keyClick(dialog->field, Qt::Key_Return);
            });
            // Enter presses the button as it goes down. Space presses a button
            // as it comes up, and a tile as it goes down: here it is down
            // while the dialog opens.
            QWidget* pressed = key == Qt::Key_Return ? static_cast<QWidget*>(counter.open) : &counter.window;
            QTest::keyPress(pressed, key);
            if (key == Qt::Key_Space)
                counter.open->click();
            EXPECT_TRUE(checked);
            EXPECT_EQ(counter.opened, 1);
            EXPECT_EQ(counter.answers, 1);
            QTest::keyRelease(pressed, key);
        }
    }
}

// Once the dialog is closed while the key is still down, its repeats reach
// the window again and press nothing there: no second dialog opens.
TEST(KeyRulesTest, AKeyStillHeldWhenTheWindowComesBackPressesNothingThere)
{
    Counter counter;
    counter.open->setFocus(Qt::TabFocusReason);
    whenDialogShows([](AmountDialog* dialog) { dialog->ok->click(); });
    QTest::keyPress(counter.open, Qt::Key_Return);
    ASSERT_EQ(counter.answers, 1);
    // As the window system gives the front back to the window.
    counter.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&counter.window, pelmar_test::kHangLimitMs));
    repeatKey(counter.open, Qt::Key_Return, 6);
    QTest::keyRelease(counter.open, Qt::Key_Return);
    EXPECT_EQ(counter.opened, 1);
}

// A key that acts, held as its press moves the focus on, acts no more where
// the focus went until pressed afresh; Tab held goes on moving the focus.
// The same however the keyboard marks its repeats.
TEST(KeyRulesTest, AKeyHeldAsTheFocusMovesActsNoMoreWhereItWentWhileTabGoesOn)
{
    for (const auto repeats : {pelmar_test::KeyRepeats::Marked, pelmar_test::KeyRepeats::ReleaseAndPress}) {
        SCOPED_TRACE(pelmar_test::describeRepeats(repeats));
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        std::vector<QLineEdit*> fields;
        for (int i = 0; i < 3; ++i) {
            fields.push_back(new QLineEdit(&page));
            column->addWidget(fields.back());
        }
        auto* add = new QPushButton(QStringLiteral("Add"), &page);
        column->addWidget(add);
        int adds = 0;
        QObject::connect(add, &QPushButton::clicked, [&adds] { ++adds; });
        // Enter in the first field moves on to Add, as a choice moves on to
        // what confirms it.
        QObject::connect(fields[0], &QLineEdit::returnPressed, add, [add] { add->setFocus(Qt::OtherFocusReason); });
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page, pelmar_test::kHangLimitMs));

        fields[0]->setFocus(Qt::TabFocusReason);
        pelmar_test::HeldKey tab(Qt::Key_Tab, repeats);
        tab.press(fields[0]);
        EXPECT_TRUE(fields[1]->hasFocus());
        tab.repeat(2);
        EXPECT_TRUE(add->hasFocus()) << "each repeat of Tab moves on";
        tab.release();

        fields[0]->setFocus(Qt::TabFocusReason);
        pelmar_test::HeldKey enter(Qt::Key_Return, repeats);
        enter.press(fields[0]);
        ASSERT_TRUE(add->hasFocus());
        enter.repeat(10);
        enter.release();
        EXPECT_EQ(adds, 0) << "the held key pressed Add";
        QTest::keyClick(add, Qt::Key_Return);
        EXPECT_EQ(adds, 1) << "a fresh press presses it at once";
    }
}

// Enter held where the focus stays: the controls tell its repeats by their
// mark, however the window system sends them, so a tile taps once.
TEST(KeyRulesTest, AKeyHeldWhereTheFocusStaysReachesTheControlsMarkedAsRepeats)
{
    struct CountsPresses : QObject
    {
        int fresh = 0;
        int repeats = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress)
                ++(static_cast<QKeyEvent*>(event)->isAutoRepeat() ? repeats : fresh);
            return false;
        }
    };
    for (const auto repeats : {pelmar_test::KeyRepeats::Marked, pelmar_test::KeyRepeats::ReleaseAndPress}) {
        SCOPED_TRACE(pelmar_test::describeRepeats(repeats));
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* tile = new QWidget(&page);
        tile->setMinimumSize(80, 40);
        column->addWidget(tile);
        int taps = 0;
        TapTarget::attach(tile, [&taps] { ++taps; });
        auto* field = new QLineEdit(&page);
        column->addWidget(field);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page, pelmar_test::kHangLimitMs));

        tile->setFocus(Qt::TabFocusReason);
        pelmar_test::HeldKey enterOnTile(Qt::Key_Return, repeats);
        enterOnTile.press(tile);
        enterOnTile.repeat(10);
        enterOnTile.release();
        EXPECT_EQ(taps, 1) << "the tile tapped on a repeat";

        field->setFocus(Qt::TabFocusReason);
        CountsPresses presses;
        field->installEventFilter(&presses);
        pelmar_test::HeldKey enterInField(Qt::Key_Return, repeats);
        enterInField.press(field);
        enterInField.repeat(5);
        enterInField.release();
        field->removeEventFilter(&presses);
        EXPECT_EQ(presses.fresh, 1);
        EXPECT_EQ(presses.repeats, 5);
    }
}

// Quick separate presses are each the cashier's: four dialogs in a row,
// each answered by one press of Enter.
TEST(KeyRulesTest, QuickSeparatePressesAnswerOneDialogEach)
{
    Counter counter;
    int shown = 0;
    std::function<void(AmountDialog*)> answer;
    answer = [&](AmountDialog* dialog) {
        ++shown;
        if (shown < 4) {
            // The answer opens the next one, as a payment opens its split.
            QObject::connect(dialog, &QDialog::accepted, &counter.window,
                             [&] { QTimer::singleShot(0, counter.open, [&] { counter.open->click(); }); });
            whenDialogShows(answer);
        }
        QTest::keyClick(dialog->field, Qt::Key_Return);
    };
    whenDialogShows(answer);
    counter.open->setFocus(Qt::TabFocusReason);
    QTest::keyClick(counter.open, Qt::Key_Return);
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return counter.answers == 4; }));
    EXPECT_EQ(counter.opened, 4);
}

} // namespace key_rules_test
