#include "components/settled_layouts.h"

#include <QCoreApplication>
#include <QEvent>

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
