#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <string>
#include <utility>

// A continuation attached with QFuture::then runs when its future ends;
// whatever it throws is kept in the future that then() returns, which nobody
// reads, so the action would stop half-way without a word. Wrapped with
// toldOnFailure, such a failure is written to the debug output and told to
// the user ("<action> could not be finished: <reason>") while `context` is
// shown, and the continuation's future ends with its failed result.

// Writes the debug line and, from the event loop, shows the message while
// `context` is there.
void tellStoppedAction(QWidget* context, const std::string& action, const std::exception_ptr& error);

// The words the user reads.
QString stoppedActionMessage(const std::string& action, const std::exception_ptr& error);

namespace told_failure_detail {

template <class Member>
struct Signature;

template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const>
{
    template <class F>
    static auto wrap(QPointer<QWidget> context, std::string action, F continuation, R failed)
    {
        return [context, action = std::move(action), continuation = std::move(continuation),
                failed = std::move(failed)](A... arguments) mutable -> R {
            try {
                return continuation(std::forward<A>(arguments)...);
            } catch (...) {
                tellStoppedAction(context, action, std::current_exception());
                return failed;
            }
        };
    }
};

template <class C, class... A>
struct Signature<void (C::*)(A...) const>
{
    template <class F>
    static auto wrap(QPointer<QWidget> context, std::string action, F continuation)
    {
        return [context, action = std::move(action),
                continuation = std::move(continuation)](A... arguments) mutable {
            try {
                continuation(std::forward<A>(arguments)...);
            } catch (...) {
                tellStoppedAction(context, action, std::current_exception());
            }
        };
    }
};

template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> : Signature<R (C::*)(A...) const>
{
};

template <class F>
using SignatureOf = Signature<decltype(&F::operator())>;

} // namespace told_failure_detail

// `continuation` with the same arguments, ending with nothing when it has no
// result.
template <class F>
auto toldOnFailure(QWidget* context, std::string action, F continuation)
{
    return told_failure_detail::SignatureOf<F>::wrap(QPointer<QWidget>(context), std::move(action),
                                                     std::move(continuation));
}

// The same for a continuation with a result: `failed` is its result when it
// throws (false for "not done").
template <class F, class R>
auto toldOnFailure(QWidget* context, std::string action, F continuation, R failed)
{
    return told_failure_detail::SignatureOf<F>::wrap(QPointer<QWidget>(context), std::move(action),
                                                     std::move(continuation), std::move(failed));
}
