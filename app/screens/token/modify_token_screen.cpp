/*
 * Shows a saved token, collects extra lines for it and hands them to the caller of open; the token
 * itself is not changed here. Adding or removing a line changes pendingItems_ and then calls
 * refreshPending, which rebuilds the rows, totals and save button from that list. Saving copies
 * the list into result_ and closes the page, and open picks result_ up as the page leaves.
 */
#include "screens/token/modify_token_screen.h"

#include "components/layout_frames.h"
#include "components/modal_dialog.h"
#include "screens/token/token_line_form.h"
#include "screens/token/token_page_kit.h"
#include "screens/token/token_page_routes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace token_page_kit;

namespace {

QString lineText(const TokenItem& item)
{
    // The first placeholder is empty for a live line, so two of Rum start as "Rum x2", or as
    // "CANCELED - Rum x2" once canceled.
    return QStringLiteral("%1%2 x%3   %4")
        .arg(item.canceled ? QStringLiteral("CANCELED - ") : QString(), QString::fromStdString(item.liquor))
        .arg(item.quantity)
        .arg(moneyText(item.price));
}

QLabel* overviewLine(const TokenItem& item, QWidget* parent)
{
    auto* label = new QLabel(lineText(item), parent);
    label->setObjectName("overviewLine");
    if (item.canceled) {
        label->setProperty("danger", true);
        // This is a copy of the label's font, so the strike-out shows only after setFont hands it
        // back.
        QFont font = label->font();
        font.setStrikeOut(true);
        label->setFont(font);
    }
    return label;
}

// Returns a bold copy of the widget's font with its other settings kept; the widget stays as it is
// until the caller applies the copy.
QFont boldFont(const QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    return font;
}

} // namespace

// The entry must not be null: it is read while the page is built and again at each refresh, so the
// page shares ownership of it. The parameter is moved from, so the body has to use entry_.
ModifyTokenScreen::ModifyTokenScreen(std::shared_ptr<const TokenEntry> entry, const TokenPriceList& priceList,
                                     QWidget* parent)
    : QWidget(parent), entry_(std::move(entry))
{
    setObjectName("tokenPage");
    setProperty("screen", "modifyToken");
    followAppearance(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Back closes the page without setting result_, which is how open tells leaving from saving.
    column->addWidget(new AppBar(QStringLiteral("Modify Token"), QStringLiteral("Back"), [this] { closePage(this); }, this));

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(12);

    QFrame* overview = card(body, QStringLiteral("tokenOverview"));
    auto* overviewColumn = new QVBoxLayout(overview);
    overviewColumn->setContentsMargins(14, 12, 14, 12);
    auto* original = new QLabel(QStringLiteral("Original Token: %1").arg(QString::fromStdString(entry_->tokenId)), overview);
    original->setObjectName("originalTokenLabel");
    original->setFont(boldFont(original));
    overviewColumn->addWidget(original);
    auto* current = new QLabel(QStringLiteral("Current total: %1").arg(moneyText(entry_->activeTotal())), overview);
    current->setObjectName("currentTotalLabel");
    overviewColumn->addWidget(current);
    for (const TokenItem& item : entry_->items)
        overviewColumn->addWidget(overviewLine(item, overview));
    // Each earlier modification keeps its own heading and MT code, so its lines stay apart from
    // the original items above.
    for (const TokenModification& modification : entry_->modifications) {
        auto* heading = new QLabel(
            QStringLiteral("Added after save  •  MT Code: %1").arg(QString::fromStdString(modification.mtCode)), overview);
        heading->setProperty("muted", true);
        overviewColumn->addWidget(heading);
        for (const TokenItem& item : modification.items)
            overviewColumn->addWidget(overviewLine(item, overview));
    }
    bodyColumn->addWidget(overview);

    auto* note = new QLabel(
        QStringLiteral("New items added here will be saved under \"Added after save\" with a new MT code."), body);
    note->setWordWrap(true);
    note->setFont(boldFont(note));
    bodyColumn->addWidget(note);

    form_ = new TokenLineForm(TokenLineForm::TotalStyle::MoneyInput, body);
    // The names are sorted in a local list, leaving the price list untouched. The comparison is by
    // character code, so "Rum" comes before "beer".
    std::vector<std::string> names = priceList.names();
    std::sort(names.begin(), names.end());
    form_->setPriceList(priceList, std::move(names));
    bodyColumn->addWidget(form_);

    auto* add = new QPushButton(icon(DashboardIcon::Receipt, Qt::white), QStringLiteral("Add to Modification"), body);
    add->setObjectName("addToModificationButton");
    add->setMinimumHeight(42);
    connect(add, &QPushButton::clicked, this, &ModifyTokenScreen::addPendingItem);
    bodyColumn->addWidget(add);

    pendingBox_ = card(body, QStringLiteral("pendingItemsBox"));
    auto* pendingColumn = new QVBoxLayout(pendingBox_);
    pendingColumn->setContentsMargins(14, 12, 14, 12);
    auto* heading = new QLabel(QStringLiteral("Items to add"), pendingBox_);
    heading->setFont(boldFont(heading));
    pendingColumn->addWidget(heading);
    // The rows have a layout of their own so that refreshPending can clear them without removing
    // the heading or the total labels.
    pendingRows_ = new QVBoxLayout;
    pendingColumn->addLayout(pendingRows_);
    itemsTotal_ = new QLabel(pendingBox_);
    itemsTotal_->setObjectName("itemsTotalLabel");
    itemsTotal_->setFont(boldFont(itemsTotal_));
    updatedTotal_ = new QLabel(pendingBox_);
    updatedTotal_->setObjectName("updatedTotalLabel");
    updatedTotal_->setFont(boldFont(updatedTotal_));
    pendingColumn->addWidget(itemsTotal_);
    pendingColumn->addWidget(updatedTotal_);
    bodyColumn->addWidget(pendingBox_);
    bodyColumn->addStretch(1);

    auto* scroll = new ResponsiveScrollFrame(body, 820, QMargins(16, 12, 16, 16), false, this);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);

    // The save button sits below the scroll area rather than in it, so it stays in view however
    // long the token is.
    auto* bottom = new QWidget;
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    saveButton_ = new QPushButton(icon(DashboardIcon::CheckCircle, Qt::white), QStringLiteral("Save Modification"), bottom);
    saveButton_->setObjectName("saveModificationButton");
    saveButton_->setMinimumHeight(46);
    connect(saveButton_, &QPushButton::clicked, this, &ModifyTokenScreen::saveModification);
    bottomRow->addWidget(saveButton_);
    column->addWidget(new ResponsivePageFrame(bottom, 820, QMargins(16, 8, 16, 12), this));

    // This has to come last, since it uses the box, rows, labels and save button created above.
    // With nothing pending yet it hides the box and disables saving.
    refreshPending();
}

