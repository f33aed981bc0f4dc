/*
 * Shows the suppliers or the borrowers as a searchable list with totals, and runs the dialogs and
 * the printing that start from it. The screen works on its own data_: once a change has been
 * confirmed and its hook has finished, the matching apply call updates data_ and rebuild() redraws
 * the title, totals and rows from it and the search text. Dialogs and permission hooks can run
 * while the screen is destroyed, so the handlers hold a QPointer to it and test that before going
 * on.
 */
#include "screens/billing_dashboard/shared/tappable_frame.h"
#include "screens/billing_dashboard/parties/party_list_screen.h"

#include "components/elided_label.h"
#include "components/key_group.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/parties/borrower_collection_dialogs.h"
#include "screens/billing_dashboard/shared/logic/borrower_collections.h"
#include "screens/billing_dashboard/shared/logic/party_rules.h"
#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"
#include "screens/billing_dashboard/parties/logic/purchase_return_rules.h"
#include "screens/billing_dashboard/parties/logic/purchase_stock_changes.h"
#include "screens/billing_dashboard/parties/page_app_bar.h"
#include "screens/billing_dashboard/parties/party_colors.h"
#include "screens/billing_dashboard/parties/party_details_dialog.h"
#include "screens/billing_dashboard/parties/party_dialog.h"
#include "screens/billing_dashboard/parties/purchase_return_dialog.h"
#include "screens/billing_dashboard/parties/supplier_payment_dialog.h"
#include "models/billing_formatters.h"
#include "utils/text_utils.h"
#include "components/told_failure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace billing_parties {

using namespace billing_dashboard_screen;

namespace {


using dialog_kit::qText;

// Any type other than supplier gets the people icon, an unknown one included.
DashboardIcon iconFor(std::string_view type)
{
    return type == BillingPartyType::supplier ? DashboardIcon::Inventory : DashboardIcon::People;
}

// One party row: icon, name, kind with metric and phone, the amount pill and
// a delete button; a click on the row opens the party.
class PartyTile : public TappableFrame
{
public:
    // The amount only picks the pill's colour; the text in the pill is amountLabel, which the
    // caller has already worded. Both callbacks are kept for the life of the tile, so they must
    // own whatever they use.
    PartyTile(const BillingParty& party, const QString& metric, const QString& amountLabel, double amount,
              const QColor& accent, std::function<void()> onOpen, std::function<void()> onDelete, QWidget* parent)
        : TappableFrame(std::move(onOpen), parent)
    {
        setObjectName("partyTile");
        // partyKeyRows() reads this id back to name the row, which lets the keys find the same
        // party among new tiles after a rebuild.
        setProperty("partyId", qText(party.id));
        const DashboardColors c = dashboardColors();
        setStyleSheet(QStringLiteral("QFrame#partyTile { background-color: %1; border: 1px solid %2;"
                                     " border-radius: 12px; }")
                          .arg(cssColor(c.surface), cssColor(c.sectionBorder)));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 10, 10);
        row->setSpacing(12);
        auto* icon = new QLabel(this);
        icon->setPixmap(dashboardIconPixmap(iconFor(party.type), accent, 26));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Names, phones and metrics come from stored data: never read as
        // markup. A long name is cut, so the amount and the delete button
        // keep their place.
        auto* name = ElidedLabel::make(qText(party.name), QStringLiteral("partyTileName"), this);
        name->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 15px;").arg(cssColor(c.text)));
        auto* subtitle = new QLabel(qText(partyTileSubtitle(party, metric.toStdString())), this);
        subtitle->setObjectName("partyTileSubtitle");
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setWordWrap(true);
        subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cssColor(c.mutedText)));
        texts->addWidget(name);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        // Only a balance above zero takes the accent: 250 is drawn in it, while 0 and -50 both get
        // the settled colour.
        const QColor pill = amount > 0 ? accent : party_colors::kSettled;
        auto* amountPill = new QLabel(amountLabel, this);
        amountPill->setObjectName("partyTileAmount");
        amountPill->setStyleSheet(QStringLiteral("color: %1; background-color: %2; border-radius: 12px;"
                                                 " padding: 4px 8px; font-size: 12px; font-weight: bold;")
                                      .arg(cssColor(pill), party_colors::tint(pill, 0.11)));
        row->addWidget(amountPill);
        auto* remove = new QToolButton(this);
        remove->setObjectName("partyTileDeleteButton");
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setIcon(dashboardIconSet(DashboardIcon::Delete, QColor(0xFFDC2626), 20));
        remove->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 4px; }"));
        connect(remove, &QToolButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
        row->addWidget(remove);
        deleteButton_ = remove;
    }

    QWidget* deleteButton() const { return deleteButton_; }

