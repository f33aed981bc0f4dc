/*
 * Collects who owes a bill and how much of it is paid now, and hands back a checked selection or
 * none. A borrower comes either from the searchable list or from the name and mobile fields, and
 * starting on one clears the other. A change of pick, search, amount or mode ends in refresh(),
 * which derives the labels and the visible parts from the current entries. Where the list changes
 * too, rebuildBorrowerList() runs first, because refresh() also fits the dialog to the screen.
 * save() runs the checks in turn and closes the dialog only with a complete answer.
 */
#include "screens/billing_dashboard/home/credit_bill_dialog.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/borrower_search_tile.h"
#include "screens/billing_dashboard/shared/logic/borrower_collections.h"
#include "screens/billing_dashboard/shared/search_list_keys.h"
#include "utils/amount_text.h"
#include "models/billing_formatters.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace billing_home {

using billing_formatters::formatRupees;
using billing_formatters::formatTwoDecimals;
using namespace billing_dashboard_screen;
using dialog_kit::qText;

CreditBillDialog::CreditBillDialog(double total, std::vector<BillingParty> borrowers, QWidget* parent)
    : QDialog(parent), total_(total), borrowers_(std::move(borrowers))
{
    QVBoxLayout* dialogColumn =
        dialog_kit::prepareDialog(*this, "creditBillDialog", QStringLiteral("Credit bill borrower"), 440);
    // Everything between the title and the actions scrolls on a small screen.
    auto* body = new QWidget(this);
    body->setObjectName("creditBillBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(dialogColumn->spacing());
    auto* totalLabel = dialog_kit::label(this, "creditBillTotalLabel",
                                         QStringLiteral("Bill total Rs ") + qText(formatTwoDecimals(total)), "", true);
    totalLabel->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800;"));
    column->addWidget(totalLabel);

    // The member is tested, since the parameter has been moved from. With no borrowers the search
    // widgets are not made and their pointers stay null, which rebuildBorrowerList() and refresh()
    // check for.
    if (!borrowers_.empty()) {
        column->addWidget(dialog_kit::label(this, "creditBillSearchHeading", QStringLiteral("Search existing borrower"),
                                            "", true));
        searchField_ = dialog_kit::field(this, column, "creditBillSearchField",
                                         QStringLiteral("Search by name or mobile"));
        dialog_kit::addSearchIcon(searchField_);
        borrowerScroll_ = new QScrollArea(this);
        auto* scroll = borrowerScroll_;
        scroll->setObjectName("creditBillBorrowerScroll");
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        // The rows are the Tab stop and the arrows theirs.
        scroll->setFocusPolicy(Qt::NoFocus);
        borrowerList_ = new QWidget(scroll);
        borrowerList_->setObjectName("creditBillBorrowerList");
        borrowerListLayout_ = new QVBoxLayout(borrowerList_);
        borrowerListLayout_->setContentsMargins(0, 0, 0, 0);
        borrowerListLayout_->setSpacing(0);
        scroll->setWidget(borrowerList_);
        column->addWidget(scroll);
        selectedLabel_ = dialog_kit::label(this, "creditBillSelectedLabel", QString(), "", true);
        selectedLabel_->setStyleSheet(QStringLiteral("color: #2E7D32; font-weight: bold;"));
        column->addWidget(selectedLabel_);
        borrowerKeys_ = new SearchListKeys(this, searchField_);
        // Narrowing the search may hide the picked borrower, and a pick that can't be seen is
        // dropped before the list is rebuilt. With b2 picked, a search that leaves only b1 resets
        // it, while one that leaves b1 and b2 keeps it.
        connect(searchField_, &QLineEdit::textChanged, this, [this] {
            if (selectedBorrowerId_) {
                const auto shown = billing_parties::filterBorrowers(borrowers_, searchField_->text().toStdString());
                const bool visible = std::any_of(shown.begin(), shown.end(),
                                                 [&](const BillingParty& p) { return p.id == *selectedBorrowerId_; });
                if (!visible)
                    selectedBorrowerId_.reset();
            }
            rebuildBorrowerList();
            refresh();
        });
    }

    column->addWidget(dialog_kit::label(this, "creditBillNewHeading", QStringLiteral("Add new borrower"), "", true));
    nameField_ = dialog_kit::field(this, column, "creditBillNameField", QStringLiteral("Borrower name"));
    phoneField_ = dialog_kit::field(this, column, "creditBillPhoneField", QStringLiteral("Mobile number"));
    phoneField_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // eventFilter() compares against both field pointers, which have no initial value, so the
    // filter goes on only once both fields exist.
    nameField_->installEventFilter(this);
    phoneField_->installEventFilter(this);
    // Typing a new borrower drops the one picked; Tab passing through the
    // fields on its way to "Save Credit" does not.
    for (QLineEdit* field : {nameField_, phoneField_})
        connect(field, &QLineEdit::textEdited, this, [this] { clearSelection(); });

    column->addWidget(dialog_kit::label(this, "creditBillPaidNowHeading", QStringLiteral("Paid now optional"), "", true));
    paidNowField_ = dialog_kit::field(this, column, "creditBillPaidNowField", QStringLiteral("Paid now"),
                                      QStringLiteral("Rs "));
    paidNowField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* box = new QFrame(this);
    box->setObjectName("creditBillMoneyBox");
    box->setStyleSheet(QStringLiteral("QFrame#creditBillMoneyBox { background-color: %1; border-radius: 10px; }")
                           .arg(cssColor(pcSurfaceAltColor())));
    auto* boxColumn = new QVBoxLayout(box);
    receivedLabel_ = dialog_kit::label(box, "creditBillReceivedLabel", QString());
    dueLabel_ = dialog_kit::label(box, "creditBillDueLabel", QString());
    boxColumn->addWidget(receivedLabel_);
    boxColumn->addWidget(dueLabel_);
    column->addWidget(box);

    modeRow_ = new QWidget(this);
    modeRow_->setObjectName("creditBillModeRow");
    auto* modeLayout = new QHBoxLayout(modeRow_);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modes_ = new QButtonGroup(this);
    const std::pair<const char*, QString> segments[] = {
        {"creditBillModeCash", QStringLiteral("Cash")},
        {"creditBillModeUpi", QStringLiteral("UPI")},
        {"creditBillModeSplit", QStringLiteral("Split")},
    };
    // The ids follow the order of the segments: 0 cash, 1 UPI, 2 split. The handler below maps
    // them back, so a new or moved segment has to be changed in both places. Segment 0 starts
    // checked to match the initial cash in paymentMode_.
    int id = 0;
    for (const auto& [name, text] : segments) {
        auto* segment = dialog_kit::outlinedButton(modeRow_, name, text);
        segment->setCheckable(true);
        segment->setChecked(id == 0);
        modes_->addButton(segment, id++);
        modeLayout->addWidget(segment);
    }
    connect(modes_, &QButtonGroup::idClicked, this, [this](int chosen) {
        paymentMode_ = chosen == 1 ? CreditPaymentMode::upi
                       : chosen == 2 ? CreditPaymentMode::split
                                     : CreditPaymentMode::cash;
        refresh();
    });
    column->addWidget(modeRow_);
    splitBox_ = new QWidget(this);
    auto* splitColumn = new QVBoxLayout(splitBox_);
    splitColumn->setContentsMargins(0, 0, 0, 0);
    splitCashField_ = dialog_kit::field(splitBox_, splitColumn, "creditBillSplitCashField", QStringLiteral("Cash part"),
                                        QStringLiteral("Rs "));
    // Filled before textChanged is connected, so this doesn't run refresh() while the widgets it
    // writes to are still being made.
    splitCashField_->setText(QStringLiteral("0"));
    splitUpiLabel_ = dialog_kit::label(splitBox_, "creditBillSplitUpiLabel", QString(), "muted", true);
    splitColumn->addWidget(splitUpiLabel_);
    column->addWidget(splitBox_);

    connect(paidNowField_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(splitCashField_, &QLineEdit::textChanged, this, [this] { refresh(); });

    // The body goes into the dialog's column first and the actions after it, so Cancel and Save
    // Credit stay below the scrolling part.
    dialog_kit::addScrollingBody(this, dialogColumn, body)->setObjectName("creditBillScroll");
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = dialog_kit::textButton(this, "creditBillCancelButton", QStringLiteral("Cancel"));
    auto* saveButton = dialog_kit::filledButton(this, "creditBillSaveButton", QStringLiteral("Save Credit"));
    actions->addWidget(cancel);
    actions->addWidget(saveButton);
    dialogColumn->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });

    rebuildBorrowerList();
    refresh();
}

