/*
 * Places ready-made metric texts in a grid of two columns, each metric in a fixed cell, and
 * computes no figures itself. One helper builds each metric from its texts, an icon and a colour.
 * The card's style sheet supplies the default and muted text colours, which the value labels
 * override with their own. Texts and theme colours are read once, so new figures need a new card.
 */
#include "screens/billing_dashboard/bills/bills_flow_summary_card.h"

#include "components/elided_label.h"
#include "screens/billing_dashboard/bills/bills_view_kit.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QBoxLayout>
#include <QGridLayout>

namespace billing_bills {

namespace {

using namespace view_kit;
using billing_dashboard_screen::cssColor;

// The name tells one metric from another, while the value and label inside carry the same names in
// each box and have to be looked up within it.
QWidget* flowMetric(const char* name, const BillsFlowMetricTexts& texts, const QPixmap& icon, const QColor& color,
                QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("billsFlowMetric", true);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The callers draw their icons at 34 too, so the two sizes should change together.
    row->addWidget(iconTile(icon, color, box, 34), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    auto* value = ElidedLabel::make(qs(texts.value), QStringLiteral("billsFlowValue"), box);
    QFont bold = value->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 1);
    value->setFont(bold);
    // A sheet set on the label itself wins over the card's general QLabel colour.
    value->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    column->addWidget(value);
    // The separator is added only with a detail: label "A" and detail "B" give "A | B", while an
    // empty detail leaves just "A".
    const std::string labelText = texts.detail.empty() ? texts.label : texts.label + " | " + texts.detail;
    auto* label = ElidedLabel::make(qs(labelText), QStringLiteral("billsFlowLabel"), box);
    QFont small = label->font();
    // One point smaller than the default but not below 6: a 9 point font becomes 8, and a 6 point
    // font stays at 6.
    small.setPointSize(std::max(6, small.pointSize() - 1));
    label->setFont(small);
    column->addWidget(label);
    row->addLayout(column, 1);
    return box;
}

} // namespace

BillsFlowSummaryCard::BillsFlowSummaryCard(const BillsFlowTexts& texts, QWidget* parent) : QFrame(parent)
{
    setObjectName("billsFlowSummaryCard");
    setAttribute(Qt::WA_StyledBackground);
    const auto colors = billing_dashboard_screen::dashboardColors();
    // The frame rule names the card because labels are QFrames too and would otherwise get the
    // border. The rule for billsFlowLabel outranks the plain QLabel rule, which is what mutes the
    // captions.
    setStyleSheet(QStringLiteral("QFrame#billsFlowSummaryCard { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 12px; }"
                                 "QLabel { background: transparent; color: %3; }"
                                 "QLabel#billsFlowLabel { color: %4; }")
                      .arg(cssColor(colors.surface), cssColor(colors.sectionBorder), cssColor(colors.text),
                           cssColor(colors.mutedText)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    column->addWidget(label(QStringLiteral("Bill Flow"), "billsFlowTitle", this, true));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    // Equal stretch shares the spare width evenly between the two columns.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    using billing_dashboard_screen::DashboardIcon;
    using billing_dashboard_screen::dashboardIconPixmap;
    const auto catalogue = [](CatalogueIcon icon, QRgb color) {
        return billing_dashboard_screen::catalogueIconPixmap(icon, QColor(color), 34);
    };
    grid->addWidget(flowMetric("billsFlowPaid", texts.paid,
                           dashboardIconPixmap(DashboardIcon::CheckCircle, QColor(kBillColor), 34), QColor(kBillColor),
                           this),
                    0, 0);
    grid->addWidget(flowMetric("billsFlowCredit", texts.credit, catalogue(CatalogueIcon::Wallet, kCreditColor),
                           QColor(kCreditColor), this),
                    0, 1);
    // The shade follows the theme, dark on a light surface and pale otherwise, so the value stays
    // readable; the purple below is the same in both.
    const QColor darkTeal(colors.light ? 0xFF063B35 : 0xFF5EEAD4);
    grid->addWidget(flowMetric("billsFlowCashUpi", texts.cashAndUpi,
                           catalogue(CatalogueIcon::Payments, darkTeal.rgba()), darkTeal, this),
                    1, 0);
    const QColor purple(0xFF5E35B1);
    grid->addWidget(flowMetric("billsFlowCollect", texts.collectionsAndTransfers,
                           catalogue(CatalogueIcon::MoveDown, purple.rgba()), purple, this),
                    1, 1);
    // Returns are optional. When present they span both columns of a third row; when absent the
    // grid ends after the second row and no space is kept for them.
    if (texts.returns)
        grid->addWidget(flowMetric("billsFlowReturns", *texts.returns,
                               catalogue(CatalogueIcon::AssignmentReturn, kReturnColor), QColor(kReturnColor), this),
                        2, 0, 1, 2);
    column->addLayout(grid);
}

} // namespace billing_bills
