#pragma once

// The billing dashboard opened on a store folder for the benchmarks that
// drive the real screen: the event loop run until the screen is ready or
// idle, and the store, its preferences and its backups kept in the folder.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/shell/long_work_pool.h"

#include "store_files.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSize>
#include <QThreadPool>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace pelmar_bench {

// Handles what is waiting, and what that posts in turn, until nothing is
// left; timers not yet due stay for later.
inline void handlePending()
{
    for (int quiet = 0; quiet < 3;) {
        const bool handled = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quiet = handled ? 0 : quiet + 1;
    }
}

// Runs the event loop until `done` holds; false when it never did within
// ten minutes.
inline bool waitUntil(const std::function<bool()>& done)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::minutes(10))
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThreadPool::globalInstance()->waitForDone(10);
    }
    return true;
}

// Everything the dashboard started has ended: its store work, the file
// check, the daily backup and the events they posted.
inline void settle(BillingDashboardScreen& screen)
{
    if (!waitUntil([&] { return screen.isStoreIdle(); }))
        std::exit(2);
    if (const std::shared_future<void> check = BillingStoreService::fileCheck(); check.valid())
        check.wait();
    for (int round = 0; round < 3; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        longWorkPool()->waitForDone();
        handlePending();
    }
}

// The store and preferences of `folder`, backups beside them; the guide's
// first-run pointer counted as shown, and `preferences` set in the same
// write.
inline void useShopFolder(const std::filesystem::path& folder,
                          std::vector<std::pair<std::string_view, BillingJson>> preferences = {})
{
    useStoreFolder(folder);
    std::filesystem::create_directories(folder / "documents");
    std::filesystem::create_directories(folder / "temporary");
    BillingBackupService::setDocumentsDirectory(folder / "documents");
    BillingBackupService::setTemporaryDirectory(folder / "temporary");
    preferences.insert(preferences.begin(), {"billingGuideToggleIntroShown", true});
    if (!PreferenceStore::instance()->setValues(preferences))
        throw std::runtime_error("the preference file could not be written");
}

// Opens the dashboard on the store of `folder` as the program starts, in a
// window of `size`, and waits until it has settled on the loaded store.
inline std::unique_ptr<BillingDashboardScreen>
openDashboard(const std::filesystem::path& folder, QSize size = {1366, 768},
              std::vector<std::pair<std::string_view, BillingJson>> preferences = {})
{
    useShopFolder(folder, std::move(preferences));
    auto screen = std::make_unique<BillingDashboardScreen>();
    screen->resize(size);
    screen->show();
    if (!waitUntil([&] { return screen->isStoreReady() || screen->isShowingRecovery(); }) || !screen->isStoreReady())
        std::exit(3);
    settle(*screen);
    return screen;
}

} // namespace pelmar_bench
