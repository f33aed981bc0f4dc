#include "support/keyboard_walk.h"

#include "components/key_group.h"
#include "components/tap_rows.h"
#include "components/tap_target.h"
#include "components/theme/focus_ring.h"
#include "support/dialog_driver.h"
#include "support/keyboard_driver.h"
#include "support/layout_faults.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace pelmar_test {

namespace {

enum class Kind
{
    // A push, tool or chip button, a check box, a radio button or a switch.
    Button,
    // A tile, card or row with a tap target.
    Tap,
    // A list whose rows answer a click, with tap rows.
    Rows,
    // Answers a click, and no key.
    Deaf,
};

enum class Way
{
    Enter,
    Space,
    Click,
};

struct Control
{
    QPointer<QWidget> widget;
    // Where it stands below the root, to find it again once the screen is
    // rebuilt.
    QString key;
    Kind kind;
};

// Widgets that are parts of a control Qt draws and works by its own keys:
// a field's clear button, a drop-down's list, a calendar's month buttons.
bool isPartOfAControl(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
            || qobject_cast<const QComboBox*>(w) || qobject_cast<const QScrollBar*>(w) || qobject_cast<const QTabBar*>(w)
            || qobject_cast<const QMenu*>(w) || qobject_cast<const QCalendarWidget*>(w)
            || qobject_cast<const QAbstractItemView*>(w))
            return true;
    }
    return false;
}

// Qt keeps who listens to a signal to itself; a test may ask.
class Listeners : public QObject
{
public:
    static int count(const QObject* object, const char* signal)
    {
        return static_cast<const Listeners*>(object)->receivers(signal);
    }
    static bool any(const QObject* object, const char* signal) { return count(object, signal) > 0; }
};

// A button a text field draws for an action that does something (show the
// password, clear the search), unlike the icons that only mark the field.
bool isActionButtonOfAField(const QWidget* widget)
{
    const auto* button = qobject_cast<const QToolButton*>(widget);
    // The button itself listens to its action; someone else must too.
    return button && qobject_cast<const QLineEdit*>(widget->parentWidget()) && button->defaultAction()
           && Listeners::count(button->defaultAction(), SIGNAL(triggered(bool))) > 1;
}

// Inside a button or a tile, whose click is the one that counts.
bool insideAControl(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget())
        if (qobject_cast<const QAbstractButton*>(w) || TapTarget::of(w))
            return true;
    return false;
}

bool rowsAnswerClicks(const QAbstractItemView* view)
{
    if (Listeners::any(view, SIGNAL(clicked(QModelIndex))) || Listeners::any(view, SIGNAL(pressed(QModelIndex)))
        || Listeners::any(view, SIGNAL(doubleClicked(QModelIndex))))
        return true;
    if (qobject_cast<const QListWidget*>(view))
        return Listeners::any(view, SIGNAL(itemClicked(QListWidgetItem*)))
               || Listeners::any(view, SIGNAL(itemPressed(QListWidgetItem*)))
               || Listeners::any(view, SIGNAL(itemDoubleClicked(QListWidgetItem*)));
    return false;
}

bool hasRows(const QAbstractItemView* view)
{
    return view->model() && view->model()->rowCount(view->rootIndex()) > 0;
}

bool setsAHand(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
}

bool isShown(const QWidget* widget)
{
    return widget->isVisible() && !widget->size().isEmpty();
}

// The path of the widget below the root: object names, or class names and
// places among siblings of that class.
QString keyOf(const QWidget* widget, const QWidget* root)
{
    QStringList parts;
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        QString part = w->objectName();
        const QWidget* parent = w->parentWidget();
        int place = 0;
        if (parent) {
            for (const QObject* sibling : parent->children()) {
                if (sibling == w)
                    break;
                const auto* other = qobject_cast<const QWidget*>(sibling);
                if (other && other->metaObject() == w->metaObject() && other->objectName() == w->objectName())
                    ++place;
            }
        }
        if (part.isEmpty())
            part = QString::fromLatin1(w->metaObject()->className());
        parts.prepend(QStringLiteral("%1#%2").arg(part).arg(place));
    }
    return parts.join(u'/');
}

