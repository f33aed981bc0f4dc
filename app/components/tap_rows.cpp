#include "components/tap_rows.h"

#include "components/key_rules.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace {

constexpr const char* kTapRowsName = "tapRows";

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