// Gives the added lines after a save, or no value when the page is left without saving. The caller
// has to store the lines itself.
std::optional<std::vector<TokenItem>> ModifyTokenScreen::open(QWidget* context, std::shared_ptr<const TokenEntry> entry,
                                                              const TokenPriceList& priceList)
{
    auto* screen = new ModifyTokenScreen(std::move(entry), priceList);
    std::optional<std::vector<TokenItem>> result;
    // The guard turns null if the screen is destroyed early, and the result then stays empty. The
    // callback writes to a local variable, so it must run before the wait returns.
    QPointer<ModifyTokenScreen> guard(screen);
    // The result is taken when the page leaves the stack, before it is deleted.
    pushPageAndWait(context, screen, [guard, &result] {
        if (guard)
            result = guard->result_;
    });
    return result;
}

void ModifyTokenScreen::addPendingItem()
{
    const std::optional<TokenItem> line = form_->line();
    // Without a valid line nothing is added and the form is not cleared, so what was typed can be
    // corrected.
    if (!line)
        return;
    pendingItems_.push_back(*line);
    form_->clear();
    refreshPending();
}

void ModifyTokenScreen::confirmRemovePendingItem(int index)
{
    if (index < 0 || index >= int(pendingItems_.size()))
        return;
    const TokenItem& item = pendingItems_[std::size_t(index)];
    // The screen may be destroyed or its list changed while the question is open. So self is
    // tested before any member is touched, the index is checked again, and the item reference is
    // not used after the dialog.
    QPointer<ModifyTokenScreen> self(this);
    const bool remove = confirmYesNo(this, QStringLiteral("Remove Item"),
                                     QStringLiteral("Remove \"%1 x%2\" from this modification?")
                                         .arg(QString::fromStdString(item.liquor))
                                         .arg(item.quantity),
                                     QStringLiteral("Remove"), QStringLiteral("Cancel"));
    if (!remove || !self || index >= int(pendingItems_.size()))
        return;
    pendingItems_.erase(pendingItems_.begin() + index);
    refreshPending();
}

void ModifyTokenScreen::saveModification()
{
    // An empty list is never handed over, so a result with a value holds at least one line.
    if (pendingItems_.empty())
        return;
    // The result must be set before the page closes, because open reads it as the page leaves.
    result_ = pendingItems_;
    closePage(this);
}

// Rebuilds everything that depends on pendingItems_, so it must follow every change to that list.
void ModifyTokenScreen::refreshPending()
{
    clearRows(pendingRows_);
    double pendingTotal = 0;
    for (int index = 0; index < int(pendingItems_.size()); ++index) {
        const TokenItem& item = pendingItems_[std::size_t(index)];
        // The price counts for the whole line: a line x3 priced 300 adds 300, not 900.
        pendingTotal += item.price;
        auto* row = new QWidget(pendingBox_);
        row->setObjectName(QStringLiteral("pendingRow%1").arg(index));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 2, 0, 2);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(QStringLiteral("%1 x%2").arg(QString::fromStdString(item.liquor)).arg(item.quantity), row));
        auto* price = new QLabel(moneyText(item.price), row);
        price->setProperty("muted", true);
        texts->addWidget(price);
        rowLayout->addLayout(texts, 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName("removeItemButton");
        remove->setToolTip(QStringLiteral("Remove item"));
        remove->setIcon(icon(DashboardIcon::Delete, QColor("#DC2626")));
        // The button keeps the index its row had when built. That holds because all rows are
        // rebuilt after each change: with row 0 of three removed, the former row 1 is built anew
        // as row 0.
        connect(remove, &QToolButton::clicked, this, [this, index] { confirmRemovePendingItem(index); });
        rowLayout->addWidget(remove);
        pendingRows_->addWidget(row);
    }
    pendingBox_->setVisible(!pendingItems_.empty());
    itemsTotal_->setText(QStringLiteral("Items total: %1").arg(moneyText(pendingTotal)));
    // A preview only, as the entry keeps its own total. With 500 active and pending lines of 120
    // and 80, the labels show 200 and 700.
    updatedTotal_->setText(QStringLiteral("Updated token total: %1").arg(moneyText(entry_->activeTotal() + pendingTotal)));
    saveButton_->setEnabled(!pendingItems_.empty());
}
