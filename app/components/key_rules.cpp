#include "components/key_rules.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>

#include <algorithm>

namespace {

// A button that Enter presses: push and tool buttons (a checkable one is a
// segment of a choice) and the dashboard's own chips; not the controls that
// hold an on/off state of their own.
bool pressesOnEnter(const QAbstractButton& button)
{
    if (qobject_cast<const QPushButton*>(&button) || qobject_cast<const QToolButton*>(&button))
        return true;
    return !qobject_cast<const QCheckBox*>(&button) && !qobject_cast<const QRadioButton*>(&button)
           && !button.isCheckable();
}

// Where a Tab stop must show: on screen now, or in its scope once the
// scope shows (a page or dialog that has not shown yet has its stops too).
enum class Shown { Now, WithScope };

// A control inside `scope` that Tab stops at.
bool isTabStop(const QWidget& widget, const QWidget& scope, Shown shown)
{
    return scope.isAncestorOf(&widget) && (widget.focusPolicy() & Qt::TabFocus) && widget.isEnabled()
           && (shown == Shown::Now ? widget.isVisible() : widget.isVisibleTo(&scope));
}

// The controls inside `scope` that Tab stops at, in Tab order.
QList<QWidget*> tabStops(QWidget& scope, Shown shown)
{
    QList<QWidget*> stops;
    for (QWidget* w = scope.nextInFocusChain(); w && w != &scope; w = w->nextInFocusChain()) {
        if (isTabStop(*w, scope, shown))
            stops.append(w);
    }
    return stops;
}

// Keys whose work is to move the focus on (Tab, the arrows and the keys
// that page through a list), and the modifiers, which do nothing alone:
// held, they go on where the focus goes.
bool travelsWithTheFocus(int code)
{
    switch (code) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

// Under X11 a held key's repeats often come as a release and a press of the
// same moment, not marked as repeats. A finger takes far longer to let go
// and press again; a scanner's keys come a millisecond or more apart.
constexpr quint64 kRepeatPairGapMs = 1;

bool isTextField(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget);
    return spin && !spin->isReadOnly();
}

// The button Enter in a text field presses: the one made default, else the
// first "auto default" push button in Tab order, which Qt makes default as
// the dialog shows.
QPushButton* primaryButton(const QList<QWidget*>& chain)
{
    QPushButton* firstAutoDefault = nullptr;
    for (QWidget* w : chain) {
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->isDefault())
                return button;
            if (!firstAutoDefault && button->autoDefault())
                firstAutoDefault = button;
        }
    }
    return firstAutoDefault;
}

