#pragma once

// The swap of a restore into a new database file
// (BillingStoreService::saveIntoNewDatabase): the store's present files go
// aside whole and the restored file, written whole beside them, takes their
// place, with a note on the disk while it happens, so that an open after a
// process stopped part-way leaves either the present files where they were
// or the whole restored store in their place. Internal to the store: the
// store service calls these while it holds its lock.

#include "models/billing_date_time.h"
#include "services/billing_store/billing_store_service.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_store_restore_swap {

// The store's file and the restore's files beside it.
struct RestoreFiles
{
    explicit RestoreFiles(std::filesystem::path databaseFile);

    std::filesystem::path database;
    // The new file the restore writes the whole store into, and closes,
    // before anything is moved.
    std::filesystem::path restored;
    // While this note lies beside the store, a restore is putting the
    // restored file in place of the old files.
    std::filesystem::path note;
};

// Ends a restore into a new file that was stopped part-way, before the store
// is opened: after its note was written the old files go aside and the
// restored file into place; before, a restored file being written is thrown
// away. Two looks at the folder when there is nothing to do. A failure names
// the file it concerns.
void finishInterruptedRestore(const std::filesystem::path& database);

// Before a restore writes its new file, nothing may lie under the file's
// names: a folder there is set aside whole, files go (set aside when they
// cannot be removed), and what can be neither removed nor set aside stops
// the restore (BillingRestoreBlocked) before it writes anything.
void clearRestoredFileNames(const RestoreFiles& files);

// Throws away a restored file that could not be written whole. A failure is
// left for the next open, which removes what no note sends anywhere.
void discardRestoredFile(const RestoreFiles& files);

// Puts the restored file, written whole and closed, in place of the store's
// files, which go aside unchanged as "pelmar_billing_before_restore_<stamp>.db"
// (a number added when the name is taken). When that cannot be done, the
// old files go back where they were and the failure is raised. Gives the
// path the old file was kept at; none when there was no file. The note
// stays until endSwap.
[[nodiscard]] std::optional<std::filesystem::path> putRestoredFileInPlace(const RestoreFiles& files,
                                                                          const BillingDateTime& now);

// Removes the note of a swap whose restored file is in place. Raises what
// stops it; the next open then removes the note.
void endSwap(const RestoreFiles& files);

// Tells a test each step of the restore once it is done.
void restoreStep(std::string_view step);

// What the last open told of a restore it finished, of a note it could not
// use, and what a restore set aside from its way: each given once.
std::optional<BillingFinishedRestore> takeFinishedRestore();
std::optional<std::string> takeKeptRestoreNote();
std::vector<BillingKeptRestoreLeftover> takeKeptRestoreLeftovers();

void setStepObserver(std::function<void(std::string_view step)> observer);
void resetForTesting();

} // namespace billing_store_restore_swap