bool CreditBillDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Typing a new borrower and picking an existing one exclude each other:
    // a tap on either field starts typing one.
    if ((watched == nameField_ || watched == phoneField_) && event->type() == QEvent::MouseButtonPress)
        clearSelection();
    // The press is noted but not consumed, so the field still takes the focus and places its
    // cursor.
    return QDialog::eventFilter(watched, event);
}

void CreditBillDialog::clearSelection()
{
    // textEdited fires at each keystroke, so without this the list would be rebuilt for every
    // letter of a new name.
    if (!selectedBorrowerId_)
        return;
    selectedBorrowerId_.reset();
    rebuildBorrowerList();
    refresh();
}

void CreditBillDialog::rebuildBorrowerList()
{
    if (!borrowerListLayout_)
        return;
    // takeAt() hands the item over to the caller, hence the delete. The widget goes through
    // deleteLater() because select() runs from inside a tile's own callback, and that tile must
    // outlive the call. The closing stretch has no widget.
    while (QLayoutItem* item = borrowerListLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const std::vector<BillingParty> shown =
        billing_parties::filterBorrowers(borrowers_, searchField_->text().toStdString());
    if (shown.empty()) {
        borrowerListLayout_->addWidget(dialog_kit::label(borrowerList_, "creditBillNoBorrowerLabel",
                                                         QStringLiteral("No borrower found. Add a new borrower below."),
                                                         "muted"));
    }
    QList<QWidget*> tiles;
    QWidget* selectedTile = nullptr;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(borrowerList_);
            divider->setFrameShape(QFrame::HLine);
            borrowerListLayout_->addWidget(divider);
        }
        // Copied into the callback, as the shown list is gone by the time a tile is tapped. An
        // unset selectedBorrowerId_ equals no id, so no tile is marked then.
        const std::string id = shown[i].id;
        auto* tile = new billing_parties::BorrowerSearchTile(shown[i], selectedBorrowerId_ == id,
                                                             [this, id] { select(id); }, borrowerList_);
        borrowerListLayout_->addWidget(tile);
        tiles.append(tile);
        if (tile->isSelected())
            selectedTile = tile;
    }
    borrowerListLayout_->addStretch(1);
    // As tall as the rows, up to 180; the rest scrolls. Rows added to a shown
    // list are shown only later by the layout, so they are shown now to be
    // measured.
    for (int i = 0; i < borrowerListLayout_->count(); ++i)
        if (QWidget* row = borrowerListLayout_->itemAt(i)->widget())
            row->show();
    // The new rows have to be laid out before the hint is read. A hint of 120 gives a height of
    // 122; from 178 upwards it stays at 180.
    borrowerListLayout_->activate();
    borrowerScroll_->setFixedHeight(std::min(kBorrowerListMaxHeight, borrowerList_->sizeHint().height() + 2));
    borrowerKeys_->setRows(tiles, selectedTile);
}

