#include "screens/billing_dashboard/controller/dashboard_store_queue.h"

#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "services/shell/long_work_pool.h"
#include "services/sql/sql_exception.h"
#include "utils/utf8_path.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>
#include <utility>

using billing_dashboard::BillingDashboardIndex;

namespace {

const QString kSaveFailedLead = QStringLiteral("Billing data could not be saved.");
const QString kKeptNote = QStringLiteral("The last saved data is kept.");
const QString kSaveFailedMessage = kSaveFailedLead + QLatin1Char(' ') + kKeptNote;
const QString kDraftsWhat = QStringLiteral("Open bills");
const QString kBillingDataWhat = QStringLiteral("Billing data");

// What a worker hands back. Exceptions are carried by hand because a worker
// thread would otherwise wrap them, and callers tell a load that could not be
// read safely from other failures by the exception's type.
template <class T>
struct WorkerOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs `function` and keeps what it gave or threw.
template <class Function>
auto outcomeOf(Function& function) -> WorkerOutcome<decltype(function())>
{
    WorkerOutcome<decltype(function())> outcome;
    try {
        outcome.value.emplace(function());
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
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

// A save refused because the store's disk is full says so, and what to free.
std::optional<QString> storeDiskFullReason(const std::exception_ptr& error)
{
    std::filesystem::path folder;
    try {
        folder = utf8_path::pathFromUtf8(BillingStoreService::databasePath()).parent_path();
    } catch (...) {
        return std::nullopt;
    }
    return diskFullReason(error, folder);
}

// The named action's failure: the disk that is full, else the store's words.
QString notSavedMessage(const QString& what, const std::exception_ptr& error)
{
    if (const std::optional<QString> full = storeDiskFullReason(error))
        return what + QStringLiteral(" not saved. ") + *full;
    return notSavedMessage(what, describeStoreError(error));
}

void failPromise(QPromise<void>& promise, const std::exception_ptr& error)
{
    promise.setException(error);
    promise.finish();
}

// A save stopped before its change was stored: told as failed by `fail`,
// and its future ended as failed even when telling throws.
void failAbandoned(QPromise<void>& promise, const std::function<void(std::exception_ptr)>& fail,
                   const std::exception_ptr& error)
{
    try {
        fail(error);
    } catch (...) {
        failPromise(promise, error);
        throw;
    }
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

std::optional<QString> diskFullReason(const std::exception_ptr& failure, const std::filesystem::path& folder,
                                      std::uintmax_t room)
{
    if (!failure || !isBillingDiskFullFailure(failure, folder))
        return std::nullopt;
    const QString shown = QDir::toNativeSeparators(QString::fromStdU16String(folder.u16string()));
    return QString::fromStdString(billingDiskFullMessage(shown.toStdString(), room));
}

DashboardStoreReadFailure::DashboardStoreReadFailure(std::exception_ptr cause,
                                                     std::optional<BillingFinishedRestore> finishedRestore,
                                                     std::optional<std::string> keptRestoreNote,
                                                     std::vector<BillingKeptStoreFile> keptStoreFiles)
    : std::runtime_error(whatOf(cause)),
      cause_(std::move(cause)),
      finishedRestore_(std::move(finishedRestore)),
      keptRestoreNote_(std::move(keptRestoreNote)),
      keptStoreFiles_(std::move(keptStoreFiles))
{
}

std::function<void(std::string_view)>& billing_dashboard_screen::detail::backupWorkGate()
{
    static std::function<void(std::string_view)> gate;
    return gate;
}

// Best effort: a day without its backup is tried again at the next save, and
// a failure here must never reach the save that started it.
void DashboardStoreQueue::startDailyAutoBackup(const BillingStoreSnapshot& snapshot)
{
    // The program's exit waits for the long work's threads: a backup being
    // written then stops rather than holding it, and the day stays open for
    // the next start.
    static const bool stopsAtExit = [] {
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit,
                             [] { BillingBackupService::stopAutomaticBackups(); });
        return true;
    }();
    (void)stopsAtExit;
    longWorkPool()->start([snapshot, gate = billing_dashboard_screen::detail::backupWorkGate()] {
        try {
            if (gate)
                gate("daily");
            BillingBackupService::createDailyAutoBackupIfNeeded(snapshot);
        } catch (const std::exception& error) {
            qWarning().noquote() << "Daily auto backup failed:" << error.what();
        } catch (...) {
            qWarning().noquote() << "Daily auto backup failed.";
        }
    });
}

DashboardStoreQueue::DashboardStoreQueue(QObject* parent) : QObject(parent) {}

DashboardStoreQueue::~DashboardStoreQueue()
{
    finishAllBeforeClosing();
}

template <class Work, class Finish>
DashboardStoreQueue::Step DashboardStoreQueue::makeStep(Work work, Finish finish)
{
    auto outcome = std::make_shared<WorkerOutcome<decltype(work())>>();
    return {[outcome, work = std::move(work)]() mutable {
                // What the work holds (a read's old store, a restore's
                // preview) goes when it ends, not whenever the worker frees
                // its task: after a store replaced whole, its memory can then
                // be handed back.
                Work once = std::move(work);
                *outcome = outcomeOf(once);
            },
            [outcome, finish = std::move(finish)]() mutable { finish(std::move(*outcome)); }};
}

void DashboardStoreQueue::enqueue(Job job)
{
    pending_.push_back(std::move(job));
    if (!running_)
        startNext();
}

void DashboardStoreQueue::runGuarded(const std::function<void()>& part, const Abandon& abandon)
{
    try {
        part();
        return;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qWarning().noquote() << "A billing store step stopped:" << describeStoreError(error);
        try {
            abandon(error);
        } catch (...) {
            qWarning().noquote() << "A stopped billing store step could not be told:"
                                 << describeStoreError(std::current_exception());
        }
    }
}

void DashboardStoreQueue::startNext()
{
    running_ = true;
    while (!pending_.empty()) {
        Job job = std::move(pending_.front());
        pending_.pop_front();
        std::optional<Step> step;
        runGuarded([&] { step = job.prepare(); }, job.abandon);
        if (!step)
            continue;
        if (closing_) {
            // The work catches what it throws itself (makeStep).
            step->work();
            runGuarded(step->finish, job.abandon);
            continue;
        }
        finishing_ = std::move(step->finish);
        abandoning_ = std::move(job.abandon);
        working_ = QtConcurrent::run(longWorkPool(), std::move(step->work));
        // A watcher hands the end over to this thread, and no later than
        // the queue goes: the worker never reaches the queue itself.
        auto* watcher = new QFutureWatcher<void>(this);
        connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
            watcher->deleteLater();
            endRunningJob();
        });
        watcher->setFuture(working_);
        return;
    }
    running_ = false;
    if (!closing_)
        emit idle();
}

void DashboardStoreQueue::endRunningJob()
{
    // Ended already when closing waited for it.
    if (!finishing_)
        return;
    const std::function<void()> finish = std::exchange(finishing_, nullptr);
    const Abandon abandon = std::exchange(abandoning_, nullptr);
    runGuarded(finish, abandon);
    startNext();
}

void DashboardStoreQueue::finishAllBeforeClosing()
{
    closing_ = true;
    if (!finishing_)
        return;
    working_.waitForFinished();
    endRunningJob();
}

void DashboardStoreQueue::tellFailure(const QString& message, bool draftsSave)
{
    if (closing_)
        qWarning().noquote() << "Not saved while billing mode closed:" << message;
    else
        emit saveFailed(message, draftsSave);
}

void DashboardStoreQueue::tellSavedButNotShown(QPromise<void>& promise, const QString& what,
                                               const std::exception_ptr& error)
{
    // The change is in the database and in memory: its future ends as saved,
    // so no caller offers to do it again.
    promise.finish();
    const QString message = what + QStringLiteral(" saved, but the screen could not be brought up to date: ")
                            + describeStoreError(error);
    if (closing_)
        qWarning().noquote() << "While billing mode closed:" << message;
    else
        emit savedButNotShown(message);
}

void DashboardStoreQueue::replaceStore(BillingStoreSnapshot store, BillingDashboardIndex index)
{
    store_ = std::move(store);
    index_ = std::move(index);
    if (!closing_)
        emit storeReplaced();
}

void DashboardStoreQueue::read(StoreReader reader, std::function<void(const DashboardLoadedStore&)> onRead,
                               std::function<void(std::exception_ptr)> onFailed)
{
    ++reads_;
    // Counted down once, however the read ends.
    auto counted = std::make_shared<bool>(true);
    const auto endRead = [this, counted] {
        if (std::exchange(*counted, false))
            --reads_;
    };
    // A read stopped part-way did not bring a store the dashboard can work
    // on, even when it replaced the one in memory: it ends as a failed read.
    Abandon abandon = [endRead, onFailed](std::exception_ptr error) {
        endRead();
        if (onFailed)
            onFailed(error);
    };
    enqueue({[this, reader = std::move(reader), onRead = std::move(onRead), onFailed,
              endRead]() mutable -> std::optional<Step> {
                 return makeStep([reader = std::move(reader), current = store_] { return reader(current); },
                                 [this, onRead, onFailed, endRead](WorkerOutcome<DashboardLoadedStore> outcome) {
                                     endRead();
                                     if (outcome.error) {
                                         if (onFailed)
                                             onFailed(outcome.error);
                                         return;
                                     }
                                     replaceStore(outcome.value->snapshot, outcome.value->index);
                                     if (onRead)
                                         onRead(*outcome.value);
                                 });
             },
             std::move(abandon)});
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
        if (!what.isEmpty())
            return notSavedMessage(what, error);
        if (const std::optional<QString> full = storeDiskFullReason(error))
            return kSaveFailedLead + QLatin1Char(' ') + *full + QLatin1Char(' ') + kKeptNote;
        return kSaveFailedMessage;
    };
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();