private:
    // A child of the tile, so Qt deletes it with the tile. It is kept so rebuild() can list it
    // right after its tile for the keys.
    QWidget* deleteButton_;
};

// The rows as the keys see them: each party's tile and its delete button.
QList<KeyGroup::Row> partyKeyRows(const QList<QWidget*>& items)
{
    QList<KeyGroup::Row> rows;
    // The flat list holds tile, delete button, tile, delete button, so each step takes two: six
    // items give rows starting at 0, 2 and 4. Testing at + 1 keeps the second read in range, and
    // an empty list gives no rows.
    for (qsizetype at = 0; at + 1 < items.size(); at += 2)
        rows.append({items.at(at)->property("partyId").toString(), {items.at(at), items.at(at + 1)}});
    return rows;
}

// Builds one box of the summary strip. The boxes share an object name for their style rule, while
// `name` goes on the value label so that each figure can be found by itself. The background is a
// tint of valueColor, so box and figure change colour together when a balance is settled.
QWidget* summaryFigure(QWidget* parent, const char* name, const QString& value, const QString& label,
                       const QColor& valueColor)
{
    const DashboardColors c = dashboardColors();
    auto* box = new QFrame(parent);
    box->setObjectName("partySummaryMetric");
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("QFrame#partySummaryMetric { background-color: %1; border-radius: 10px; }")
                           .arg(party_colors::tint(valueColor, 0.08)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    auto* valueLabel = new QLabel(value, box);
    valueLabel->setObjectName(QString::fromLatin1(name));
    valueLabel->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold; font-size: 17px;").arg(cssColor(valueColor)));
    auto* caption = new QLabel(label, box);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cssColor(c.mutedText)));
    column->addWidget(valueLabel);
    column->addWidget(caption);
    return box;
}

} // namespace

