/*
 * Links the given controls pairwise in Tab order, taking back any lent focus only once every pair
 * is linked.
 */
#include "components/tab_road.h"

#include <QWidget>

void chainTabRoad(const QList<QWidget*>& road)
{
    // A repeated widget keeps its first place: A, B, A links as A, B.
    QList<QWidget*> stops;
    for (QWidget* widget : road)
        if (widget && !stops.contains(widget))
            stops.append(widget);
    QList<QWidget*> lent;
    for (QWidget* widget : stops) {
        if (widget->focusPolicy() == Qt::NoFocus) {
            widget->setFocusPolicy(Qt::TabFocus);
            lent.append(widget);
        }
    }
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
    for (QWidget* widget : lent)
        widget->setFocusPolicy(Qt::NoFocus);
}
