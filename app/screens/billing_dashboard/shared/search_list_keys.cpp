#include "screens/billing_dashboard/shared/search_list_keys.h"

#include "components/key_group.h"
#include "components/tab_road.h"

#include <QApplication>
#include <QWidget>

namespace billing_dashboard_screen {

SearchListKeys::SearchListKeys(QObject* owner, QWidget* searchField)
    : QObject(owner), group_(new KeyGroup(this, KeyGroup::Arrows::List)), searchField_(searchField)
{
    group_->setEntryField(searchField);
}

void SearchListKeys::setRows(const QList<QWidget*>& rows, QWidget* current)
{
    const QList<QWidget*> old = group_->items();
    QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = focused && old.contains(focused);
    group_->setItems(rows, current);
    // Rows built after the dialog stand last in its Tab order; the list
    // belongs right after its search field, every row of it, so Tab from
    // whichever row is current goes on to what follows the list.
    QList<QWidget*> road{searchField_.data()};
    road += rows;
    chainTabRoad(road);
    if (hadFocus && group_->current())
        group_->focusItem(group_->current());
    // The old rows wait for their deletion out of sight, once the keys left
    // them: a row left shown until then would be a Tab stop of its own.
    for (QWidget* row : old)
        if (!rows.contains(row))
            row->hide();
}

} // namespace billing_dashboard_screen
