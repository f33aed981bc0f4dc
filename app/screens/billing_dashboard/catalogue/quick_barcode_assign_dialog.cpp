/*
 * Runs a modal window that steps through products lacking a barcode and saves a scanned code to
 * the highlighted one. The model holds the products, the highlight and the category, while the
 * search and barcode texts live in their fields and are passed to the model when needed. Input
 * that changes the filter or the highlight updates the model first, then rebuild() redraws the
 * widgets from it. A save goes through assignBarcode(), the upsert hook and finishAssignment();
 * saving_ covers that stretch, and closing_ makes a late result be dropped.
 */
#include "screens/billing_dashboard/catalogue/quick_barcode_assign_dialog.h"

#include "components/name_row_delegate.h"
#include "components/overlay_message.h"
#include "components/tap_rows.h"
#include "screens/billing_dashboard/shared/product_category_filter_button.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "models/stock_quantity.h"
#include "components/told_failure.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace billing_dashboard_screen {

namespace {

// Builds the second text of a list row. The three values go in with a single arg call, which
// replaces the markers in one pass, so a category or unit that itself contains "%2" is shown as
// typed.
QString productLine(const BillingProduct& product)
{
    return QStringLiteral("%1 | %2 | Counter %3")
        .arg(qs(productCategoryLabel(product)), qs(product.unit),
             qs(formatProductStockQty(product, product.counterStock)));
}

} // namespace