std::vector<Control> collect(QWidget* root)
{
    std::vector<Control> controls;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (w->window() != root->window() || !isShown(w) || !w->isEnabled()
            || w->objectName() == QLatin1String("keyboardFocusRing"))
            continue;
        Kind kind;
        if (isActionButtonOfAField(w))
            kind = Kind::Button;
        else if (isPartOfAControl(w, root))
            continue;
        else if (qobject_cast<QAbstractButton*>(w))
            kind = Kind::Button;
        else if (TapTarget::of(w))
            kind = Kind::Tap;
        else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            if (!hasRows(view) || qobject_cast<QCalendarWidget*>(view->parentWidget()))
                continue;
            if (TapRows::of(view))
                kind = Kind::Rows;
            else if (rowsAnswerClicks(view))
                kind = Kind::Deaf;
            else
                continue;
        } else if (setsAHand(w) && !insideAControl(w, root) && !qobject_cast<QLineEdit*>(w)
                   && !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSlider*>(w)
                   && !qobject_cast<QTabBar*>(w)) {
            kind = Kind::Deaf;
        } else {
            continue;
        }
        controls.push_back({w, keyOf(w, root), kind});
    }
    return controls;
}

// What a Tab stop may be: something that does a thing of its own.
bool doesSomething(QWidget* stop)
{
    if (qobject_cast<QAbstractButton*>(stop) || qobject_cast<QLineEdit*>(stop) || qobject_cast<QAbstractSpinBox*>(stop)
        || qobject_cast<QComboBox*>(stop) || qobject_cast<QTextEdit*>(stop) || qobject_cast<QPlainTextEdit*>(stop)
        || qobject_cast<QAbstractItemView*>(stop) || qobject_cast<QTabBar*>(stop)
        || qobject_cast<QAbstractSlider*>(stop) || TapTarget::of(stop) || KeyGroup::of(stop))
        return true;
    if (auto* label = qobject_cast<QLabel*>(stop))
        return label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard;
    // A scroll area with nothing to press inside is a Tab stop for its
    // arrows, when there is something to scroll.
    if (auto* area = qobject_cast<QScrollArea*>(stop)) {
        const bool scrolls = area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0;
        bool holdsStops = false;
        if (area->widget())
            for (QWidget* inner : area->widget()->findChildren<QWidget*>())
                if ((inner->focusPolicy() & Qt::TabFocus) && isShown(inner))
                    holdsStops = true;
        return scrolls && !holdsStops;
    }
    return false;
}

bool ringIsRound(const QWidget* stop)
{
    const QWidget* ring = app_main::shownFocusRing();
    return ring && ring->isVisible() && stop->parentWidget() && ring->parentWidget() == stop->parentWidget()
           && ring->geometry().contains(stop->geometry().adjusted(1, 1, -1, -1));
}

class Walker
{
public:
    Walker(QWidget* root, const KeyboardWalk& walk) : root_(root), walk_(walk) {}

    std::vector<std::string> run()
    {
        // Pressing may build the screen anew: each control is found again
        // by where it stands.
        for (const Control& control : reach())
            for (const Way way : {Way::Enter, Way::Space, Way::Click})
                if (walk_.press)
                    press(control, way);
        return faults_;
    }

    // The controls Tab and the arrows reach; what they miss goes to the
    // faults.
    std::vector<Control> reach()
    {
        const std::vector<Control> controls = collect(root_);
        walkTabs();
        std::vector<Control> reached;
        for (const Control& control : controls) {
            if (!control.widget)
                continue;
            const QString name = describeWidget(control.widget);
            if (control.kind == Kind::Deaf)
                fault(name + QStringLiteral(" answers a click, and no key"));
            else if (!reached_.contains(control.widget.data()))
                fault(name + QStringLiteral(" is never reached by Tab or the arrows"));
            else
                reached.push_back(control);
        }
        return reached;
    }

