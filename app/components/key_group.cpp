#include "components/key_group.h"

#include "components/key_rules.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QSet>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <cstdlib>
#include <limits>

namespace {

constexpr const char* kGroupProperty = "keyGroup";
constexpr const char* kPolicyProperty = "keyGroupFocusPolicy";

Qt::FocusPolicy basePolicy(const QWidget* item)
{
    return Qt::FocusPolicy(item->property(kPolicyProperty).toInt());
}

QRect globalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

KeyGroup::KeyGroup(QObject* owner, Arrows arrows) : QObject(owner), arrows_(arrows)
{
}

bool KeyGroup::setItems(const QList<QWidget*>& items, QWidget* current)
{
    const QList<QWidget*> before = this->items();
    // A long list grows by batches as it scrolls: each call looks items up
    // in a set, not in the list.
    const QSet<QWidget*> next(items.begin(), items.end());
    // While the keys are in the group its current item stays; while they
    // are elsewhere, the item the screen points out (a selected slot, a
    // chosen row) is where Tab comes back.
    const bool keysInside = next.contains(QApplication::focusWidget());
    QWidget* keep = current_ && next.contains(current_.data()) ? current_.data() : nullptr;
    if (!keysInside && current && next.contains(current))
        keep = current;
    for (const QPointer<QWidget>& old : items_) {
        if (old && !next.contains(old.data())) {
            old->removeEventFilter(this);
            old->setFocusPolicy(basePolicy(old));
            old->setProperty(kGroupProperty, QVariant());
        }
    }
    QList<QPointer<QWidget>> kept;
    kept.reserve(items.size());
    for (QWidget* item : items) {
        if (!item)
            continue;
        if (item->property(kGroupProperty).value<QObject*>() != this) {
            if (!item->property(kPolicyProperty).isValid())
                item->setProperty(kPolicyProperty, int(item->focusPolicy()));
            item->setProperty(kGroupProperty, QVariant::fromValue<QObject*>(this));
            item->installEventFilter(this);
        }
        kept.append(item);
    }
    items_ = kept;
    if (!keep)
        keep = current && next.contains(current) ? current : (items_.isEmpty() ? nullptr : items_.first().data());
    current_ = keep;
    applyPolicies();
    return this->items() != before;
}

QList<QWidget*> KeyGroup::items() const
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& item : items_)
        if (item)
            list.append(item);
    return list;
}

void KeyGroup::setCurrent(QWidget* item)
{
    if (!item || item == current_ || !items().contains(item))
        return;
    current_ = item;
    applyPolicies();
}

void KeyGroup::focusItem(QWidget* item)
{
    if (!item)
        return;
    setCurrent(item);
    item->setFocus(Qt::TabFocusReason);
    // Also when the item had the focus already, and no focus change showed it.
    showInScrollAreas(item);
}

void KeyGroup::keepFocusOn(QWidget* item)
{
    if (!item)
        return;
    setCurrent(item);
    item->setFocus(Qt::OtherFocusReason);
    // The keys stay at once; the item comes into sight once the rows built
    // with it are shown and laid out.
    QTimer::singleShot(0, item, [this, item] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (item->hasFocus())
            focusItem(item);
    });
}

void KeyGroup::setEntryField(QWidget* field)
{
    if (entryField_)
        entryField_->removeEventFilter(this);
    entryField_ = field;
    if (field)
        field->installEventFilter(this);
}

void KeyGroup::setSteps(Steps steps)
{
    steps_ = std::move(steps);
}

KeyGroup* KeyGroup::of(const QWidget* item)
{
    return item ? dynamic_cast<KeyGroup*>(item->property(kGroupProperty).value<QObject*>()) : nullptr;
}

KeyGroup::Place KeyGroup::placeIn(const QWidget* list, const QList<Row>& rows) const
{
    QWidget* at = QApplication::focusWidget();
    const bool focused = at && list && list->isAncestorOf(at);
    if (!focused)
        at = current_;
    for (qsizetype row = 0; at && row < rows.size(); ++row) {
        const qsizetype control = rows.at(row).controls.indexOf(at);
        if (control >= 0)
            return {rows.at(row).record, int(row), int(control), focused};
    }
    return {QString(), -1, 0, focused};
}

