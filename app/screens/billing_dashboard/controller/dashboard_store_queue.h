#pragma once

// Qt first: moc cannot read the standard <compare> header before Qt's own.
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "models/billing_date_time.h"
#include "services/billing_store/billing_store_service.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <deque>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What the user reads of a write refused for want of space on the disk that
// holds `folder` (see isDiskFullFailure), in the words of the start's
// full-disk screen: "The disk holding <folder> is full. Free at least <room>
// MB on it, then try again."; none when `failure` is no such refusal.
std::optional<QString> diskFullReason(const std::exception_ptr& failure, const std::filesystem::path& folder,
                                      std::uintmax_t room = BillingStoreDiskFullException::kRoomToFree);

// A change asked for while the dashboard must not write the store: before the
// first load has ended, or while the store needs recovery. Writing then would
// save the empty snapshot over every stored row.
class DashboardStoreNotReady : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A save that did not store its change, as the user was told of it: what()
// is the message shown ("Billing data could not be saved. ..."), so that a
// form still open can say it too; cause() is the failure itself.
class DashboardSaveFailed : public std::runtime_error
{
public:
    DashboardSaveFailed(const QString& told, std::exception_ptr cause)
        : std::runtime_error(told.toStdString()), cause_(std::move(cause))
    {
    }

    const std::exception_ptr& cause() const { return cause_; }

private:
    std::exception_ptr cause_;
};

// What the dashboard works on after the store was read (or restored): the
// snapshot, its index, the open bills by slot and the business date.
struct DashboardLoadedStore
{
    BillingStoreSnapshot snapshot;
    billing_dashboard::BillingDashboardIndex index = billing_dashboard::BillingDashboardIndex::empty();
    billing_home::BillDraftMap drafts;
    BillingDateTime activeBillingDate;
    // False when the business date this read settled on could not be stored.
    bool activeDateStored = true;
    // A restore stopped part-way that this read finished first.
    std::optional<BillingFinishedRestore> finishedRestore;
    // A restore note this read could not use: the path it was kept at.
    std::optional<std::string> keptRestoreNote;
    // What a restore found in the way of its new database file and set
    // aside.
    std::vector<BillingKeptRestoreLeftover> keptRestoreLeftovers;
    // What the store set aside whole on the way (a file that lost its name
    // while open, a journal not its own).
    std::vector<BillingKeptStoreFile> keptStoreFiles;
    // SQLite's check of the store's file, still running for a large file
    // (BillingStoreService::fileCheck).
    std::shared_future<void> fileCheck;
};

// A read of the store that failed, with what its open kept aside on the way
// (a restore it finished, a restore note it could not use): the recovery
// screen tells of them beside the failure itself.
class DashboardStoreReadFailure : public std::runtime_error
{
public:
    DashboardStoreReadFailure(std::exception_ptr cause, std::optional<BillingFinishedRestore> finishedRestore,
                              std::optional<std::string> keptRestoreNote,
                              std::vector<BillingKeptStoreFile> keptStoreFiles = {});

    const std::exception_ptr& cause() const { return cause_; }
    const std::optional<BillingFinishedRestore>& finishedRestore() const { return finishedRestore_; }
    const std::optional<std::string>& keptRestoreNote() const { return keptRestoreNote_; }
    const std::vector<BillingKeptStoreFile>& keptStoreFiles() const { return keptStoreFiles_; }

private:
    std::exception_ptr cause_;
    std::optional<BillingFinishedRestore> finishedRestore_;
    std::optional<std::string> keptRestoreNote_;
    std::vector<BillingKeptStoreFile> keptStoreFiles_;
};

// The dashboard's one way to the billing store. Every read, save, drafts save
// and restore runs here, one at a time and in the order asked; the store work
// itself runs on a worker thread so the screen stays responsive.
//
// A save is given as a change, applied to the latest saved snapshot when its
// turn comes, so two quick changes never build on the same old snapshot and
// neither is lost. The in-memory snapshot and index are replaced together,
// and only after the database holds the new snapshot: a failed save leaves
// both as they were.
//
// Nothing asked for is dropped: closing (finishAllBeforeClosing, or the
// destructor) waits for the job on the worker and runs every job still
// waiting, on the calling thread, before the owner goes.
class DashboardStoreQueue : public QObject
{
    Q_OBJECT
public:
    // Builds the snapshot to save from the latest saved one. Runs on the UI
    // thread when the save's turn comes; an exception fails that save only.
    using StoreChange = std::function<BillingStoreSnapshot(const BillingStoreSnapshot& latest)>;
    // The open bills to store, taken when the drafts save's turn comes.
    using DraftsSource = std::function<BillingRecordList<BillingDraft>()>;
    // Reads (or restores, then reads) the store; runs on a worker thread and
    // is given the snapshot held in memory when its turn came.
    using StoreReader = std::function<DashboardLoadedStore(const BillingStoreSnapshot& current)>;

    explicit DashboardStoreQueue(QObject* parent = nullptr);
    ~DashboardStoreQueue() override;

    // The latest saved (or loaded) snapshot and its index.
    const BillingStoreSnapshot& store() const { return store_; }
    const billing_dashboard::BillingDashboardIndex& index() const { return index_; }

    // Saves and drafts saves are refused while this is off; it starts off and
    // the dashboard turns it on once a load has succeeded.
    void setAcceptsChanges(bool accepts) { acceptsChanges_ = accepts; }
    bool acceptsChanges() const { return acceptsChanges_; }
    // The reason given to refused changes.
    void setRefusalMessage(const QString& message) { refusalMessage_ = message; }

    // Nothing running and nothing waiting.
    bool isIdle() const { return !running_ && pending_.empty(); }
    // A read of the store (a load, or a restore and its read) is waiting or
    // running: the snapshot it brings replaces the one in memory.
    bool isReading() const { return reads_ > 0; }

