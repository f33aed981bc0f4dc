/*
 * Turns Tab, Enter, Space, arrow and Escape key clicks into checks on what a Qt dialog does with
 * them. The focus chain is read into a list of Tab stops, from which buttons and fields are
 * picked; the focus is then walked to one of them by key clicks, and the signals that follow are
 * logged. A log has to be made after that walk and before the key under test, so that it holds
 * that key's presses alone. Windows that a press opens are closed from a timer, as a modal one
 * would otherwise keep the caller from going on.
 */
#include "support/keyboard_driver.h"

#include "components/key_rules.h"
#include "support/dialog_driver.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace pelmar_test {

std::string keysAt()
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return "nowhere";
    return std::string(focused->metaObject()->className()) + " " + focused->objectName().toStdString();
}

// An open menu may have no focus widget of its own, and then the popup itself gets the key. Null
// when the program has neither a popup, a focused widget nor an active window.
QWidget* keyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* focused = QApplication::focusWidget())
        return focused;
    return QApplication::activeWindow();
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = keyTarget();
    ASSERT_NE(target, nullptr) << "no window takes the keys";
    QTest::keyClick(target, key, modifiers);
}

void inFront(QWidget* opened)
{
    opened->window()->activateWindow();
    // Activation is only asked for here and the window system grants it later, so the focus is
    // polled instead of read at once.
    ASSERT_TRUE(waitUntil([opened] { return opened->isAncestorOf(QApplication::focusWidget()); }))
        << opened->objectName().toStdString() << " never took the keys; they are on " << keysAt();
    settle();
}

void typeText(QWidget* target, const QString& text)
{
    for (const QChar character : text) {
        // The event goes straight to the target, whatever has the focus, and the character travels
        // as text since the key code says nothing about it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(target, &release);
    }
}

namespace {

// The focus chain is a ring, so the walk ends when it comes back to the dialog. A widget with a
// focus proxy hands its focus on, so the last proxy is what counts; two entries may lead to the
// same one, which is listed once.
QList<QWidget*> tabChain(QWidget* dialog)
{
    QList<QWidget*> chain;
    for (QWidget* next = dialog->nextInFocusChain(); next && next != dialog; next = next->nextInFocusChain()) {
        QWidget* w = next;
        while (w->focusProxy())
            w = w->focusProxy();
        if (dialog->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(dialog)
            && !chain.contains(w))
            chain.append(w);
    }
    return chain;
}

} // namespace

bool isPressable(const QAbstractButton* button)
{
    // Push and tool buttons count even when checkable; a button of another class counts only when
    // it is not.
    if (qobject_cast<const QPushButton*>(button) || qobject_cast<const QToolButton*>(button))
        return true;
    return !qobject_cast<const QCheckBox*>(button) && !qobject_cast<const QRadioButton*>(button)
           && !button->isCheckable();
}

QList<QAbstractButton*> choiceOf(QAbstractButton* button)
{
    // An exclusive group wins over the parent's auto-exclusive children. The list includes the
    // button itself.
    if (QButtonGroup* group = button->group(); group && group->exclusive())
        return group->buttons();
    if (button->autoExclusive() && button->parentWidget()) {
        QList<QAbstractButton*> siblings;
        for (QAbstractButton* sibling :
             button->parentWidget()->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (sibling->autoExclusive())
                siblings.append(sibling);
        return siblings;
    }
    return {};
}

std::vector<QAbstractButton*> tabButtons(QWidget* dialog)
{
    std::vector<QAbstractButton*> buttons;
    for (QWidget* w : tabChain(dialog))
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && isPressable(button))
            buttons.push_back(button);
    return buttons;
}

std::vector<QWidget*> tabFields(QWidget* dialog)
{
    std::vector<QWidget*> fields;
    for (QWidget* w : tabChain(dialog)) {
        const auto* edit = qobject_cast<QLineEdit*>(w);
        const auto* spin = qobject_cast<QAbstractSpinBox*>(w);
        // A spin box's inner line edit hands its focus to the spin box, so the pair counts as one
        // field.
        if ((edit && !edit->isReadOnly()) || (spin && !spin->isReadOnly()))
            fields.push_back(w);
    }
    return fields;
}

namespace {

// Falls back to the dialog when the focus is elsewhere or nowhere, so a key click has a target.
QWidget* focusedIn(QWidget* dialog)
{
    QWidget* focused = QApplication::focusWidget();
    return focused && dialog->isAncestorOf(focused) ? focused : dialog;
}

bool tabUntil(QWidget* dialog, const std::function<bool()>& reached)
{
    // Two presses more than there are stops make a full round from any start: with 5 stops, at
    // most 7 Tabs. The condition is asked before each press, so a target already focused costs
    // none.
    const int limit = int(tabChain(dialog).size()) + 2;
    for (int i = 0; i < limit && !reached(); ++i)
        QTest::keyClick(focusedIn(dialog), Qt::Key_Tab);
    return reached();
}

} // namespace

