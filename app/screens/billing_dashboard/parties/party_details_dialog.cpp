/*
 * Shows one party's figures, ledger and, for a borrower, bill payment history in a modal dialog,
 * and returns the word of the action that closed it. The figures, entries and balances are worked
 * out once at the start, and the tiles, the printout and the shared texts draw on these same
 * values. Collect, pay, return and edit are not carried out here: their buttons close the dialog
 * and leave the work to the caller. Printing and sharing go through the hooks while the dialog
 * stays open.
 */
#include "screens/billing_dashboard/parties/party_details_dialog.h"

#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/parties/logic/bill_payment_history.h"
#include "screens/billing_dashboard/parties/logic/party_ledger_texts.h"
#include "screens/billing_dashboard/shared/logic/party_rules.h"
#include "screens/billing_dashboard/parties/party_colors.h"
#include "models/billing_formatters.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace billing_parties {

namespace kit = billing_dashboard_screen::dialog_kit;
using billing_dashboard_screen::cssColor;
using billing_formatters::formatTwoDecimals;
using kit::qText;

namespace {

using party_colors::tint;
// The header with the source colours is included above, so those are initialised before these
// copies are taken.
const QColor kOwedRed = party_colors::kOwed;
const QColor kSettledGreen = party_colors::kSettled;
const QColor kPendingOrange = party_colors::kPending;
const QColor kBalanceTeal = party_colors::kBalance;

// A card of the colour at 8 % with a border of it at 22 %, and its column.
QVBoxLayout* tintedCard(QWidget* parent, const char* name, const QColor& color, QFrame*& card)
{
    // The frame goes back through the reference and its column as the result, because callers need
    // both: the frame as parent for their labels, the column to place them in.
    card = new QFrame(parent);
    card->setObjectName(QString::fromLatin1(name));
    card->setAttribute(Qt::WA_StyledBackground);
    // The rule names the card because QLabel derives from QFrame, and an unnamed QFrame rule would
    // put a border around each text. For the owed red, the background becomes rgba(216, 69, 47,
    // 0.08).
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 10px; }"
                                       "QFrame#%1 QLabel { background: transparent; border: none; }")
                            .arg(card->objectName(), tint(color, 0.08), tint(color, 0.22)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(3);
    return column;
}

// A QLabel detects rich text by itself unless told otherwise, so a stored name containing HTML
// tags would lose them on screen without the explicit format set below.
QLabel* textLabel(QWidget* parent, const char* name, const QString& text, const QString& style)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Names, notes and invoice numbers are stored text, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

// Dark teal on the light surface; the dark one needs the lighter accent.
QColor balanceColor()
{
    return billing_dashboard_screen::pcLightMode() ? kBalanceTeal : billing_dashboard_screen::pcAccentColor();
}

QString smallMutedStyle()
{
    return QStringLiteral("color: %1; font-size: 11px;").arg(cssColor(billing_dashboard_screen::pcMutedTextColor()));
}

// A debit has opposite meanings for the two kinds of party. A debit of 500 raises what a borrower
// owes and shows red, while on a supplier's ledger it lowers what is payable and shows green. An
// entry without a debit takes the other colour: green for a borrower, orange for a supplier.
QColor ledgerColor(const LedgerEntryData& entry, bool supplier)
{
    if (!supplier)
        return entry.debit > 0 ? kOwedRed : kSettledGreen;
    return entry.debit > 0 ? kSettledGreen : kPendingOrange;
}

