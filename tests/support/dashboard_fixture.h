#pragma once

// A billing dashboard on a real store in a temporary folder, for controller
// and dialog tests: its own database, preference file, documents and
// temporary folders, and helpers to drive and inspect it.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "services/shell/long_work_pool.h"
#include "services/sql/sql_database.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

namespace pelmar_test {

inline void clickButton(QWidget* parent, const QString& name)
{
    auto* button = parent->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
}

inline void typeInto(QWidget* parent, const QString& name, const QString& text)
{
    auto* field = parent->findChild<QLineEdit*>(name);
    ASSERT_NE(field, nullptr) << name.toStdString();
    field->setText(text);
}

// Runs SQL on a database file with a connection of its own.
inline void execSqlOn(const std::filesystem::path& database, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.string().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

class DashboardFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir_.file("databases"));
        billing_store_service::detail::resetForTesting();
        SqlDatabase::setDatabasesPath(dir_.file("databases").string());
        PreferenceStore::setInstancePath(dir_.file("prefs.json").string());
        qputenv("APPDATA", QByteArray::fromStdString(dir_.path().string()));
        qputenv("LOCALAPPDATA", QByteArray::fromStdString(dir_.path().string()));
        BillingBackupService::setDocumentsDirectory(dir_.file("documents"));
        std::filesystem::create_directories(dir_.file("temporary"));
        BillingBackupService::setTemporaryDirectory(dir_.file("temporary"));
        // The first-run pointer at the guide toggle would cover every test.
        EXPECT_TRUE(PreferenceStore::instance()->setBool("billingGuideToggleIntroShown", true));
        billing_dashboard_screen::detail::setActiveDateResolvedThisRun(false);
        AppearanceService::instance().setLightMode(false);
    }

    void TearDown() override
    {
        closeScreen();
        billing_store_service::detail::resetForTesting();
    }

    std::filesystem::path databaseFile() const { return dir_.file("databases") / "pelmar_billing.db"; }

    void seed(const BillingStoreSnapshot& snapshot)
    {
        BillingStoreService::save(snapshot);
        // Closing the handle folds the journal into the file.
        billing_store_service::detail::resetForTesting();
    }

    BillingDashboardScreen& open(int width = 1280, int height = 800)
    {
        screen_ = std::make_unique<BillingDashboardScreen>();
        screen_->resize(width, height);
        screen_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get(), pelmar_test::kHangLimitMs));
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen_->isStoreReady() || screen_->isShowingRecovery(); }));
        waitIdle();
        return *screen_;
    }

    void waitIdle() { EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen_->isStoreIdle(); })); }

    // The billing home of `slot` in front, its product field focused, as a
    // cashier starts.
    QLineEdit* productFieldInFront(int slot = 1)
    {
        screen_->selectSlot(slot);
        waitIdle();
        screen_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
        auto* product = screen_->findChild<QLineEdit*>("productField");
        EXPECT_NE(product, nullptr);
        if (product)
            product->setFocus();
        return product;
    }

    // The dashboard in front again, as the system hands it back once what
    // covered it closed; the offscreen platform does not bring it back by
    // itself.
    void backInFront()
    {
        screen_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
        pelmar_test::settle();
    }

    // How many of the product named `name` the bill in `slot` holds.
    int quantityInSlot(int slot, const std::string& name) const
    {
        const auto found = screen_->drafts().find(slot);
        if (found == screen_->drafts().end())
            return 0;
        int quantity = 0;
        for (const auto& item : found->second.items)
            if (item.productName() == name)
                quantity += item.quantity();
        return quantity;
    }

    void closeScreen()
    {
        screen_.reset();
        QThreadPool::globalInstance()->waitForDone();
        longWorkPool()->waitForDone();
    }

    // The screen closed and the store's files removed, so that the next seed
    // makes a store of its own (a table's next row starts afresh).
    void removeStore()
    {
        closeScreen();
        billing_store_service::detail::resetForTesting();
        std::filesystem::remove_all(dir_.file("databases"));
        std::filesystem::create_directories(dir_.file("databases"));
    }

    // The store as a new start reads it from the database file.
    BillingStoreSnapshot reloadFromFile()
    {
        closeScreen();
        billing_store_service::detail::resetForTesting();
        return BillingStoreService::load();
    }

    TempDir dir_;
    std::unique_ptr<BillingDashboardScreen> screen_;
};

} // namespace pelmar_test
