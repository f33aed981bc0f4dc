#pragma once

#include <QFuture>
#include <QPromise>

#include <utility>

namespace billing_dashboard_screen {

// A future that has already ended with `value`: the answer of an operation
// that stopped before it had anything to wait for.
template <class T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

inline QFuture<void> readyFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// Ends with true once `saved` succeeded, false when it failed (the store
// queue has told the user).
inline QFuture<bool> savedFlag(QFuture<void> saved, QObject* context)
{
    return saved.then(context, [] { return true; }).onFailed(context, [] { return false; });
}

} // namespace billing_dashboard_screen
