#pragma once

#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/shared/logic/item_entry.h"

#include <QFrame>
#include <QList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace billing_dashboard_screen {

class DesktopQuantityStepper;
class ProductCategoryFilterButton;
class ProductEntryStatusLine;
class ProductSuggestionStrip;
class ScanModeToggle;

// What the billing home hands the entry card on every rebuild.
struct BillEntryCardInputs
{
    billing_home::SharedProductList products;
    billing_home::ProductList popularProducts;
    int entryQuantity = 1;
    bool transferMode = false;
    bool scannerMode = true;
    bool guideMode = false;
    bool desktopLayout = true;
    bool usesKot = false;
    int quantityFocusRequest = 0;
    // The store's first load has not ended: the products are not known yet.
    bool storeOpening = false;
};

struct BillEntryCardActions
{
    std::function<void(const BillingRecordPtr<BillingProduct>&)> quickAdd;
    std::function<void(int)> setEntryQuantity;
    std::function<void(const BillingProduct&)> productChosen;
    std::function<void(bool)> setScannerMode;
    std::function<void()> cameraScan;
    std::function<void()> decrease;
    std::function<void()> increase;
    std::function<void()> add;
    std::function<void(const GuideInfo&)> showGuide;
};

// The item-entry block of the billing home: the product field (a name, a
// barcode or "3 x tea"), its status line and suggestions, the quantity
// controls, the rate field and Add. It decides what a key, a submit or a
// pick means and hands the result to the home's actions; it keeps only view
// state (category filter, tools toggle, highlighted suggestion, the desktop
// quantity text). The product and rate fields are the home's entry texts.
//
// Object names: billEntryCard, productField, productFieldLabel, rateField,
// entryAddButton, entryQuantityText, entryCompactDecrease,
// entryCompactIncrease, clearProductButton, posGridButton, toolsToggleButton,
// cameraScannerButton, entryToolsRow, entryCategoryFilter.
class BillEntryCard : public QFrame
{
    Q_OBJECT
public:
    // Up to this many products a keystroke's search stays on the UI thread:
    // it takes well under a frame there.
    static constexpr std::size_t kInlineSearchLimit = 4000;
    // What the product field's text means (its status line, clear button
    // and suggestions) shows once typing has paused this long: a scanner
    // types a whole code faster, so its characters are never searched,
    // laid out or drawn one by one beyond the field itself.
    static constexpr int kTypingPauseMs = 50;

    // How the card ranks the catalogue; a test may put a search that fails
    // in its place.
    using Search = std::function<billing_home::ProductMatches(
        const std::shared_ptr<const billing_home::ProductSearchPool>&, std::string_view, std::string_view)>;

    BillEntryCard(BillEntryCardActions actions, QWidget* parent = nullptr);

    void setInputs(const BillEntryCardInputs& inputs);

    QLineEdit* productField() const { return productField_; }
    QLineEdit* rateField() const { return rateField_; }
    QPushButton* addButton() const { return addButton_; }
    QLineEdit* quantityField() const;
    ProductSuggestionStrip* suggestionStrip() const { return strip_; }
    ProductEntryStatusLine* statusLine() const { return status_; }
    ScanModeToggle* scanToggle() const { return scanToggle_; }
    QString categoryFilter() const { return category_; }

    // The Tab road of the card, in two parts: the entry itself (product
    // field, quantity, rate, Add), which the cashier goes through often,
    // and the card's other controls, which come later on the page's road.
    QList<QWidget*> entryStops() const;
    QList<QWidget*> toolStops() const;

    // The derived values of the present product text.
    billing_home::ProductEntryCommand entryCommand() const;
    BillingRecordPtr<BillingProduct> selectedProduct() const;
    // The product `text` names over `products`, as the add finds it: one
    // look-up when they are the card's own products, which they are but for
    // a moment between two refreshes.
    BillingRecordPtr<BillingProduct> productNamed(const billing_home::SharedProductList& products,
                                                  std::string_view text) const;
    const billing_home::ProductMatches& currentMatches() const { return matches_; }
    // The matches shown are those of the present text (no search running).
    bool matchesAreCurrent() const;
    // The card shows what the present text means: typing has paused and
    // the matches are those of the text.
    bool viewIsCurrent() const { return !typingPause_.isActive() && matchesAreCurrent(); }
    BillingRecordPtr<BillingProduct> highlightedProduct() const;
    void setSearch(Search search) { search_ = std::move(search); }

