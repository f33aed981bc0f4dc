#pragma once

#include "services/token/token_price_list.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QLineEdit;
class QVBoxLayout;

// "Manage Products" of token mode: the token price list with search, add,
// edit, delete, delete all with a 24-hour way back, import and export. Every
// change is saved to the price list file at once, and shown only once saved.
class ItemManagerScreen : public QWidget
{
    Q_OBJECT
public:
    // What the screen asks of the desktop: a JSON file to import, and handing
    // an exported file on (by default the program's share window).
    struct Calls
    {
        std::function<std::optional<std::filesystem::path>(QWidget* parent)> pickImportFile;
        std::function<bool(QWidget* parent, const std::filesystem::path& file, const QString& text)> shareFile;
    };
    static Calls desktopCalls();

    explicit ItemManagerScreen(QWidget* parent = nullptr);
    ItemManagerScreen(Calls calls, QWidget* parent);

    const TokenPriceList& priceList() const { return priceList_; }
    bool recoverNoticeShown() const { return recoverNotice_; }
    std::vector<std::string> listedNames() const;

    void addOrEdit(const std::optional<std::string>& existing = std::nullopt);
    void deleteProduct(const std::string& name);
    void deleteAllInventory();
    void recoverInventory();
    void importInventory();
    void exportInventory();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadInventory();
    bool backupOffered();
    // Stores the changed list and only then takes it as the screen's; when
    // the save fails the screen keeps the list that is stored and says so.
    bool saveInventory(TokenPriceList changed,
                       const QString& failureMessage = QStringLiteral("Products could not be saved. Please try again."));
    void rebuildList();

    Calls calls_;
    TokenPriceList priceList_;
    bool recoverNotice_ = false;
    QString searchText_;

    QFrame* notice_;
    QLineEdit* search_;
    QWidget* listBox_;
    QVBoxLayout* listLayout_;
};
