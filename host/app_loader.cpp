#include "app_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QWidget>

#include <string>
#include <vector>

namespace {

using AppEntry = QWidget* (*)(int, const char* const*);

// Must match the exported name in app/main/app_entry.h; the host does not
// include the library's headers so that it links against nothing of it.
constexpr const char* kEntrySymbol = "pelmarAppMain";

#if defined(_WIN32)
constexpr const char* kLibraryFile = "app.dll";
#else
constexpr const char* kLibraryFile = "app.so";
#endif

} // namespace

AppLoader::AppLoader(QString executableDir) : executableDir_(std::move(executableDir)) {}

QString AppLoader::libraryPath() const
{
    return QDir(executableDir_).filePath(QStringLiteral("data/") + QString::fromLatin1(kLibraryFile));
}

QWidget* AppLoader::createRootView(const std::vector<std::string>& arguments)
{
    const QString path = libraryPath();
    if (!QFileInfo::exists(path)) {
        error_ = QStringLiteral("the application library %1 is missing").arg(path);
        return nullptr;
    }
    // The library stays loaded for the life of the process: its code backs
    // every widget it creates.
    QLibrary library(path);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        error_ = QStringLiteral("the application library %1 cannot be loaded: %2")
                     .arg(path, library.errorString());
        return nullptr;
    }
    auto entry = reinterpret_cast<AppEntry>(library.resolve(kEntrySymbol));
    if (!entry) {
        error_ = QStringLiteral("the application library %1 has no entry %2")
                     .arg(path, QString::fromLatin1(kEntrySymbol));
        return nullptr;
    }

    std::vector<const char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    QWidget* root = entry(static_cast<int>(arguments.size()), argv.data());
    if (!root)
        error_ = QStringLiteral("the application library %1 returned no view").arg(path);
    return root;
}