// Builds the parts that stay for the life of the screen; rebuild() later replaces only what is
// inside summary_ and rows_. The delete hook, the three save hooks and now() are called without a
// test, so they must be set, whereas requireStaffPermission and printPartyList may be left empty.
PartyListScreen::PartyListScreen(PartyListData data, PartyListHooks hooks, QWidget* parent)
    : QWidget(parent), data_(std::move(data)), hooks_(std::move(hooks))
{
    setObjectName("partyListScreen");
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    const bool supplier = data_.isSupplierList();

    // onClose_ is looked up at each press, not here, so it can be set after construction. Without
    // one the button closes this widget itself.
    auto* appBar = new PageAppBar(QString(), [this] {
        if (onClose_)
            onClose_();
        else
            close();
    }, this);
    titleLabel_ = appBar->titleLabel();
    titleLabel_->setObjectName("partyListTitle");
    printButton_ = new QToolButton(appBar);
    printButton_->setObjectName("partyListPrintButton");
    printButton_->setToolTip(QStringLiteral("Print list"));
    printButton_->setIcon(dashboardIconSet(DashboardIcon::Printer, c.text, 22));
    printButton_->setIconSize(QSize(22, 22));
    connect(printButton_, &QToolButton::clicked, this, &PartyListScreen::printPartyList);
    appBar->addAction(printButton_);

    auto* body = new QWidget;
    body->setObjectName("partyListBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QFrame(body);
    header->setObjectName("partyListHeader");
    header->setAttribute(Qt::WA_StyledBackground);
    // The QLabel rule reaches the labels inside the header, so the title below sets only its font
    // and takes its colour from here.
    header->setStyleSheet(QStringLiteral("QFrame#partyListHeader { background-color: %1; border: 1px solid %2;"
                                         " border-radius: 14px; } QLabel { color: %3; background: transparent; }")
                              .arg(cssColor(supplier ? c.supplierPanel : c.borrowerPanel), cssColor(accentColor()),
                                   cssColor(supplier ? c.supplierText : c.borrowerText)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 12, 14, 12);
    auto* headerIcon = new QLabel(header);
    headerIcon->setPixmap(dashboardIconPixmap(iconFor(data_.partyType), accentColor(), 30));
    headerRow->addWidget(headerIcon);
    auto* headerTitle = new QLabel(qText(data_.title), header);
    headerTitle->setTextFormat(Qt::PlainText);
    headerTitle->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    headerRow->addWidget(headerTitle, 1);
    auto* add = new QPushButton(QStringLiteral("+  Add"), header);
    add->setObjectName("partyListAddButton");
    add->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                                      " border-radius: 8px; padding: 8px 18px; font-weight: bold; }")
                           .arg(cssColor(accentColor())));
    add->setCursor(Qt::PointingHandCursor);
    // A null party means a new one, whose type comes from data_.partyType.
    connect(add, &QPushButton::clicked, this, [this] { openPartyDialog(nullptr); });
    headerRow->addWidget(add);
    column->addWidget(header);

    summary_ = new QFrame(body);
    summary_->setObjectName("partyListSummary");
    column->addWidget(summary_);

    searchRow_ = new QWidget(body);
    auto* searchLayout = new QHBoxLayout(searchRow_);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(searchRow_);
    search_->setObjectName("partyListSearchField");
    search_->setPlaceholderText(supplier ? QStringLiteral("Search suppliers") : QStringLiteral("Search borrowers"));
    searchLayout->addWidget(search_, 1);
    clearSearch_ = new QToolButton(searchRow_);
    clearSearch_->setObjectName("partyListClearSearchButton");
    clearSearch_->setToolTip(QStringLiteral("Clear search"));
    clearSearch_->setIcon(dashboardIconSet(DashboardIcon::Close, c.mutedText, 18));
    // Clearing changes the text, which fires textChanged and so runs rebuild() through the
    // connection below; no call of its own is needed.
    connect(clearSearch_, &QToolButton::clicked, search_, &QLineEdit::clear);
    searchLayout->addWidget(clearSearch_);
    connect(search_, &QLineEdit::textChanged, this, &PartyListScreen::rebuild);
    column->addWidget(searchRow_);

    auto* rowsHost = new QWidget(body);
    rows_ = new QVBoxLayout(rowsHost);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(8);
    column->addWidget(rowsHost);
    column->addStretch(1);
    rowKeys_ = new KeyGroup(this, KeyGroup::Arrows::Grid);
    rowKeys_->setEntryField(search_);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("partyListScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the wrapper and, being widget-resizable, sizes it to the
    // viewport.
    scroll->setWidget(new PcConstrainedBody(body, 1280));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(scroll, 1);
    // This comes last because rebuild() uses titleLabel_, summary_, search_, rows_ and rowKeys_,
    // which must all exist by then.
    applyColors();
    rebuild();
}

// The selectors match object names given in the constructor, so a name changed there loses its
// colours here. The rule with two child steps goes from the scroll area through its viewport to
// the wrapper inside. Markers 2 and 4 appear twice, and arg() fills every occurrence. The header
// and the tiles are not covered: they carry style sheets of their own.
void PartyListScreen::applyColors()
{
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("QWidget#partyListScreen, QWidget#partyListBody, QScrollArea#partyListScroll,"
                                 " QScrollArea#partyListScroll > QWidget > QWidget { background-color: %1; }"
                                 "QLineEdit#partyListSearchField { background-color: %2; color: %3; border: 1px solid"
                                 " %4; border-radius: 10px; padding: 8px 10px; }"
                                 "QFrame#partyListSummary { background-color: %2; border: 1px solid %4;"
                                 " border-radius: 12px; } QFrame#partyListSummary QLabel { background: transparent; }")
                      .arg(cssColor(c.canvas), cssColor(c.surface), cssColor(c.text), cssColor(c.sectionBorder)));
}

QColor PartyListScreen::accentColor() const
{
    return data_.isSupplierList() ? pcSupplierAccentColor() : pcBorrowerAccentColor();
}

// Both rebuild() and printPartyList() take their parties from here, so the printed list is the one
// the search leaves on screen. The result is a copy and stays usable when data_ changes.
std::vector<BillingParty> PartyListScreen::visibleParties() const
{
    return data_.visibleParties(search_->text().toStdString());
}

