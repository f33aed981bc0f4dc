/*
 * Lists the supplier returns of a date range as tiles and shows the details of a tapped one in a
 * modal dialog. The screen passes each record to a tile, and the tile's tap handler passes the
 * same record on to the dialog. Most of the wording comes from the text functions in
 * audit_log_texts.h, so the widgets here mainly decide order, layout and which optional lines
 * appear.
 */
#include "screens/billing_dashboard/logs/purchase_return_log_screen.h"

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/logs/log_entry_parts.h"
#include "screens/billing_dashboard/logs/logic/audit_log_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace billing_logs {

using namespace billing_dashboard_screen;
using namespace log_entry_parts;

namespace {

// The same value as the purchase return card's accent on the logs page; change both together to
// keep them matching.
const QColor kReturnAccent(0xFFC45A1D);

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(pcSectionBorderColor())));
    return line;
}

// A label on the left and an amount on the right.
QWidget* amountRow(const PurchaseReturnDetails::Row& row, const char* objectName, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(objectName));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the label the spare width, which lines the amounts up on the right.
    layout->addWidget(textLabel(row.left, "purchaseReturnRowLabel", widget), 1);
    auto* value = textLabel(row.right, "purchaseReturnRowValue", widget);
    // Keeps the amount on one line, so in a narrow dialog the label gives way instead.
    value->setWordWrap(false);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value);
    return widget;
}

} // namespace

// The heading carries the number of returns, "Purchase Return Log (3)" for three. The summary is
// split: its first line goes to the base class and its second becomes the first entry of the list.
PurchaseReturnLogScreen::PurchaseReturnLogScreen(const RecordPtrs<BillingPurchaseReturn>& returns,
                                                 const QString& rangeText, QWidget* parent)
    : CatalogueLogScreen(QStringLiteral("Purchase Return Log (%1)").arg(returns.size()), rangeText,
                         qs(purchaseReturnSummary(returns).first), parent)
{
    setObjectName("purchaseReturnLogScreen");
    // Added before the empty check, so the totals line also appears when there are no returns.
    addEntry(mutedLabel(purchaseReturnSummary(returns).second, "purchaseReturnTotals", panel()));
    if (returns.empty()) {
        auto* empty = new InlineEmptyState(
            DashboardIcon::Receipt, QStringLiteral("No purchase return logs"),
            QStringLiteral("Supplier stock returns for the selected date range will appear here."));
        empty->setObjectName("purchaseReturnLogEmpty");
        addEntry(empty);
        return;
    }
    for (const BillingRecordPtr<BillingPurchaseReturn>& purchaseReturn : returns) {
        // The handler copies the record pointer. The loop variable refers to an element of the
        // caller's list, which may be gone by the time of a tap. The dialog can live on the stack
        // because exec() returns only after it is closed.
        addEntry(new PurchaseReturnLogTile(*purchaseReturn, [this, purchaseReturn] {
            PurchaseReturnDetailsDialog dialog(*purchaseReturn, this);
            dialog.exec();
        }));
    }
}

// Builds one tile: icon, title and amount in the first row, then the detail line, and the preview
// and note when there is something to show. The tap handler goes to the base class.
PurchaseReturnLogTile::PurchaseReturnLogTile(const BillingPurchaseReturn& purchaseReturn, std::function<void()> onTap,
                                             QWidget* parent)
    : LogEntryBox("purchaseReturnLogTile", std::move(onTap), parent)
{
    // The local variable hides the base's column() function, so the call has to be written with
    // this->.
    QVBoxLayout* column = this->column();

    auto* first = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(dashboardIconPixmap(DashboardIcon::Receipt, kReturnAccent, 20));
    first->addWidget(icon);
    // The stretch pushes the amount to the right edge.
    first->addWidget(boldLabel(purchaseReturnTitle(purchaseReturn), "purchaseReturnTitle", this), 1);
    first->addWidget(amountLabel(purchaseReturnAmount(purchaseReturn), "purchaseReturnAmount", this, kReturnAccent));
    column->addLayout(first);
    column->addWidget(mutedLabel(purchaseReturnDetail(purchaseReturn), "purchaseReturnDetail", this));
    // Without items the preview would be an empty label that still takes up a row.
    if (!purchaseReturn.items.empty())
        column->addWidget(textLabel(purchaseReturnPreview(purchaseReturn), "purchaseReturnPreview", this, 2));
    // noteLine() trims the note, so one made only of spaces gives an empty string and adds no
    // label.
    const std::string note = noteLine(purchaseReturn.note);
    if (!note.empty())
        column->addWidget(mutedLabel(note, "purchaseReturnNote", this, 2));
}