QWidget* KeyGroup::restorePlace(const Place& place, const QList<Row>& rows)
{
    if (place.row < 0 || rows.isEmpty())
        return nullptr;
    const Row* row = &rows.at(std::min(qsizetype(place.row), rows.size() - 1));
    for (const Row& candidate : rows)
        if (candidate.record == place.record)
            row = &candidate;
    if (row->controls.isEmpty())
        return nullptr;
    QWidget* item = row->controls.at(std::min(qsizetype(place.control), row->controls.size() - 1));
    setCurrent(item);
    if (place.focused)
        keepFocusOn(item);
    return item;
}

void KeyGroup::applyPolicies()
{
    for (const QPointer<QWidget>& item : items_) {
        if (!item)
            continue;
        const int base = basePolicy(item);
        item->setFocusPolicy(Qt::FocusPolicy(item == current_ ? (base | Qt::TabFocus) : (base & ~Qt::TabFocus)));
    }
}

QWidget* KeyGroup::neighbour(QWidget* from, int key) const
{
    QList<QWidget*> shown;
    for (QWidget* item : items())
        if (item->isVisibleTo(item->window()) && item->isEnabled())
            shown.append(item);
    const auto at = shown.indexOf(from);
    if (at < 0 || shown.isEmpty())
        return nullptr;
    const bool across = key == Qt::Key_Left || key == Qt::Key_Right;
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    if (key == Qt::Key_Home)
        return shown.first();
    if (key == Qt::Key_End)
        return shown.last();
    if ((arrows_ == Arrows::List && across) || (arrows_ == Arrows::Row && !across))
        return nullptr;
    if (arrows_ != Arrows::Grid || across) {
        const auto next = at + (forward ? 1 : -1);
        return next >= 0 && next < shown.size() ? shown.at(next) : nullptr;
    }
    // Up and down in a grid: the nearest row above or below on the screen,
    // then the item in it closest to this one's column.
    const QRect here = globalRect(from);
    const auto rowDistance = [&](const QWidget* item) {
        const QRect there = globalRect(item);
        return forward ? there.center().y() - here.center().y() : here.center().y() - there.center().y();
    };
    // Items beside this one (in its row) are not above or below it.
    QList<QWidget*> beyond;
    int nearestRow = std::numeric_limits<int>::max();
    for (QWidget* item : shown) {
        if (item != from && rowDistance(item) >= here.height() / 2) {
            beyond.append(item);
            nearestRow = std::min(nearestRow, rowDistance(item));
        }
    }
    QWidget* best = nullptr;
    int bestColumn = std::numeric_limits<int>::max();
    for (QWidget* item : beyond) {
        // Rows less than half a tile apart count as one.
        if (rowDistance(item) > nearestRow + here.height() / 2)
            continue;
        const int column = std::abs(globalRect(item).center().x() - here.center().x());
        if (column < bestColumn) {
            best = item;
            bestColumn = column;
        }
    }
    return best;
}

bool KeyGroup::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (event->type() == QEvent::FocusIn && widget != entryField_) {
        setCurrent(widget);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!hasNoModifier(*key))
        return false;
    if (widget == entryField_) {
        if (key->key() != Qt::Key_Down || !current_)
            return false;
        focusItem(current_);
        return true;
    }
    const bool across = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
    switch (key->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!steps_)
            return false;
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        break;
    default:
        return false;
    }
    if (QWidget* next = steps_ && !across ? steps_(widget, key->key()) : neighbour(widget, key->key())) {
        focusItem(next);
    } else if (key->key() == Qt::Key_Up && entryField_ && arrows_ != Arrows::Row) {
        entryField_->setFocus(Qt::BacktabFocusReason);
    }
    // At either end the key stays with the group, so it never scrolls a page
    // or moves a choice behind it.
    return true;
}
