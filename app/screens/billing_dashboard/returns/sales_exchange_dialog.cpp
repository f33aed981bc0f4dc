/*
 * Runs the modal dialog in which the goods handed out in an exchange are searched, given a
 * quantity and collected into a draft. User actions change the selection object first;
 * recomputeVisible then fetches the matching rows when search or category changed, and refresh
 * redraws the widgets from both. That order matters, because highlight and rows are tied together
 * by position in visible_. Keys typed in the search field, the quantity field and the list pass
 * through one event filter, so the keyboard takes the same paths as the mouse. Saving leaves the
 * draft in answer, which the opening function hands back after acceptance.
 */
#include "screens/billing_dashboard/returns/sales_exchange_dialog.h"

#include "components/elided_label.h"
#include "components/overlay_message.h"
#include "components/tab_road.h"
#include "components/tap_rows.h"
#include "screens/billing_dashboard/shared/product_category_filter_button.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "screens/billing_dashboard/returns/exchange_product_list.h"
#include "screens/billing_dashboard/returns/logic/exchange_item_selection.h"
#include "screens/billing_dashboard/returns/note_field.h"
#include "models/billing_formatters.h"
#include "utils/text_utils.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace billing_returns {

namespace kit = billing_dashboard_screen::dialog_kit;
using kit::qText;
using billing_formatters::formatRupees;

namespace {

QStringList toQStringList(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list.append(qText(text));
    return list;
}

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A key the search and quantity fields may take: a first press with no Alt,
// Control or Meta held.
bool isPlainKeyDown(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Shift and the keypad modifier are not ruled out, so Enter on the number pad still counts as
    // a plain key.
    return !key->isAutoRepeat()
        && !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
}

// Holds the widgets and the keyboard handling. The selected product, the highlighted row and the
// added lines are asked of selection_ at each redraw, so a handler changes selection_ and calls
// refresh rather than editing labels or tiles itself.
class SalesExchangeDialog : public QDialog
{
public:
    SalesExchangeDialog(QWidget* parent, std::vector<BillingRecordPtr<BillingProduct>> products,
                        kit::SaveRecord<ExchangeSelectionDraft> saveRecord);

    // Filled by submit before the save is tried, so a value here does not mean that the dialog was
    // accepted; the dialog's result code tells that.
    std::optional<ExchangeSelectionDraft> answer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLeft(QVBoxLayout* column);
    QWidget* buildRight();
    // The rows for the present search and category; the rest of the dialog
    // reads them, so a keystroke ranks the catalogue once.
    void recomputeVisible();
    // Redraws from selection_ and visible_ as they stand. It does not search again, so
    // recomputeVisible has to come first when the search text or category changed.
    void refresh();
    void refreshLines();
    void searchChanged();
    void selectProduct(const ExchangeItemSelection::ProductPtr& product);
    // Moves the keyboard highlight by `delta` rows, round the ends.
    void moveHighlight(int delta);
    // The rows a key moves the list's highlight by; none for other keys.
    std::optional<int> listStep(const QKeyEvent& key) const;
    void add();
    void clearSearch();
    void focusLater(QWidget* widget);
    void submit();

    kit::SaveRecord<ExchangeSelectionDraft> save_;
    // Must stay declared before categoryOptions_, which is initialised from it; members are
    // initialised in order of declaration.
    ExchangeItemSelection selection_;
    // Row n of the list shows element n, and the highlight is a position in this vector too.
    std::vector<ExchangeItemSelection::ProductPtr> visible_;
    // The catalogue does not change while the dialog is open.
    QStringList categoryOptions_;

