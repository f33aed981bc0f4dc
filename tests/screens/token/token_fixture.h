/*
 * Gives the token screen tests a fresh set of folders, stores and a navigator for each test, with
 * helpers to find and press widgets by object name. The services are pointed at the temporary
 * folder first, then pages are pushed and driven. Dialog answers are registered before the action
 * that raises the dialog.
 */
#pragma once

#include "components/navigation/app_navigator.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/preferences/preference_store.h"
#include "services/shell/security_service.h"
#include "services/token/inventory_service.h"
#include "services/token/token_store_service.h"
#include "support/dialog_driver.h"
#include "support/recording_token_printer.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pelmar_test {

// A token mode PC in a temporary folder: the preference file, the documents
// folder with the price list, a navigator window and a recording printer.
class TokenFixture : public ::testing::Test
{
protected:
    // The paths are set before the first preference is written, so the guide flags land in the
    // temporary file. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        std::filesystem::create_directories(documents());
        BillingBackupService::setDocumentsDirectory(documents());
        PreferenceStore::setInstancePath((dir_.path() / "prefs" / "shared_preferences.json").string());
        InventoryService::setExportDirectory(dir_.path() / "exports");
        ASSERT_TRUE(PreferenceStore::instance()->setBool("homeGuideShown", true));
        ASSERT_TRUE(PreferenceStore::instance()->setBool("startupGuideShown", true));
        printer_ = std::make_shared<RecordingTokenPrinter>();
        navigator_ = std::make_unique<AppNavigator>();
        navigator_->resize(900, 860);
    }

    void TearDown() override
    {
        // The pages go while the temporary folder and the members of the derived test class still
        // exist, as both are destroyed only after TearDown.
        navigator_.reset();
        QApplication::processEvents();
    }

    std::filesystem::path documents() const { return dir_.path() / "documents"; }

    void show(QWidget* page)
    {
        navigator_->push(page);
        navigator_->show();
        // Handles the pending show and layout events, so tests can look at the page straight away.
        QApplication::processEvents();
    }

    QWidget* top() const { return navigator_->currentPage(); }

    // Searches the children of the given widget, or of the top page when none is given. A missing
    // widget is reported but does not stop the test: null is returned, and a caller that uses the
    // result directly would crash.
    template <typename T = QWidget>
    T* find(const char* name, QWidget* in = nullptr) const
    {
        T* found = (in ? in : top())->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void click(const char* name, QWidget* in = nullptr)
    {
        auto* button = find<QAbstractButton>(name, in);
        ASSERT_NE(button, nullptr);
        // click() on a disabled button does nothing, so that case is reported here. The assertion
        // leaves this helper but not the calling test.
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
        QApplication::processEvents();
    }

    // Answers the next app PIN prompt with the PIN this PC was set up with.
    static void answerPin()
    {
        // The PIN is set up on the first call; later calls in the same test find that it verifies
        // and leave it alone.
        if (!SecurityService::verifyPin(kAppPin)) {
            ASSERT_TRUE(SecurityService::setupPin(kAppPin));
        }
        whenShown(QStringLiteral("pinVerificationDialog"), [](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("pinField")->setText(QString::fromUtf8(kAppPin));
            dialog->findChild<QPushButton*>("pinVerifyButton")->click();
        });
    }

    static constexpr const char* kAppPin = "1234";

    // Answers the next Yes/No question with its yes (or no) button.
    static void answerNextQuestion(bool yes)
    {
        whenShown(QStringLiteral("confirmDialog"), [yes](QWidget* dialog) {
            dialog->findChild<QPushButton*>(yes ? "confirmYesButton" : "confirmNoButton")->click();
        });
    }

    // Declared first and so destroyed last, after the printer and the navigator.
    TempDir dir_;
    std::shared_ptr<RecordingTokenPrinter> printer_;
    std::unique_ptr<AppNavigator> navigator_;
};

} // namespace pelmar_test
