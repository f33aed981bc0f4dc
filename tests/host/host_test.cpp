#include "main/app_entry.h"
#include "support/temp_dir.h"

#include <QLibrary>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs a copy of the host from a folder laid out by the test.
struct HostRun
{
    int exitCode = -1;
    QString standardError;
};

HostRun runHostIn(const fs::path& folder)
{
    const fs::path host = folder / "pelmar";
    fs::copy_file(PELMAR_HOST_PATH, host, fs::copy_options::overwrite_existing);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(host.string()), {});
    EXPECT_TRUE(process.waitForFinished(20000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(Host, MissingApplicationLibraryEndsWithCodeOneAndSaysWhy)
{
    pelmar_test::TempDir folder;
    const HostRun run = runHostIn(folder.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains("app.so is missing")) << run.standardError.toStdString();
}

TEST(Host, BrokenApplicationLibraryEndsWithCodeOneAndSaysWhy)
{
    pelmar_test::TempDir folder;
    pelmar_test::writeFile(folder.file("data/app.so"), "not a library");
    const HostRun run = runHostIn(folder.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains("cannot be loaded")) << run.standardError.toStdString();
}

TEST(Host, ApplicationLibraryExportsTheEntryThatGivesTheRootView)
{
    // The entry runs the real start-up, which creates the data folders.
    pelmar_test::TempDir folders;
    qputenv("APPDATA", QByteArray::fromStdString((folders.path() / "roaming").string()));
    qputenv("LOCALAPPDATA", QByteArray::fromStdString((folders.path() / "local").string()));
    QLibrary library(PELMAR_APP_LIBRARY_PATH);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    using Entry = QWidget* (*)(int, const char* const*);
    auto entry = reinterpret_cast<Entry>(library.resolve(kPelmarAppEntrySymbol));
    ASSERT_NE(entry, nullptr);
    const char* argv[] = {"--anything", nullptr};
    std::unique_ptr<QWidget> root(entry(1, argv));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectName(), "rootView");
}
