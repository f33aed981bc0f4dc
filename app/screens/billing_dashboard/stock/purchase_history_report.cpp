/*
 * Lays out the purchases it is given as a list of tiles that open and close. The report writes the
 * heading and the summary, then either the empty state or one tile per purchase, and hands the
 * tile headers to a key group for keyboard use. A tile builds its header and its details at once
 * and only switches the visibility of the details afterwards. Nothing is refreshed in place, so a
 * changed list needs a new report.
 */
#include "screens/billing_dashboard/stock/purchase_history_report.h"

#include "components/elided_label.h"
#include "components/key_group.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/status_badge.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"
#include "screens/billing_dashboard/shared/tappable_frame.h"
#include "screens/billing_dashboard/stock/logic/purchase_history_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace billing_dashboard_screen {

namespace {

// Text that may be cut to fit, one line unless told otherwise; amounts that must stay whole go
// through trailing instead.
QLabel* line(const std::string& text, const char* name, QWidget* parent, bool bold = false, int maxLines = 1)
{
    return ElidedLabel::make(qs(text), QString::fromLatin1(name), parent, bold, maxLines);
}

// A label that keeps its whole text, at the end of a row.
QLabel* trailing(const std::string& text, const char* name, QWidget* parent, const QColor& color = QColor())
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Saved text is shown as typed; by default a QLabel would treat text that looks like markup as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(qs(text));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // Without a valid colour the label gets no sheet of its own and takes the text colour of the
    // report around it.
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("QLabel#%1 { color: %2; }").arg(label->objectName(), cssColor(color)));
    return label;
}

} // namespace

PurchaseHistoryReport::PurchaseHistoryReport(const QString& locationLabel,
                                             BillingRecordSpan<BillingPurchase> purchases,
                                             QWidget* parent)
    : QFrame(parent)
{
    setObjectName("purchaseHistoryReport");
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    // Also styles the labels inside the tiles, which set no sheet for them. A PurchaseTile placed
    // outside this report would therefore lose the muted colour and the small font of its
    // secondary texts.
    setStyleSheet(QStringLiteral("QFrame#purchaseHistoryReport { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 14px; }"
                                 "QFrame#purchaseHistoryReport QLabel { background: transparent; border: none; color: %3; }"
                                 "QFrame#purchaseHistoryReport QLabel#purchaseHistoryTitle { font-size: 16px;"
                                 " font-weight: bold; }"
                                 "QFrame#purchaseHistoryReport QLabel#purchaseHistoryLine,"
                                 " QFrame#purchaseHistoryReport QLabel#purchaseTileSubtitle,"
                                 " QFrame#purchaseHistoryReport QLabel#purchaseLineDetail,"
                                 " QFrame#purchaseHistoryReport QLabel#purchaseTileAmounts,"
                                 " QFrame#purchaseHistoryReport QLabel#purchaseTileNote { color: %4; font-size: 12px; }")
                      .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text), cssColor(c.mutedText)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    column->addWidget(line(locationLabel.toStdString() + " Purchase History", "purchaseHistoryTitle", this, true));
    // The figures come from the same span as the tiles below, so the summary and the list cannot
    // disagree.
    column->addWidget(line(billing_parties::purchaseHistoryLine(billing_parties::purchaseListFigures(purchases)),
                           "purchaseHistoryLine", this));
    // Leaves before the key group is made, since there is no header to move through.
    if (purchases.empty()) {
        auto* empty = new InlineEmptyState(
            DashboardIcon::Inbox, QStringLiteral("No purchases in this range"),
            QStringLiteral("Purchases saved for the selected stock type and date range will appear here."), this);
        empty->setObjectName("purchaseHistoryEmpty");
        column->addWidget(empty);
        return;
    }
    QList<QWidget*> headers;
    for (const BillingRecordPtr<BillingPurchase>& purchase : purchases) {
        // The tile copies what it shows into labels and keeps no reference to the purchase, so the
        // record need not outlive the constructor.
        auto* tile = new PurchaseTile(*purchase, this);
        column->addWidget(tile);
        // Collected in the order of the tiles, so the arrow keys follow what is seen on the page.
        headers.append(tile->header());
    }
    (new KeyGroup(this, KeyGroup::Arrows::List))->setItems(headers);
}