    // The widgets belong to the dialog through their Qt parents; these pointers only refer to them
    // and are null until the constructor has built the layout.
    QLineEdit* search_ = nullptr;
    QPushButton* clear_ = nullptr;
    billing_dashboard_screen::ProductCategoryFilterButton* category_ = nullptr;
    QLabel* selected_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    ExchangeProductList* list_ = nullptr;
    QLabel* noProducts_ = nullptr;
    QScrollArea* linesScroll_ = nullptr;
    QVBoxLayout* lines_ = nullptr;
    QLabel* noLines_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QLabel* total_ = nullptr;
};

// The products are moved into selection_, so the category options are read back from there and not
// from the emptied parameter.
SalesExchangeDialog::SalesExchangeDialog(QWidget* parent, std::vector<BillingRecordPtr<BillingProduct>> products,
                                         kit::SaveRecord<ExchangeSelectionDraft> saveRecord)
    : QDialog(parent ? parent->window() : nullptr), save_(std::move(saveRecord)), selection_(std::move(products)),
      categoryOptions_(toQStringList(selection_.categoryOptions()))
{
    QVBoxLayout* column = kit::prepareDialog(*this, "salesExchangeDialog", QStringLiteral("Select exchange items"), 900);
    setMaximumHeight(760);
    resize(900, 700);

    auto* searchRow = new QHBoxLayout;
    search_ = new QLineEdit(this);
    search_->setObjectName("salesExchangeSearchField");
    search_->setPlaceholderText(QStringLiteral("Search exchange product"));
    kit::addSearchIcon(search_);
    searchRow->addWidget(search_, 1);
    clear_ = kit::textButton(this, "salesExchangeClearButton", QStringLiteral("Clear"));
    clear_->setToolTip(QStringLiteral("Clear search"));
    searchRow->addWidget(clear_);
    column->addLayout(searchRow);

    category_ = new billing_dashboard_screen::ProductCategoryFilterButton(this);
    category_->setObjectName("salesExchangeCategoryButton");
    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(category_);
    categoryRow->addStretch(1);
    column->addLayout(categoryRow);

    auto* panel = new QHBoxLayout;
    selected_ = ElidedLabel::make(QString(), QStringLiteral("salesExchangeSelectionLabel"), this, true, 2);
    panel->addWidget(selected_, 1);
    panel->addWidget(kit::label(this, "salesExchangeQtyLabel", QStringLiteral("Qty"), "caption"));
    quantity_ = new QLineEdit(QStringLiteral("1"), this);
    quantity_->setObjectName("salesExchangeQtyField");
    quantity_->setAlignment(Qt::AlignCenter);
    quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
    quantity_->setMaximumWidth(80);
    panel->addWidget(quantity_);
    auto* addButton = kit::filledButton(this, "salesExchangeAddButton", QStringLiteral("Add"));
    panel->addWidget(addButton);
    column->addLayout(panel);

    auto* panes = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    buildLeft(left);
    panes->addLayout(left, 1);
    panes->addWidget(buildRight(), 1);
    column->addLayout(panes, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = kit::textButton(this, "salesExchangeCancelButton", QStringLiteral("Cancel"));
    auto* save = kit::filledButton(this, "salesExchangeSaveButton", QStringLiteral("Save exchange items"));
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);

    // Filters and connections come after both panes are built, because their handlers reach list_,
    // note_ and total_, which are null before that.
    search_->installEventFilter(this);
    quantity_->installEventFilter(this);
    list_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, [this] { searchChanged(); });
    connect(clear_, &QPushButton::clicked, this, [this] {
        clearSearch();
        search_->setFocus();
    });
    connect(category_, &billing_dashboard_screen::ProductCategoryFilterButton::categorySelected, this, [this](const QString& option) {
        selection_.setCategory(option.toStdString());
        recomputeVisible();
        refresh();
        search_->setFocus();
    });
    // A click on a row, or Enter or Space on the highlighted row once Tab
    // reached the list, selects its product.
    TapRows::attach(list_, [this](const QModelIndex& index) {
        // The row is checked against visible_ before it is used as a position there; an index
        // outside it selects nothing.
        if (index.isValid() && std::size_t(index.row()) < visible_.size())
            selectProduct(visible_[std::size_t(index.row())]);
    });
    connect(addButton, &QPushButton::clicked, this, [this] { add(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] { submit(); });
    // The first refresh needs rows to draw, so they are fetched before it, just as after a change
    // of category.
    recomputeVisible();
    refresh();
    // The dialog is not on screen yet; the focus request waits until exec() runs the event loop.
    focusLater(search_);
}

// List and "no match" label share this column with equal stretch. refresh shows exactly one of
// them, depending on whether visible_ is empty.
void SalesExchangeDialog::buildLeft(QVBoxLayout* column)
{
    list_ = new ExchangeProductList(this);
    list_->setObjectName("salesExchangeProductList");
    column->addWidget(list_, 1);
    noProducts_ = kit::label(this, "salesExchangeNoProductsLabel", QStringLiteral("No matching stock product found."),
                             "muted");
    noProducts_->setAlignment(Qt::AlignCenter);
    column->addWidget(noProducts_, 1);
}

QWidget* SalesExchangeDialog::buildRight()
{
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(kit::label(pane, "salesExchangeBillHeading", QStringLiteral("Exchange bill"), "title", true));
    auto* scroll = new QScrollArea(pane);
    linesScroll_ = scroll;
    scroll->setObjectName("salesExchangeLinesScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    lines_ = new QVBoxLayout(content);
    lines_->setContentsMargins(0, 0, 0, 0);
    // From here the scroll area owns the content widget, and with it the layout that refreshLines
    // empties and fills again.
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    noLines_ = kit::label(pane, "salesExchangeNoLinesLabel", QStringLiteral("No exchange items added yet."), "muted");
    column->addWidget(noLines_);
    column->addWidget(kit::label(pane, "salesExchangeNoteLabel", QStringLiteral("Exchange note"), "caption"));
    note_ = makeNoteField(pane, "salesExchangeNoteField");
    column->addWidget(note_);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(kit::label(pane, "salesExchangeTotalCaption", QStringLiteral("Exchange total"), "", true));
    totalRow->addStretch(1);
    total_ = kit::label(pane, "salesExchangeTotalLabel", QString(), "", true);
    totalRow->addWidget(total_);
    column->addLayout(totalRow);
    return pane;
}

void SalesExchangeDialog::recomputeVisible()
{
    // Comes before the search, since the rows depend on the category that is set at that moment.
    selection_.ensureCategoryOffered();
    visible_ = selection_.visibleProducts(search_->text().toStdString());
}

void SalesExchangeDialog::refresh()
{
    category_->setState(categoryOptions_, qText(selection_.category()));
    const std::optional<std::size_t> highlight = selection_.highlight(visible_.size());
    // The rows go into the list first; the current index set below is looked up in the model and
    // needs its row to exist.
    list_->setRows(visible_, highlight, selection_.selectedProduct());
    // Enter and Space on the list choose its current row: the highlighted one.
    if (highlight)
        list_->setCurrentIndex(list_->model()->index(int(*highlight), 0));
    list_->setVisible(!visible_.empty());
    noProducts_->setVisible(visible_.empty());

    const ExchangeItemSelection::ProductPtr& product = selection_.selectedProduct();
    if (product)
        selected_->setText(qText(product->name) + QStringLiteral(" | Stock ")
                           + qText(billing_dashboard_screen::formatProductStockQty(*product, product->counterStock)));
    else
        selected_->setText(QStringLiteral("Select a stock product from the list below."));
    selected_->setToolTip(selected_->text());
    // The button shows when there is something to clear: text other than blanks, or a selected
    // product. Escape in the search field tests the same two things.
    clear_->setVisible(!text_utils::trim(search_->text().toStdString()).empty() || product);
    refreshLines();
}

void SalesExchangeDialog::refreshLines()
{
    while (QLayoutItem* item = lines_->takeAt(0)) {
        // The tile whose button asked for this refresh is still sending its
        // click: it leaves the dialog now and goes once that has ended.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt hands the layout item over to this loop. Deleting it leaves the tile alone, which
        // is why the tile is dealt with separately above; the stretch at the end has no widget and
        // goes here whole.
        delete item;
    }
    const std::vector<billing_home::BillItem>& lines = selection_.lines();
    // The tiles are built after the rest of the dialog, so they would come
    // last in Tab order, after "Save exchange items"; they belong where
    // they stand, before the note.
    QList<QWidget*> road{linesScroll_};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const billing_home::BillItem& line = lines[i];
        auto* tile = new QFrame;
        tile->setObjectName("exchangeSelectedItemTile");
        auto* tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(8, 6, 8, 6);
        auto* top = new QHBoxLayout;
        top->addWidget(ElidedLabel::make(qText(line.productName()), QStringLiteral("exchangeItemName"), tile, true), 1);
        top->addWidget(kit::label(tile, "exchangeItemAmount", qText(formatRupees(line.total())), "", true));
        tileColumn->addLayout(top);
        // A line of 2 at a rate of 50 reads "Qty 2 x Rs 50.00".
        tileColumn->addWidget(kit::label(tile, "exchangeItemRate",
                                         QStringLiteral("Qty %1 x Rs %2")
                                             .arg(line.quantity())
                                             .arg(qText(billing_formatters::formatTwoDecimals(line.rate()))),
                                         "caption"));
        auto* controls = new QHBoxLayout;
        auto* decrease = kit::stepButton(tile, "exchangeDecreaseButton", QStringLiteral("-"));
        decrease->setToolTip(QStringLiteral("Decrease quantity"));
        decrease->setFixedWidth(36);
        auto* quantity = kit::label(tile, "exchangeItemQuantity", QString::number(line.quantity()), "", true);
        auto* increase = kit::stepButton(tile, "exchangeIncreaseButton", QStringLiteral("+"));
        increase->setToolTip(QStringLiteral("Increase quantity"));
        increase->setFixedWidth(36);
        auto* remove = kit::textButton(tile, "exchangeRemoveButton", QStringLiteral("Remove"));
        remove->setToolTip(QStringLiteral("Remove item"));
        controls->addWidget(decrease);
        controls->addWidget(quantity);
        controls->addWidget(increase);
        controls->addStretch(1);
        controls->addWidget(remove);
        tileColumn->addLayout(controls);
        // Takes the position by value, because the handlers run long after this loop has ended. A
        // refused change shows its message and still refreshes, so the tile shows the quantity
        // that selection_ really holds.
        const auto step = [this, i](int delta) {
            if (std::optional<std::string> refusal = selection_.changeItemQuantity(i, delta))
                showOverlayMessage(this, qText(*refusal));
            refresh();
        };
        connect(decrease, &QPushButton::clicked, this, [step] { step(-1); });
        connect(increase, &QPushButton::clicked, this, [step] { step(1); });
        connect(remove, &QPushButton::clicked, this, [this, i] {
            selection_.removeLine(i);
            refresh();
        });
        lines_->addWidget(tile);
        road << decrease << increase << remove;
    }
    // The chain starts at the scroll area, so it holds that one widget even when there are no
    // lines.
    chainTabRoad(road);
    // Takes up the spare height, so a few tiles stay at the top instead of spreading out. The next
    // refresh removes it together with the tiles.
    lines_->addStretch(1);
    noLines_->setVisible(lines.empty());
    total_->setText(qText(formatRupees(selection_.subtotal())));
}

// Runs on each change of the search text, except where a signal blocker silences the field. The
// rows are fetched first because the selection is told how many there are now.
void SalesExchangeDialog::searchChanged()
{
    recomputeVisible();
    selection_.handleSearchChanged(search_->text().toStdString(), visible_.size());
    refresh();
}

// Starts the product at quantity 1 and moves on to the quantity field, so that Enter there adds
// it. The focus moves later, once the click or key press that chose the product has been dealt
// with.
void SalesExchangeDialog::selectProduct(const ExchangeItemSelection::ProductPtr& product)
{
    selection_.selectProduct(product);
    quantity_->setText(QStringLiteral("1"));
    refresh();
    focusLater(quantity_);
}

// Shared by the Add button and by Enter in the quantity field, and in the search field once a
// product is selected. The selection decides between three outcomes, and only one of them adds a
// line.
void SalesExchangeDialog::add()
{
    const ExchangeItemSelection::AddOutcome outcome =
        selection_.addSelectedProduct(enteredExchangeQuantity(quantity_->text().toStdString()), visible_);
    switch (outcome.result) {
    case ExchangeItemSelection::AddResult::selectedHighlighted:
        // No line was added yet: the highlighted product has only become the selected one. The
        // user can now set a quantity, and the next call can add it.
        selectProduct(selection_.selectedProduct());
        return;
    case ExchangeItemSelection::AddResult::refused:
        // Search text and quantity stay as typed, so the user can correct them.
        showOverlayMessage(this, qText(outcome.message));
        return;
    case ExchangeItemSelection::AddResult::added:
        {
            // Without the blocker, clear() would emit textChanged and run searchChanged in the
            // middle of this reset. The rows are fetched once below instead, after the search text
            // is gone.
            const QSignalBlocker quiet(search_);
            search_->clear();
        }
        quantity_->setText(QStringLiteral("1"));
        recomputeVisible();
        refresh();
        focusLater(search_);
        return;
    }
}

// Resets search text, selection and quantity, then fetches and draws the rows once. Focus is left
// alone, as Escape is pressed in the search field already; the Clear button's handler sets it
// itself.
void SalesExchangeDialog::clearSearch()
{
    {
        // Keeps searchChanged from running while the text is already empty but the selection is
        // not yet reset.
        const QSignalBlocker quiet(search_);
        search_->clear();
    }
    selection_.clear();
    quantity_->setText(QStringLiteral("1"));
    recomputeVisible();
    refresh();
}

// A zero timer fires only after the present event has been handled, so that event can't take the
// focus back. The guarded pointer turns null if the widget is destroyed in between, and the timer
// itself is dropped with the dialog.
void SalesExchangeDialog::focusLater(QWidget* widget)
{
    QPointer<QWidget> target(widget);
    QTimer::singleShot(0, this, [target] {
        if (target)
            target->setFocus();
    });
}

// Without a draft the dialog stays open with its lines and note, and only the message is shown.
void SalesExchangeDialog::submit()
{
    ExchangeItemSelection::Submission submission = selection_.submit(note_->toPlainText().toStdString());
    if (!submission.draft) {
        showOverlayMessage(this, qText(submission.message));
        return;
    }
    // Stored before the save starts, because the save is given the draft from this member and the
    // caller reads the same one after the dialog has closed.
    answer = std::move(submission.draft);
    kit::acceptWhenSaved(*this, *answer, save_);
}

void SalesExchangeDialog::moveHighlight(int delta)
{
    if (visible_.empty())
        return;
    // The selection needs the row count to go round the ends: one step down from the last of 10
    // rows leads to the first.
    selection_.moveHighlight(delta, visible_.size());
    refresh();
    // Scrolling follows refresh, which sets the rows anew; the highlight is asked for again
    // because it has just moved.
    if (const std::optional<std::size_t> row = selection_.highlight(visible_.size()))
        list_->scrollRowIntoView(*row);
}

// Steps are relative to the highlighted row. With 10 rows, row 7 highlighted and 5 rows to a page,
// Home gives -7, End 2, Page Down 2 and Page Up -5. Up and Down are not cut off at the ends, so
// they go round, while the other keys stop there.
std::optional<int> SalesExchangeDialog::listStep(const QKeyEvent& key) const
{
    if (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier) || visible_.empty())
        return std::nullopt;
    const int count = int(visible_.size());
    const int at = int(selection_.highlight(visible_.size()).value_or(0));
    // At least one row, so the page keys still move when the list is lower than a single row.
    const int page = std::max(1, list_->viewport()->height() / ExchangeProductList::kRowHeight);
    switch (key.key()) {
    case Qt::Key_Down:
        return 1;
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Home:
        return -at;
    case Qt::Key_End:
        return count - 1 - at;
    case Qt::Key_PageDown:
        return std::min(page, count - 1 - at);
    case Qt::Key_PageUp:
        return -std::min(page, at);
    default:
        return std::nullopt;
    }
}

