#include "components/room_bounded_stack.h"

#include <QResizeEvent>

RoomBoundedStack::RoomBoundedStack(QWidget* parent) : QStackedWidget(parent) {}

QSize RoomBoundedStack::minimumSizeHint() const
{
    return QStackedWidget::minimumSizeHint().boundedTo(size());
}

void RoomBoundedStack::resizeEvent(QResizeEvent* event)
{
    QStackedWidget::resizeEvent(event);
    // The bound follows the room: given more, the page's own least size holds
    // again as far as the room goes. Where the page needs less than either
    // room, nothing changed.
    const QSize wanted = QStackedWidget::minimumSizeHint();
    if (wanted.boundedTo(event->size()) != wanted.boundedTo(event->oldSize()))
        updateGeometry();
}