    const std::vector<std::string>& faults() const { return faults_; }

    // Presses the control one way and tells what it did.
    void press(const Control& control, Way way)
    {
        bringForward();
        QWidget* widget = find(control);
        if (!widget || !widget->isEnabled())
            return;
        auto* button = qobject_cast<QAbstractButton*>(widget);
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        // A button's click is Qt's own; a tile's and a row's are ours.
        if (way == Way::Click && button)
            return;
        if (way == Way::Enter && button && !isPressable(button))
            return;
        int presses = 0;
        QList<QMetaObject::Connection> spies;
        if (button)
            spies.append(QObject::connect(button, &QAbstractButton::pressed, [&presses] { ++presses; }));
        else if (TapTarget* target = TapTarget::of(widget))
            spies.append(QObject::connect(target, &TapTarget::tapped, [&presses] { ++presses; }));
        else if (TapRows* rows = TapRows::of(view))
            spies.append(QObject::connect(rows, &TapRows::chosen, [&presses] { ++presses; }));
        const QModelIndex row = view ? view->model()->index(0, 0, view->rootIndex()) : QModelIndex();
        if (view)
            view->setCurrentIndex(row);
        if (KeyGroup* group = KeyGroup::of(widget))
            group->focusItem(widget);
        else
            widget->setFocus(Qt::TabFocusReason);
        const QString name = describeWidget(widget);
        {
            NewWindowCloser closer(true);
            switch (way) {
            case Way::Enter:
                QTest::keyClick(widget, Qt::Key_Return);
                break;
            case Way::Space:
                QTest::keyClick(widget, Qt::Key_Space);
                break;
            case Way::Click:
                if (view)
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
                else
                    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
                break;
            }
            // What the press starts runs, and what it opens is closed.
            settle();
            for (const QMetaObject::Connection& spy : spies)
                QObject::disconnect(spy);
            if (walk_.restore)
                walk_.restore();
            settle();
        }
        const char* how = way == Way::Enter ? "Enter" : way == Way::Space ? "Space" : "a click";
        if (presses != 1)
            fault(QStringLiteral("%1 on %2 pressed it %3 times").arg(QString::fromLatin1(how), name).arg(presses));
    }

private:
    void fault(const QString& text)
    {
        const std::string line = text.toStdString();
        if (std::find(faults_.begin(), faults_.end(), line) == faults_.end())
            faults_.push_back(line);
    }

    bool ours(const QWidget* widget) const { return widget && (widget == root_ || root_->isAncestorOf(widget)); }

