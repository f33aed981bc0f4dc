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

// How a hook's answer ends when the store refused its save.
enum class RefusedSave
{
    // With false: the store queue has told the user.
    answersFalse,
    // Failed with the failure, whose what() is what the user was told: for
    // a form that stays open over a refused save and says it too.
    failsWithWords,
};

// Ends with true once `saved` succeeded; a failure as `refused` says.
inline QFuture<bool> savedFlag(QFuture<void> saved, QObject* context,
                               RefusedSave refused = RefusedSave::answersFalse)
{
    QFuture<bool> flag = saved.then(context, [] { return true; });
    if (refused == RefusedSave::failsWithWords)
        return flag;
    return flag.onFailed(context, [] { return false; });
}

} // namespace billing_dashboard_screen
