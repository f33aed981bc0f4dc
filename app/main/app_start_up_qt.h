#pragma once

#include "services/app_start_up.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <string>

// The start-up steps that need the process: the environment, the SQL layer's
// databases path, the shared preference store and the appearance. The
// library entry runs them once, before the root view exists.
namespace app_main {

// APPDATA and LOCALAPPDATA as set; when unset, the XDG config and data
// folders stand in for them outside Windows. None when neither exists.
std::optional<std::string> appDataValue();
std::optional<std::string> localAppDataValue();

std::string desktopAppDataDirectory();
std::string databasesDirectory();
// The file the preference store keeps: under APPDATA, or under the
// platform's roaming settings folder when APPDATA is blank.
std::string preferenceFilePath();

// Loads SQLite, creates the databases folder and makes it the SQL layer's
// databases path. Throws on any failure.
void initializeDesktopDatabaseFactory();
// The one-time merge of the legacy preference file. Throws when a file
// cannot be written.
app_start_up::PreferenceMergeResult migrateWindowsSharedPreferencesIfNeeded();
// Removes what writes killed mid-way left in the program's folders.
void removeStaleTemporaryFiles();
// Removes the program's own exports and manual backups that have waited in
// the temporary folders for more than seven days. Never fails.
void removeOldExportFiles();

struct StartUpResult
{
    bool ok = false;
    // For the user when not ok.
    QString message{};
};

// Database folder, preference merge, preference store binding and the
// appearance, in that order, each waiting for the one before. Nothing reads
// a preference before the merge has ended: the store reads its file once, at
// its first use.
StartUpResult runStartUp();

// The platform step that the start-up router waits for before deciding
// anything. Desktop platforms have nothing to prepare, so it is finished at
// once.
QFuture<void> initializePlatformServices();
// Set once by the entry; a second call throws std::logic_error.
void setPlatformStartupFuture(QFuture<void> future);
// The future the entry set; a finished one when the entry has not run (a
// screen shown on its own in a test).
QFuture<void> platformStartupFuture();

} // namespace app_main