    // Ends every job asked for before the owner goes: waits for the one on
    // the worker, then runs those still waiting here, in their order, each
    // on the snapshot the one before it saved. Their callbacks run and their
    // futures end as usual (a future is never left to be cancelled), but no
    // signal is sent and no auto-backup starts: the owner is going. A
    // failure goes to the debug output. Later jobs run the same way.
    void finishAllBeforeClosing();

    // Runs the reader when its turn comes. On success the snapshot and index
    // are replaced, storeReplaced() is emitted and `onRead` gets the whole
    // result, all before the next job starts; on failure `onFailed` gets the
    // error and nothing in memory changes. Runs whether or not changes are
    // accepted (a restore must work while the store needs recovery).
    void read(StoreReader reader, std::function<void(const DashboardLoadedStore&)> onRead,
              std::function<void(std::exception_ptr)> onFailed);

    // Saves the whole snapshot the change builds, updates the index (see
    // BillingDashboardIndex::updatedFor), replaces both, emits
    // storeReplaced() and starts the daily auto-backup without waiting for
    // it. The future ends then, or holds the failure (DashboardStoreNotReady
    // when refused, DashboardSaveFailed otherwise), whose what() is the
    // message the user was told; a failure also emits saveFailed().
    QFuture<void> save(StoreChange change);
    // Like save(), for an action the user named: `onSaved` runs once the new
    // snapshot is in memory, before storeReplaced() and before the next job
    // starts (so a later job already sees what it changed), and a failure
    // tells the user "<what> not saved: <reason>".
    QFuture<void> save(StoreChange change, const QString& what, std::function<void()> onSaved = {});

    // The plain whole-snapshot save: like save(), but the index is kept as it
    // was (it catches up at the next save) and no auto-backup starts. The
    // business preset change saves this way. `onSaved` runs once the new
    // snapshot is in memory, before storeReplaced() and before the next job
    // starts, so the caller's own state changes in the same redraw. Refused
    // and failing as save() does; `onSaved` then does not run.
    QFuture<void> saveWithoutIndex(StoreChange change, std::function<void()> onSaved = {});

    // Stores the open bills and adds the new KOT cancel logs; then puts the
    // stored drafts (and the logs ahead of the earlier ones) into the
    // snapshot, rebuilding the index only when logs were given. A failure
    // tells the user "Open bills not saved: <reason>".
    QFuture<void> saveDrafts(DraftsSource drafts, BillingRecordList<BillingKotCancelLog> kotCancelLogs = {});

    // The daily auto-backup of a snapshot, on a worker thread and never
    // waited for; every failure is swallowed. While one is being written an
    // attempt does nothing, and the program's exit stops it.
    static void startDailyAutoBackup(const BillingStoreSnapshot& snapshot);

signals:
    // The in-memory snapshot and index were replaced.
    void storeReplaced();
    // A save or drafts save failed or was refused; the message is for the
    // user, the snapshot is unchanged.
    void saveFailed(const QString& message, bool draftsSave);
    // A save is stored and in memory, but what follows it here (the redraw,
    // the caller's own step) failed; the message is for the user.
    void savedButNotShown(const QString& message);
    // The last job asked for has ended: nothing runs or waits.
    void idle();

private:
    // A job's part on the worker and what follows on the UI thread.
    struct Step
    {
        std::function<void()> work;
        std::function<void()> finish;
    };
    // What a job ends with when a part of it throws on this thread (its
    // preparation, or what follows its work): it tells the user, ends the
    // job's future and keeps the queue's count of reads right.
    using Abandon = std::function<void(std::exception_ptr)>;
    struct Job
    {
        // Prepares the job when its turn comes; none when it ended there
        // (refused, or its change failed).
        std::function<std::optional<Step>()> prepare;
        Abandon abandon;
    };

    template <class Work, class Finish>
    static Step makeStep(Work work, Finish finish);
    void enqueue(Job job);
    void startNext();
    void endRunningJob();
    // Runs a part of a job; what it throws makes the job a failed one, and
    // the queue goes on with the next.
    void runGuarded(const std::function<void()>& part, const Abandon& abandon);
    // saveFailed(), or the debug output once closing.
    void tellFailure(const QString& message, bool draftsSave);
    void replaceStore(BillingStoreSnapshot store, billing_dashboard::BillingDashboardIndex index);
    // A save stopped after its change was stored: its future ends as saved
    // and the user hears that the screen may not show it yet.
    void tellSavedButNotShown(QPromise<void>& promise, const QString& what, const std::exception_ptr& error);
    QFuture<void> saveWhole(StoreChange change, bool withIndexAndBackup, std::function<void()> onSaved,
                            const QString& what);

    BillingStoreSnapshot store_ = BillingStoreSnapshot::empty();
    billing_dashboard::BillingDashboardIndex index_ = billing_dashboard::BillingDashboardIndex::empty();
    bool acceptsChanges_ = false;
    QString refusalMessage_;
    bool running_ = false;
    bool closing_ = false;
    int reads_ = 0;
    std::deque<Job> pending_;
    // The running job's work on the worker, what follows it here, and what
    // ends it should that throw.
    QFuture<void> working_;
    std::function<void()> finishing_;
    Abandon abandoning_;
};

namespace billing_dashboard_screen::detail {

// What a backup's work runs on its worker before the work itself: the
// manual backup ("backup"), a backup file's reading ("read"), a restore
// ("restore") and the daily auto-backup ("daily"). Empty unless a test holds
// the work there. Set and read on the UI thread; a work takes its copy as it
// starts.
std::function<void(std::string_view work)>& backupWorkGate();

} // namespace billing_dashboard_screen::detail
