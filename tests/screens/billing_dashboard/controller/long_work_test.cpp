// Long or blocking work (a busy store's saves, its daily backup, a print to a
// printer that does not answer) never holds the threads of the application's
// shared pool: the counter's catalogue search runs there, and Qt's raster
// engine fills large areas on it while the UI thread waits. With that pool
// at two threads, as on a two-core counter PC, and all of that work still
// under way, a typed name's matches arrive and a slot switch paints.

#ifndef _WIN32

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/home/bill_entry_card.h"
#include "screens/billing_dashboard/home/billing_home_page.h"
#include "services/printer_service/printer_service.h"
#include "services/shell/cups_print_service.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dashboard_fixture.h"
#include "support/hang_limit.h"
#include "support/silent_scheduler.h"
#include "support/tea_shop.h"
#include "support/wait_until.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace long_work_test {

using namespace pelmar_test;
using billing_dashboard_screen::BillEntryCard;

namespace {

// The shared pool with `threads` threads while this lives.
class CappedSharedPool
{
public:
    explicit CappedSharedPool(int threads) : before_(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    ~CappedSharedPool() { QThreadPool::globalInstance()->setMaxThreadCount(before_); }
    CappedSharedPool(const CappedSharedPool&) = delete;
    CappedSharedPool& operator=(const CappedSharedPool&) = delete;

private:
    int before_;
};

// Long work kept under way until letGo(): each backup's work held where it
// starts, and once asked the store's lock held, as a busy shop's large save
// holds it, so every save waits on its worker. Should a check hang behind that work
// (a paint waits inside the UI thread for a thread of the shared pool), all
// of it is let go once the hang limit has passed, so the test ends and says
// so instead of hanging.
class HeldLongWork
{
public:
    HeldLongWork() : released_(release_.get_future().share())
    {
        billing_dashboard_screen::detail::setBackupWorkGateForTesting(
            [released = released_, reached = reached_](std::string_view work) {
                if (work == "daily")
                    *reached = true;
                released.wait();
            });
        watchdog_ = std::thread([this] {
            if (released_.wait_for(kHangLimit) != std::future_status::ready) {
                byHangLimit_ = true;
                letGo();
            }
        });
    }
    ~HeldLongWork()
    {
        letGo();
        watchdog_.join();
        if (store_.joinable())
            store_.join();
        billing_dashboard_screen::detail::setBackupWorkGateForTesting({});
    }
    HeldLongWork(const HeldLongWork&) = delete;
    HeldLongWork& operator=(const HeldLongWork&) = delete;

    // From now on every save waits for the store.
    void holdTheStore()
    {
        std::promise<void> taken;
        std::future<void> isTaken = taken.get_future();
        store_ = std::thread([&taken, released = released_] {
            billing_store_service::detail::storeLock().lock();
            taken.set_value();
            released.wait();
            billing_store_service::detail::storeLock().unlock();
        });
        isTaken.wait();
    }

    void letGo()
    {
        std::call_once(once_, [this] { release_.set_value(); });
    }
    // The hang limit passed before the test let the work go.
    bool letGoByHangLimit() const { return byHangLimit_; }
    // The daily backup reached its worker and waits there.
    bool dailyBackupUnderWay() const { return *reached_; }

private:
    std::promise<void> release_;
    std::shared_future<void> released_;
    std::once_flag once_;
    std::atomic<bool> byHangLimit_{false};
    std::shared_ptr<std::atomic<bool>> reached_ = std::make_shared<std::atomic<bool>>(false);
    std::thread store_;
    std::thread watchdog_;
};

BillingRecordPtr<BillingProduct> product(const std::string& id, const std::string& name)
{
    BillingProduct p;
    p.id = id;
    p.name = name;
    p.salePrice = 20;
    p.counterStock = 50;
    return std::make_shared<const BillingProduct>(p);
}

// More products than the entry card ranks on the UI thread, so a typed
// name is searched on a thread of the shared pool; slot 1 holds a dish for
// the kitchen, slot 2 a tea.
BillingStoreSnapshot busyShop()
{
    std::vector<BillingRecordPtr<BillingProduct>> products;
    for (std::size_t i = 0; i < BillEntryCard::kInlineSearchLimit + 1000; ++i)
        products.push_back(product("p" + std::to_string(i),
                                   (i % 2 ? "Masala Tea " : "Paneer Roll ") + std::to_string(i)));
    products.push_back(product("chai", "Ginger Chai"));
    billing_home::BillDraft kitchen(1);
    kitchen.items = {billing_home::BillItem(
        {.productId = "chai", .productName = "Ginger Chai", .quantity = 1, .rate = 20, .kotEnabled = true})};
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList(std::move(products));
    changes.drafts = makeRecordList<BillingDraft>(
        {std::make_shared<const BillingDraft>(kitchen.toStoredDraft()), teaDraft(2, 1)});
    return BillingStoreSnapshot::empty().copyWith(changes);
}

} // namespace

class LongWorkTest : public DashboardFixture
{
protected:
    void TearDown() override
    {
        DashboardFixture::TearDown();
        // Only once the print's wait has ended: its connection closes.
        silent_.reset();
    }