void CreditBillDialog::select(const std::string& borrowerId)
{
    // Set before the rebuild, which marks the picked tile by this id.
    selectedBorrowerId_ = borrowerId;
    // clear() emits textChanged but not textEdited, so emptying the fields doesn't call
    // clearSelection() and undo the pick just made.
    nameField_->clear();
    phoneField_->clear();
    rebuildBorrowerList();
    refresh();
}

double CreditBillDialog::paidNow() const
{
    return amount_text::readEnteredAmount(paidNowField_->text().toStdString());
}

// Read whatever the mode: refresh() and save() can call this while the field is hidden, and it
// keeps the text last typed there.
double CreditBillDialog::splitCash() const
{
    return amount_text::readEnteredAmount(splitCashField_->text().toStdString());
}

void CreditBillDialog::refresh()
{
    if (selectedLabel_) {
        QString text;
        // The name is looked up by id in the full list on each refresh, so a dropped pick leaves
        // the text empty and the label hidden.
        for (const BillingParty& borrower : borrowers_)
            if (selectedBorrowerId_ && borrower.id == *selectedBorrowerId_)
                text = QStringLiteral("Selected: ") + qText(borrower.name);
        selectedLabel_->setText(text);
        selectedLabel_->setVisible(!text.isEmpty());
    }
    const double paid = paidNow();
    // The refused marker is not an amount to show, so the received label puts 0 in its place; the
    // calls below get the value as it was read.
    const double received = paid == amount_text::kRefusedAmount ? 0 : paid;
    receivedLabel_->setText(QStringLiteral("Received now: ") + qText(formatRupees(received)));
    dueLabel_->setText(QStringLiteral("Remaining due: ") + qText(formatRupees(creditDueAmount(total_, paid))));
    // With nothing paid both parts are hidden; 500 by UPI shows the mode row, and 500 split shows
    // the cash part as well. Hiding leaves paymentMode_ as it was, so the mode chosen comes back
    // with the next amount.
    modeRow_->setVisible(paid > 0);
    splitBox_->setVisible(paid > 0 && paymentMode_ == CreditPaymentMode::split);
    splitUpiLabel_->setText(QStringLiteral("UPI part: ") + qText(formatRupees(creditSplitUpiPart(paid, splitCash()))));
    dialog_kit::fitToScreen(*this);
}

void CreditBillDialog::save()
{
    const Checked<BillingParty> party = resolveCreditParty(nameField_->text().toStdString(),
                                                           phoneField_->text().toStdString(), selectedBorrowerId_,
                                                           borrowers_);
    // The money is checked only once the borrower is settled; with no party an empty split goes on
    // instead. creditBillSelection() joins the two results, and its message is the one shown.
    const Checked<PaymentSplit> split =
        party.value ? creditPaymentSplit(total_, paidNow(), paymentMode_, splitCash()) : Checked<PaymentSplit>{};
    const Checked<CreditBillSelection> answer = creditBillSelection(party, split);
    // Returning without accept() keeps the dialog open with its fields untouched.
    if (!answer.value) {
        showOverlayMessage(this, qText(answer.message));
        return;
    }
    // Stored before accept() ends exec(), as the caller reads selection() right after. It is set
    // nowhere else, so a cancelled dialog has none.
    selection_ = answer.value;
    accept();
}

std::optional<CreditBillSelection> showCreditBillDialog(QWidget* parent, double total,
                                                        const std::vector<BillingParty>& borrowers)
{
    CreditBillDialog dialog(total, borrowers, parent ? parent->window() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Returns a copy, since selection() refers to a member of the local dialog, which is destroyed
    // here.
    return dialog.selection();
}

} // namespace billing_home
