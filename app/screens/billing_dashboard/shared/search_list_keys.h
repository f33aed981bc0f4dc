#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class KeyGroup;
class QWidget;

namespace billing_dashboard_screen {

// The rows under a search field, built anew on every edit of it, as one
// keyboard list: Tab reaches the list right after the search field, as one
// stop (its current row, which shows the ring); Down in the search field
// moves into the list and Up on its first row back; Up and Down move the
// current row, kept in sight; Enter and Space choose it as a click does
// (the rows are tap targets).
class SearchListKeys : public QObject
{
public:
    // Goes with `owner`, usually the dialog.
    SearchListKeys(QObject* owner, QWidget* searchField);

    // The rows as built now. `current` (the chosen row, where there is one)
    // becomes the current row, else the first. When a row of the old list
    // had the focus, the new current row takes it, so a choice that rebuilds
    // the list leaves the keys where they were. The old rows are hidden.
    void setRows(const QList<QWidget*>& rows, QWidget* current = nullptr);

    KeyGroup* group() const { return group_; }

private:
    KeyGroup* group_;
    QPointer<QWidget> searchField_;
};

} // namespace billing_dashboard_screen