    void changeCategoryFilter(const QString& category);
    void openPosProductGrid();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildTitleRow(class QVBoxLayout* column);
    void buildToolsRow(QVBoxLayout* column);
    void buildProductRow(QVBoxLayout* column);
    void buildEntryRow(QVBoxLayout* column);
    void applyColors();

    void refreshSuggestions();
    // Starts the search of the present text; over a large catalogue it runs
    // on a worker and the newest text wins, over a small one it is done at
    // once.
    void requestMatches();
    // The matches of the present text, ranked here when the worker has not
    // answered yet: a key that acts on them (Enter on a text that names no
    // product, Up, Down) acts at once, before the keys after it. False when
    // the search failed; the cashier has been told.
    bool ensureCurrentMatches();
    // Ranks the catalogue for `query` on this thread and shows the result;
    // false, with the shown matches kept, when the search failed.
    bool rankHere(const QString& query, const QString& category);
    // Starts on a worker the search that requestMatches asked for.
    void startSearch();
    void applyMatches(const QString& query, const QString& category, billing_home::ProductMatches matches);
    void updateView();
    bool showGuide(const GuideInfo& guide);
    void moveHighlightedSuggestion(int step);
    void selectSuggestedProduct(const BillingRecordPtr<BillingProduct>& product);
    void addSuggestedProduct(const BillingRecordPtr<BillingProduct>& product);
    void applyCommandQuantity(const billing_home::ProductEntryCommand& command);
    void handleProductSubmitted();
    bool handleProductFieldKey(class QKeyEvent* event);
    void syncQuantityText(int quantity);
    int commitQuantityText();
    void handleQuantityTextChanged(const QString& text);
    void submitQuantityAndAdd();
    void focusQuantityField();
    void focusProductField();
    void clearProduct();
    void toggleAdvancedTools();
    void toggleScanMode(bool on);

    BillEntryCardActions actions_;
    BillEntryCardInputs inputs_;
    bool hasInputs_ = false;
    // The exact product of a text is found in all the products, the
    // suggestions only in the pool.
    billing_home::ProductLookup lookup_;
    std::shared_ptr<const billing_home::ProductSearchPool> pool_ =
        std::make_shared<const billing_home::ProductSearchPool>();
    // Raised by every search started; a result of an older one is dropped,
    // by the worker when it knows so in time.
    std::shared_ptr<std::atomic<int>> searchGeneration_ = std::make_shared<std::atomic<int>>(0);
    Search search_;
    // The text and category of the search running on a worker, if any.
    std::optional<std::pair<QString, QString>> runningSearch_;
    // The text and category whose search on a worker failed: not tried
    // there again, so a failing search never runs in a loop.
    std::optional<std::pair<QString, QString>> failedSearch_;
    QTimer typingPause_;
    QStringList categoryOptions_;

    QString category_ = QStringLiteral("All");
    bool toolsShown_ = false;
    int highlightedIndex_ = 0;
    QString lastQuery_;
    billing_home::ProductMatches matches_;
    QString matchesQuery_;
    QString matchesCategory_;

    QWidget* titleRow_;
    QLabel* titleIcon_;
    QWidget* toolsRow_;
    ProductCategoryFilterButton* categoryFilter_;
    ScanModeToggle* scanToggle_;
    QLabel* productLabel_;
    QLineEdit* productField_;
    QToolButton* clearButton_;
    QToolButton* gridButton_;
    QToolButton* toolsButton_;
    QToolButton* cameraButton_;
    ProductEntryStatusLine* status_;
    ProductSuggestionStrip* strip_;
    DesktopQuantityStepper* stepper_;
    QToolButton* compactDecrease_;
    QLabel* compactQuantity_;
    QToolButton* compactIncrease_;
    QLineEdit* rateField_;
    QPushButton* addButton_;
};

} // namespace billing_dashboard_screen
