#pragma once

#include <QList>

class QWidget;

// Puts the controls one after another in their window's Tab chain, in the
// order given; null entries are skipped. Qt places only controls that take
// the focus in some way, and the items of a key group other than its
// current one take none for the while (Tab passes them), so each of those
// is lent Tab focus while it is placed. Tiles built anew join the chain at
// its end: whoever rebuilds them puts the road in order again.
void chainTabRoad(const QList<QWidget*>& road);
