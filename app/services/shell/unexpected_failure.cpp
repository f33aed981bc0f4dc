/*
 * Turns a caught exception of whatever type into one line of warning output, looking inside the
 * wrapper that Qt's thread pool puts around a worker's failure.
 */
#include "services/shell/unexpected_failure.h"

#include <QDebug>
#include <QUnhandledException>
#include <QString>

namespace unexpected_failure {

std::string reason(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null is answered before the try.
    if (!error)
        return "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const QUnhandledException& wrapped) {
        // A worker's own failure, carried by the thread pool.
        if (wrapped.exception())
            return reason(wrapped.exception());
        return "unknown error";
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown error";
    }
}

void writeLine(std::string_view action, const std::exception_ptr& error)
{
    // noquote() keeps qWarning from putting the whole line in quotation marks.
    qWarning().noquote() << QString::fromUtf8(action.data(), qsizetype(action.size()))
                                + QStringLiteral(" stopped by an unexpected failure: ")
                                + QString::fromStdString(reason(error));
}

} // namespace unexpected_failure
