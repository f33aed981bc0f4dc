/*
 * Exercises the product list screen against real files in the test's folder: adding, editing,
 * deleting, recovering, importing, exporting and searching. A test opens the screen on a saved
 * list, prepares the answer to the coming dialog or question, triggers the action, and then
 * compares the screen's own list with what InventoryService loads back. That comparison is the
 * common thread, since the two must agree after a change that worked and after one that failed.
 * File picking and sharing are replaced by members of the fixture, and failing writes are made by
 * putting something in the way of a file.
 */
#include "components/snack_bar.h"
#include "screens/token/item_manager_screen.h"
#include "screens/token/token_fixture.h"
#include "support/failing_write.h"

#include <QBoxLayout>
#include <QLabel>

#include <optional>

namespace item_manager_screen_test {

using namespace pelmar_test;

namespace {

// Stands in for the file picker and the share step: a test sets pickedFile_ before an import and
// reads shared_ after an export.
class ItemManagerScreenTest : public TokenFixture
{
protected:
    // Stores the list before building the screen, so that the screen finds it in the file. The
    // returned pointer is for use while the screen is still on the navigator.
    ItemManagerScreen* open(const TokenPriceList& list)
    {
        InventoryService::save(list);
        ItemManagerScreen::Calls calls;
        // Reads pickedFile_ when the screen asks, not now, so a test may choose the file after
        // opening.
        calls.pickImportFile = [this](QWidget*) { return pickedFile_; };
        calls.shareFile = [this](QWidget*, const std::filesystem::path& file, const QString& text) {
            shared_.emplace_back(file, text);
            return true;
        };
        auto* screen = new ItemManagerScreen(std::move(calls), nullptr);
        show(screen);
        return screen;
    }

    // Fills the add or edit dialog when it shows; an empty price keeps what
    // the dialog was opened with.
    static void fillProductDialog(const QString& name, std::optional<QString> price, QString* shownPrice = nullptr)
    {
        // Captures by copy, because the callback runs after this function has returned. The
        // variable behind shownPrice has to live until the dialog was shown.
        whenShown(QStringLiteral("productDialog"), [=](QWidget* dialog) {
            auto* priceField = dialog->findChild<QLineEdit*>("productPriceInput");
            if (shownPrice)
                *shownPrice = priceField->text();
            dialog->findChild<QLineEdit*>("productNameInput")->setText(name);
            // Only nullopt leaves the field alone; an empty string is still put in, which the test
            // of invalid entries relies on.
            if (price)
                priceField->setText(*price);
            dialog->findChild<QPushButton*>("productDialogSave")->click();
        });
    }

    // Recover, confirmed: the list is `recovered`, the notice goes, and the
    // backup is used up, so the next opening offers it no more.
    void recoverExpectingUsedUp(ItemManagerScreen* screen, const TokenPriceList& recovered)
    {
        // The answer has to be ready before the click, since the question comes up during it.
        answerNextQuestion(true);
        click("recoverButton");
        EXPECT_EQ(InventoryService::load(), recovered);
        EXPECT_FALSE(screen->recoverNoticeShown());
        navigator_->pop();
        QApplication::processEvents();
        // Opens a second screen on the same list, so a notice there could only come from a backup
        // that is still kept.
        EXPECT_FALSE(open(recovered)->recoverNoticeShown()) << "a recovered backup is offered no more";
    }

    QStringList rows() const
    {
        QStringList titles;
        // Title and subtitle are paired through their common parent, giving texts such as "Tea Rs
        // 13" in the order of the row widgets.
        for (auto* label : top()->findChildren<QLabel*>("productRowTitle"))
            titles << label->text() + " " + label->parentWidget()->findChild<QLabel*>("productRowSubtitle")->text();
        return titles;
    }