    const auto refuse = [this, promise, what] {
        tellFailure(what.isEmpty() ? refusalMessage_ : notSavedMessage(what, refusalMessage_), false);
        failPromise(*promise, std::make_exception_ptr(DashboardStoreNotReady(refusalMessage_.toStdString())));
    };
    if (!acceptsChanges_) {
        refuse();
        return future;
    }

    const auto fail = [this, promise, failureMessage](const std::exception_ptr& error) {
        qWarning().noquote() << "Billing store save failed:" << describeStoreError(error);
        const QString told = failureMessage(error);
        tellFailure(told, false);
        failPromise(*promise, std::make_exception_ptr(DashboardSaveFailed(told, error)));
    };
    // Set once the database and the memory hold the change.
    auto inStore = std::make_shared<bool>(false);
    Abandon abandon = [this, promise, fail, inStore, what](std::exception_ptr error) {
        if (*inStore)
            tellSavedButNotShown(*promise, what.isEmpty() ? kBillingDataWhat : what, error);
        else
            failAbandoned(*promise, fail, error);
    };
    enqueue({[this, promise, refuse, fail, change = std::move(change), withIndexAndBackup,
              onSaved = std::move(onSaved), inStore]() -> std::optional<Step> {
        if (!acceptsChanges_) {
            refuse();
            return std::nullopt;
        }
        BillingStoreSnapshot next;
        try {
            next = change(store_);
        } catch (...) {
            fail(std::current_exception());
            return std::nullopt;
        }
        // A checkout only adds its bill to the index it starts from, rather
        // than reading every bill again.
        return makeStep(
            [next, withIndexAndBackup, previous = index_] {
                BillingStoreService::save(next);
                std::optional<BillingDashboardIndex> index;
                if (withIndexAndBackup)
                    index = previous.updatedFor(next);
                return index;
            },
            [this, promise, next, withIndexAndBackup, onSaved, fail,
             inStore](WorkerOutcome<std::optional<BillingDashboardIndex>> outcome) {
                if (outcome.error) {
                    fail(outcome.error);
                    return;
                }
                store_ = next;
                if (outcome.value->has_value())
                    index_ = std::move(**outcome.value);
                *inStore = true;
                if (onSaved)
                    onSaved();
                // Once the owner is going, the data stays saved and nothing
                // else follows: no redraw and no auto-backup.
                if (!closing_) {
                    emit storeReplaced();
                    if (withIndexAndBackup)
                        startDailyAutoBackup(next);
                }
                promise->finish();
            });
    },
             std::move(abandon)});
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
        tellFailure(notSavedMessage(kDraftsWhat, refusalMessage_), true);
        failPromise(*promise, std::make_exception_ptr(DashboardStoreNotReady(refusalMessage_.toStdString())));
    };
    if (!acceptsChanges_) {
        refuse();
        return future;
    }

    const auto fail = [this, promise](const std::exception_ptr& error) {
        qWarning().noquote() << "Billing drafts save failed:" << describeStoreError(error);
        tellFailure(notSavedMessage(kDraftsWhat, error), true);
        failPromise(*promise, error);
    };
    auto inStore = std::make_shared<bool>(false);
    Abandon abandon = [this, promise, fail, inStore](std::exception_ptr error) {
        if (*inStore)
            tellSavedButNotShown(*promise, kDraftsWhat, error);
        else
            failAbandoned(*promise, fail, error);
    };
    enqueue({[this, promise, refuse, fail, drafts = std::move(drafts), kotCancelLogs,
              inStore]() -> std::optional<Step> {
        if (!acceptsChanges_) {
            refuse();
            return std::nullopt;
        }
        BillingRecordList<BillingDraft> stored;
        try {
            stored = drafts();
        } catch (...) {
            fail(std::current_exception());
            return std::nullopt;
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

        return makeStep(
            [stored, kotCancelLogs, next, withLogs] {
                BillingStoreService::saveDraftsAndKotLogs(stored, kotCancelLogs);
                std::optional<BillingDashboardIndex> index;
                if (withLogs)
                    index = BillingDashboardIndex::fromStore(next);
                return index;
            },
            [this, promise, next, fail, inStore](WorkerOutcome<std::optional<BillingDashboardIndex>> outcome) {
                if (outcome.error) {
                    fail(outcome.error);
                    return;
                }
                store_ = next;
                index_ = outcome.value->value_or(index_);
                *inStore = true;
                if (!closing_)
                    emit storeReplaced();
                promise->finish();
            });
    },
             std::move(abandon)});
    return future;
}