// Where the focus starts in a dialog that did not choose: in its first text
// field, else on its primary button. Qt would put it on the first control in
// Tab order, which is often a Cancel or a chip, and Enter presses the
// focused button.
void placeFirstFocus(QDialog& dialog)
{
    if (dialog.focusWidget())
        return;
    const QList<QWidget*> chain = tabStops(dialog, Shown::WithScope);
    for (QWidget* w : chain) {
        if (isTextField(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (QPushButton* primary = primaryButton(chain))
        primary->setFocus(Qt::OtherFocusReason);
}

// A control inside the scroll area that Tab stops at.
QWidget* firstStopInside(QScrollArea& area, bool forward)
{
    QWidget* content = area.widget();
    if (!content)
        return nullptr;
    const QList<QWidget*> stops = tabStops(*content, Shown::Now);
    if (stops.isEmpty())
        return nullptr;
    return forward ? stops.first() : stops.last();
}

// What keys see as a place of their own: a window, a dialog drawn inside its
// window (a sheet), or an overlay that takes the keys of its window.
bool isKeyScope(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget
           && (widget->isWindow() || qobject_cast<const QDialog*>(widget)
               || widget->property(kKeyScopeProperty).toBool());
}

// The dialog, sheet or overlay `widget` stands in, or its window: Tab never
// leaves it.
QWidget* keyScopeOf(QWidget* widget)
{
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (isKeyScope(w))
            return w;
    return widget->window();
}

// Moves the focus on from `widget` as Tab (or Shift+Tab) would, within its
// dialog, sheet or window; false when no stop outside `widget` is left.
bool focusNextPrev(QWidget* widget, bool forward)
{
    QWidget* scope = keyScopeOf(widget);
    QWidget* next = forward ? widget->nextInFocusChain() : widget->previousInFocusChain();
    for (; next && next != widget; next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
        if (isTabStop(*next, *scope, Shown::Now) && !widget->isAncestorOf(next)) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

// What a scroll area keeps in sight round a control it brings into sight,
// where there is room.
constexpr int kRoomInSight = 8;

// Scrolls `bar` so the span from `first`, `length` long, shows within the
// `seenLength` that starts at `seenFirst`, with the margin the room leaves.
void showSpan(QScrollBar& bar, int first, int length, int seenFirst, int seenLength)
{
    const int margin = std::clamp((seenLength - length) / 2, 0, kRoomInSight);
    if (first - margin < seenFirst)
        bar.setValue(first - margin);
    else if (first + length + margin > seenFirst + seenLength)
        bar.setValue(first + length + margin - seenLength);
}

// Brings the whole of `control` into sight in `area`. Qt's own
// ensureWidgetVisible shows only a control's text cursor where it has one,
// which for a field of several lines (the notes of a purchase) is its first
// line: the rest of it stayed below the page's edge.
void showWhole(QScrollArea& area, QWidget& control)
{
    QWidget* content = area.widget();
    const QRect place(control.mapTo(content, QPoint(0, 0)), control.size());
    const QRect seen(-content->pos(), area.viewport()->size());
    if (seen.contains(place))
        return;
    if (place.width() > seen.width() || place.height() > seen.height()) {
        // Larger than the view: where its text cursor stands, as Qt has it.
        area.ensureWidgetVisible(&control, kRoomInSight, kRoomInSight);
        return;
    }
    showSpan(*area.horizontalScrollBar(), place.left(), place.width(), seen.left(), seen.width());
    showSpan(*area.verticalScrollBar(), place.top(), place.height(), seen.top(), seen.height());
}

class KeyRules : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (isKeyScope(watched)) {
                // Sheets drawn inside their window place their focus themselves.
                if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow() && !event->spontaneous())
                    placeFirstFocus(*dialog);
                markHeldKeys(static_cast<QWidget*>(watched), HeldBy::Scope);
            }
            return false;
        case QEvent::WindowActivate:
            if (isKeyScope(watched))
                markHeldKeys(static_cast<QWidget*>(watched), HeldBy::Scope);
            return false;
        case QEvent::ShortcutOverride: {
            // The first word of every key press, before any shortcut runs.
            auto& key = *static_cast<QKeyEvent*>(event);
            if (!isRepeat(key)) {
                forget(key.key());
                return false;
            }
            // Claimed, so no shortcut of the window runs for a key held from
            // before; the key press that follows is dropped below.
            if (isHeldFromBefore(watched, key)) {
                event->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return keyEvent(watched, *static_cast<QKeyEvent*>(event));
        case QEvent::FocusOut:
            if (watched->isWidgetType())
                focusBefore_ = static_cast<QWidget*>(watched);
            return false;
        case QEvent::FocusIn:
            if (watched->isWidgetType())
                markHeldKeys(static_cast<QWidget*>(watched), HeldBy::Control);
            passScrollAreaFocus(watched, *static_cast<QFocusEvent*>(event));
            showTabFocus(watched, *static_cast<QFocusEvent*>(event));
            return false;
        default:
            return false;
        }
    }

private:
    bool keyEvent(QObject* watched, QKeyEvent& key)
    {
        const bool press = key.type() == QEvent::KeyPress;
        const int code = key.key();
        const bool repeat = isRepeat(key);
        if (press) {
            down_.insert(code);
            // A fresh press: whatever was missed of the key before, it works
            // from here on.
            if (!repeat)
                forget(code);
        } else if (!key.isAutoRepeat()) {
            down_.remove(code);
            // Still held from before: the press of this same moment, if one
            // comes, is a repeat.
            released_[code] = key.timestamp();
        }
        if (isHeldFromBefore(watched, key)) {
            key.accept();
            return true;
        }
        if (press && repeat && !key.isAutoRepeat())
            return passOnMarkedAsRepeat(watched, key);
        return press && pressFocusedButton(watched, key, repeat);
    }

    // Every control past this rule tells a repeat by its mark (a tile taps
    // once, the scanner's field takes one Enter): the press of the same
    // moment as its own key's release goes on to them marked as one.
    static bool passOnMarkedAsRepeat(QObject* watched, QKeyEvent& key)
    {
        QKeyEvent marked(QEvent::KeyPress, key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                         key.nativeModifiers(), key.text(), true, key.count(), key.device());
        marked.setTimestamp(key.timestamp());
        QCoreApplication::sendEvent(watched, &marked);
        key.setAccepted(marked.isAccepted());
        return true;
    }

    // A press the keyboard repeats while the key stays down: marked so, or
    // a press at the moment of its own key's release. An event with no time
    // (0) was made by the program, never by a keyboard.
    bool isRepeat(const QKeyEvent& key) const
    {
        if (key.isAutoRepeat())
            return true;
        if (key.type() == QEvent::KeyRelease || key.timestamp() == 0)
            return false;
        const auto released = released_.constFind(key.key());
        return released != released_.constEnd() && key.timestamp() >= *released
               && key.timestamp() - *released <= kRepeatPairGapMs;
    }

    // A scroll area brings a control into sight only when Tab moves among
    // its own controls; Tab that wraps round a dialog from its buttons
    // below comes from outside it, and the first control would stay
    // scrolled away. Every scroll area round the control shows it, the
    // inner ones first.
    static void showTabFocus(QObject* watched, const QFocusEvent& focus)
    {
        auto* control = qobject_cast<QWidget*>(watched);
        if (control && (focus.reason() == Qt::TabFocusReason || focus.reason() == Qt::BacktabFocusReason))
            showInScrollAreas(control);
    }

    // A scroll area that holds controls of its own is no Tab stop: its
    // outline round the whole page says nothing, and the focus moving among
    // its controls scrolls it. One that holds none keeps the focus, so its
    // arrows can scroll what it shows.
    void passScrollAreaFocus(QObject* watched, const QFocusEvent& focus)
    {
        auto* area = qobject_cast<QScrollArea*>(watched);
        if (!area || focus.reason() == Qt::MouseFocusReason || focus.reason() == Qt::PopupFocusReason)
            return;
        const bool byTab = focus.reason() == Qt::TabFocusReason || focus.reason() == Qt::BacktabFocusReason;
        const bool forward = focus.reason() != Qt::BacktabFocusReason;
        QWidget* inside = firstStopInside(*area, forward);
        if (inside)
            // Tab passes it from now on.
            area->setFocusPolicy(Qt::NoFocus);
        if (inside && !byTab) {
            // A window or sheet that opens with the focus on such an area
            // outlines no page: the first Tab goes to the first control, and
            // no control (a spin box that takes the wheel) gets the focus
            // unasked.
            area->clearFocus();
        } else if (inside && focusBefore_ && area->isAncestorOf(focusBefore_)) {
            // Tab from the area's own last control (its controls may come
            // before it in Tab order) goes on past it; where the area holds
            // every control of its window, round to its first.
            if (!focusNextPrev(area, forward))
                inside->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        } else if (inside) {
            inside->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        } else if (!scrolls(*area)) {
            // Nothing to press and nothing to scroll: on to the next stop.
            passOn(area, forward);
        }
    }

    static bool scrolls(const QScrollArea& area)
    {
        return area.verticalScrollBar()->maximum() > 0 || area.horizontalScrollBar()->maximum() > 0;
    }

    // On to the next stop, unless the next is such an area too.
    static void passOn(QWidget* area, bool forward)
    {
        static bool passing = false;
        if (passing)
            return;
        passing = true;
        focusNextPrev(area, forward);
        passing = false;
    }

    // Enter on the focused button presses it, anywhere in the program.
    static bool pressFocusedButton(QObject* watched, QKeyEvent& key, bool repeat)
    {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || !isPlainEnter(key) || !pressesOnEnter(*button))
            return false;
        key.accept();
        // A held key presses once: the next dialog it would answer is not
        // the one the cashier looked at.
        if (!repeat && button->isEnabled())
            button->click();
        return true;
    }

    enum class HeldBy
    {
        // A dialog, sheet or window opened or came to the front.
        Scope,
        // The focus moved to another control: Tab and the arrows held go on
        // moving it.
        Control,
    };

    void markHeldKeys(QWidget* receiver, HeldBy by)
    {
        QSet<int> held = down_;
        if (by == HeldBy::Control)
            held.removeIf(travelsWithTheFocus);
        if (held.isEmpty())
            return;
        if (!held_.contains(receiver))
            connect(receiver, &QObject::destroyed, this, [this, receiver] { held_.remove(receiver); });
        held_[receiver] = held;
    }

    // The key was down when the receiver's dialog, sheet or window opened,
    // or when the receiver took the focus, and has not been pressed afresh
    // since.
    bool isHeldFromBefore(QObject* watched, const QKeyEvent& key) const
    {
        if (held_.isEmpty())
            return false;
        for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget()) {
            const auto found = held_.constFind(w);
            if (found != held_.constEnd() && found->contains(key.key()))
                return true;
        }
        return false;
    }

    void forget(int code)
    {
        for (auto it = held_.begin(); it != held_.end(); ++it)
            it->remove(code);
    }

    // The control that had the focus before the one that takes it now.
    QPointer<QWidget> focusBefore_;
    // Keys down now, by key code.
    QSet<int> down_;
    // When each key was last let go, by key code, in the window system's
    // time.
    QHash<int, quint64> released_;
    // For each dialog, sheet or window: the keys that were down when it
    // opened or came to the front; for each control, those that were down
    // when it took the focus.
    QHash<QObject*, QSet<int>> held_;
};

} // namespace

