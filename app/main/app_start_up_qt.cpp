#include "main/app_start_up_qt.h"

#include "services/billing_store/billing_backup_service.h"
#include "services/export_file_cleanup.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "services/shell/token_protection.h"
#include "services/sql/sql_database.h"
#include "utils/atomic_file.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <stdexcept>

namespace app_main {

namespace {

std::optional<std::string> environmentValue(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name).toStdString();
}

std::optional<std::string> standardFolder(QStandardPaths::StandardLocation location)
{
#ifdef _WIN32
    Q_UNUSED(location);
    return std::nullopt;
#else
    const QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(folder).toStdString();
#endif
}

// Windows always sets APPDATA; this only matters when a user blanks it.
std::string roamingSettingsFolder()
{
#ifdef _WIN32
    return QDir::toNativeSeparators(QDir::home().filePath(QStringLiteral("AppData/Roaming"))).toStdString();
#else
    return standardFolder(QStandardPaths::GenericConfigLocation).value_or(QDir::currentPath().toStdString());
#endif
}

std::optional<QFuture<void>>& storedPlatformFuture()
{
    static std::optional<QFuture<void>> future;
    return future;
}

} // namespace

std::optional<std::string> appDataValue()
{
    if (auto value = environmentValue("APPDATA"))
        return value;
    return standardFolder(QStandardPaths::GenericConfigLocation);
}

std::optional<std::string> localAppDataValue()
{
    if (auto value = environmentValue("LOCALAPPDATA"))
        return value;
    return standardFolder(QStandardPaths::GenericDataLocation);
}

std::string desktopAppDataDirectory()
{
    const auto localAppData = localAppDataValue();
    return app_start_up::desktopAppDataDirectory(
        localAppData ? std::optional<std::string_view>(*localAppData) : std::nullopt,
        QDir::toNativeSeparators(QDir::currentPath()).toStdString());
}

std::string databasesDirectory()
{
    return app_start_up::databasesDirectory(desktopAppDataDirectory());
}

std::string preferenceFilePath()
{
    const auto appData = appDataValue();
    const auto folder = app_start_up::usableFolderValue(
        appData ? std::optional<std::string_view>(*appData) : std::nullopt);
    return app_start_up::currentPreferenceFile(folder.value_or(roamingSettingsFolder()));
}

void initializeDesktopDatabaseFactory()
{
    // Opening a database in memory proves SQLite is there before anything
    // depends on it.
    SqlDatabase::open(":memory:")->close();
    const std::string folder = databasesDirectory();
    std::error_code error;
    atomic_file::createPrivateDirectories(std::filesystem::path(std::u8string(folder.begin(), folder.end())), error);
    if (error)
        throw std::runtime_error("cannot create the databases folder " + folder + ": " + error.message());
    SqlDatabase::setDatabasesPath(folder);
}

app_start_up::PreferenceMergeResult migrateWindowsSharedPreferencesIfNeeded()
{
    const auto appData = appDataValue();
    return app_start_up::migrateSharedPreferencesIfNeeded(
        appData ? std::optional<std::string_view>(*appData) : std::nullopt, databasesDirectory());
}

void removeStaleTemporaryFiles()
{
    const auto path = [](const std::string& text) {
        return std::filesystem::path(std::u8string(text.begin(), text.end()));
    };
    // The folders this program writes files into; only its own leftovers go.
    atomic_file::removeStaleTemporaryFiles(path(databasesDirectory()));
    atomic_file::removeStaleTemporaryFiles(path(desktopAppDataDirectory()));
    atomic_file::removeStaleTemporaryFiles(path(preferenceFilePath()).parent_path());
    const std::filesystem::path documents = BillingBackupService::documentsDirectory();
    if (!documents.empty())
        atomic_file::removeStaleTemporaryFiles(documents / "pelmar_billing_backups");
    // The shared temporary folder holds other programs' files too.
    try {
        atomic_file::removeStaleTemporaryFiles(BillingBackupService::temporaryDirectory(), "pelmar_billing_backup_");
    } catch (const std::exception&) {
    }
}

void removeOldExportFiles()
{
    // Exports and manual backups carry customer names and takings; once
    // shared they only wait in the temporary folder. Best effort: start-up
    // goes on whatever happens here.
    try {
        export_file_cleanup::removeOldExportFilesIn(BillingBackupService::temporaryDirectory());
    } catch (const std::exception&) {
    }
}

StartUpResult runStartUp()
{
    const auto foldersFailed = [](const std::exception& error) {
        return StartUpResult{false, QStringLiteral("Pelmar Billing could not prepare its data folders.\n\n%1")
                                        .arg(QString::fromStdString(error.what()))};
    };
    try {
        initializeDesktopDatabaseFactory();
        // The session tokens are sealed with a key kept beside the data.
        TokenProtection::setKeyFolder(std::filesystem::path(desktopAppDataDirectory()));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        BillingBackupService::setDocumentsDirectory(std::filesystem::path(documents.toStdString()));
    } catch (const std::exception& error) {
        return foldersFailed(error);
    }
    try {
        migrateWindowsSharedPreferencesIfNeeded();
    } catch (const std::exception& error) {
        // The merge writes the current file whole or not at all, so the
        // shop's settings are as they were; the next start tries again.
        return {false, QStringLiteral("Pelmar Billing could not merge the settings of its older version into %1. "
                                      "Your settings were not changed.\n\n%2")
                           .arg(QString::fromStdString(preferenceFilePath()), QString::fromStdString(error.what()))};
    }
    try {
        PreferenceStore::setInstancePath(preferenceFilePath());
        removeStaleTemporaryFiles();
        removeOldExportFiles();
        // A store bound to this file earlier in the process may hold what it
        // read before the merge.
        PreferenceStore::instance()->reload();
        // Desktop windows have no system bars to show, so the next step is
        // the first preference read.
        AppearanceService::instance().load();
        return {true};
    } catch (const std::exception& error) {
        return foldersFailed(error);
    }
}

QFuture<void> initializePlatformServices()
{
    return QtFuture::makeReadyFuture();
}

void setPlatformStartupFuture(QFuture<void> future)
{
    auto& stored = storedPlatformFuture();
    if (stored)
        throw std::logic_error("the platform start-up future is already set");
    stored = std::move(future);
}

QFuture<void> platformStartupFuture()
{
    const auto& stored = storedPlatformFuture();
    return stored ? *stored : QtFuture::makeReadyFuture();
}

} // namespace app_main