// One line of the flow: label pill and time, title, detail, amount and the
// balance after it.
QWidget* ledgerFlowTile(QWidget* parent, const LedgerEntryData& entry, double balance, bool supplier)
{
    // One colour serves the card, the pill and the amount, so the kind of entry can be told from
    // any of them.
    const QColor color = ledgerColor(entry, supplier);
    const QString muted = smallMutedStyle();
    QFrame* tile = nullptr;
    QVBoxLayout* column = tintedCard(parent, "ledgerFlowTile", color, tile);
    auto* top = new QHBoxLayout;
    top->addWidget(textLabel(tile, "ledgerFlowLabel", qText(ledgerFlowLabel(entry, supplier)),
                             QStringLiteral("color: white; background-color: %1; border-radius: 8px;"
                                            " padding: 1px 8px; font-size: 11px; font-weight: bold;")
                                 .arg(cssColor(color))));
    top->addStretch(1);
    top->addWidget(textLabel(tile, "ledgerFlowTime", qText(billing_formatters::formatDateTime(entry.date)), muted));
    column->addLayout(top);
    column->addWidget(textLabel(tile, "ledgerFlowTitle", qText(entry.title), QStringLiteral("font-weight: bold;")));
    // An entry without a detail gets no label at all, which keeps an empty line out of the tile.
    if (!entry.detail.empty()) {
        QLabel* detail = textLabel(tile, "ledgerFlowDetail", qText(entry.detail), muted);
        detail->setWordWrap(true);
        column->addWidget(detail);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(textLabel(tile, "ledgerFlowAmount",
                                QStringLiteral("Rs ") + qText(formatTwoDecimals(ledgerEntryAmount(entry))),
                                QStringLiteral("color: %1; font-weight: bold;").arg(cssColor(color))));
    bottom->addStretch(1);
    // The running balance can fall below zero when more was paid than was due; the tile then shows
    // 0, so -20 appears as nothing owed. The value passed in stays as it was for later lines,
    // since the balances were computed beforehand.
    bottom->addWidget(textLabel(tile, "ledgerFlowBalance",
                                (supplier ? QStringLiteral("Payable Rs ") : QStringLiteral("Balance Rs "))
                                    + qText(formatTwoDecimals(std::max(0.0, balance))),
                                QStringLiteral("color: %1; font-weight: bold;").arg(cssColor(balanceColor()))));
    column->addLayout(bottom);
    return tile;
}

QWidget* billPaymentHistoryTile(QWidget* parent, const BillPaymentHistoryRow& row)
{
    // Colour and state word both follow from this one answer, so they cannot disagree.
    const bool pending = row.isPending();
    const QColor color = pending ? kPendingOrange : kSettledGreen;
    const QString muted = smallMutedStyle();
    QFrame* tile = nullptr;
    QVBoxLayout* column = tintedCard(parent, "billPaymentHistoryTile", color, tile);
    auto* top = new QHBoxLayout;
    top->addWidget(textLabel(tile, "billPaymentHistoryBill", QStringLiteral("Bill #%1").arg(row.bill.billNumber),
                             QStringLiteral("font-weight: bold;")),
                   1);
    top->addWidget(textLabel(tile, "billPaymentHistoryState",
                             pending ? QStringLiteral("Pending") : QStringLiteral("Cleared"),
                             QStringLiteral("color: %1; font-size: 11px; font-weight: bold;").arg(cssColor(color))));
    column->addLayout(top);
    QLabel* figures = textLabel(tile, "billPaymentHistoryFigures", qText(billPaymentHistoryFigures(row)), muted);
    figures->setWordWrap(true);
    column->addWidget(figures);
    // A bill that no collection was allocated to shows its figures alone.
    if (!row.allocations.empty()) {
        QLabel* allocations =
            textLabel(tile, "billPaymentHistoryAllocations", qText(billPaymentHistoryAllocations(row)), muted);
        allocations->setWordWrap(true);
        column->addWidget(allocations);
    }
    return tile;
}

void printLedger(QDialog& dialog, const PartyLedgerRecords& records, const std::vector<LedgerEntryData>& entries,
                 const PartyDetailsHooks& hooks)
{
    const bool supplier = records.isSupplier();
    // Checked before the document is built, so an empty ledger never reaches the printer hook,
    // whether or not one is set.
    if (entries.empty()) {
        showSnackBar(&dialog, QStringLiteral("No ledger entries to print."));
        return;
    }
    printer_detail::BillingLedgerDocument ledger;
    ledger.name = records.party.name;
    ledger.closingText = partyLedgerClosingText(entries, supplier);
    ledger.periodLabel = "All saved entries";
    ledger.rows = partyLedgerPrintRows(entries, supplier);
    ledger.title = partyLedgerTitle(supplier);
    // Calling an empty std::function would throw, so a missing hook is reported with the same
    // message as a failed print.
    if (!hooks.printLedger) {
        showSnackBar(&dialog, QStringLiteral("Ledger print failed."));
        return;
    }
    // The job may finish after the user has closed the dialog. With the dialog as context, the
    // continuation runs in its thread and is dropped once it is destroyed; the visibility check
    // covers a dialog that still exists but has already been closed.
    QPointer<QDialog> shown(&dialog);
    hooks.printLedger(&dialog, ledger).then(&dialog, [shown](bool sent) {
        if (!shown || !shown->isVisible())
            return;
        showSnackBar(shown, sent ? QStringLiteral("Ledger sent to printer.") : QStringLiteral("Ledger print failed."));
    });
}

} // namespace

