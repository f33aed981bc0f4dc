#include "components/scroll_wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Controls whose value a wheel turn changes. Scroll bars are what the
// wheel is for.
bool changesValueOnWheel(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
           || (qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget));
}

// The scroll area when `widget` is its viewport.
QAbstractScrollArea* areaOfViewport(const QWidget* widget)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget ? area : nullptr;
}

class ScrollWheelGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Wheel && type != QEvent::Polish)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (type == QEvent::Polish) {
            if (changesValueOnWheel(widget) && widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        QWidget* control = nullptr;
        QAbstractScrollArea* page = nullptr;
        for (QWidget* w = widget; w && !w->isWindow() && !page; w = w->parentWidget()) {
            if (!control && changesValueOnWheel(w))
                control = w;
            page = areaOfViewport(w);
        }
        if (!control || !page)
            return false;
        // A closed drop-down keeps its choice even when focused: a click to
        // choose leaves it focused, and the next turn of the wheel would
        // store another choice unseen. Its keys and its open list change it.
        const bool takesWheelWhenFocused = !qobject_cast<QComboBox*>(control);
        if (takesWheelWhenFocused && (control->hasFocus() || control->isAncestorOf(QApplication::focusWidget())))
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        QWidget* viewport = page->viewport();
        QWheelEvent scroll(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport, &scroll);
        wheel->accept();
        return true;
    }
};

} // namespace

void installScrollWheelGuard()
{
    static QPointer<ScrollWheelGuard> guard;
    if (guard || !qApp)
        return;
    guard = new ScrollWheelGuard(qApp);
    qApp->installEventFilter(guard);
}