void focusFirstControl(QWidget* area)
{
    if (!area)
        return;
    // The area may not have shown yet: its stops are those that show with it.
    const auto isStop = [area](const QWidget* w) { return isTabStop(*w, *area, Shown::WithScope); };
    QWidget* control = nullptr;
    if (QWidget* last = area->focusWidget(); last && last != area && isStop(last))
        control = last;
    if (!control) {
        for (QWidget* w : tabStops(*area, Shown::WithScope)) {
            // A scroll area round the controls is no control: the first of
            // them is.
            if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll && scroll->widget()) {
                const QList<QWidget*> inside = scroll->widget()->findChildren<QWidget*>();
                if (std::any_of(inside.begin(), inside.end(), isStop))
                    continue;
            }
            control = w;
            break;
        }
    }
    if (control)
        control->setFocus(Qt::OtherFocusReason);
    else if (QWidget* old = area->window()->focusWidget())
        old->clearFocus();
}

void showInScrollAreas(QWidget* control)
{
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isAncestorOf(control))
            showWhole(*area, *control);
        if (w->isWindow())
            break;
    }
}

bool hasNoModifier(const QKeyEvent& key)
{
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isPlainEnter(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && hasNoModifier(key);
}

bool isPlainSpace(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Space && hasNoModifier(key);
}

void installKeyRules()
{
    static QPointer<KeyRules> rule;
    if (rule || !qApp)
        return;
    rule = new KeyRules(qApp);
    qApp->installEventFilter(rule);
}
