// What the program keeps in memory after a backup is restored, beside a
// fresh start on the restored store. A busy shop's store (20,000 products
// and the given number of bills) is opened in the billing dashboard,
// offscreen, and a backup of it is restored twice the way the counter does
// it: the backup sheet's restore, the file dialog, the preview's "Restore
// Data". After each step, once the store is idle and the thread pool has
// ended its work, the process's anonymous resident memory (RssAnon) and its
// whole resident size are read. Last, for a look at what the C library's
// heaps keep free, the same once glibc's malloc_trim has run. The fresh
// starts run in child processes of their own, on the store before and
// after.
//
//   restore_memory_bench [bills]      (default 100000; Linux only)
//
// The store file of each size is built once and cached (see store_files.h);
// everything else goes into temporary folders, removed at the end.

#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "services/billing_store/billing_backup_service.h"
#include "utils/free_heap_memory.h"

#include "dashboard_support.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fs = std::filesystem;
using namespace pelmar_bench;

namespace {

constexpr int kMaxFigures = 8;

// One reading of the process's memory, in MiB.
struct Figure
{
    double anon = 0;
    double resident = 0;
    // What the C library's heaps hold for the program, and hold free (glibc
    // only; 0 elsewhere).
    double heapInUse = 0;
    double heapFree = 0;
};

struct Figures
{
    int count = 0;
    Figure figure[kMaxFigures];
};

Figure readFigure()
{
    Figure figure{statusMiB("RssAnon"), statusMiB("VmRSS")};
#if defined(__GLIBC__)
    const struct mallinfo2 heaps = mallinfo2();
    figure.heapInUse = double(heaps.uordblks + heaps.hblkhd) / (1024.0 * 1024.0);
    figure.heapFree = double(heaps.fordblks) / (1024.0 * 1024.0);
#endif
    return figure;
}

// The reading once the C library has handed the free memory of its heaps
// back to the system (glibc only): what is left is in use.
Figure readTrimmedFigure()
{
    returnFreeHeapMemory();
    return readFigure();
}

// Runs `drive` on the top-level widget named `objectName` once it shows
// (the dialogs run their own event loops).
void whenShown(const QString& objectName, std::function<void(QWidget*)> drive)
{
    QTimer::singleShot(10, [=] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == objectName && widget->isVisible()) {
                drive(widget);
                return;
            }
        }
        whenShown(objectName, drive);
    });
}

// The backup sheet's restore of `backup`, through its file dialog and the
// preview's confirmation; ends once the restore has shown its outcome.
void restoreThroughTheDashboard(BillingDashboardScreen& screen, const fs::path& backup)
{
    whenShown("restoreFileDialog", [backup](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(backup.string()));
        static_cast<QDialog*>(dialog)->accept();
        whenShown("backupRestorePreviewDialog", [](QWidget* preview) {
            preview->findChild<QPushButton*>("restorePreviewRestoreButton")->click();
        });
    });
    const QString restored = QStringLiteral("Restored ") + QString::fromStdString(backup.filename().string());
    screen.restoreBackupFromFile();
    if (!waitUntil([&] { return currentSnackBarText(&screen).startsWith(restored); })) {
        std::fprintf(stderr, "the restore did not end: %s\n", currentSnackBarText(&screen).toUtf8().constData());
        std::exit(4);
    }
    settle(screen);
}

// `work` in a child process with an application of its own; the figures it
// took come back through a pipe.
Figures inChild(const std::function<void(Figures&)>& work)
{
#if defined(__unix__)
    return figuresFromChild<Figures>([&] {
        int argc = 1;
        char name[] = "restore_memory_bench";
        char* argv[] = {name, nullptr};
        Figures figures;
        {
            QApplication application(argc, argv);
            work(figures);
        }
        return figures;
    });
#else
    (void)work;
    std::fprintf(stderr, "this benchmark reads /proc and runs on Linux only\n");
    std::exit(1);
#endif
}

void printRow(const char* step, const Figure& figure, const Figure& fresh)
{
    std::printf("| %-52s | %8.0f | %+9.0f | %8.0f | %8.0f | %8.0f |\n", step, figure.anon, figure.anon - fresh.anon,
                figure.resident, figure.heapInUse, figure.heapFree);
}

} // namespace

int main(int argc, char** argv)
{
    const int bills = argc > 1 ? std::atoi(argv[1]) : 100'000;
    if (bills <= 0) {
        std::fprintf(stderr, "usage: %s [bills]\n", argv[0]);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const fs::path shop = copiedStoreFile(bills);
    const fs::path output = makeTemporaryFolder("pelmar-restore-memory-bench-");
    const fs::path backup = output / "backup.json";
    // The backup restored: the whole store, written once.
    inChild([&](Figures&) {
        useShopFolder(shop);
        const fs::path file = BillingBackupService::createManualBackup(BillingStoreService::load());
        fs::rename(file, backup);
    });
    // The dashboard's open writes the day's backup and settings into the
    // shop's folder; the fresh start before the restores gets a copy of its
    // own.
    const fs::path before = copiedStoreFile(bills);

    const Figures restores = inChild([&](Figures& figures) {
        std::unique_ptr<BillingDashboardScreen> screen = openDashboard(shop);
        figures.figure[figures.count++] = readFigure();
        for (int round = 0; round < 2; ++round) {
            restoreThroughTheDashboard(*screen, backup);
            figures.figure[figures.count++] = readFigure();
        }
        figures.figure[figures.count++] = readTrimmedFigure();
    });
    const Figures freshBefore = inChild([&](Figures& figures) {
        std::unique_ptr<BillingDashboardScreen> screen = openDashboard(before);
        figures.figure[figures.count++] = readFigure();
    });
    const Figures freshAfter = inChild([&](Figures& figures) {
        std::unique_ptr<BillingDashboardScreen> screen = openDashboard(shop);
        figures.figure[figures.count++] = readFigure();
        figures.figure[figures.count++] = readTrimmedFigure();
    });

    const Figure& fresh = freshAfter.figure[0];
    std::printf("%d bills, backup file %.0f MiB. Figures in MiB; \"+fresh\" is RssAnon above a fresh start on "
                "the restored store; \"heap use\" and \"heap free\" are what glibc's heaps hold in use and free "
                "(mallinfo2). VmRSS also counts the pages of the database file the store maps.\n\n",
                bills, double(fs::file_size(backup)) / (1024.0 * 1024.0));
    std::printf("| %-52s | %8s | %9s | %8s | %8s | %8s |\n", "step", "RssAnon", "+fresh", "VmRSS", "heap use",
                "heap free");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(10, '-').c_str(),
                std::string(11, '-').c_str(), std::string(10, '-').c_str(), std::string(10, '-').c_str(),
                std::string(10, '-').c_str());
    printRow("fresh start on the store", freshBefore.figure[0], fresh);
    printRow("dashboard opened (the restores' process)", restores.figure[0], fresh);
    printRow("after the first restore", restores.figure[1], fresh);
    printRow("after the second restore", restores.figure[2], fresh);
    printRow("fresh start on the restored store", fresh, fresh);
    printRow("(glibc's malloc_trim) after the second restore", restores.figure[3], fresh);
    printRow("(glibc's malloc_trim) fresh start on the restored store", freshAfter.figure[1], fresh);

    fs::remove_all(output);
    fs::remove_all(shop);
    fs::remove_all(before);
    return 0;
}