// Lays out a return from top to bottom: id, general lines, returned items, amounts, total,
// settlements and note. These scroll, while the heading and the Close button stay in place.
PurchaseReturnDetailsDialog::PurchaseReturnDetailsDialog(const BillingPurchaseReturn& purchaseReturn,
                                                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName("purchaseReturnDetailsDialog");
    setWindowTitle(QStringLiteral("Purchase Return"));
    setModal(true);
    const PurchaseReturnDetails details = purchaseReturnDetails(purchaseReturn);
    const DashboardColors c = dashboardColors();

    // Created without a parent; the scroll area takes ownership of it in setWidget().
    auto* content = new QWidget;
    content->setObjectName("purchaseReturnDetailsContent");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(boldLabel(details.returnId, "purchaseReturnId", content, 0));
    // Goes through pointers so that the strings are not copied into the list. They point into
    // details, which lives until the constructor ends.
    for (const std::string* line :
         {&details.date, &details.supplier, &details.originalInvoice, &details.mode, &details.stock})
        column->addWidget(textLabel(*line, "purchaseReturnDetailLine", content));
    column->addWidget(divider(content));
    for (const PurchaseReturnDetails::Row& row : details.lines)
        column->addWidget(amountRow(row, "purchaseReturnItemRow", content));
    column->addWidget(divider(content));
    for (const PurchaseReturnDetails::Row& row : details.amounts)
        column->addWidget(amountRow(row, "purchaseReturnAmountRow", content));
    QLabel* total = boldLabel(details.returnTotal, "purchaseReturnTotal", content, 0);
    total->setAlignment(Qt::AlignRight);
    // font() gives a read-only reference, so the size is changed on a copy and set back. At 10
    // points the total becomes 13.
    QFont large = total->font();
    large.setPointSizeF(large.pointSizeF() * 1.3);
    total->setFont(large);
    column->addWidget(total);
    // Adds nothing when no settlement applies.
    for (const std::string& settlement : details.settlements)
        column->addWidget(textLabel(settlement, "purchaseReturnSettlement", content));
    if (!details.note.empty())
        column->addWidget(textLabel(details.note, "purchaseReturnDetailsNote", content));
    // The content is stretched to the height of the scroll area, and this keeps the lines of a
    // short return together at the top.
    column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("purchaseReturnDetailsScroll");
    // Lets the content follow the width of the dialog, so long lines can wrap to it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName("purchaseReturnCloseButton");
    close->setStyleSheet(textButtonStyle(c.accentStrong));
    // accept() ends the exec() loop in the tap handler. The result is not read there, so closing
    // with Escape has the same effect.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 14);
    auto* title = boldLabel("Purchase Return", "purchaseReturnDialogTitle", this, 0);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    layout->addWidget(title);
    // The scroll area gets the spare height, so a return with many items scrolls without pushing
    // the Close button out of view.
    layout->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(close);
    layout->addLayout(actions);
    // The scroll area and its content are transparent so that the dialog's surface colour shows
    // through. The ids keep the background rules off other widgets.
    setStyleSheet(QStringLiteral("QDialog#purchaseReturnDetailsDialog { background-color: %1; }"
                                 "QDialog#purchaseReturnDetailsDialog QLabel { color: %2; background: transparent; }"
                                 "QScrollArea#purchaseReturnDetailsScroll, QWidget#purchaseReturnDetailsContent"
                                 " { background: transparent; }")
                      .arg(cssColor(c.surface), cssColor(c.text)));
    // Only the starting size; the user can still resize the dialog.
    resize(460, 560);
}

} // namespace billing_logs