PurchaseTile::PurchaseTile(const BillingPurchase& purchase, QWidget* parent) : QFrame(parent)
{
    using namespace billing_stock;
    // This one test picks the badge colour, the background and the border, which keeps the three
    // in step.
    const bool counter = isCounterPurchase(purchase);
    const QColor badgeColor = QColor::fromRgba(counter ? kCounterColor : kOtherColor);
    setObjectName("purchaseTile");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QFrame#purchaseTile { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 10px; }")
                      .arg(counter ? QStringLiteral("#0D2118") : QStringLiteral("#241B0A"),
                           counter ? QStringLiteral("#66BB6A") : QStringLiteral("#FFA726")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);

    // Flips whatever state the details are in at that moment. The lambda reads details_, which is
    // created further down; that is fine because it runs on a click and not during construction.
    auto* header = new billing_parties::TappableFrame([this] { setExpanded(!isExpanded()); }, this);
    header->setObjectName("purchaseTileHeader");
    // See-through, so the tint of the tile shows behind the header.
    header->setStyleSheet(QStringLiteral("QFrame#purchaseTileHeader { background: transparent; border: none; }"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    // The title takes the spare width and is the part that gives way when space is short; the
    // badge and the total keep their size.
    titleRow->addWidget(line(purchaseTileTitle(purchase), "purchaseTileTitle", header, true), 1);
    titleRow->addWidget(
        makeStatusBadge(qs(purchaseLocationBadge(purchase)), QStringLiteral("purchaseTileBadge"), badgeColor, header));
    titleRow->addWidget(trailing(billing_parties::formatWholeRupees(purchase.total()), "purchaseTileTotal", header));
    headerColumn->addLayout(titleRow);
    headerColumn->addWidget(line(purchaseTileSubtitle(purchase), "purchaseTileSubtitle", header));
    column->addWidget(header);
    header_ = header;

    details_ = new QWidget(this);
    details_->setObjectName("purchaseTileDetails");
    auto* detailColumn = new QVBoxLayout(details_);
    detailColumn->setContentsMargins(0, 6, 0, 0);
    detailColumn->setSpacing(4);
    // Shared by the status badge and the due amount. Anything not above 0 counts as paid, an
    // overpaid purchase with a negative due included.
    const QColor dueColor = QColor::fromRgba(purchase.dueAmount() > 0 ? kDueColor : kPaidColor);
    auto* status = new QHBoxLayout;
    status->addWidget(makeStatusBadge(qs(billing_parties::purchasePaymentLabel(purchase)),
                                      QStringLiteral("purchaseStatusBadge"), dueColor, details_));
    status->addWidget(line(purchaseTileAmounts(purchase), "purchaseTileAmounts", details_), 1);
    status->addWidget(trailing(purchaseTileDue(purchase), "purchaseTileDue", details_, dueColor));
    detailColumn->addLayout(status);
    // An empty note gets no label at all, which avoids a blank line in the details; a long one may
    // take three lines.
    if (!purchase.note.empty())
        detailColumn->addWidget(line(purchase.note, "purchaseTileNote", details_, false, 3));
    for (const BillingPurchaseItem& item : purchase.items) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(line(item.productName, "purchaseLineName", details_));
        texts->addWidget(line(purchaseLineDetail(item), "purchaseLineDetail", details_));
        row->addLayout(texts, 1);
        QLabel* total = trailing(billing_parties::formatWholeRupees(item.total()), "purchaseLineTotal", details_);
        // Each item has a row layout of its own, so only a common width makes the amounts line up
        // as a column.
        total->setFixedWidth(96);
        row->addWidget(total);
        detailColumn->addLayout(row);
    }
    column->addWidget(details_);
    // Starts the tile collapsed. It has to be an explicit hide, since isExpanded reads exactly
    // that flag.
    details_->setVisible(false);
}

// Asks for the widget's own hidden flag. isVisible would also be false while the page around the
// tile is not shown, and an open tile would then report itself as closed.
bool PurchaseTile::isExpanded() const
{
    return !details_->isHidden();
}

// Setting the state it already has changes nothing. Hiding the one details widget takes payment,
// note and lines away together, and the layout gives their space back.
void PurchaseTile::setExpanded(bool expanded)
{
    details_->setVisible(expanded);
}

} // namespace billing_dashboard_screen