// Runs at each change of the search text and after each applied change. The title counts every
// party, but the totals cover only those that match the search: with 12 parties and 3 matches the
// title ends in "(12)", the first figure reads "3 / 12", and both sums are over those 3.
void PartyListScreen::rebuild()
{
    const bool supplier = data_.isSupplierList();
    titleLabel_->setText(QStringLiteral("%1 (%2)").arg(qText(data_.title)).arg(data_.parties.size()));
    const bool hasParties = !data_.parties.empty();
    summary_->setVisible(hasParties);
    searchRow_->setVisible(hasParties);
    // The text is trimmed first, so a search of nothing but spaces does not bring up the clear
    // button.
    clearSearch_->setVisible(!text_utils::trim(search_->text().toStdString()).empty());

    const std::vector<BillingParty> visible = visibleParties();
    double balances = 0;
    double activity = 0;
    for (const BillingParty& party : visible) {
        balances += data_.balanceOf(party);
        activity += data_.activityTotalOf(party);
    }
    // A widget can hold only one layout, so the old one has to go before a new one is set on
    // summary_. Deleting a layout leaves its widgets alive, hence the loop over the boxes. On the
    // first run layout() is null and there are no boxes, so both steps do nothing. The boxes can
    // go at once, unlike the rows, as none of them has a click handler.
    delete summary_->layout();
    for (QWidget* old : summary_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete old;
    auto* figures = new QHBoxLayout(summary_);
    figures->setContentsMargins(14, 10, 14, 10);
    figures->addWidget(summaryFigure(summary_, "partyListShowingValue",
                                     QStringLiteral("%1 / %2").arg(visible.size()).arg(data_.parties.size()),
                                     QStringLiteral("Showing"), accentColor()));
    figures->addWidget(summaryFigure(summary_, "partyListBalanceValue", qText(formatWholeRupees(balances)),
                                     supplier ? QStringLiteral("Payable") : QStringLiteral("Outstanding"),
                                     balances > 0 ? accentColor() : party_colors::kSettled));
    figures->addWidget(summaryFigure(summary_, "partyListActivityValue", qText(formatWholeRupees(activity)),
                                     supplier ? QStringLiteral("Purchased") : QStringLiteral("Credit Bills"),
                                     pcAccentColor()));

    // The keys come back to the same party in the new rows.
    const KeyGroup::Place place = rowKeys_->placeIn(rows_->parentWidget(), partyKeyRows(rowKeys_->items()));
    // A row may be the one whose click led here, so rows go once the event
    // loop is back; they leave the screen at once.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller, so it is deleted here. The item does not own
        // its widget, which is why that goes separately above.
        delete item;
    }
    QWidget* host = rows_->parentWidget();
    // The old tiles are only hidden and still waiting for deletion, so the key group lets go of
    // them now. The place had to be read before this, as it is worked out from the old items. Both
    // empty states below return with the group left empty.
    rowKeys_->setItems({});
    // With no row left, the search (or, with no party at all, Add) takes the
    // keys, so they never fall behind the screen.
    if (place.focused && visible.empty()) {
        if (hasParties)
            search_->setFocus(Qt::OtherFocusReason);
        else if (auto* add = findChild<QPushButton*>("partyListAddButton"))
            add->setFocus(Qt::OtherFocusReason);
    }
    if (!hasParties) {
        rows_->addWidget(new InlineEmptyState(iconFor(data_.partyType),
                                              supplier ? QStringLiteral("No suppliers added")
                                                       : QStringLiteral("No borrowers added"),
                                              supplier ? QStringLiteral("Add suppliers before recording purchase stock.")
                                                       : QStringLiteral("Add borrowers here or while saving a credit bill."),
                                              host));
        return;
    }
    // Parties exist at this point, so it is the search that has left none. The title goes into the
    // sentence in lower case: "Suppliers" gives "No suppliers found".
    if (visible.empty()) {
        rows_->addWidget(new InlineEmptyState(DashboardIcon::Inbox,
                                              QStringLiteral("No %1 found").arg(qText(text_utils::toLowerAscii(data_.title))),
                                              QStringLiteral("Try another name or mobile number."), host));
        return;
    }
    QList<QWidget*> items;
    for (const BillingParty& party : visible) {
        const double balance = data_.balanceOf(party);
        // Each callback holds its own copy of the party, because `visible` is gone when this
        // method returns and the clicks come later.
        auto* tile = new PartyTile(
            party, qText(data_.metricFor(party)), qText(partyAmountLabel(data_.partyType, balance)), balance,
            accentColor(), [this, party] { openPartyDetails(party); }, [this, party] { deleteParty(party); }, host);
        rows_->addWidget(tile);
        // The tile goes first and its button second; partyKeyRows() relies on this order to pair
        // them.
        items << tile << tile->deleteButton();
    }
    // A party gone from the list leaves the keys on the row now in its place.
    rowKeys_->setItems(items);
    rowKeys_->restorePlace(place, partyKeyRows(items));
}