// Returning true ends the event here; returning false lets the watched widget handle it, which is
// how ordinary typing reaches the two fields.
bool SalesExchangeDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The list's keys move the same highlight as the search field's arrows,
    // so the row Enter or Space chooses is the one shown.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        // A step of 0, such as Home on the first row, is still a value, so that key is taken here
        // too and the list's own navigation does not run.
        if (const std::optional<int> step = listStep(*static_cast<QKeyEvent*>(event))) {
            moveHighlight(*step);
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if ((watched != search_ && watched != quantity_) || !isPlainKeyDown(event))
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == quantity_) {
        if (isEnter(key)) {
            add();
            return true;
        }
        if (key == Qt::Key_Escape) {
            // Escape in the quantity field only goes back to the search and doesn't close the
            // dialog.
            focusLater(search_);
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        moveHighlight(key == Qt::Key_Down ? 1 : -1);
        return true;
    }
    // Enter works in two stages: the first press selects the highlighted product and leads to its
    // quantity, and with a product selected it adds. The key is consumed even when there is no
    // row, so it doesn't travel on to the dialog and press a default button.
    if (isEnter(key)) {
        if (selection_.selectedProduct())
            add();
        else if (const std::optional<std::size_t> row = selection_.highlight(visible_.size()))
            selectProduct(visible_[*row]);
        return true;
    }
    // Escape first clears a search or a selected product; the dialog is cancelled only when there
    // is neither. After typing "rice" by mistake, one press empties the field and keeps the added
    // lines from being lost with the dialog.
    if (key == Qt::Key_Escape) {
        if (!text_utils::trim(search_->text().toStdString()).empty() || selection_.selectedProduct())
            clearSearch();
        else
            reject();
        return true;
    }
    return false;
}

} // namespace

// Blocks until the dialog closes. The result code decides and not answer, since a draft may have
// been stored by a save attempt that the user then cancelled.
std::optional<ExchangeSelectionDraft> showSalesExchangeDialog(QWidget* parent,
                                                              std::vector<BillingRecordPtr<BillingProduct>> products,
                                                              kit::SaveRecord<ExchangeSelectionDraft> saveRecord)
{
    SalesExchangeDialog dialog(parent, std::move(products), std::move(saveRecord));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer;
}

} // namespace billing_returns
