/*
 * Lets the user search, add, edit, delete, import, export and recover the products of the token
 * price list. Edits and imports go the same way: a changed list is built beside priceList_,
 * saveInventory stores it and only then adopts it, and rebuildList redraws the rows. Loading and
 * recovery take the list from the service instead and adopt it directly. recoverNotice_ and
 * searchText_ are the other state behind the display, and a change to either shows only after
 * rebuildList. Picking and sharing files go through the functions in calls_, so the class can run
 * with others in their place.
 */
#include "screens/token/item_manager_screen.h"

#include "components/layout_frames.h"
#include "components/modal_dialog.h"
#include "components/share_sheet.h"
#include "components/snack_bar.h"
#include "screens/token/token_page_kit.h"
#include "services/token/inventory_service.h"
#include "utils/amount_text.h"
#include "models/billing_formatters.h"
#include "utils/fuzzy_search.h"
#include "utils/text_utils.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <iostream>

using namespace token_page_kit;

namespace {

// The raw text of the two fields. Trimming, parsing and range checks are left to addOrEdit.
struct ProductInput
{
    QString name;
    QString price;
};

// The add and edit dialog; it checks nothing itself.
std::optional<ProductInput> askProduct(QWidget* parent, const QString& title, const ProductInput& start)
{
    ModalDialog dialog(parent);
    dialog.setObjectName("productDialog");
    dialog.setWindowTitle(title);
    auto* column = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(title, &dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);
    column->addWidget(heading);
    auto* name = new QLineEdit(start.name, &dialog);
    name->setObjectName("productNameInput");
    name->setPlaceholderText(QStringLiteral("Product Name"));
    auto* price = new QLineEdit(start.price, &dialog);
    price->setObjectName("productPriceInput");
    price->setPlaceholderText(QStringLiteral("Price (Rs)"));
    price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(new QLabel(QStringLiteral("Product Name"), &dialog));
    column->addWidget(name);
    column->addWidget(new QLabel(QStringLiteral("Price (Rs)"), &dialog));
    column->addWidget(price);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("productDialogCancel");
    QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName("productDialogSave");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    dialog.setMinimumWidth(360);
    name->setFocus();
    // exec runs its own event loop until the dialog closes. Cancelling gives no value, which the
    // caller can tell apart from a Save with empty fields.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ProductInput{name->text(), price->text()};
}

} // namespace

// The functions the default constructor uses: the file dialog of the desktop and the share sheet.
// A caller with other needs passes its own Calls to the second constructor.
ItemManagerScreen::Calls ItemManagerScreen::desktopCalls()
{
    Calls calls;
    calls.pickImportFile = [](QWidget* parent) -> std::optional<std::filesystem::path> {
        const QString file = QFileDialog::getOpenFileName(parent, QStringLiteral("Import Products"), QString(),
                                                          QStringLiteral("JSON (*.json)"));
        // A cancelled file dialog returns an empty name, which is passed on as no file chosen.
        if (file.isEmpty())
            return std::nullopt;
        return std::filesystem::path(file.toStdString());
    };
    calls.shareFile = [](QWidget* parent, const std::filesystem::path& file, const QString& text) {
        shareFiles(parent, {QString::fromStdString(file.string())}, text);
        // exportInventory reads false as a failed export, so this has to report true once
        // shareFiles has returned.
        return true;
    };
    return calls;
}

ItemManagerScreen::ItemManagerScreen(QWidget* parent) : ItemManagerScreen(desktopCalls(), parent) {}

