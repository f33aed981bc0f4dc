#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// A list or board of tiles that the keyboard treats as one Tab stop, so a
// board of twenty slots or a list of a hundred borrowers costs one Tab: Tab
// reaches the group's current item (it shows the focus ring), the arrows
// move the current item, kept in sight in any scroll area around it, and
// the items' own keys (Enter and Space, see TapTarget) press it. A click on
// an item that takes the focus makes it the current one.
//
// Items are any focusable widgets, usually tap targets; the group decides
// which of them Tab stops at and leaves their other focus ways alone.
class KeyGroup : public QObject
{
public:
    // How the arrows move: a list up and down, a row left and right, a grid
    // both ways (left and right in item order, up and down to the nearest
    // item above or below on the screen, across sections).
    enum class Arrows
    {
        List,
        Row,
        Grid,
    };

    explicit KeyGroup(QObject* owner, Arrows arrows = Arrows::List);

    // The items in order. While the focus is in the group its current item
    // stays (when it is among them); otherwise `current` (what the screen
    // points out: a selected slot, a chosen row) becomes current, else the
    // one before, else the first item. Returns whether the items are other
    // than before (the Tab road around the group may have to be laid anew).
    bool setItems(const QList<QWidget*>& items, QWidget* current = nullptr);
    QList<QWidget*> items() const;

    // The item Tab stops at; null when the group is empty.
    QWidget* current() const { return current_; }
    // Makes `item` the one Tab stops at, without moving the focus.
    void setCurrent(QWidget* item);
    // Moves the focus to `item` (by the keyboard), keeping it in sight.
    void focusItem(QWidget* item);
    // The same for an item of rows built anew that are not laid out yet:
    // the focus moves at once, the item comes into sight once they are.
    void keepFocusOn(QWidget* item);

    // A field (a search above a list) from which Down moves into the group;
    // Up on the group's first item (on its top row, in a grid) goes back to
    // it.
    void setEntryField(QWidget* field);

    // For a list that builds only the rows in sight: where Up, Down,
    // PageUp, PageDown, Home and End go from `item`, its row built when it
    // was not (the items are laid anew before the answer). Null stays, and
    // Up then goes back to the entry field. Left and Right keep item order.
    using Steps = std::function<QWidget*(QWidget* item, int key)>;
    void setSteps(Steps steps);

    // The group `item` belongs to, or null.
    static KeyGroup* of(const QWidget* item);

    // A row of a list whose controls belong to the group: the record it
    // shows and its controls, the row first.
    struct Row
    {
        QString record;
        QList<QWidget*> controls;
    };
    // Where the keys stand in such a list, so they come back there once its
    // rows are built anew: the row's record (and the row's place, should
    // the record be gone), which of its controls, and whether the keys were
    // in the list at all or only Tab would come back there.
    struct Place
    {
        QString record;
        int row = -1;
        int control = 0;
        bool focused = false;
    };
    // The place of the focus when it is inside `list`, else of the current
    // item; `row` stays -1 when neither is a control of `rows`.
    Place placeIn(const QWidget* list, const QList<Row>& rows) const;
    // Makes the control at `place` in the rows built anew current (the same
    // record, else the row now at its place; the same control, else the
    // row's last) and, when the keys were in the list, keeps them on it.
    // Returns the control, or null when there was no place or no row is
    // left, for the screen to send the keys somewhere of its own.
    QWidget* restorePlace(const Place& place, const QList<Row>& rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* neighbour(QWidget* from, int key) const;
    void applyPolicies();

    Arrows arrows_;
    QList<QPointer<QWidget>> items_;
    QPointer<QWidget> current_;
    QPointer<QWidget> entryField_;
    Steps steps_;
};
