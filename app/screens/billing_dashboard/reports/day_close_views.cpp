/*
 * Draws one business date's cash drawer for the reports page and runs the dialog that records its
 * close. The board is built once from a summary and an optional stored close, and its button does
 * nothing itself except call back to the caller. The dialog works from the same kind of summary:
 * it puts the typed opening cash into a copy, and takes both the figures on screen and the saved
 * record from such a copy, so the two share one calculation. Nothing is returned unless the dialog
 * was accepted.
 */
#include "screens/billing_dashboard/reports/day_close_views.h"

#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "screens/billing_dashboard/reports/report_dialogs.h"
#include "screens/billing_dashboard/reports/report_widgets.h"
#include "services/billing_store/billing_store_service.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace billing_dashboard_screen;

namespace billing_reports {

namespace kit = billing_dashboard_screen::dialog_kit;

namespace {

// Shared by the board's tiles; the dialog formats its own figures through rupeesTwo instead.
QString money(double amount)
{
    return qs(moneyLabel(amount));
}

} // namespace

QWidget* dayCloseBoard(QWidget* parent, const BillingDayCloseSummary& summary,
                       const BillingRecordPtr<BillingDayClose>& storedClose, const QString& rangeLabel,
                       bool singleDate, std::function<void()> onClose)
{
    // Stays an invalid colour while the day is open, so only a closed day passes a border colour
    // of its own: amber with a difference, pale green without.
    QColor border;
    // The difference is rounded before the comparison, so a residue such as 0.001 from floating
    // point sums does not turn a matched day amber.
    if (storedClose)
        border = money_rounding::roundMoney(storedClose->difference) != 0 ? kReportAmber : QColor(0xCF, 0xE7, 0xDB);
    QVBoxLayout* column = nullptr;
    QFrame* board = boardFrame(parent, "dayCloseBoard", &column, border);

    auto* head = new QHBoxLayout;
    head->addWidget(iconLabel(board, storedClose ? DashboardIcon::CheckCircle : DashboardIcon::History,
                              storedClose ? kReportGreen : kReportOrange, 22));
    head->addWidget(textLabel(board,
                              storedClose ? QStringLiteral("Closed ")
                                                + qs(billing_formatters::formatDateTime(storedClose->closedAt))
                                          : QStringLiteral("Day not closed"),
                              "dayCloseStatus", 13, true),
                    1);
    auto* button = new QPushButton(storedClose ? QStringLiteral("Update") : QStringLiteral("Close"), board);
    button->setObjectName(QStringLiteral("dayCloseButton"));
    button->setIcon(dashboardIconSet(storedClose ? DashboardIcon::Tune : DashboardIcon::Admin, Qt::white, 16));
    // Grey marks a range of several days, but the button stays enabled and a click still runs
    // onClose, so the callback has to handle that case itself.
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background-color: %1; border: none;"
                                         " border-radius: 8px; padding: 6px 14px; font-weight: bold; }")
                              .arg(singleDate ? QStringLiteral("#1B5E20") : QStringLiteral("#8A8F98")));
    // The callback is copied into the connection because the parameter is gone by the time of a
    // click. It is called without a check, so it must not be empty.
    QObject::connect(button, &QPushButton::clicked, board, [onClose] { onClose(); });
    head->addWidget(button);
    column->addLayout(head);

    // For a closed day the opening cash comes from the record, while cash in and cash out still
    // come from the summary. The tiles therefore add up to the stored difference only while the
    // summary matches the day as it was closed.
    std::vector<MetricData> metrics = {
        {QStringLiteral("Opening Cash"), money(storedClose ? storedClose->openingCash : summary.openingCash), rangeLabel,
         DashboardIcon::PointOfSale, kReportDarkGreen},
        {QStringLiteral("Cash In"), money(summary.cashIn()),
         QStringLiteral("Sales ") + money(summary.cashSales) + QStringLiteral(" / Collections ")
             + money(summary.cashCollections),
         DashboardIcon::Receipt, kReportGreen},
        {QStringLiteral("Cash Out"), money(summary.cashOut()),
         QStringLiteral("Purchases ") + money(summary.cashPurchasePayments) + QStringLiteral(" / Suppliers ")
             + money(summary.cashSupplierPayments) + QStringLiteral(" / Expenses ") + money(summary.cashExpenses),
         DashboardIcon::Inventory, kReportOrange},
    };
    // Either branch adds exactly one tile, which keeps the row at the four that the grid lays side
    // by side.
    if (storedClose) {
        // The sign picks the words: 50 reads as excess cash, -50 as short cash, and 0.004 rounds
        // to 0 and reads as matched. Both excess and short are red.
        const double difference = money_rounding::roundMoney(storedClose->difference);
        metrics.push_back({QStringLiteral("Difference"), money(difference),
                           difference > 0   ? QStringLiteral("excess cash")
                           : difference < 0 ? QStringLiteral("short cash")
                                            : QStringLiteral("cash matched"),
                           DashboardIcon::Verified, difference != 0 ? kReportRed : kReportBlue});
    } else {
        // An open day has no counted cash to compare, so the amount the drawer should hold takes
        // the place of the difference.
        metrics.push_back({QStringLiteral("Expected Cash"), money(summary.expectedClosingCash()),
                           QStringLiteral("not closed yet"), DashboardIcon::Reports, kReportBlue});
    }
    std::vector<QWidget*> tiles;
    for (const MetricData& metric : metrics)
        tiles.push_back(metricTile(board, metric, MetricStyle::outlined));
    column->addWidget(new TileGrid(tiles, TileGrid::fourAcross, 118, board));

    QStringList chips = {
        QString::number(summary.paidBillCount) + QStringLiteral(" paid bills"),
        QString::number(summary.creditBillCount) + QStringLiteral(" credit bills"),
        QString::number(summary.purchaseCount) + QStringLiteral(" purchases"),
        QString::number(summary.collectionCount) + QStringLiteral(" collections"),
        QString::number(summary.expenseCount) + QStringLiteral(" expenses"),
        QString::number(summary.supplierPaymentCount) + QStringLiteral(" supplier pays"),
        QStringLiteral("UPI net ") + qs(wholeRupees(summary.netUpiMovement())),
    };
    // Credit sales are left out of the strip when there are none, unlike the counts, which show
    // even at 0.
    if (summary.creditSales > 0)
        chips << QStringLiteral("Credit ") + qs(wholeRupees(summary.creditSales));
    column->addWidget(chipRow(board, chips, "dayCloseDetailStrip"));
    // Trimming only decides whether there is a note to show; a note of blanks adds no label, and a
    // real one appears with its own spacing.
    if (storedClose && !text_utils::trim(storedClose->note).empty()) {
        QLabel* note = mutedLabel(board, qs(storedClose->note), "dayCloseNote", true);
        // QLabel detects rich text by default, so without this a note containing something like
        // <b> would be rendered as markup instead of shown as typed.
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        column->addWidget(note);
    }
    return board;
}