bool tabTo(QWidget* dialog, QWidget* target)
{
    if (tabUntil(dialog, [target] { return target->hasFocus(); }))
        return true;
    auto* button = qobject_cast<QAbstractButton*>(target);
    const QList<QAbstractButton*> choice = button ? choiceOf(button) : QList<QAbstractButton*>{};
    // Fewer than two buttons leave the arrows nowhere to go, so the failed Tab round is the
    // answer.
    if (choice.size() < 2)
        return false;
    if (!tabUntil(dialog, [&choice] { return choice.contains(QApplication::focusWidget()); }))
        return false;
    // Twice round the choice at most: 3 buttons allow 6 presses.
    for (int i = 0; i < 2 * int(choice.size()) && !target->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    return target->hasFocus();
}

QString describeButton(const QAbstractButton* button)
{
    return QStringLiteral("%1 \"%2\"").arg(button->objectName(), shownText(button->text()));
}

PressLog::PressLog(QWidget* dialog)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        // The description is taken now, as the press may change the button's text or delete it.
        // Buttons made later are not logged.
        const std::string name = describeButton(button).toStdString();
        connections_.append(
            QObject::connect(button, &QAbstractButton::pressed, [this, name] { pressed_.push_back(name); }));
    }
}

PressLog::~PressLog()
{
    // The slots hold this log's address and the buttons may outlive it.
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
}

NewWindowCloser::NewWindowCloser(bool everySurface) : everySurface_(everySurface)
{
    // Held as guarded pointers, so a window destroyed meanwhile turns null and a new one at the
    // same address is not taken for it.
    for (QWidget* widget : visibleWindowsAndOverlays())
        before_.append(widget);
    timer_.setInterval(10);
    // The timer also fires inside the nested event loop of a modal dialog, which is how a dialog
    // that blocks the caller gets closed.
    QObject::connect(&timer_, &QTimer::timeout, [this] { closeNewWindows(); });
    timer_.start();
}

NewWindowCloser::~NewWindowCloser()
{
    timer_.stop();
    // Catches what opened after the last tick.
    closeNewWindows();
}

void NewWindowCloser::closeNewWindows()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    for (QWidget* widget : visibleWindowsAndOverlays()) {
        if (before_.contains(widget))
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else if (qobject_cast<QMenu*>(widget)
                 || (everySurface_ && (widget->isWindow() || widget->property(kKeyScopeProperty).toBool())))
            widget->close();
    }
}

// Opens the dialog once per button and key, once per field and once for Escape: 3 buttons and 2
// fields make 6 + 2 + 1 = 9 openings. A failed assertion leaves only its own step, so the others
// still run.
void checkDialogKeys(const WithDialog& withDialog, const DialogKeys& keys)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        const char* keyName = key == Qt::Key_Return ? "Enter" : "Space";
        // A first guess that gets the dialog opened once; the step then sets the real count. With
        // no buttons the loop ends after that opening and the check below it fails.
        std::size_t count = 1;
        for (std::size_t index = 0; index < count; ++index) {
            withDialog([&](QDialog& dialog) {
                const std::vector<QAbstractButton*> buttons = tabButtons(&dialog);
                count = buttons.size();
                if (index >= count)
                    return;
                QAbstractButton* button = buttons[index];
                const std::string name = describeButton(button).toStdString();
                ASSERT_TRUE(tabTo(&dialog, button)) << "Tab never reaches " << name;
                PressLog log(&dialog);
                QTest::keyClick(button, key);
                // Compares the whole log, so a second press or another button's press fails too.
                // Only the name is used after the key, as the button may be gone.
                EXPECT_EQ(log.pressed(), std::vector<std::string>{name}) << keyName << " on the focused " << name;
            });
        }
        EXPECT_GE(count, 1u) << "no button the keyboard reaches";
    }

    std::size_t fields = 1;
    for (std::size_t index = 0; index < fields; ++index) {
        withDialog([&](QDialog& dialog) {
            const std::vector<QWidget*> found = tabFields(&dialog);
            fields = found.size();
            if (index >= fields)
                return;
            QWidget* field = found[index];
            // Stays empty where no primary button is named or the field keeps Enter to itself, and
            // then any press is a failure.
            std::vector<std::string> expected;
            if (keys.primary && !(keys.ownEnter && keys.ownEnter(field))) {
                auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(keys.primary));
                ASSERT_NE(button, nullptr) << keys.primary;
                expected.push_back(describeButton(button).toStdString());
            }
            ASSERT_TRUE(tabTo(&dialog, field)) << "Tab never reaches " << field->objectName().toStdString();
            PressLog log(&dialog);
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(log.pressed(), expected) << "Enter in " << field->objectName().toStdString();
        });
    }

    withDialog([&](QDialog& dialog) {
        PressLog log(&dialog);
        // The focus is looked up again for each press: a field may use the first Escape to clear
        // itself and the second then closes the dialog.
        for (int press = 0; press < 3 && dialog.isVisible(); ++press)
            QTest::keyClick(focusedIn(&dialog), Qt::Key_Escape);
        // The dialog is still read after it closed, so the opener must keep it alive until the
        // step returns.
        EXPECT_FALSE(dialog.isVisible()) << "Escape left it open";
        if (keys.escapeRejects) {
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        }
        EXPECT_TRUE(log.pressed().empty());
    });
}

} // namespace pelmar_test