// Builds the page from top to bottom: app bar, recovery notice, search field, import and export,
// product list. loadInventory stands at the end because it calls rebuildList, which needs the
// notice, the list box and its layout.
ItemManagerScreen::ItemManagerScreen(Calls calls, QWidget* parent) : QWidget(parent), calls_(std::move(calls))
{
    setObjectName("tokenPage");
    setProperty("screen", "manageProducts");
    followAppearance(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Manage Products"), QStringLiteral("Back"), [this] { closePage(this); }, this);
    auto* deleteAll = new CompactAppBarIcon(QStringLiteral("Delete All Products"),
                                            icon(DashboardIcon::Delete, QColor("#DC2626")),
                                            [this] { deleteAllInventory(); }, bar);
    deleteAll->setObjectName("deleteAllProductsAction");
    auto* add = new CompactAppBarIcon(QStringLiteral("Add Product"), icon(DashboardIcon::Inventory),
                                      [this] { addOrEdit(); }, bar);
    add->setObjectName("addProductAction");
    bar->addAction(deleteAll);
    bar->addAction(add);
    column->addWidget(bar);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(12);

    notice_ = new QFrame(body);
    notice_->setObjectName("recoverNotice");
    notice_->setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector keeps the frame's border off the text inside: QLabel is
    // itself a QFrame, so a plain QFrame rule would draw a border round the label too.
    notice_->setStyleSheet(QStringLiteral("QFrame#recoverNotice { background-color: #FFEDD5; border: 1px solid #F97316;"
                                          " border-radius: 10px; } QFrame#recoverNotice QLabel { color: #7C2D12; }"));
    auto* noticeRow = new QBoxLayout(QBoxLayout::LeftToRight, notice_);
    noticeRow->setContentsMargins(12, 8, 8, 8);
    auto* noticeText = new QLabel(QStringLiteral("Products deleted. You can recover them for 24 hours."), notice_);
    noticeText->setWordWrap(true);
    QFont bold = noticeText->font();
    bold.setBold(true);
    noticeText->setFont(bold);
    auto* recover = new QPushButton(QStringLiteral("Recover"), notice_);
    recover->setObjectName("recoverButton");
    recover->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #C2410C; border: none;"
                                          " font-weight: bold; padding: 6px 10px; }"));
    connect(recover, &QPushButton::clicked, this, &ItemManagerScreen::recoverInventory);
    noticeRow->addWidget(noticeText, 1);
    noticeRow->addWidget(recover, 0, Qt::AlignRight);
    // Sends the notice's resize events through eventFilter, which turns its layout when the width
    // changes. The filter reads the layout set above.
    notice_->installEventFilter(this);
    bodyColumn->addWidget(notice_);

    search_ = new QLineEdit(body);
    search_->setObjectName("productSearchField");
    search_->setPlaceholderText(QStringLiteral("Search"));
    // Each change of the text rebuilds the rows, also when the field is changed by code;
    // deleteAllInventory blocks the signal for that reason.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        searchText_ = text;
        rebuildList();
    });
    bodyColumn->addWidget(search_);

    auto* buttons = new QHBoxLayout;
    auto* importButton = new QPushButton(QStringLiteral("Import"), body);
    importButton->setObjectName("importProductsButton");
    importButton->setProperty("outlined", true);
    connect(importButton, &QPushButton::clicked, this, &ItemManagerScreen::importInventory);
    auto* exportButton = new QPushButton(QStringLiteral("Export"), body);
    exportButton->setObjectName("exportProductsButton");
    connect(exportButton, &QPushButton::clicked, this, &ItemManagerScreen::exportInventory);
    buttons->addWidget(importButton, 1);
    buttons->addWidget(exportButton, 1);
    bodyColumn->addLayout(buttons);

    listBox_ = card(body, QStringLiteral("productList"));
    listLayout_ = new QVBoxLayout(listBox_);
    listLayout_->setContentsMargins(4, 4, 4, 4);
    listLayout_->setSpacing(0);
    bodyColumn->addWidget(listBox_);
    bodyColumn->addStretch(1);

    auto* scroll = new ResponsiveScrollFrame(body, 980, QMargins(16, 12, 16, 24), false, this);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    loadInventory();
}

bool ItemManagerScreen::eventFilter(QObject* watched, QEvent* event)
{
    // On a narrow band the button goes under the text.
    if (watched == notice_ && event->type() == QEvent::Resize) {
        // The cast relies on the constructor having given the notice a QBoxLayout. At a width of
        // 329 the button goes below the text, and from 330 it stands beside it. The direction is
        // set only when it differs, so that ordinary resizing does not lay the notice out again
        // each time.
        auto* row = static_cast<QBoxLayout*>(notice_->layout());
        const auto direction = notice_->width() < 330 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        if (row->direction() != direction)
            row->setDirection(direction);
    }
    // The event is only observed: it goes on to the base class, and the notice still handles its
    // own resize.
    return QWidget::eventFilter(watched, event);
}

