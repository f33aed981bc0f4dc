#pragma once

#include "screens/token/logic/multi_item_token_buffer.h"
#include "services/token/token_price_list.h"
#include "services/token/token_store_snapshot.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <vector>

class CompactAppBarIcon;
class ProgressRing;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TokenLineForm;
class TokenPrinter;

// The working screen of token mode: type a product (suggestions from the
// token price list), set quantity and line price, and issue a token of that
// line or of the lines collected with "Add to Token". Issuing records the
// token in the date cycle of today and prints nothing; the app bar leads to
// the daily summary, the token history, the settings sheet and the price
// list. The page holds the token history; the screens it opens are handed
// the same list and set, and their changes are saved from here.
class HomePage : public QWidget
{
    Q_OBJECT
public:
    explicit HomePage(std::shared_ptr<TokenPrinter> printer, QWidget* parent = nullptr);

    const std::vector<std::shared_ptr<TokenEntry>>& history() const { return history_; }
    const std::set<std::string>& closedKeys() const { return closedKeys_; }
    const MultiItemTokenBuffer& buffer() const { return buffer_; }
    const TokenPriceList& priceList() const { return priceList_; }
    TokenLineForm* form() const { return form_; }
    bool isBusy() const { return busy_; }

    void generateToken();
    void addItemToBuffer();
    void removeBufferItem(int index);

    // The date-cycle actions the history screen calls back. Each saves and
    // throws what the save throws; the history screen then puts the history
    // and the closed keys back as they were.
    void saveHistory();
    void closeDateCycle(const std::string& dateKey);
    void closeAllOpenCycles();
    void clearTokenHistory();
    bool isDateClosed(const BillingDateTime& time) const;

    void reprintToken(QWidget* context, const std::shared_ptr<TokenEntry>& entry);
    // Throws what the history save throws, before any message; the new
    // product names are offered, and saved, only once the token is stored.
    void modifyToken(QWidget* context, const std::shared_ptr<TokenEntry>& entry);

    void openDailySummary();
    void openTokenHistory();
    void openSettings();
    void openManageProducts();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadHistory();
    void loadInventory();
    bool registerEntry(const std::shared_ptr<TokenEntry>& entry);
    void promptSaveNewProducts(const std::vector<TokenItem>& items);
    // False when the product was to be saved and its save failed; the
    // page has said so.
    bool promptSaveNewProduct(const std::string& name, double unitPrice);
    void setBusy(bool busy);
    void refreshBuffer();
    void maybeShowHomeGuide();
    void confirmLogout();
    void requestAccountDeletion();

    std::shared_ptr<TokenPrinter> printer_;
    MultiItemTokenBuffer buffer_;
    TokenPriceList priceList_;
    std::vector<std::string> productNames_;
    std::vector<std::shared_ptr<TokenEntry>> history_;
    std::set<std::string> closedKeys_;
    bool busy_ = false;
    // Where the keys were when the page went busy: the buttons it disables
    // push them on, and they come back here once it is done.
    QPointer<QWidget> focusBeforeBusy_;
    bool guideStarted_ = false;

    CompactAppBarIcon* summaryAction_;
    CompactAppBarIcon* historyAction_;
    CompactAppBarIcon* settingsAction_;
    CompactAppBarIcon* productsAction_;
    TokenLineForm* form_;
    QPushButton* generateButton_;
    ProgressRing* generateRing_;
    QPushButton* addButton_;
    QWidget* totalBar_;
    QLabel* totalLabel_;
    QWidget* bufferRows_;
    QVBoxLayout* bufferLayout_;
};