std::optional<std::string> showPartyDetailsDialog(QWidget* parent, const PartyLedgerRecords& records,
                                                  const PartyDetailsHooks& hooks)
{
    const BillingParty& party = records.party;
    const bool supplier = records.isSupplier();
    // The dialog works on the state at opening. Nothing in it recalculates these values, so a
    // change made to the party meanwhile shows when the dialog is opened again with new records.
    const PartyLedgerFigures figures = partyLedgerFigures(records);
    const std::vector<LedgerEntryData> entries = partyLedgerEntries(records);
    // Runs parallel to entries: balances[i] is the balance after entries[i], and the tiles below
    // index both with the same i. Sorting or filtering one without the other would put wrong
    // balances on the lines.
    const std::vector<double> balances = runningLedgerBalances(entries, supplier);

    // Uses the top-level window so that the dialog is modal to and centred on it, not on the inner
    // widget; without a parent it stands alone.
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* outer = kit::prepareDialog(dialog, "partyDetailsDialog", qText(party.name), 560);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setObjectName("partyDetailsScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tall on a large screen, as its content asks; a netbook's leaves the
    // ledger less, the actions below it in sight.
    scroll->setMinimumHeight(300);
    auto* body = new QWidget(scroll);
    body->setObjectName("partyDetailsBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(8);
    scroll->setWidget(body);
    // The scroll area takes the spare height, and the action rows are added to the outer layout
    // after it, so a long ledger scrolls while the buttons stay in view.
    outer->addWidget(scroll, 1);

    const QString bold = QStringLiteral("font-weight: bold;");
    const QString muted = QStringLiteral("color: %1;").arg(cssColor(billing_dashboard_screen::pcMutedTextColor()));
    column->addWidget(textLabel(body, "partyDetailsKind", qText(partyKindWord(party.type)), bold));
    if (!party.phone.empty())
        column->addWidget(textLabel(body, "partyDetailsPhone", qText(party.phone), muted));
    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    // Shared by both kinds of party, which differ in the empty text. The loop tests the index
    // before lowering it: three entries are visited as 2, 1, 0, and with none the body never runs,
    // where an unsigned index counting down past zero would wrap round.
    const auto addLedgerFlow = [&](const QString& emptyText) {
        column->addWidget(textLabel(body, "partyDetailsLedgerTitle", QStringLiteral("Ledger Flow"), bold));
        if (entries.empty())
            column->addWidget(textLabel(body, "partyDetailsLedgerEmpty", emptyText, muted));
        // Newest first, each with the balance after its own line.
        for (std::size_t i = entries.size(); i-- > 0;)
            column->addWidget(ledgerFlowTile(body, entries[i], balances[i], supplier));
    };
    if (supplier) {
        column->addWidget(textLabel(body, "partyDetailsTotal",
                                    QStringLiteral("Total purchases: Rs ") + qText(formatTwoDecimals(figures.totalPurchases)),
                                    bold));
        // Settled is black at 54 %; on the dark surface that would vanish, so
        // the dark appearance uses its muted text instead.
        const QString settledColor = billing_dashboard_screen::pcLightMode()
                                         ? QStringLiteral("rgba(0, 0, 0, 0.54)")
                                         : cssColor(billing_dashboard_screen::pcMutedTextColor());
        // Red is kept for an amount still to be paid; a payable of exactly 0, or below it, counts
        // as settled.
        const QString figureColor = figures.payable > 0 ? cssColor(kOwedRed) : settledColor;
        column->addWidget(textLabel(body, "partyDetailsFigures",
                                    QStringLiteral("Paid Rs %1 | Returned Rs %2 | Payable Rs %3")
                                        .arg(qText(formatTwoDecimals(figures.paid)),
                                             qText(formatTwoDecimals(figures.returned)),
                                             qText(formatTwoDecimals(figures.payable))),
                                    QStringLiteral("font-weight: bold; color: %1;").arg(figureColor)));
        addLedgerFlow(QStringLiteral("No purchase or payment entries for this supplier."));
    } else {
        column->addWidget(textLabel(body, "partyDetailsTotal",
                                    QStringLiteral("Outstanding credit: Rs ") + qText(formatTwoDecimals(figures.outstanding)),
                                    bold));
        column->addWidget(textLabel(body, "partyDetailsFigures",
                                    QStringLiteral("Total bills Rs %1 | Collected Rs %2")
                                        .arg(qText(formatTwoDecimals(figures.totalBills)),
                                             qText(formatTwoDecimals(figures.collected))),
                                    muted));
        addLedgerFlow(QStringLiteral("No credit or collection entries for this borrower."));
        column->addWidget(textLabel(body, "partyDetailsHistoryTitle", QStringLiteral("Bill Payment History"), bold));
        // The adjustments per bill come from the figures worked out at the start, so the history
        // builds on the same basis as the totals above it.
        const std::vector<BillPaymentHistoryRow> rows =
            buildBillPaymentHistoryRows(records.creditBills, records.collections, figures.dueAdjustedByBill);
        if (rows.empty())
            column->addWidget(textLabel(body, "partyDetailsHistoryEmpty",
                                        QStringLiteral("No credit bills to track payment history."), muted));
        for (const BillPaymentHistoryRow& row : rows)
            column->addWidget(billPaymentHistoryTile(body, row));
    }
    column->addStretch(1);

    // Stays empty until a closing button writes to it. The click handlers hold it by reference,
    // which works because exec below does not return before the dialog is done.
    std::optional<std::string> answer;
    // The party's actions on one row, closing the dialog on the next, so
    // every label fits a narrow dialog.
    auto* partyActions = new QHBoxLayout;
    partyActions->setSpacing(6);
    // Names the row that closeWith adds its button to. The helper captures this variable by
    // reference, so pointing it at the other row further down redirects later buttons without a
    // second helper.
    QHBoxLayout* actions = partyActions;
    auto* closing = new QHBoxLayout;
    closing->setSpacing(6);
    closing->addStretch(1);
    // The word is stored before accept, so it is in place when exec returns. It is kept as a bare
    // pointer, which holds for the string literals passed here but would not for a temporary
    // string.
    const auto closeWith = [&](QPushButton* button, const char* word) {
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &answer, word] {
            answer = word;
            dialog.accept();
        });
        actions->addWidget(button);
    };
    if (supplier) {
        QPushButton* pay = kit::filledButton(&dialog, "partyDetailsPayButton", QStringLiteral("Pay"));
        // With nothing payable the button stays visible but disabled, so the row looks the same
        // for each supplier.
        pay->setEnabled(figures.payable > 0);
        closeWith(pay, "pay_supplier");
        QPushButton* giveBack = kit::outlinedButton(&dialog, "partyDetailsReturnButton", QStringLiteral("Return"));
        // A return needs an earlier purchase to refer to, so it is offered once the records hold
        // at least one.
        giveBack->setEnabled(!records.purchases.empty());
        closeWith(giveBack, "purchase_return");
    } else {
        closeWith(kit::filledButton(&dialog, "partyDetailsCollectButton", QStringLiteral("Collect")), "collect");
    }
    QPushButton* print = kit::outlinedButton(&dialog, "partyDetailsPrintButton",
                                             supplier ? QStringLiteral("Statement") : QStringLiteral("Ledger"));
    // Connected directly, not through closeWith, so the dialog stays open to show the result of
    // the print. The captured references stay valid because the handler can only run while exec is
    // holding this function.
    QObject::connect(print, &QPushButton::clicked, &dialog,
                     [&] { printLedger(dialog, records, entries, hooks); });
    actions->addWidget(print);
    QPushButton* share = kit::outlinedButton(&dialog, "partyDetailsShareButton", QStringLiteral("Share"));
    QObject::connect(share, &QPushButton::clicked, &dialog, [&] {
        // Without a share hook the click does nothing.
        if (hooks.shareText)
            hooks.shareText(&dialog, qText(buildPartyLedgerShareText(entries, supplier, party, figures.balance)),
                            qText(partyLedgerShareSubject(supplier, party)));
    });
    actions->addWidget(share);
    // The reminder asks for an open balance, so its button is created only when there is one; at 0
    // or below, the row is simply shorter. The test applies to suppliers as well as borrowers.
    if (figures.balance > 0) {
        QPushButton* remind = kit::outlinedButton(&dialog, "partyDetailsReminderButton", QStringLiteral("Reminder"));
        QObject::connect(remind, &QPushButton::clicked, &dialog, [&] {
            if (hooks.shareText)
                hooks.shareText(&dialog, qText(buildPaymentReminderShareText(supplier, party, figures.balance)),
                                qText(paymentReminderSubject(supplier)));
        });
        actions->addWidget(remind);
    }
    // The stretch comes after the party's buttons and packs them to the left, while the closing
    // row began with its stretch and so sits at the right. It must be added before the switch to
    // the closing row below.
    actions->addStretch(1);
    actions = closing;
    closeWith(kit::textButton(&dialog, "partyDetailsCloseButton", QStringLiteral("Close")), "close");
    closeWith(kit::outlinedButton(&dialog, "partyDetailsEditButton", QStringLiteral("Edit")), "edit");
    // Runs after the last button is added, so none is missed. The stretches are layout items
    // without a widget, which is why widget() is tested for null. Fixing the minimum at the size
    // hint stops a narrow dialog from squeezing a button below its text.
    for (QHBoxLayout* row : {partyActions, closing}) {
        // Every action keeps its whole label.
        for (int i = 0; i < row->count(); ++i)
            if (QWidget* button = row->itemAt(i)->widget())
                button->setMinimumWidth(button->sizeHint().width());
    }
    outer->addLayout(partyActions);
    outer->addLayout(closing);

    // Escape or the window's own close control rejects the dialog and gives no answer, whereas the
    // Close button accepts it and returns "close"; a caller that treats them alike has to handle
    // both.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

} // namespace billing_parties