    QWidget* firstStop() const
    {
        // A place that holds the keys without being a Tab stop (a message
        // read by the keys) is left by the first Tab, like any other.
        if (QWidget* focused = QApplication::focusWidget(); ours(focused) && (focused->focusPolicy() & Qt::TabFocus))
            return focused;
        for (QWidget* w = root_->nextInFocusChain(); w && w != root_; w = w->nextInFocusChain()) {
            if (ours(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && isShown(w)) {
                w->setFocus(Qt::TabFocusReason);
                return QApplication::focusWidget();
            }
        }
        return nullptr;
    }

    void walkTabs()
    {
        QWidget* first = firstStop();
        if (!first)
            return;
        // A key, as a cashier's first, so the keyboard counts as in use.
        QTest::keyClick(first, Qt::Key_Shift);
        QWidget* stop = first;
        const int limit = int(root_->window()->findChildren<QWidget*>().size()) + 8;
        QSet<QWidget*> seen;
        for (int press = 0; press < limit && stop; ++press) {
            if (seen.contains(stop))
                break;
            seen.insert(stop);
            if (qEnvironmentVariableIsSet("PELMAR_WALK_TRACE"))
                qWarning("Tab stop: %s", qPrintable(describeWidget(stop)));
            visit(stop);
            QTest::keyClick(stop, Qt::Key_Tab);
            stop = QApplication::focusWidget();
        }
    }

    void visit(QWidget* stop)
    {
        if (!ours(stop))
            return;
        reached_.insert(stop);
        if (!doesSomething(stop))
            fault(QStringLiteral("Tab stops on ") + describeWidget(stop) + QStringLiteral(", which does nothing"));
        if (!ringIsRound(stop))
            fault(QStringLiteral("Tab stops on ") + describeWidget(stop)
                  + QStringLiteral(" and no ring shows round it"));
        if (auto* button = qobject_cast<QAbstractButton*>(stop))
            for (QAbstractButton* other : choiceOf(button))
                reached_.insert(other);
        if (KeyGroup* group = KeyGroup::of(stop))
            walkGroup(group, stop);
    }

    // The arrows from the group's Tab stop, each way, to its ends.
    void walkGroup(KeyGroup* group, QWidget* stop)
    {
        const int limit = int(group->items().size()) + 2;
        for (const auto& way : {std::pair{Qt::Key_Right, Qt::Key_Down}, std::pair{Qt::Key_Left, Qt::Key_Up}}) {
            for (const Qt::Key key : {way.first, way.second}) {
                group->focusItem(stop);
                QWidget* at = stop;
                for (int press = 0; press < limit; ++press) {
                    QTest::keyClick(at, key);
                    QWidget* next = QApplication::focusWidget();
                    if (!next || next == at || KeyGroup::of(next) != group)
                        break;
                    at = next;
                    reached_.insert(at);
                    if (!ringIsRound(at))
                        fault(QStringLiteral("the arrows reach ") + describeWidget(at)
                              + QStringLiteral(" and no ring shows round it"));
                }
            }
        }
        group->focusItem(stop);
    }

    QWidget* find(const Control& control)
    {
        if (control.widget && isShown(control.widget) && ours(control.widget))
            return control.widget;
        for (const Control& now : collect(root_))
            if (now.key == control.key)
                return now.widget;
        return nullptr;
    }

    // Keys reach the active window, as at the counter. A menu that closed
    // hands the keys back to its window a moment later: the window system
    // may already call the window active while the program has not taken it
    // so yet, and a key sent before then reaches no control. At the counter
    // the keys wait in line behind that hand-back; here the walk waits.
    void bringForward()
    {
        QWidget* window = root_->window();
        if (!window->isVisible())
            window->show();
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            if (!waitUntil([window] { return QApplication::activeWindow() == window; }))
                fault(QStringLiteral("the window never came back to the front"));
        }
    }

    QWidget* root_;
    KeyboardWalk walk_;
    QSet<QWidget*> reached_;
    std::vector<std::string> faults_;
};

} // namespace

std::vector<std::string> keyboardFaults(QWidget* root, const KeyboardWalk& walk)
{
    return Walker(root, walk).run();
}

std::vector<std::string> keyboardFaultsOf(const WithScreen& withScreen, bool pressButtons)
{
    std::vector<std::string> faults;
    const auto add = [&faults](const std::vector<std::string>& found) {
        for (const std::string& fault : found)
            if (std::find(faults.begin(), faults.end(), fault) == faults.end())
                faults.push_back(fault);
    };
    std::vector<Control> reached;
    withScreen([&](QWidget& screen) {
        Walker walker(&screen, {});
        reached = walker.reach();
        add(walker.faults());
    });
    for (const Control& control : reached) {
        if (control.kind == Kind::Button && !pressButtons)
            continue;
        for (const Way way : {Way::Enter, Way::Space, Way::Click}) {
            withScreen([&](QWidget& screen) {
                Walker walker(&screen, {});
                walker.press(control, way);
                add(walker.faults());
            });
        }
    }
    return faults;
}

} // namespace pelmar_test