namespace {

// Adds a caption row to the column and returns its amount label, still empty, for the dialog to
// fill on each recalculation. The row is a child of the dialog, so the returned pointer is valid
// only as long as the dialog is.
QLabel* figureRow(QDialog& dialog, QVBoxLayout* column, const char* objectName, const QString& label,
                  const QString& caption, bool highlight)
{
    auto* row = new QWidget(&dialog);
    row->setObjectName(QString::fromLatin1(objectName));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(kit::label(row, "dayCloseFigureLabel", label, "", true));
    texts->addWidget(kit::label(row, "dayCloseFigureCaption", caption, "caption"));
    layout->addLayout(texts, 1);
    QLabel* amount = kit::label(row, "dayCloseFigureAmount", QString(), "", true);
    if (highlight)
        amount->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(pcAccentColor())));
    layout->addWidget(amount);
    column->addWidget(row);
    return amount;
}

QString rupeesTwo(double amount)
{
    return QStringLiteral("Rs ") + qs(billing_formatters::formatTwoDecimals(amount));
}

} // namespace

std::optional<BillingDayClose>
showDayCloseDialog(QWidget* parent, const BillingDayCloseSummary& summary, const BillingDayClose* existing,
                   const std::function<QFuture<void>(const BillingDayClose&)>& saveRecord)
{
    // The dialog lives on the stack and runs through exec below, so the lambdas may hold the
    // locals by reference: none of them can run after this function returns.
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column = kit::prepareDialog(
        dialog, "dayCloseDialog",
        QStringLiteral("Close ") + qs(billing_formatters::formatDateOnly(summary.businessDate)), 440);
    QLineEdit* opening = kit::field(&dialog, column, "openingCashField", QStringLiteral("Opening cash"),
                                    QStringLiteral("Rs "));
    // This only advises input methods such as on-screen keyboards and validates nothing; whatever
    // is typed still goes through readCashAmount.
    opening->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    opening->setText(qs(billing_formatters::formatMoneyInput(existing ? existing->openingCash : summary.openingCash)));
    QLabel* cashIn = figureRow(dialog, column, "cashInRow", QStringLiteral("Cash in"),
                               QStringLiteral("Sales + collections"), false);
    QLabel* cashOut = figureRow(dialog, column, "cashOutRow", QStringLiteral("Cash out"),
                                QStringLiteral("Purchases + supplier payments + expenses"), false);
    QLabel* expected = figureRow(dialog, column, "expectedClosingCashRow", QStringLiteral("Expected closing cash"),
                                 QStringLiteral("Opening + cash in - cash out"), true);
    QLineEdit* counted = kit::field(&dialog, column, "countedCashField", QStringLiteral("Counted cash"),
                                    QStringLiteral("Rs "));
    counted->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A new close starts with the counted cash equal to the expected cash. It is filled once and
    // does not follow the opening cash: with opening 500, cash in 2000 and cash out 300 it starts
    // at 2200, and changing the opening to 600 raises the expected cash to 2300 and leaves a
    // difference of -100.
    counted->setText(
        qs(billing_formatters::formatMoneyInput(existing ? existing->countedCash : summary.expectedClosingCash())));
    auto* difference = new QLabel(&dialog);
    difference->setObjectName("dayCloseDifferenceLabel");
    column->addWidget(difference);
    QPlainTextEdit* note = noteField(dialog, column, "dayCloseNoteField", existing ? qs(existing->note) : QString());
    QPushButton* save = kit::addCancelAndSave(dialog, column, "dayCloseCancelButton", "dayCloseSaveButton",
                                              existing ? QStringLiteral("Update") : QStringLiteral("Close Day"));

    // Reads the opening box anew on each call and leaves the caller's summary unchanged, so
    // repeated edits never build on one another.
    const auto current = [&] { return summary.copyWithOpeningCash(readCashAmount(opening->text().toStdString())); };
    // Recalculates the whole dialog from the two boxes. Only the expected cash and the difference
    // can change while typing, since cash in and cash out do not depend on either box.
    const auto update = [&] {
        const BillingDayCloseSummary day = current();
        cashIn->setText(rupeesTwo(money_rounding::roundMoney(day.cashSales + day.cashCollections)));
        cashOut->setText(rupeesTwo(
            money_rounding::roundMoney(day.cashPurchasePayments + day.cashSupplierPayments + day.cashExpenses)));
        expected->setText(rupeesTwo(day.expectedClosingCash()));
        // The counted cash is stored to two decimals: the box compares that
        // amount, so it never reads an excess the saved close does not hold.
        const double countedCash = money_rounding::roundMoney(readCashAmount(counted->text().toStdString()));
        showReconciliation(difference, countedCash - day.expectedClosingCash());
    };
    // The boxes were filled before the signals were connected, so this first call is what puts
    // text into the empty amount labels.
    update();
    QObject::connect(opening, &QLineEdit::textChanged, &dialog, update);
    QObject::connect(counted, &QLineEdit::textChanged, &dialog, update);

    std::optional<BillingDayClose> answer;
    // Each press reads the fields again, so a second try after a refused save carries any
    // corrections made since. An update keeps the id of the existing close, while a new close gets
    // a fresh one.
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        answer = current().toRecord({.closedAt = BillingDateTime::now(),
                                     .countedCash = readCashAmount(counted->text().toStdString()),
                                     .id = existing ? existing->id : BillingStoreService::newId(),
                                     .note = note->toPlainText().toStdString()});
        // The record goes into answer before saving starts, because the dialog may be accepted
        // only later, when the save has finished.
        kit::acceptWhenSaved(dialog, *answer, saveRecord);
    });
    // The dialog's result decides, not whether answer is filled: after a refused save followed by
    // Cancel, answer still holds the record that was not saved.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

} // namespace billing_reports