    // The counter at 1366 x 737 on the busy shop, slot 1 in front, with the
    // long work under way: the day's backup, a save waiting for the store,
    // and a KOT sent to a printer that does not answer.
    BillingDashboardScreen& openWithLongWorkUnderWay(HeldLongWork& held)
    {
        seed(busyShop());
        EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58"));
        BillingDashboardScreen& screen = open(1366, 737);
        product_ = productFieldInFront(1);
        held.holdTheStore();
        silent_.emplace();
        screen.setPrinterService(std::make_shared<PrinterService>(std::make_shared<CupsPrintService>()));

        saved_ = screen.upsertProduct(*product("lassi", "Sweet Lassi"));
        printed_ = screen.printSelectedKot();
        EXPECT_TRUE(waitUntil([&] { return held.dailyBackupUnderWay() || held.letGoByHangLimit(); }))
            << "the day's backup started";
        EXPECT_TRUE(waitUntil([&] { return silent_->connections() > 0 || held.letGoByHangLimit(); }))
            << "the KOT reached its printer";
        EXPECT_FALSE(held.letGoByHangLimit()) << "the KOT waited behind the backup and the save";
        EXPECT_FALSE(saved_.isFinished()) << "the save waits for the store";
        return screen;
    }

    BillEntryCard* entryCard() const
    {
        auto* home = screen_->findChild<BillingHomePage*>();
        return home ? home->entryCard() : nullptr;
    }

    std::optional<SilentScheduler> silent_;
    QPointer<QLineEdit> product_;
    QFuture<void> saved_;
    QFuture<void> printed_;
};

TEST_F(LongWorkTest, ATypedNamesMatchesArriveWhileTheLongWorkRuns)
{
    CappedSharedPool pool(2);
    HeldLongWork held;
    openWithLongWorkUnderWay(held);
    BillEntryCard* card = entryCard();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(product_, nullptr);

    QTest::keyClicks(product_, "ginger ch");
    const auto matched = [&] { return card->matchesAreCurrent() && !card->currentMatches().empty(); };
    EXPECT_TRUE(waitUntil([&] { return matched() || held.letGoByHangLimit(); }));
    EXPECT_FALSE(held.letGoByHangLimit()) << "the matches came only once the long work was let go";
    ASSERT_TRUE(waitUntil(matched));
    EXPECT_EQ(card->currentMatches().front()->id, "chai");

    held.letGo();
    EXPECT_TRUE(waitUntil([&] { return saved_.isFinished() && printed_.isFinished(); }));
}

TEST_F(LongWorkTest, ASlotSwitchPaintsWhileTheLongWorkRuns)
{
    CappedSharedPool pool(2);
    HeldLongWork held;
    BillingDashboardScreen& screen = openWithLongWorkUnderWay(held);

    screen.selectSlot(2);
    ASSERT_EQ(screen.selectedSlot(), 2);
    auto* home = screen.findChild<BillingHomePage*>();
    ASSERT_NE(home, nullptr);
    const QImage shot = home->grab().toImage();
    EXPECT_FALSE(held.letGoByHangLimit()) << "the page painted only once the long work was let go";
    EXPECT_FALSE(shot.isNull());

    held.letGo();
    EXPECT_TRUE(waitUntil([&] { return saved_.isFinished() && printed_.isFinished(); }));
}

} // namespace long_work_test

#endif