// With no permission hook set, everything is allowed. The hook is outside code during which the
// screen may be destroyed, so callers test their QPointer again after this returns true.
bool PartyListScreen::allowed(std::string_view key, const QString& actionText)
{
    return !hooks_.requireStaffPermission || hooks_.requireStaffPermission(key, actionText);
}

// Adds a party when given null, otherwise edits the one given. The pointer is used until the form
// closes, so it must not point into a tile or into data_; openPartyDetails() passes the address of
// its own local copy.
void PartyListScreen::openPartyDialog(const BillingParty* party)
{
    QPointer<PartyListScreen> self(this);
    const QString action = party ? QStringLiteral("edit party details") : QStringLiteral("add a party");
    if (!allowed(kManagePartiesPermissionKey, action) || !self)
        return;
    // The form saves the party itself and closes once it is saved: a
    // refused save leaves it open with everything typed.
    const std::optional<BillingParty> saved = showPartyDialog(this, party, data_.partyType, hooks_.upsertParty);
    if (!saved || !self)
        return;
    // Any saving was done inside the form, so only the list's own data is brought up to date here.
    data_.applySavedParty(*saved);
    rebuild();
}

void PartyListScreen::deleteParty(const BillingParty& shown)
{
    // `shown` belongs to the callback of the tile that was clicked, and a rebuild during the
    // confirmation would destroy both. The copy keeps the party valid for the rest of the method.
    const BillingParty party = shown;
    QPointer<PartyListScreen> self(this);
    const bool confirmed = confirmDeleteAction(this, QStringLiteral("Delete ") + qText(partyKindWord(party.type)),
                                               qText(deletePartyMessage(party)));
    // self is tested on both sides of allowed(). The confirmation may outlast the screen, and
    // allowed() is a member that reads hooks_, so it must not be called on a destroyed screen; the
    // permission hook may then outlast it too.
    if (!confirmed || !self || !allowed(kManagePartiesPermissionKey, QStringLiteral("delete a party")) || !self)
        return;
    const std::string id = party.id;
    // Passing `this` as the context runs the continuation in the screen's thread and drops it if
    // the screen is destroyed first, so it needs no QPointer. The row stays in the list until the
    // hook has finished.
    hooks_.deleteParty(id).then(this, toldOnFailure(this, "Party deletion", [this, id] {
        data_.applyDeletedParty(id);
        rebuild();
    }));
}

void PartyListScreen::openPartyDetails(const BillingParty& shown)
{
    // The row that asked may be rebuilt away while a dialog is open.
    const BillingParty party = shown;
    QPointer<PartyListScreen> self(this);
    const std::optional<std::string> action = showPartyDetailsDialog(this, data_.ledgerRecordsOf(party), hooks_.details);
    if (!action || !self)
        return;
    // Permission is not asked for viewing the details; each method called here asks for its own.
    // "close" and any other word match no branch and do nothing.
    if (*action == "edit")
        openPartyDialog(&party);
    else if (*action == "collect")
        openCollectionDialog(party);
    else if (*action == "pay_supplier")
        openSupplierPaymentDialog(party);
    else if (*action == "purchase_return")
        openPurchaseReturnDialog(party);
}

// The reference must stay valid while the dialogs run, which holds because openPartyDetails()
// passes its local copy. The continuation takes a further copy, since it runs after both methods
// have returned.
void PartyListScreen::openCollectionDialog(const BillingParty& party)
{
    QPointer<PartyListScreen> self(this);
    if (!allowed(kCollectBorrowersPermissionKey, QStringLiteral("collect borrower money")) || !self)
        return;
    const std::optional<BillingCollection> collection =
        showBorrowerCollectionDialog(this, party, data_.outstandingOf(party), hooks_.now());
    if (!collection || !self)
        return;
    const BillingCollection saved = *collection;
    // The hook can finish with false as well as with a failure. On false nothing changes here:
    // data_ and the rows stay as they were and no success message is shown.
    hooks_.saveCollection(saved).then(this, toldOnFailure(this, "Collection", [this, saved, party](bool stored) {
        if (!stored)
            return;
        data_.applyCollection(saved);
        rebuild();
        // Both values go into a single arg() call, so a party name that contains "%1" is shown as
        // typed and not filled in.
        showSnackBar(this, QStringLiteral("Collected Rs %1 from %2.")
                               .arg(qText(billing_formatters::formatTwoDecimals(saved.amount)), qText(party.name)));
    }));
}