// Reads the list and the state of the backup into locals before touching the members, so the two
// always come from the same load. If either call throws, the page shows an empty list and no
// notice instead of half of the result.
void ItemManagerScreen::loadInventory()
{
    try {
        TokenPriceList list = InventoryService::load();
        const bool recoverable = InventoryService::hasRecoverableBackup();
        priceList_ = std::move(list);
        recoverNotice_ = recoverable;
    } catch (const std::exception& error) {
        std::cerr << "Token price list load failed: " << error.what() << '\n';
        priceList_.clear();
        recoverNotice_ = false;
    }
    rebuildList();
}

// Asks for the backup without letting an exception out: a check that fails counts as no backup.
// deleteAllInventory uses it after a failed deletion, where its own try block is already behind
// it.
bool ItemManagerScreen::backupOffered()
{
    try {
        return InventoryService::hasRecoverableBackup();
    } catch (const std::exception& error) {
        std::cerr << "Token price list backup check failed: " << error.what() << '\n';
        return false;
    }
}

// Stores first and adopts afterwards. When the save throws, priceList_ still matches what the page
// showed before, the message is displayed here, and false tells the caller to skip its redraw.
// Callers pass a changed copy, never priceList_ edited in place.
bool ItemManagerScreen::saveInventory(TokenPriceList changed, const QString& failureMessage)
{
    try {
        InventoryService::save(changed);
    } catch (const std::exception& error) {
        std::cerr << "Token price list save failed: " << error.what() << '\n';
        showSnackBar(this, failureMessage);
        return false;
    }
    priceList_ = std::move(changed);
    return true;
}

// Chooses between three cases: a blank query lists every product in sorted order, a query that
// fuzzy_search reads as nothing gives an empty list, and anything else is searched. The blank test
// has to come first, so that an empty search field does not end in the second case.
std::vector<std::string> ItemManagerScreen::listedNames() const
{
    const std::vector<std::string> sorted = priceList_.sortedNames();
    const std::string query = searchText_.toStdString();
    if (text_utils::trim(query).empty())
        return sorted;
    if (fuzzy_search::readsAsNothing(query))
        return {};
    // The lambda names its return type because it would otherwise return a copy of each name
    // instead of a reference.
    return fuzzy_search::fuzzySearch(sorted, query, [](const std::string& name) -> const std::string& { return name; });
}

// Brings the notice and the rows in line with the members. It has to be called after each change
// to priceList_, searchText_ or recoverNotice_, as nothing else redraws them.
void ItemManagerScreen::rebuildList()
{
    notice_->setVisible(recoverNotice_);
    clearRows(listLayout_);
    const std::vector<std::string> names = listedNames();
    if (names.empty()) {
        auto* empty = new QLabel(QStringLiteral("No products found"), listBox_);
        empty->setObjectName("noProductsLabel");
        empty->setAlignment(Qt::AlignCenter);
        empty->setProperty("muted", true);
        empty->setMinimumHeight(60);
        listLayout_->addWidget(empty);
        return;
    }
    for (const std::string& name : names) {
        auto* row = new QWidget(listBox_);
        row->setObjectName("productRow");
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(10, 6, 4, 6);
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(QString::fromStdString(name), row);
        title->setObjectName("productRowTitle");
        const double price = priceList_.price(name).value_or(0);
        // A missing price is read as 0 and shown as "No price set". Others are rounded for display
        // only: 12.50 appears as Rs 13 while the list keeps 12.50.
        auto* subtitle = new QLabel(price > 0 ? QStringLiteral("Rs %1").arg(static_cast<long long>(std::round(price)))
                                              : QStringLiteral("No price set"),
                                    row);
        subtitle->setObjectName("productRowSubtitle");
        subtitle->setProperty("muted", true);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        rowLayout->addLayout(texts, 1);
        auto* edit = new QToolButton(row);
        edit->setObjectName("editProductButton");
        edit->setToolTip(QStringLiteral("Edit"));
        edit->setIcon(icon(DashboardIcon::Tune));
        // The name is copied into the handler because the list it comes from ends with this
        // method. It also identifies the product better than a row number, which would depend on
        // the current search.
        connect(edit, &QToolButton::clicked, this, [this, name] { addOrEdit(name); });
        auto* remove = new QToolButton(row);
        remove->setObjectName("deleteProductButton");
        remove->setToolTip(QStringLiteral("Delete product"));
        remove->setIcon(icon(DashboardIcon::Delete, QColor("#DC2626")));
        connect(remove, &QToolButton::clicked, this, [this, name] { deleteProduct(name); });
        rowLayout->addWidget(edit);
        rowLayout->addWidget(remove);
        listLayout_->addWidget(row);
    }
}

