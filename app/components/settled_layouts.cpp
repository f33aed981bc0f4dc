#include "components/settled_layouts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace {

// Counts the layout requests delivered while it watches.
class LayoutRequestCount : public QObject
{
public:
    int delivered = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++delivered;
        return QObject::eventFilter(watched, event);
    }
};

// Far more levels than any window nests; a guard against a layout that
// asks again each time it is laid out.
constexpr int kMostRounds = 32;

} // namespace

void settleLayouts()
{
    LayoutRequestCount count;
    QCoreApplication::instance()->installEventFilter(&count);
    // A round delivers the requests waiting when it starts; those they post
    // wait for the next.
    for (int round = 0; round < kMostRounds; ++round) {
        count.delivered = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (count.delivered == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&count);
}

void setVisibleLaidOutLater(QWidget* widget, bool visible)
{
    if (widget->isHidden() != visible)
        return;
    QWidget* parent = widget->parentWidget();
    QLayout* layout = parent ? parent->layout() : nullptr;
    if (!visible || !layout || !layout->isEnabled()) {
        widget->setVisible(visible);
        return;
    }
    // Showing a widget lays its parent's layout out at once, and each one
    // above it that this changes; with the parent's layout off none of them
    // is, and the request to lay it out waits in the queue.
    // Shown where it was last laid out, it would mark that place to be
    // drawn again even when hidden before the layout came (the rows that
    // moved into it meanwhile): it starts with no room until then.
    widget->setGeometry(QRect(widget->geometry().topLeft(), QSize(0, 0)));
    layout->setEnabled(false);
    widget->setVisible(true);
    layout->setEnabled(true);
}
