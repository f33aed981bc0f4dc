#pragma once

#include <QModelIndex>
#include <QObject>

#include <functional>

class QAbstractItemView;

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

signals:
    void chosen(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TapRows(QAbstractItemView* view, std::function<void(const QModelIndex&)> onChoose);

    QAbstractItemView* view_;
    std::function<void(const QModelIndex&)> onChoose_;
};