// Serves both dialogs: without a name it adds, with one it edits that product. All changes are
// made to a copy, so a rejected input or a failed save leaves the list as it was.
void ItemManagerScreen::addOrEdit(const std::optional<std::string>& existing)
{
    ProductInput start;
    if (existing) {
        start.name = QString::fromStdString(*existing);
        // Paise are kept: saving an untouched 12.50 must not store 13.
        start.price = QString::fromStdString(billing_formatters::formatMoneyInput(priceList_.price(*existing).value_or(0)));
    }
    QPointer<ItemManagerScreen> self(this);
    const std::optional<ProductInput> input =
        askProduct(this, existing ? QStringLiteral("Edit Product") : QStringLiteral("Add Product"), start);
    if (!input || !self)
        return;
    const std::string name = text_utils::trim(input->name.toStdString());
    const std::optional<double> price = amount_text::parseDecimal(input->price.toStdString());
    // The price has to parse and be above zero. !(*price > 0) also refuses NaN, which a test for
    // <= 0 would let through.
    if (name.empty() || !price || !(*price > 0)) {
        showSnackBar(this, QStringLiteral("Enter valid name and price"));
        return;
    }
    TokenPriceList changed = priceList_;
    // A new name that is still free is written over the old entry, so "Rum" renamed to "Dark Rum"
    // keeps its position among the entries. The other branch covers adding, a change of price
    // alone, and a rename to a name already in the list.
    if (existing && *existing != name && !changed.contains(name)) {
        // A rename takes the old entry's place.
        std::vector<TokenPriceList::Entry> entries = changed.entries();
        for (auto& entry : entries)
            if (entry.first == *existing)
                entry = {name, *price};
        changed = TokenPriceList(std::move(entries));
    } else {
        // Renaming to an existing product merges the two: the old entry is removed and the
        // existing one gets the new price. Without the removal the product would stay in the list
        // under both names.
        if (existing && *existing != name)
            changed.remove(*existing);
        changed.set(name, *price);
    }
    if (saveInventory(std::move(changed)))
        rebuildList();
}

// Asks first, then removes the product from a copy and stores it. The row disappears only after
// the save has succeeded. This makes no backup, so the recovery notice does not cover a single
// deletion.
void ItemManagerScreen::deleteProduct(const std::string& name)
{
    QPointer<ItemManagerScreen> self(this);
    if (!confirmYesNo(this, QStringLiteral("Confirm"),
                      QStringLiteral("Delete \"%1\" from products?").arg(QString::fromStdString(name))))
        return;
    if (!self)
        return;
    TokenPriceList changed = priceList_;
    changed.remove(name);
    if (saveInventory(std::move(changed)))
        rebuildList();
}

