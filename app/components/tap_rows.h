#pragma once

#include <QModelIndex>
#include <QObject>

#include <functional>

class QAbstractItemView;
class QKeyEvent;

// The rows of a list that answer a click answer the keyboard the same way:
// the list is one Tab stop, the arrows move its current row (the view keeps
// it in sight), and Enter or Space choose the current row as a click on it
// does. A held key chooses once.
//
// The rows belong to their view and go with it.
class TapRows : public QObject
{
    Q_OBJECT
public:
    // Makes a click on a row of `view`, and Enter or Space on its current
    // row, run `onChoose` with that row.
    static TapRows* attach(QAbstractItemView* view, std::function<void(const QModelIndex&)> onChoose);
    // The rows of `view`, or null when its rows answer nothing.
    static TapRows* of(const QAbstractItemView* view);

    // What a click on the row, Enter and Space on it do.
    void choose(const QModelIndex& index);

    // For a list whose choice is only a mark on its rows (the printer in
    // use), not a step that goes on: the keys that move the current row
    // (the arrows, PageUp, PageDown, Home and End) choose the row they land
    // on as well, also when it stays where it was (the only row, either end
    // of the list). Tab into the list chooses nothing; while no row is
    // highlighted, the first Up or Down lands on the first row.
    void setMovesChoose(bool on) { movesChoose_ = on; }

signals:
    void chosen(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TapRows(QAbstractItemView* view, std::function<void(const QModelIndex&)> onChoose);

    bool moveAndChoose(QKeyEvent& key);

    QAbstractItemView* view_;
    std::function<void(const QModelIndex&)> onChoose_;
    bool movesChoose_ = false;
};
