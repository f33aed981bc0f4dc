/*
 * Runs the return dialog modally around one selection object, which holds the chosen quantities;
 * the rows, the summary labels and the discount line only display it. A click in a row calls back
 * with the quantity it wants, the selection takes it, and refresh then writes the selection's
 * figures into the widgets. Submit asks the selection for a draft: without one its message is
 * shown, with one the draft goes through kit::acceptWhenSaved, which decides when the dialog
 * closes. The handlers capture locals by reference, which holds because exec() keeps the function
 * running for as long as the dialog is open.
 */
#include "screens/billing_dashboard/returns/sales_return_dialog.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/returns/note_field.h"
#include "screens/billing_dashboard/returns/sales_return_item_picker.h"
#include "models/billing_formatters.h"
#include "models/stock_quantity.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace billing_returns {

namespace kit = billing_dashboard_screen::dialog_kit;
using kit::qText;
using namespace billing_dashboard_screen;

namespace {

QString orDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

// Fixed red on the light theme, the theme's own danger text colour on the dark one. It is read
// once while the dialog is built, so the value label keeps that colour until the dialog closes.
QColor refundColor()
{
    return pcLightMode() ? QColor(0xD8, 0x45, 0x2F) : pcDarkPanelDangerTextColor();
}

} // namespace

std::optional<SalesReturnDraft> showSalesReturnDialog(QWidget* parent, const BillingBill& bill,
                                                      const std::vector<BillingBillItem>& returnableLines,
                                                      const SalesReturnList& earlierReturns,
                                                      const SalesReturnDialogTexts& texts,
                                                      const kit::SaveRecord<SalesReturnDraft>& saveRecord)
{
    // Index i means the same bill line in returnableLines, in this selection and in pickers. Rows
    // must therefore be created in the order of returnableLines and none may be skipped.
    SalesReturnSelection selection(bill, returnableLines, earlierReturns);
    const QString title =
        orDefault(texts.title, QStringLiteral("Return Bill #") + QString::number(bill.billNumber));
    const QString valueLabel = orDefault(texts.valueLabel, QStringLiteral("Refund amount"));
    const QString actionLabel = orDefault(texts.actionLabel, QStringLiteral("Continue"));

    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column = kit::prepareDialog(dialog, "salesReturnDialog", title, 520);

    const DashboardColors colors = dashboardColors();
    auto* band = new QFrame(&dialog);
    band->setObjectName("salesReturnSummary");
    band->setStyleSheet(QStringLiteral("QFrame#salesReturnSummary { background-color: %1; border-radius: 10px; }")
                            .arg(cssColor(colors.surfaceAlt)));
    auto* bandLayout = new QVBoxLayout(band);
    auto* available = kit::label(band, "salesReturnAvailableLabel", QString(), "", true);
    auto* value = kit::label(band, "salesReturnValueLabel", QString(), "", true);
    value->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(refundColor())));
    bandLayout->addWidget(available);
    bandLayout->addWidget(value);
    column->addWidget(band);

    auto* scroll = new QScrollArea(&dialog);
    scroll->setObjectName("salesReturnLinesScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(200);
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    std::vector<SalesReturnItemPicker*> pickers;
    // Stays null for a bill without a discount, which is why refresh tests it. Because refresh
    // captures the pointer by reference, it sees the label that is assigned further down.
    QLabel* discount = nullptr;
    // Rewrites every row, not just the one clicked, from what the selection holds after the
    // change. A row thus shows the quantity that was kept, even if its button asked for another.
    const auto refresh = [&] {
        for (std::size_t i = 0; i < pickers.size(); ++i)
            pickers[i]->setState(selection.returnedQuantity(i), selection.maxReturn(i), selection.selectedFor(i));
        available->setText(QStringLiteral("Available return qty ")
                           + qText(stock_quantity::formatStockQty(selection.availableQuantity())));
        value->setText(valueLabel + QStringLiteral(" Rs ")
                       + qText(billing_formatters::formatTwoDecimals(selection.total())));
        if (discount)
            discount->setText(QStringLiteral("Discount reversed on selected items: Rs ")
                              + qText(billing_formatters::formatTwoDecimals(selection.discountAmount())));
    };
    for (std::size_t i = 0; i < returnableLines.size(); ++i) {
        // The row index is captured by value because the loop variable is gone by the time a
        // button is clicked; the selection and refresh outlive the loop and can be captured by
        // reference.
        auto* picker = new SalesReturnItemPicker(
            returnableLines[i],
            [&, i](double quantity) {
                selection.setQty(i, quantity);
                refresh();
            },
            content);
        pickers.push_back(picker);
        contentLayout->addWidget(picker);
    }
    // Sits in the scrolled content below the last row, so it moves with the lines, unlike the
    // totals in the band above.
    if (bill.discountAmount > 0) {
        discount = kit::label(content, "salesReturnDiscountLabel", QString(), "caption");
        contentLayout->addWidget(discount);
    }
    column->addWidget(kit::label(&dialog, "salesReturnNoteLabel", QStringLiteral("Return note"), "caption"));
    QPlainTextEdit* note = makeNoteField(&dialog, "salesReturnNoteField");
    column->addWidget(note);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = kit::textButton(&dialog, "salesReturnCancelButton", QStringLiteral("Cancel"));
    auto* submit = kit::filledButton(&dialog, "salesReturnSubmitButton", actionLabel);
    submit->setIcon(dashboardIconSet(DashboardIcon::History, Qt::white, 18));
    actions->addWidget(cancel);
    actions->addWidget(submit);
    column->addLayout(actions);
    // The labels and rows were created with empty texts; this first call fills them and sets the
    // buttons of each row before anything is shown.
    refresh();
    // Set once and not touched by refresh: the button depends on whether anything can be returned,
    // not on whether something is chosen yet. A click with nothing chosen therefore reaches the
    // handler below and is answered there.
    submit->setEnabled(selection.availableQuantity() > 0);

    std::optional<SalesReturnDraft> answer;
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(submit, &QPushButton::clicked, &dialog, [&] {
        // A submission without a draft leaves the selection and the note as they are, so the user
        // can correct the choice and submit again.
        SalesReturnSelection::Submission submission = selection.submit(note->toPlainText().toStdString());
        if (!submission.draft) {
            showOverlayMessage(&dialog, qText(submission.message));
            return;
        }
        // Stored before the save is tried, because accepting the dialog ends exec() and the
        // function then returns this variable.
        answer = std::move(submission.draft);
        kit::acceptWhenSaved(dialog, *answer, saveRecord);
    });
    // The result code decides, not whether answer is filled: after a refused save answer still
    // holds the draft, and a Cancel that follows must give none.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

} // namespace billing_returns