// The backup is written before the empty list is saved, because afterwards the products would
// exist nowhere else. If the backup throws, the save is not reached and deleted stays false.
void ItemManagerScreen::deleteAllInventory()
{
    QPointer<ItemManagerScreen> self(this);
    if (!confirmYesNo(this, QStringLiteral("Delete All Products"),
                      QStringLiteral("This will remove all products. You can recover them within 24 hours."),
                      QStringLiteral("Delete"), QStringLiteral("Cancel")))
        return;
    if (!self)
        return;
    const QString failure = QStringLiteral("Products could not be deleted. Please try again.");
    bool deleted = false;
    try {
        InventoryService::backup(priceList_);
        // saveInventory shows the failure message itself when it returns false. The message in the
        // handler below is for exceptions from the backup calls, which it does not see.
        deleted = saveInventory(TokenPriceList(), failure);
        if (!deleted) {
            // A backup left standing would be offered as the products of a
            // deletion that did not happen.
            InventoryService::clearBackup();
        }
    } catch (const std::exception& error) {
        // No way back could be kept, so nothing was deleted; or the deletion
        // failed and its backup could not be taken away again.
        std::cerr << "Token price list deletion failed: " << error.what() << '\n';
        showSnackBar(this, failure);
    }
    if (!deleted) {
        // An earlier deletion's backup may have gone in the attempt.
        recoverNotice_ = backupOffered();
        rebuildList();
        return;
    }
    // Set without asking the service, since the backup was written a moment ago in this call.
    recoverNotice_ = true;
    searchText_.clear();
    // With its signals blocked, clearing the field does not run the search handler, so the rows
    // are rebuilt once, below, and not twice. That is also why searchText_ is cleared by hand: the
    // handler that would have done it stays silent.
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    rebuildList();
}

// Brings the products back from the backup after a question. The list is adopted without
// saveInventory, because recoverBackup does the storing as part of the recovery.
void ItemManagerScreen::recoverInventory()
{
    QPointer<ItemManagerScreen> self(this);
    if (!confirmYesNo(this, QStringLiteral("Recover Products"), QStringLiteral("Restore all deleted products?"),
                      QStringLiteral("Recover"), QStringLiteral("Cancel")))
        return;
    if (!self)
        return;
    std::optional<TokenPriceList> restored;
    try {
        restored = InventoryService::recoverBackup();
    } catch (const std::exception& error) {
        // The backup is kept until the list is stored, so the notice stays
        // and the user can try again.
        std::cerr << "Token price list recovery failed: " << error.what() << '\n';
        showSnackBar(this, QStringLiteral("Products could not be recovered. Try again."));
        return;
    }
    // No value means there was nothing to restore. The current list and the notice are left as
    // they are.
    if (!restored)
        return;
    priceList_ = std::move(*restored);
    recoverNotice_ = false;
    rebuildList();
}

// Replaces the whole list with the contents of a file; nothing is merged. The current products
// stay in place until the file has been read, found to hold products and saved. The page is tested
// after the question and again after the file dialog, as it may close during either.
void ItemManagerScreen::importInventory()
{
    QPointer<ItemManagerScreen> self(this);
    if (!confirmYesNo(this, QStringLiteral("Import Products"),
                      QStringLiteral("Importing will replace your current products. Continue?"),
                      QStringLiteral("Import"), QStringLiteral("Cancel")))
        return;
    // pickImportFile may be left unset in a Calls given by the caller, and calling an empty
    // std::function would throw.
    if (!self || !calls_.pickImportFile)
        return;
    const std::optional<std::filesystem::path> file = calls_.pickImportFile(this);
    if (!file || !self)
        return;
    TokenPriceList imported;
    try {
        imported = InventoryService::importFromFile(*file);
    } catch (const std::exception& error) {
        std::cerr << "Token price list import failed: " << error.what() << '\n';
        return;
    }
    // An empty result is refused before the save, since storing it would wipe the current
    // products.
    if (imported.empty()) {
        showSnackBar(this, QStringLiteral("Invalid or empty backup file"));
        return;
    }
    if (!saveInventory(std::move(imported)))
        return;
    recoverNotice_ = false;
    rebuildList();
    showSnackBar(this, QStringLiteral("Products imported"));
}

// Writes the whole of priceList_, not just the rows the search leaves visible. The list itself is
// not changed.
void ItemManagerScreen::exportInventory()
{
    try {
        const std::filesystem::path file = InventoryService::exportToFile(priceList_);
        // A missing share function and one that returns false are turned into an exception, so
        // they end in the same log entry and message as a file that could not be written.
        if (!calls_.shareFile || !calls_.shareFile(this, file, QStringLiteral("PELMAR inventory backup")))
            throw std::runtime_error("the file could not be handed on");
    } catch (const std::exception& error) {
        std::cerr << "Token price list export failed: " << error.what() << '\n';
        showSnackBar(this, QStringLiteral("Failed to export products"));
    }
}
