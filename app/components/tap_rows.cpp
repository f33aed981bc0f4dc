#include "components/tap_rows.h"

#include "components/key_rules.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace {

constexpr const char* kTapRowsName = "tapRows";

// The keys with which a list view moves its current row.
bool movesCurrentRow(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return hasNoModifier(key);
    default:
        return false;
    }
}

} // namespace

TapRows::TapRows(QAbstractItemView* view, std::function<void(const QModelIndex&)> onChoose)
    : QObject(view), view_(view), onChoose_(std::move(onChoose))
{
    setObjectName(kTapRowsName);
    view->setFocusPolicy(Qt::FocusPolicy(view->focusPolicy() | Qt::TabFocus));
    view->installEventFilter(this);
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { choose(index); });
}

TapRows* TapRows::attach(QAbstractItemView* view, std::function<void(const QModelIndex&)> onChoose)
{
    if (TapRows* existing = of(view)) {
        existing->onChoose_ = std::move(onChoose);
        return existing;
    }
    return new TapRows(view, std::move(onChoose));
}

TapRows* TapRows::of(const QAbstractItemView* view)
{
    return view ? view->findChild<TapRows*>(QLatin1String(kTapRowsName), Qt::FindDirectChildrenOnly) : nullptr;
}

void TapRows::choose(const QModelIndex& index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return;
    // The choice may take the view, and these rows with it, away.
    const std::function<void(const QModelIndex&)> action = onChoose_;
    const QPersistentModelIndex row(index);
    emit chosen(index);
    if (action && row.isValid())
        action(row);
}

bool TapRows::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (movesChoose_ && event->type() == QEvent::KeyPress && movesCurrentRow(*key))
        return moveAndChoose(*key);
    if (!isPlainEnter(*key) && !isPlainSpace(*key))
        return false;
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return false;
    key->accept();
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
        choose(current);
    return true;
}

bool TapRows::moveAndChoose(QKeyEvent& key)
{
    // Tab into a list with no row highlighted makes the first row current
    // without highlighting it: from there Down would land on the second
    // row, and the first could only be reached by going back. With nothing
    // highlighted the first Up or Down lands on the first row.
    const QItemSelectionModel* selection = view_->selectionModel();
    const QModelIndex current = view_->currentIndex();
    const bool unmarked = view_->selectionMode() != QAbstractItemView::NoSelection && selection
                          && current.isValid() && !selection->isSelected(current);
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QKeyEvent& move = unmarked && (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) ? first : key;
    // The view moves its current row first, by its own rules; the choice
    // follows where it landed. Watching the current row change would miss
    // the only row and the ends of the list, where it stays, and would
    // choose when Tab alone makes a row current.
    static_cast<QObject*>(view_)->event(&move);
    // The view highlights only a row it moved to, and Home may find the
    // first row current already.
    if (unmarked)
        view_->setCurrentIndex(view_->currentIndex());
    choose(view_->currentIndex());
    // At either end the key stays with the list: it chose there.
    key.accept();
    return true;
}
