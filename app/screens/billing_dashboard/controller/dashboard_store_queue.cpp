#include "screens/billing_dashboard/controller/dashboard_store_queue.h"

#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "services/sql/sql_exception.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>
#include <utility>

using billing_dashboard::BillingDashboardIndex;

namespace {

const QString kSaveFailedMessage = QStringLiteral("Billing data could not be saved. The last saved data is kept.");
const QString kDraftsWhat = QStringLiteral("Open bills");

// What a worker hands back. Exceptions are carried by hand because a worker
// thread would otherwise wrap them, and callers tell a load that could not be
// read safely from other failures by the exception's type.
template <class T>
struct WorkerOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

template <class Function>
auto runOnWorker(Function function) -> QFuture<WorkerOutcome<decltype(function())>>
{
    using Result = decltype(function());
    return QtConcurrent::run([function = std::move(function)]() {
        WorkerOutcome<Result> outcome;
        try {
            outcome.value.emplace(function());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
}

QString describeStoreError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SqlException& exception) {
        return QString::fromStdString(exception.message());
    } catch (const BillingStoreLoadException& exception) {
        return QString::fromStdString(exception.message());
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// What the user reads when a named action could not be saved.
QString notSavedMessage(const QString& what, const QString& reason)
{
    return what + QStringLiteral(" not saved: ") + reason;
}

void failPromise(QPromise<void>& promise, const std::exception_ptr& error)
{
    promise.setException(error);
    promise.finish();
}

std::string whatOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

DashboardStoreReadFailure::DashboardStoreReadFailure(std::exception_ptr cause,
                                                     std::optional<BillingFinishedRestore> finishedRestore,
                                                     std::optional<std::string> keptRestoreNote)
    : std::runtime_error(whatOf(cause)),
      cause_(std::move(cause)),
      finishedRestore_(std::move(finishedRestore)),
      keptRestoreNote_(std::move(keptRestoreNote))
{
}

// Best effort: a day without its backup is tried again at the next save, and
// a failure here must never reach the save that started it.
void DashboardStoreQueue::startDailyAutoBackup(const BillingStoreSnapshot& snapshot)
{
    // The program's exit waits for the thread pool: a backup being written
    // then stops rather than holding it, and the day stays open for the
    // next start.
    static const bool stopsAtExit = [] {
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit,
                             [] { BillingBackupService::stopAutomaticBackups(); });
        return true;
    }();
    (void)stopsAtExit;
    QThreadPool::globalInstance()->start([snapshot] {
        try {
            BillingBackupService::createDailyAutoBackupIfNeeded(snapshot);
        } catch (const std::exception& error) {
            qWarning().noquote() << "Daily auto backup failed:" << error.what();
        } catch (...) {
            qWarning().noquote() << "Daily auto backup failed.";
        }
    });
}

DashboardStoreQueue::DashboardStoreQueue(QObject* parent) : QObject(parent) {}

DashboardStoreQueue::~DashboardStoreQueue() = default;

void DashboardStoreQueue::enqueue(std::function<void()> start)
{
    pending_.push_back(std::move(start));
    if (!running_)
        startNext();
}

void DashboardStoreQueue::startNext()
{
    if (pending_.empty()) {
        running_ = false;
        return;
    }
    running_ = true;
    std::function<void()> start = std::move(pending_.front());
    pending_.pop_front();
    start();
}

void DashboardStoreQueue::jobEnded()
{
    startNext();
}

void DashboardStoreQueue::replaceStore(BillingStoreSnapshot store, BillingDashboardIndex index)
{
    store_ = std::move(store);
    index_ = std::move(index);
    emit storeReplaced();
}

void DashboardStoreQueue::read(StoreReader reader, std::function<void(const DashboardLoadedStore&)> onRead,
                               std::function<void(std::exception_ptr)> onFailed)
{
    enqueue([this, reader = std::move(reader), onRead = std::move(onRead), onFailed = std::move(onFailed)] {
        const BillingStoreSnapshot current = store_;
        runOnWorker([reader, current] { return reader(current); })
            .then(this, [this, onRead, onFailed](QFuture<WorkerOutcome<DashboardLoadedStore>> done) {
                WorkerOutcome<DashboardLoadedStore> outcome = done.result();
                if (outcome.error) {
                    if (onFailed)
                        onFailed(outcome.error);
                } else {
                    replaceStore(outcome.value->snapshot, outcome.value->index);
                    if (onRead)
                        onRead(*outcome.value);
                }
                jobEnded();
            });
    });
}

QFuture<void> DashboardStoreQueue::save(StoreChange change)
{
    return saveWhole(std::move(change), true, {}, {});
}

QFuture<void> DashboardStoreQueue::save(StoreChange change, const QString& what, std::function<void()> onSaved)
{
    return saveWhole(std::move(change), true, std::move(onSaved), what);
}

QFuture<void> DashboardStoreQueue::saveWithoutIndex(StoreChange change, std::function<void()> onSaved)
{
    return saveWhole(std::move(change), false, std::move(onSaved), {});
}

QFuture<void> DashboardStoreQueue::saveWhole(StoreChange change, bool withIndexAndBackup,
                                             std::function<void()> onSaved, const QString& what)
{
    const auto failureMessage = [what](const std::exception_ptr& error) {
        return what.isEmpty() ? kSaveFailedMessage : notSavedMessage(what, describeStoreError(error));
    };
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();

    const auto refuse = [this, promise, what] {
        emit saveFailed(what.isEmpty() ? refusalMessage_ : notSavedMessage(what, refusalMessage_), false);
        failPromise(*promise, std::make_exception_ptr(DashboardStoreNotReady(refusalMessage_.toStdString())));
    };
    if (!acceptsChanges_) {
        refuse();
        return future;
    }

    enqueue([this, promise, refuse, failureMessage, change = std::move(change), withIndexAndBackup,
             onSaved = std::move(onSaved)] {
        if (!acceptsChanges_) {
            refuse();
            jobEnded();
            return;
        }
        BillingStoreSnapshot next;
        try {
            next = change(store_);
        } catch (...) {
            qWarning().noquote() << "Billing store save failed:" << describeStoreError(std::current_exception());
            emit saveFailed(failureMessage(std::current_exception()), false);
            failPromise(*promise, std::current_exception());
            jobEnded();
            return;
        }
        // A checkout only adds its bill to the index it starts from, rather
        // than reading every bill again.
        runOnWorker([next, withIndexAndBackup, previous = index_] {
            BillingStoreService::save(next);
            std::optional<BillingDashboardIndex> index;
            if (withIndexAndBackup)
                index = previous.updatedFor(next);
            return index;
        }).then(this, [this, promise, next, withIndexAndBackup, onSaved,
                       failureMessage](QFuture<WorkerOutcome<std::optional<BillingDashboardIndex>>> done) {
            WorkerOutcome<std::optional<BillingDashboardIndex>> outcome = done.result();
            if (outcome.error) {
                qWarning().noquote() << "Billing store save failed:" << describeStoreError(outcome.error);
                emit saveFailed(failureMessage(outcome.error), false);
                failPromise(*promise, outcome.error);
            } else {
                store_ = next;
                if (outcome.value->has_value())
                    index_ = std::move(**outcome.value);
                if (onSaved)
                    onSaved();
                emit storeReplaced();
                if (withIndexAndBackup)
                    startDailyAutoBackup(next);
                promise->finish();
            }
            jobEnded();
        });
    });
    return future;
}

QFuture<void> DashboardStoreQueue::saveDrafts(DraftsSource drafts, BillingRecordList<BillingKotCancelLog> kotCancelLogs)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    if (!kotCancelLogs)
        kotCancelLogs = makeRecordList<BillingKotCancelLog>();

    const auto refuse = [this, promise] {
        emit saveFailed(notSavedMessage(kDraftsWhat, refusalMessage_), true);
        failPromise(*promise, std::make_exception_ptr(DashboardStoreNotReady(refusalMessage_.toStdString())));
    };
    if (!acceptsChanges_) {
        refuse();
        return future;
    }

    enqueue([this, promise, refuse, drafts = std::move(drafts), kotCancelLogs] {
        if (!acceptsChanges_) {
            refuse();
            jobEnded();
            return;
        }
        BillingRecordList<BillingDraft> stored;
        try {
            stored = drafts();
        } catch (...) {
            qWarning().noquote() << "Billing drafts save failed:" << describeStoreError(std::current_exception());
            emit saveFailed(notSavedMessage(kDraftsWhat, describeStoreError(std::current_exception())), true);
            failPromise(*promise, std::current_exception());
            jobEnded();
            return;
        }

        // The snapshot the drafts go into is the one saved when this job
        // started; no other job can replace it meanwhile.
        BillingStoreSnapshot::Changes changes;
        changes.drafts = stored;
        const bool withLogs = !kotCancelLogs->empty();
        if (withLogs) {
            std::vector<BillingRecordPtr<BillingKotCancelLog>> logs(kotCancelLogs->begin(), kotCancelLogs->end());
            logs.insert(logs.end(), store_.kotCancelLogs->begin(), store_.kotCancelLogs->end());
            changes.kotCancelLogs = makeRecordList(std::move(logs));
        }
        const BillingStoreSnapshot next = store_.copyWith(changes);

        runOnWorker([stored, kotCancelLogs, next, withLogs] {
            BillingStoreService::saveDraftsAndKotLogs(stored, kotCancelLogs);
            std::optional<BillingDashboardIndex> index;
            if (withLogs)
                index = BillingDashboardIndex::fromStore(next);
            return index;
        }).then(this, [this, promise, next](QFuture<WorkerOutcome<std::optional<BillingDashboardIndex>>> done) {
            WorkerOutcome<std::optional<BillingDashboardIndex>> outcome = done.result();
            if (outcome.error) {
                qWarning().noquote() << "Billing drafts save failed:" << describeStoreError(outcome.error);
                emit saveFailed(notSavedMessage(kDraftsWhat, describeStoreError(outcome.error)), true);
                failPromise(*promise, outcome.error);
            } else {
                replaceStore(next, outcome.value->value_or(index_));
                promise->finish();
            }
            jobEnded();
        });
    });
    return future;
}