// Takes the same steps as openCollectionDialog(), with the payable to the supplier in place of a
// borrower's outstanding amount.
void PartyListScreen::openSupplierPaymentDialog(const BillingParty& party)
{
    QPointer<PartyListScreen> self(this);
    if (!allowed(kPaySuppliersPermissionKey, QStringLiteral("pay a supplier")) || !self)
        return;
    const std::optional<BillingSupplierPayment> payment =
        showSupplierPaymentDialog(this, party, data_.payableOf(party), hooks_.now());
    if (!payment || !self)
        return;
    const BillingSupplierPayment saved = *payment;
    hooks_.saveSupplierPayment(saved).then(this, toldOnFailure(this, "Supplier payment", [this, saved,
                                                                                           party](bool stored) {
        if (!stored)
            return;
        // The payment has to be in data_ before rebuild(), which works out the balances, totals
        // and pill colours from it.
        data_.applySupplierPayment(saved);
        rebuild();
        showSnackBar(this, QStringLiteral("Paid Rs %1 to %2.")
                               .arg(qText(billing_formatters::formatTwoDecimals(saved.amount)), qText(party.name)));
    }));
}

void PartyListScreen::openPurchaseReturnDialog(const BillingParty& party)
{
    QPointer<PartyListScreen> self(this);
    if (!allowed(kPurchaseReturnsPermissionKey, QStringLiteral("return supplier stock")) || !self)
        return;
    const std::vector<BillingPurchase> purchases = data_.purchasesOf(party);
    // A return is made against the supplier's purchases, so with none the dialog is not opened.
    // This comes after the permission check, so a user who is refused does not get this message.
    if (purchases.empty()) {
        showSnackBar(this, QStringLiteral("No purchases found for %1.").arg(qText(party.name)));
        return;
    }
    const std::optional<BillingPurchaseReturn> purchaseReturn =
        showPurchaseReturnDialog(this, party, purchases, data_.purchaseReturnsOf(party), hooks_.now());
    if (!purchaseReturn || !self)
        return;
    const BillingPurchaseReturn saved = *purchaseReturn;
    hooks_.savePurchaseReturn(saved).then(this, toldOnFailure(this, "Purchase return", [this, saved,
                                                                                         party](bool stored) {
        if (!stored)
            return;
        // Only the return is applied to data_ here, and rebuild() then reads the supplier's
        // balance and activity afresh.
        data_.applyPurchaseReturn(saved);
        rebuild();
        showSnackBar(this, QStringLiteral("Returned Rs %1 stock to %2.")
                               .arg(qText(billing_formatters::formatTwoDecimals(saved.total())), qText(party.name)));
    }));
}

void PartyListScreen::printPartyList()
{
    QPointer<PartyListScreen> self(this);
    const QString lowerTitle = qText(text_utils::toLowerAscii(data_.title));
    if (!allowed("printParties", QStringLiteral("print %1 list").arg(lowerTitle)) || !self)
        return;
    // Read after the permission check, so the list printed is the one that stands once permission
    // is given. Parties hidden by the search are left out, and a search without matches ends with
    // a message, not an empty job.
    const std::vector<BillingParty> visible = visibleParties();
    if (visible.empty()) {
        showSnackBar(this, QStringLiteral("No %1 to print.").arg(lowerTitle));
        return;
    }
    const QString title = qText(data_.title);
    // Words the result for both ways a print can end: a missing hook and the hook's own answer.
    // The title is captured by value because the answer may come after this method has returned.
    const auto tell = [this, title](bool sent) {
        showSnackBar(this, sent ? QStringLiteral("%1 list sent to printer.").arg(title)
                                : QStringLiteral("%1 list print failed.").arg(title));
    };
    // Without a print hook the user is told that the print failed, just as when the hook answers
    // false.
    if (!hooks_.printPartyList) {
        tell(false);
        return;
    }
    // The filter label is made from the same search text that chose the rows, so the two agree on
    // paper. With `this` as the context, tell is not run on a screen that has been destroyed in
    // the meantime.
    hooks_.printPartyList(this, partyPrintRows(data_, visible),
                          partyPrintFilterLabel(data_.title, search_->text().toStdString()), data_.title)
        .then(this, tell);
}

} // namespace billing_parties
