#include "components/snack_bar.h"
#include "screens/token/item_manager_screen.h"
#include "screens/token/token_fixture.h"

#include <QBoxLayout>
#include <QLabel>

namespace item_manager_screen_test {

using namespace pelmar_test;

namespace {

class ItemManagerScreenTest : public TokenFixture
{
protected:
    ItemManagerScreen* open(const TokenPriceList& list)
    {
        InventoryService::save(list);
        ItemManagerScreen::Calls calls;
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
        whenShown(QStringLiteral("productDialog"), [=](QWidget* dialog) {
            auto* priceField = dialog->findChild<QLineEdit*>("productPriceInput");
            if (shownPrice)
                *shownPrice = priceField->text();
            dialog->findChild<QLineEdit*>("productNameInput")->setText(name);
            if (price)
                priceField->setText(*price);
            dialog->findChild<QPushButton*>("productDialogSave")->click();
        });
    }

    QStringList rows() const
    {
        QStringList titles;
        for (auto* label : top()->findChildren<QLabel*>("productRowTitle"))
            titles << label->text() + " " + label->parentWidget()->findChild<QLabel*>("productRowSubtitle")->text();
        return titles;
    }

    std::optional<std::filesystem::path> pickedFile_;
    std::vector<std::pair<std::filesystem::path, QString>> shared_;
};

TEST_F(ItemManagerScreenTest, InvalidEntriesAreRefused)
{
    ItemManagerScreen* screen = open({});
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
    ItemManagerScreen* screen = open(TokenPriceList({{"Bun", 0}}));
    fillProductDialog(QStringLiteral("  Tea "), QStringLiteral("12.5"));
    screen->addOrEdit();
    EXPECT_EQ(InventoryService::load().entries(), (std::vector<TokenPriceList::Entry>{{"Bun", 0}, {"Tea", 12.5}}));
    EXPECT_EQ(rows(), (QStringList{"Bun No price set", "Tea Rs 13"}));
}

TEST_F(ItemManagerScreenTest, EditKeepsPaiseAndARenameReplacesTheEntry)
{
    ItemManagerScreen* screen = open(TokenPriceList({{"Tea", 12.5}, {"Bun", 5}}));
    QString shown;
    fillProductDialog(QStringLiteral("Tea"), std::nullopt, &shown);
    screen->addOrEdit("Tea");
    EXPECT_EQ(shown, "12.50");
    EXPECT_EQ(*InventoryService::load().price("Tea"), 12.5);

    fillProductDialog(QStringLiteral("Masala Tea"), QStringLiteral("15"));
    screen->addOrEdit("Tea");
    EXPECT_EQ(InventoryService::load().entries(), (std::vector<TokenPriceList::Entry>{{"Masala Tea", 15}, {"Bun", 5}}));

    // Renaming onto a name that exists keeps one entry of it.
    fillProductDialog(QStringLiteral("Bun"), QStringLiteral("7"));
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
    navigator_->resize(300, 800);
    QApplication::processEvents();
    EXPECT_EQ(static_cast<QBoxLayout*>(notice->layout())->direction(), QBoxLayout::TopToBottom);
    navigator_->resize(900, 860);
    QApplication::processEvents();
    EXPECT_EQ(static_cast<QBoxLayout*>(notice->layout())->direction(), QBoxLayout::LeftToRight);

    fillProductDialog(QStringLiteral("Chai"), QStringLiteral("9"));
    screen->addOrEdit();
    answerNextQuestion(true);
    click("recoverButton");
    EXPECT_EQ(InventoryService::load(), list);
    EXPECT_FALSE(screen->recoverNoticeShown());

    navigator_->pop();
    QApplication::processEvents();
    EXPECT_FALSE(open(list)->recoverNoticeShown()) << "the backup is used up";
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
    writeFile(file / "blocker", "x");
    answerNextQuestion(true);
    click("recoverButton");
    EXPECT_EQ(currentSnackBarText(top()), "Products could not be recovered. Try again.");
    EXPECT_TRUE(std::filesystem::exists(backup));
    EXPECT_TRUE(InventoryService::hasRecoverableBackup());
    EXPECT_TRUE(screen->recoverNoticeShown());

    std::filesystem::remove_all(file);
    answerNextQuestion(true);
    click("recoverButton");
    EXPECT_EQ(InventoryService::load(), list);
    EXPECT_EQ(screen->priceList(), list);
    EXPECT_FALSE(screen->recoverNoticeShown());
    EXPECT_FALSE(std::filesystem::exists(backup));
}

TEST_F(ItemManagerScreenTest, ImportReplacesTheListAndRefusesEmptyFiles)
{
    ItemManagerScreen* screen = open(TokenPriceList({{"Tea", 10}}));
    pickedFile_ = dir_.path() / "empty.json";
    writeFile(*pickedFile_, "{}");
    answerNextQuestion(true);
    screen->importInventory();
    EXPECT_EQ(currentSnackBarText(top()), "Invalid or empty backup file");
    EXPECT_EQ(screen->priceList().size(), 1u);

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
    EXPECT_EQ(screen->listedNames(), (std::vector<std::string>{"bun", "Tea"}));
    find<QLineEdit>("productSearchField")->setText("te");
    EXPECT_EQ(screen->listedNames(), (std::vector<std::string>{"Tea"}));
}

} // namespace

} // namespace item_manager_screen_test