// Builds the widgets first, then the connections, then calls rebuild(). That order matters:
// rebuild() touches nearly every widget member, and these pointers have no value until they are
// assigned here.
QuickBarcodeAssignDialog::QuickBarcodeAssignDialog(QuickBarcodeAssignModel::Products missing,
                                                   QuickBarcodeAssignModel::Products all, UpsertProduct upsert,
                                                   QWidget* parent)
    : QDialog(parent), model_(std::move(missing), std::move(all)), upsert_(std::move(upsert))
{
    setObjectName("quickBarcodeAssignDialog");
    setWindowTitle(QStringLiteral("Quick Barcode Assign"));
    setModal(true);
    resize(620, 620);
    dialog_kit::fitToScreen(*this);
    const DashboardColors c = dashboardColors();

    auto* title = new QLabel(QStringLiteral("Quick Barcode Assign"), this);
    title->setObjectName("quickAssignTitle");
    name_ = new QLabel(this);
    name_->setObjectName("quickAssignProductName");
    line_ = new QLabel(this);
    line_->setObjectName("quickAssignProductLine");
    // The product's name and category as typed, however long.
    for (QLabel* label : {name_, line_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    badge_ = new QLabel(this);
    badge_->setObjectName("quickAssignBadge");
    auto* header = new QHBoxLayout;
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(2);
    headerTexts->addWidget(name_);
    headerTexts->addWidget(line_);
    header->addLayout(headerTexts, 1);
    header->addWidget(badge_, 0, Qt::AlignTop);

    categoryButton_ = new ProductCategoryFilterButton(this);
    categoryButton_->setObjectName("quickAssignCategoryFilter");
    search_ = new QLineEdit(this);
    search_->setObjectName("quickAssignSearchField");
    search_->setPlaceholderText(QStringLiteral("Search missing product"));
    barcode_ = new QLineEdit(this);
    barcode_->setObjectName("quickAssignBarcodeField");
    barcode_->setPlaceholderText(QStringLiteral("Scan barcode here"));
    barcode_->setToolTip(QStringLiteral("Scanner should type and press Enter"));
    auto* fields = new QHBoxLayout;
    fields->setSpacing(10);
    fields->addWidget(search_, 1);
    fields->addWidget(barcode_, 1);

    list_ = new QListWidget(this);
    list_->setObjectName("quickAssignList");
    NameRowDelegate::install(list_);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    empty_ = new QLabel(this);
    empty_->setObjectName("quickAssignEmpty");
    empty_->setAlignment(Qt::AlignCenter);
    auto* footnote = new QLabel(QStringLiteral("Flow: choose product with Up/Down if needed, scan barcode into the "
                                               "focused field, scanner Enter saves immediately."),
                                this);
    footnote->setObjectName("quickAssignFootnote");
    footnote->setWordWrap(true);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName("quickAssignCloseButton");
    assign_ = new QPushButton(QStringLiteral("Assign Barcode"), this);
    assign_->setObjectName("quickAssignButton");
    // Tab reaches the buttons, but a click leaves the focus in the barcode
    // field, where the scanner types.
    for (QPushButton* button : {close, assign_}) {
        // Push buttons inside a QDialog are auto-default unless told otherwise, and the dialog
        // would click one of them on Enter.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(close);
    actions->addWidget(assign_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addLayout(header);
    layout->addWidget(categoryButton_, 0, Qt::AlignLeft);
    layout->addLayout(fields);
    // The list and the empty label have the same stretch, and rebuild() shows exactly one of them,
    // so whichever is visible fills the space between the fields and the footnote.
    layout->addWidget(list_, 1);
    layout->addWidget(empty_, 1);
    layout->addWidget(footnote);
    layout->addLayout(actions);

    // The six colours fill %1 to %6 in the order of the arg call, and a marker may be used many
    // times: %4, the strong accent, colours the badge, the selected row, the focus border and both
    // buttons. Reordering the arguments recolours every rule that uses them.
    setStyleSheet(
        QStringLiteral("QDialog#quickBarcodeAssignDialog { background-color: %1; }"
                       "QLabel { color: %2; background: transparent; }"
                       "QLabel#quickAssignTitle { font-size: 19px; font-weight: bold; }"
                       "QLabel#quickAssignProductName { font-size: 16px; font-weight: bold; }"
                       "QLabel#quickAssignProductLine, QLabel#quickAssignFootnote { color: %3; }"
                       "QLabel#quickAssignBadge { background-color: %4; color: white; border-radius: 10px;"
                       " padding: 4px 10px; font-weight: bold; }"
                       "QLineEdit, QListWidget { background-color: %5; color: %2; border: 1px solid %6;"
                       " border-radius: 8px; padding: 6px; }"
                       "QListWidget { selection-background-color: %4; selection-color: white; }"
                       "QLineEdit:focus { border-color: %4; }"
                       "QListWidget::item { padding: 6px; margin: 2px 0; border-radius: 8px; }"
                       "QListWidget::item:selected { background-color: %4; color: white; }"
                       "QPushButton#quickAssignButton { background-color: %4; color: white; border: none;"
                       " border-radius: 10px; padding: 8px 18px; font-weight: bold; }"
                       "QPushButton#quickAssignButton:disabled { background-color: %6; color: %3; }"
                       "QPushButton#quickAssignCloseButton { background: transparent; color: %4; border: none;"
                       " padding: 8px 14px; font-weight: bold; }")
            .arg(cssColor(c.surface), cssColor(c.text), cssColor(c.mutedText), cssColor(c.accentStrong),
                 cssColor(c.surfaceAlt), cssColor(c.sectionBorder)));

    // The filter sees key presses before the line edits do, which lets Up, Down, Escape and Enter
    // work the dialog while the cursor stays in a field.
    search_->installEventFilter(this);
    barcode_->installEventFilter(this);
    // The model hears of the new text before the redraw, because rebuild() reads the highlight
    // back from it.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_.searchChanged(text.toStdString());
        rebuild();
    });
    // Choosing a category takes the focus away from the scanner's field, so it is given back once
    // the current event has been handled.
    connect(categoryButton_, &ProductCategoryFilterButton::categorySelected, this, [this](const QString& option) {
        model_.categoryChanged(option.toStdString(), search_->text().toStdString());
        rebuild();
        focusBarcodeSoon();
    });
    // A click on a row, or Enter or Space on the list's current row, makes
    // it the highlighted product and hands the keys to the scanner. The
    // list's own arrows move the same highlight.
    TapRows::attach(list_, [this](const QModelIndex& index) {
        model_.setHighlight(index.row());
        rebuild();
        barcode_->setFocus();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Three cases need no work: changes caused by rebuild() itself, a list without a current
        // row (-1), and a row that is already the model's highlight.
        if (rebuilding_ || row < 0 || row == model_.highlight())
            return;
        model_.setHighlight(row);
        // The list is refilled once its own key handling is over.
        QTimer::singleShot(0, this, [this] { rebuild(); });
    });
    connect(close, &QPushButton::clicked, this, &QuickBarcodeAssignDialog::reject);
    connect(assign_, &QPushButton::clicked, this, &QuickBarcodeAssignDialog::assignBarcode);
    rebuild();
    // Focus is set now and again from the event loop, which starts turning only after exec() has
    // shown the dialog.
    barcode_->setFocus();
    focusBarcodeSoon();
}

// Redraws the whole dialog from the model, the search text and saving_. It keeps no state of its
// own apart from the rebuilding_ guard, so it can be called after any change, but the change must
// be made first.
void QuickBarcodeAssignDialog::rebuild()
{
    const std::string searchText = search_->text().toStdString();
    const std::string& category = model_.category();
    QStringList options;
    for (const std::string& option : model_.categoryOptions())
        options << qs(option);
    categoryButton_->setState(options, qs(category));

    const QuickBarcodeAssignModel::Products shown = model_.visible(searchText);
    const BillingRecordPtr<BillingProduct> selected = model_.selected(searchText);
    // Counts the missing products without regard to search or category, so zero means the work is
    // done and not merely that the filter hides everything.
    const int remaining = int(model_.remaining().size());
    name_->setText(selected ? qs(selected->name) : QStringLiteral("No missing product selected"));
    line_->setText(selected ? QStringLiteral("%1 | %2 | %3 missing remaining")
                                  .arg(qs(productCategoryLabel(*selected)), qs(selected->unit))
                                  .arg(remaining)
                            : QStringLiteral("All stock products already have barcode."));
    badge_->setText(QStringLiteral("Assigned %1").arg(model_.assignedCount()));

    // The filter may have shortened the list below the stored highlight: with highlight 4 and 3
    // rows shown, row 2 is marked. An empty list gets -1, which also keeps std::clamp from being
    // called with an upper bound below its lower one.
    const int highlighted = shown.empty() ? -1 : std::clamp(model_.highlight(), 0, int(shown.size()) - 1);
    // Clearing and refilling the list changes its current row several times. Without this flag the
    // currentRowChanged handler would take those rows for the user's choice, overwrite the model's
    // highlight and queue another rebuild.
    rebuilding_ = true;
    list_->clear();
    for (int row = 0; row < int(shown.size()); ++row) {
        const BillingProduct& product = *shown[std::size_t(row)];
        QListWidgetItem* item = NameRowDelegate::addRow(list_, qs(product.name), productLine(product));
        if (row == highlighted) {
            item->setData(NameRowDelegate::TagRole, QStringLiteral("Scan"));
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
    // Set while the flag is still up, so it is not reported back as a choice; -1 leaves the list
    // without a current row.
    list_->setCurrentRow(highlighted);
    rebuilding_ = false;
    list_->setVisible(!shown.empty());
    empty_->setVisible(shown.empty());
    // The order of the tests decides the wording: nothing left at all comes first, then a search
    // without a match across all categories, and last the chosen category by name.
    if (remaining == 0)
        empty_->setText(QStringLiteral("All stock products already have barcode."));
    else if (category == kAllCategoriesLabel)
        empty_->setText(QStringLiteral("No matching missing product found."));
    else
        empty_->setText(QStringLiteral("No missing product found in %1.").arg(qs(category)));
    assign_->setText(saving_ ? QStringLiteral("Saving...") : QStringLiteral("Assign Barcode"));
    // Disabling the button stops clicks only; Enter in the barcode field still reaches
    // assignBarcode(), which checks saving_ itself.
    assign_->setEnabled(selected && !saving_);
    ensureHighlightedVisible();
}

// Scrolls only as far as needed to bring the highlighted row into view.
void QuickBarcodeAssignDialog::ensureHighlightedVisible()
{
    // With an empty list count() - 1 is -1, so the upper bound is raised to 0 to keep the clamp
    // valid; item(0) is then null and nothing scrolls.
    const int row = std::clamp(model_.highlight(), 0, std::max(0, list_->count() - 1));
    if (QListWidgetItem* item = list_->item(row))
        list_->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

// Waits for the next turn of the event loop, so that whatever is handling the present event cannot
// take the focus back afterwards. The timer is bound to the dialog and does not fire once it is
// destroyed.
void QuickBarcodeAssignDialog::focusBarcodeSoon()
{
    QTimer::singleShot(0, this, [this] { barcode_->setFocus(); });
}

// Returning true swallows the key, and false lets the line edit handle it as ordinary typing.
bool QuickBarcodeAssignDialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched != search_ && watched != barcode_) || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Shift and the keypad flag are left out of this mask on purpose of the cases below: Enter on
    // the number pad carries the keypad flag and must still save.
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // The highlight moves within the filtered rows, so the model is given their number and not
        // that of all missing products.
        const int count = int(model_.visible(search_->text().toStdString()).size());
        if (count > 0) {
            model_.moveHighlight(key->key() == Qt::Key_Down ? 1 : -1, count);
            rebuild();
        }
        return true;
    }
    case Qt::Key_Escape:
        // Each Escape undoes one step: first the barcode, then the search, then the dialog closes.
        // A field holding only spaces counts as empty and is passed over.
        if (!barcode_->text().trimmed().isEmpty()) {
            barcode_->clear();
        } else if (!search_->text().trimmed().isEmpty()) {
            // Clearing emits textChanged, whose handler updates the model and the list, so no
            // rebuild() is needed here.
            search_->clear();
        } else {
            reject();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the search field saves nothing; it only moves on to the barcode field.
        if (watched == search_)
            barcode_->setFocus();
        else
            assignBarcode();
        return true;
    default:
        return false;
    }
}

void QuickBarcodeAssignDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter never presses a button by itself: a scanner's Enter belongs to
    // the barcode field.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    // Other keys keep QDialog's behaviour. Escape pressed on a button therefore ends in reject()
    // at once, without the clearing steps of eventFilter().
    QDialog::keyPressEvent(event);
}

// The Close button, Escape and the window's own close all end here. The result code is Accepted in
// each case, as the caller reads the model's count and not the code.
void QuickBarcodeAssignDialog::reject()
{
    closing_ = true;
    done(QDialog::Accepted);
}

// Checks the input, then starts one save. Each refusal returns before saving_ is set, so the next
// scan can be tried straight away.
void QuickBarcodeAssignDialog::assignBarcode()
{
    if (saving_)
        return;
    const std::string searchText = search_->text().toStdString();
    const BillingRecordPtr<BillingProduct> selected = model_.selected(searchText);
    if (!selected) {
        showOverlayMessage(this, QStringLiteral("No missing product selected."));
        return;
    }
    // The emptiness test, the duplicate check and the saved record all use this normalized code,
    // not the raw field text.
    const std::string code = stock_quantity::normalizeBarcode(barcode_->text().toStdString());
    if (code.empty()) {
        showOverlayMessage(this, QStringLiteral("Scan or enter a barcode first."));
        return;
    }
    if (model_.barcodeInUse(code, *selected)) {
        showOverlayMessage(this, QStringLiteral("Barcode is already assigned to another product."));
        // The refused code stays visible but selected, so the next scan types over it instead of
        // being appended.
        barcode_->selectAll();
        return;
    }
    // Set before the redraw, which turns the button into a disabled "Saving...".
    saving_ = true;
    rebuild();
    // The highlight can still move while the save runs, so the callback carries its own copy of
    // this product and does not ask the model again which one is selected.
    const BillingProduct updated = selected->copyWith({.barcode = code});
    // Without a hook nothing can be stored, so this ends as a failed save and the product stays in
    // the list.
    if (!upsert_) {
        finishAssignment(updated, false);
        return;
    }
    upsert_(updated).then(this, toldOnFailure(this, "Barcode assignment", [this, updated](QFuture<void> future) {
        bool saved = true;
        try {
            // The future has already finished when the continuation runs, so this does not block;
            // it is called because it rethrows an exception stored in the future.
            future.waitForFinished();
        } catch (...) {
            saved = false;
        }
        finishAssignment(updated, saved);
    }));
}

// Ends a save either way. Unless the dialog has been closed, each path through it resets saving_,
// otherwise no further barcode could be assigned.
void QuickBarcodeAssignDialog::finishAssignment(const BillingProduct& updated, bool saved)
{
    if (closing_)
        return;
    if (!saved) {
        // The hook's failure is reported by the dashboard; the product stays.
        saving_ = false;
        // The barcode field is not cleared on failure, so pressing Enter again retries the same
        // code.
        rebuild();
        return;
    }
    // The model must take the assignment before remaining() is read below, and it is given the
    // search text as it stood, since its answer decides whether that text is cleared.
    const bool clearSearch = model_.assigned(updated, search_->text().toStdString());
    barcode_->clear();
    if (clearSearch) {
        // Unblocked, the clear would run the textChanged handler and redraw while saving_ is still
        // set; the rebuild() at the end reads the emptied field anyway.
        const QSignalBlocker blocker(search_);
        search_->clear();
    }
    // After the last product the dialog closes by itself, without a message.
    if (model_.remaining().empty()) {
        saving_ = false;
        done(QDialog::Accepted);
        return;
    }
    showOverlayMessage(this, QStringLiteral("Assigned barcode to %1. %2 remaining.")
                                 .arg(qs(updated.name))
                                 .arg(model_.remaining().size()));
    saving_ = false;
    rebuild();
    focusBarcodeSoon();
}

// Blocks in exec() until the dialog closes. The dialog lives on this stack frame, so its model can
// still be read afterwards for the count.
int showQuickBarcodeAssignDialog(QWidget* parent, QuickBarcodeAssignModel::Products missing,
                                 QuickBarcodeAssignModel::Products all, QuickBarcodeAssignDialog::UpsertProduct upsert)
{
    QuickBarcodeAssignDialog dialog(std::move(missing), std::move(all), std::move(upsert), parent);
    dialog.exec();
    return dialog.model().assignedCount();
}

} // namespace billing_dashboard_screen
