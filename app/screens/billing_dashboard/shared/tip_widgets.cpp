/*
 * Builds the tip entry of a bill: a summary of total, tip and payable amount above quick-tip chips
 * and a field for a custom tip. The text field is the only place the tip is kept; chips write into
 * it, and amounts are parsed from it whenever they are needed. TipEntry ties the parts together:
 * typing and chip clicks both end in its refresh, which fills the summary again.
 */
#include "screens/billing_dashboard/shared/tip_widgets.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/logic/payment_entry.h"
#include "models/billing_formatters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace billing_home {

namespace dialog_kit = billing_dashboard_screen::dialog_kit;

using namespace billing_dashboard_screen;
using dialog_kit::qText;

TipSummaryLine::TipSummaryLine(const QString& objectName, const QString& label, bool emphasized, QWidget* parent)
    : QFrame(parent)
{
    // The children's names are built from this one: "tipSummaryPayable" gives
    // "tipSummaryPayableLabel" and "tipSummaryPayableAmount".
    setObjectName(objectName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    auto* name = new QLabel(label, this);
    name->setObjectName(objectName + QStringLiteral("Label"));
    amount_ = new QLabel(this);
    amount_->setObjectName(objectName + QStringLiteral("Amount"));
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch of 1 gives the spare width to the label and so pushes the amount to the right
    // edge.
    row->addWidget(name, 1);
    row->addWidget(amount_);
    if (emphasized) {
        const QString style = QStringLiteral("color: %1; font-weight: bold; font-size: 15px;").arg(cssColor(pcAccentColor()));
        name->setStyleSheet(style);
        amount_->setStyleSheet(style);
    }
}

void TipSummaryLine::setAmount(double amount)
{
    amount_->setText(qText(billing_formatters::formatRupees(amount)));
}

QString TipSummaryLine::amountText() const
{
    return amount_->text();
}

TipSummaryBox::TipSummaryBox(QWidget* parent) : QFrame(parent)
{
    setObjectName("tipSummaryBox");
    // The rule names the box by its object name. The lines, their labels and the divider are
    // QFrames too, and a plain QFrame rule would give each its own border and fill.
    setStyleSheet(QStringLiteral("QFrame#tipSummaryBox { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 10px; }")
                      .arg(cssColor(pcSurfaceAltColor()), cssColor(pcSectionBorderColor())));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    total_ = new TipSummaryLine(QStringLiteral("tipSummaryBillTotal"), QStringLiteral("Bill total"), false, this);
    tip_ = new TipSummaryLine(QStringLiteral("tipSummaryWaiterTip"), QStringLiteral("Waiter tip"), false, this);
    payable_ = new TipSummaryLine(QStringLiteral("tipSummaryPayable"), QStringLiteral("Payable"), true, this);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(total_);
    column->addWidget(tip_);
    column->addWidget(divider);
    column->addWidget(payable_);
}

void TipSummaryBox::setAmounts(double billTotal, double tipAmount, double payableTotal)
{
    total_->setAmount(billTotal);
    tip_->setAmount(tipAmount);
    payable_->setAmount(payableTotal);
}

TipQuickSelector::TipQuickSelector(std::function<void()> onEdited, std::function<void(double)> onSelected,
                                   QWidget* parent)
    : QWidget(parent)
{
    setObjectName("tipQuickSelector");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const double amount : kQuickTips) {
        // The cast drops the decimals from the object name: 20.0 gives "tipChip20". Quick tips
        // that differ only after the point would share a name.
        auto* chip = dialog_kit::outlinedButton(
            this, ("tipChip" + std::to_string(static_cast<int>(amount))).c_str(), qText(quickTipLabel(amount)));
        connect(chip, &QPushButton::clicked, this, [onSelected, amount] {
            if (onSelected)
                onSelected(amount);
        });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    tipField_ = dialog_kit::field(this, column, "customWaiterTipField", QStringLiteral("Custom waiter tip"),
                                  QStringLiteral("Rs "));
    tipField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited fires for the user's typing but not for setText, so code that fills the field has
    // to refresh the summary itself.
    connect(tipField_, &QLineEdit::textEdited, this, [onEdited] {
        if (onEdited)
            onEdited();
    });
}

TipEntry::TipEntry(double total, double initialTip, QWidget* parent) : QWidget(parent), total_(total)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    summary_ = new TipSummaryBox(this);
    // The callbacks capture this, which holds because the selector is a child of this widget and
    // is destroyed with it.
    selector_ = new TipQuickSelector([this] { refresh(); }, [this](double amount) { setTip(amount); }, this);
    column->addWidget(summary_);
    column->addWidget(selector_);
    selector_->tipField()->setText(qText(initialTipText(initialTip)));
    refresh();
}

double TipEntry::tipAmount() const
{
    // The namespace is spelled out because the plain name would find this method instead of the
    // parsing function.
    return billing_home::tipAmount(selector_->tipField()->text().toStdString());
}

double TipEntry::payableTotal() const
{
    return payableWithTip(total_, tipAmount());
}

void TipEntry::setTip(double amount)
{
    // Zero or less empties the field instead of writing "0".
    selector_->tipField()->setText(amount > 0 ? qText(billing_formatters::formatMoneyInput(amount)) : QString());
    refresh();
}

void TipEntry::refresh()
{
    // A negative tip is shown as 0, while payableTotal works from the amount as parsed.
    summary_->setAmounts(total_, std::max(tipAmount(), 0.0), payableTotal());
}

} // namespace billing_home