    std::optional<std::filesystem::path> pickedFile_;
    // One entry for each file handed on, with the text that went with it.
    std::vector<std::pair<std::filesystem::path, QString>> shared_;
};

TEST_F(ItemManagerScreenTest, InvalidEntriesAreRefused)
{
    ItemManagerScreen* screen = open({});
    // Zero, a negative number, letters and nothing at all are refused with the same message.
    for (const char* price : {"0", "-5", "abc", ""}) {
        fillProductDialog(QStringLiteral("Tea"), QString::fromUtf8(price));
        screen->addOrEdit();
        EXPECT_EQ(currentSnackBarText(top()), "Enter valid name and price") << price;
    }
    EXPECT_TRUE(InventoryService::load().empty());
    EXPECT_EQ(find<QLabel>("noProductsLabel")->text(), "No products found");
}

TEST_F(ItemManagerScreenTest, AddTrimsTheNameAndRowsRoundTheirPrice)
{
    // A stored price of 0 is allowed, although the dialog refuses to enter one; its row reads "No
    // price set".
    ItemManagerScreen* screen = open(TokenPriceList({{"Bun", 0}}));
    fillProductDialog(QStringLiteral("  Tea "), QStringLiteral("12.5"));
    screen->addOrEdit();
    EXPECT_EQ(InventoryService::load().entries(), (std::vector<TokenPriceList::Entry>{{"Bun", 0}, {"Tea", 12.5}}));
    // The row rounds 12.5 up to 13 while the file, checked above, keeps 12.5.
    EXPECT_EQ(rows(), (QStringList{"Bun No price set", "Tea Rs 13"}));
}

TEST_F(ItemManagerScreenTest, EditKeepsPaiseAndARenameReplacesTheEntry)
{
    ItemManagerScreen* screen = open(TokenPriceList({{"Tea", 12.5}, {"Bun", 5}}));
    QString shown;
    // Saves the dialog with its price untouched. Had it opened with the rounded 13 of the row,
    // this save would have changed the stored 12.5.
    fillProductDialog(QStringLiteral("Tea"), std::nullopt, &shown);
    screen->addOrEdit("Tea");
    EXPECT_EQ(shown, "12.50");
    EXPECT_EQ(*InventoryService::load().price("Tea"), 12.5);

    fillProductDialog(QStringLiteral("Masala Tea"), QStringLiteral("15"));
    screen->addOrEdit("Tea");
    // The renamed product keeps its place in front of Bun.
    EXPECT_EQ(InventoryService::load().entries(), (std::vector<TokenPriceList::Entry>{{"Masala Tea", 15}, {"Bun", 5}}));

    // Renaming onto a name that exists keeps one entry of it.
    fillProductDialog(QStringLiteral("Bun"), QStringLiteral("7"));
    // Masala Tea at 15 becomes Bun at 7 and the old Bun at 5 goes, so the price from the dialog
    // wins.
    screen->addOrEdit("Masala Tea");
    EXPECT_EQ(InventoryService::load().entries(), (std::vector<TokenPriceList::Entry>{{"Bun", 7}}));
}

TEST_F(ItemManagerScreenTest, DeleteAllThenRecoverBringsTheOldListBack)
{
    const TokenPriceList list({{"Tea", 10}, {"Bun", 5}, {"Jam", 7}});
    ItemManagerScreen* screen = open(list);
    answerNextQuestion(true);
    screen->deleteAllInventory();
    EXPECT_TRUE(InventoryService::load().empty());
    EXPECT_TRUE(screen->recoverNoticeShown());
    EXPECT_TRUE(find<QWidget>("recoverNotice")->isVisibleTo(top()));
    QWidget* notice = find<QWidget>("recoverNotice");
    // At 300 wide the notice stacks its parts, at 900 it sets them side by side. Events are
    // processed after each resize so that the layout can follow before it is read.
    navigator_->resize(300, 800);
    QApplication::processEvents();
    EXPECT_EQ(static_cast<QBoxLayout*>(notice->layout())->direction(), QBoxLayout::TopToBottom);
    navigator_->resize(900, 860);
    QApplication::processEvents();
    EXPECT_EQ(static_cast<QBoxLayout*>(notice->layout())->direction(), QBoxLayout::LeftToRight);

    // Chai is added after the deletion and is absent from the list expected below: recovering
    // replaces the current products and does not merge them.
    fillProductDialog(QStringLiteral("Chai"), QStringLiteral("9"));
    screen->addOrEdit();
    recoverExpectingUsedUp(screen, list);
}

TEST_F(ItemManagerScreenTest, RecoverThatCannotStoreTheListKeepsTheBackupAndSaysSo)
{
    const TokenPriceList list({{"Tea", 10}, {"Bun", 5}});
    ItemManagerScreen* screen = open(list);
    answerNextQuestion(true);
    screen->deleteAllInventory();
    const std::filesystem::path file = documents() / "inventory.json";
    const std::filesystem::path backup = documents() / "inventory_backup.json";
    ASSERT_TRUE(std::filesystem::exists(backup));

    // A folder in the list's place makes every save of the list fail.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    // A folder with something in it cannot be replaced by a file or removed by a plain remove,
    // which an empty one might be.
    writeFile(file / "blocker", "x");
    answerNextQuestion(true);
    click("recoverButton");
    EXPECT_EQ(currentSnackBarText(top()), "Products could not be recovered. Try again.");
    // The backup has to survive the failed attempt, because the second attempt below recovers from
    // it.
    EXPECT_TRUE(std::filesystem::exists(backup));
    EXPECT_TRUE(InventoryService::hasRecoverableBackup());
    EXPECT_TRUE(screen->recoverNoticeShown());

    // remove_all, since the folder still holds the blocker.
    std::filesystem::remove_all(file);
    answerNextQuestion(true);
    click("recoverButton");
    EXPECT_EQ(InventoryService::load(), list);
    EXPECT_EQ(screen->priceList(), list);
    EXPECT_FALSE(screen->recoverNoticeShown());
    EXPECT_FALSE(std::filesystem::exists(backup));
}

// Recover cannot take its backup away: it recovers nothing and says so, so
// the products added since stay; once the backup can go, Recover brings the
// deleted list back and is never offered again.
TEST_F(ItemManagerScreenTest, RecoverWhoseBackupCannotBeTakenAwayKeepsTheProductsAddedSince)
{
#ifndef __linux__
    GTEST_SKIP() << "needs a file that cannot be removed";
#else
    const TokenPriceList list({{"Tea", 10}, {"Bun", 5}});
    ItemManagerScreen* screen = open(list);
    answerNextQuestion(true);
    screen->deleteAllInventory();
    fillProductDialog(QStringLiteral("Chai"), QStringLiteral("9"));
    screen->addOrEdit();
    const TokenPriceList addedSince({{"Chai", 9}});
    {
        // Lives in its own block so that the hold ends before the last recovery, which has to
        // remove the backup.
        pelmar_test::ImmovableFile held(documents() / "inventory_backup.json");
        if (!held.held())
            GTEST_SKIP() << "this file system keeps no immutable flag";
        answerNextQuestion(true);
        click("recoverButton");
        EXPECT_EQ(currentSnackBarText(top()), "Products could not be recovered. Try again.");
        // Chai alone is expected in the file and on the screen: the list was emptied first, and
        // the failed recovery may not have written the old products over it.
        EXPECT_EQ(InventoryService::load(), addedSince);
        EXPECT_EQ(screen->priceList(), addedSince);
        EXPECT_TRUE(screen->recoverNoticeShown());
    }
    recoverExpectingUsedUp(screen, list);
#endif
}

TEST_F(ItemManagerScreenTest, ImportReplacesTheListAndRefusesEmptyFiles)
{
    ItemManagerScreen* screen = open(TokenPriceList({{"Tea", 10}}));
    // Well-formed JSON without any product, refused like an unreadable file.
    pickedFile_ = dir_.path() / "empty.json";
    writeFile(*pickedFile_, "{}");
    answerNextQuestion(true);
    screen->importInventory();
    EXPECT_EQ(currentSnackBarText(top()), "Invalid or empty backup file");
    EXPECT_EQ(screen->priceList().size(), 1u);

    // Uses the service's own export as the import file. Tea is gone afterwards, and the imported
    // products keep their order.
    pickedFile_ = InventoryService::exportToFile(TokenPriceList({{"Vada", 8}, {"Idli", 6}}));
    answerNextQuestion(true);
    screen->importInventory();
    EXPECT_EQ(currentSnackBarText(top()), "Products imported");
    EXPECT_EQ(InventoryService::load().names(), (std::vector<std::string>{"Vada", "Idli"}));
}

TEST_F(ItemManagerScreenTest, ExportHandsTheFileOnAndSearchOfBlanksListsAll)
{
    ItemManagerScreen* screen = open(TokenPriceList({{"Tea", 10}, {"bun", 5}}));
    screen->exportInventory();
    ASSERT_EQ(shared_.size(), 1u);
    EXPECT_EQ(shared_[0].second, "PELMAR inventory backup");
    EXPECT_EQ(InventoryService::importFromFile(shared_[0].first), screen->priceList());
    find<QLineEdit>("productSearchField")->setText("   ");
    // Listed by name without regard to case: bun comes before Tea, though it is stored second and
    // plain character order would put the capital T first.
    EXPECT_EQ(screen->listedNames(), (std::vector<std::string>{"bun", "Tea"}));
    find<QLineEdit>("productSearchField")->setText("te");
    EXPECT_EQ(screen->listedNames(), (std::vector<std::string>{"Tea"}));
}

// Every change of the list, with its write failing the way a shop meets it
// and with it working: the screen shows a change only once the file holds
// it, and says so when it could not be made.
TEST_F(ItemManagerScreenTest, AChangeShowsOnlyOnceItIsStored)
{
    const TokenPriceList start({{"Tea", 10}, {"Bun", 5}});
    const QString notSaved = QStringLiteral("Products could not be saved. Please try again.");
    const QString notDeleted = QStringLiteral("Products could not be deleted. Please try again.");
    const std::filesystem::path list = documents() / "inventory.json";
    const std::filesystem::path backup = documents() / "inventory_backup.json";
    const std::filesystem::path preferences = dir_.path() / "prefs" / "shared_preferences.json";
    const std::filesystem::path importFile = dir_.path() / "import.json";
    writeFile(importFile, R"({"Vada":8})");
    // Delete all has three rows because it depends on three files: the list, the backup and the
    // preferences with the backup's time. A failure of any one must leave the products as they
    // were.
    const struct
    {
        const char* name;
        // The file that a folder blocks in the failing pass.
        std::filesystem::path held;
        std::function<void(ItemManagerScreen*)> act;
        // The list expected when the write works; the failing pass expects start instead.
        TokenPriceList changed;
        QString failure;
        // Empty where a successful change shows no message.
        QString success;
    } cases[] = {
        {"add", list, [](ItemManagerScreen* screen) { fillProductDialog("Chai", QStringLiteral("9")); screen->addOrEdit(); },
         TokenPriceList({{"Tea", 10}, {"Bun", 5}, {"Chai", 9}}), notSaved, {}},
        {"edit", list,
         [](ItemManagerScreen* screen) { fillProductDialog("Masala Tea", QStringLiteral("15")); screen->addOrEdit("Tea"); },
         TokenPriceList({{"Masala Tea", 15}, {"Bun", 5}}), notSaved, {}},
        {"delete", list, [](ItemManagerScreen* screen) { answerNextQuestion(true); screen->deleteProduct("Bun"); },
         TokenPriceList({{"Tea", 10}}), notSaved, {}},
        {"delete all, the list", list, [](ItemManagerScreen* screen) { answerNextQuestion(true); screen->deleteAllInventory(); },
         TokenPriceList(), notDeleted, {}},
        {"delete all, its backup", backup,
         [](ItemManagerScreen* screen) { answerNextQuestion(true); screen->deleteAllInventory(); }, TokenPriceList(),
         notDeleted, {}},
        {"delete all, its backup's time", preferences,
         [](ItemManagerScreen* screen) { answerNextQuestion(true); screen->deleteAllInventory(); }, TokenPriceList(),
         notDeleted, {}},
        {"import", list, [this, importFile](ItemManagerScreen* screen) {
             pickedFile_ = importFile;
             answerNextQuestion(true);
             screen->importInventory();
         },
         TokenPriceList({{"Vada", 8}}), notSaved, QStringLiteral("Products imported")},
    };
    // Lists are compared as text, so that a mismatch prints their contents.
    const auto text = [](const TokenPriceList& prices) { return InventoryService::encode(prices); };
    const auto snack = [this] { return currentSnackBarText(top()).toStdString(); };
    for (const auto& c : cases) {
        // Each change runs twice from the same start, first blocked and then working.
        for (const bool saved : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (saved ? ", the write works" : ", the write fails"));
            // A delete all that worked leaves its backup behind, and the next screen would then
            // open with the recover notice.
            InventoryService::clearBackup();
            ItemManagerScreen* screen = open(start);
            const std::string rowsBefore = rows().join(", ").toStdString();
            // Replaces any message left from before with an empty one, so that snack() reports on
            // this pass.
            showSnackBar(top(), QString());
            // Filled only after open(), whose own save of the start list has to succeed.
            std::optional<FolderInPlace> held;
            if (!saved)
                held.emplace(c.held);
            c.act(screen);
            if (saved) {
                EXPECT_EQ(text(screen->priceList()), text(c.changed));
                EXPECT_EQ(text(InventoryService::load()), text(c.changed));
                EXPECT_EQ(snack(), c.success.toStdString());
                // Only the delete all rows end with an empty list, and only they may offer
                // recovery.
                EXPECT_EQ(screen->recoverNoticeShown(), c.changed.empty());
            } else {
                EXPECT_EQ(snack(), c.failure.toStdString());
                EXPECT_EQ(text(screen->priceList()), text(start));
                EXPECT_EQ(rows().join(", ").toStdString(), rowsBefore);
                EXPECT_FALSE(screen->recoverNoticeShown());
                EXPECT_FALSE(find<QWidget>("recoverNotice")->isVisibleTo(top()));
                // No way back is kept for a deletion that did not happen.
                EXPECT_FALSE(std::filesystem::is_regular_file(backup));
                // While the list file itself is blocked it cannot be read back, so this check is
                // for the other rows.
                if (c.held != list) {
                    EXPECT_EQ(text(InventoryService::load()), text(start)) << "the list file is untouched";
                }
            }
            // Released here so that the next pass can save its start list again.
            held.reset();
            navigator_->pop();
            QApplication::processEvents();
        }
    }
}

// A backup a day old whose file cannot be removed is no reason to show the
// products as gone: the list opens as stored, with no notice.
TEST_F(ItemManagerScreenTest, AnExpiredBackupThatCannotBeRemovedLeavesTheListShown)
{
    const TokenPriceList list({{"Tea", 10}, {"Bun", 5}});
    // Written before the folder takes its place, so that there is a backup with a time to expire.
    InventoryService::backup(list);
    FolderInPlace held(documents() / "inventory_backup.json");
    const std::int64_t now = BillingDateTime::now().microsecondsSinceEpoch() / 1000;
    // Moves the service's clock one millisecond past the backup's lifetime; now is divided by 1000
    // above because the lifetime is in milliseconds.
    InventoryService::setClockForTesting([now] { return now + InventoryService::kBackupLifetimeMs + 1; });
    ItemManagerScreen* screen = open(list);
    // The expiry matters only while the screen opens, so the normal clock is put back straight
    // after.
    InventoryService::setClockForTesting({});
    EXPECT_EQ(InventoryService::encode(screen->priceList()), InventoryService::encode(list));
    EXPECT_EQ(rows().join(", ").toStdString(), "Bun Rs 5, Tea Rs 10");
    EXPECT_FALSE(screen->recoverNoticeShown());
}

// An export folder that cannot be made (a file in its place) fails the
// export with a message; nothing is handed on.
TEST_F(ItemManagerScreenTest, AnExportThatCannotBeWrittenSaysSo)
{
    ItemManagerScreen* screen = open(TokenPriceList({{"Tea", 10}}));
    writeFile(dir_.path() / "exports", "x");
    screen->exportInventory();
    EXPECT_EQ(currentSnackBarText(top()), "Failed to export products");
    EXPECT_TRUE(shared_.empty());
}

} // namespace

} // namespace item_manager_screen_test
