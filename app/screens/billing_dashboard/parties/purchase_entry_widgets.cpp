/*
 * Supplies the building blocks of the purchase entry: choice buttons and match chips, titled
 * cards, the status line under a search, the tile of a bill line and the totals panel. They only
 * display: selection, tax and totals are worked out by the caller and passed in. Cards hand out
 * their body layout to be filled, the status line and totals panel are updated through setters,
 * and a tile is built once from its line and reports back through a callback. Text that may not
 * fit is kept whole in a member and cut again for the room at hand.
 */
#include "screens/billing_dashboard/parties/purchase_entry_widgets.h"

#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"
#include "models/billing_formatters.h"
#include "models/stock_quantity.h"
#include "components/elided_label.h"
#include "components/literal_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace billing_parties {

using namespace billing_dashboard_screen;

namespace {

// The colours are written as 0xAARRGGBB. QColor ignores the alpha byte when built from such a
// value, so changing the leading FF would not make a colour translucent.
const QColor kConfirmColor(0xFF0F7B5F);
const QColor kHintColor(0xFF8A6D2E);
const QColor kTaxBlue(0xFF2F6FED);
const QColor kAmountGreen(0xFF063B35);
const QColor kDueRed(0xFFD8452F);

using dialog_kit::qText;

} // namespace

namespace {

// Shared set-up of segments and chips. Being checkable is also what makes the screen's
// QPushButton[checkable="true"] style rule apply to them.
void setUpChoice(QPushButton* button, const char* name, const QString& text)
{
    // Chips carry stored names: an "&" in "A&B Traders" is a letter, never
    // a mnemonic that hides it and binds Alt+B to the chip.
    button->setText(literalButtonText(text));
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    button->setAutoDefault(false);
    // The button can be reached by Tab but takes no focus on a click, so clicking a chip leaves
    // the cursor in the field where the user was typing.
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
}

// A chip keeps room for a few letters and the ellipsis.
constexpr int kChipLeastWidth = 72;

} // namespace

QPushButton* purchaseChoiceButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(parent);
    setUpChoice(button, name, text);
    return button;
}

// The plain name is kept in name_ because the button's own text may be changed by the escaping of
// "&", and both measuring and cutting need the name as it reads.
PurchaseMatchChip::PurchaseMatchChip(const char* name, const QString& text, QWidget* parent)
    : QPushButton(parent), name_(text)
{
    setUpChoice(this, name, text);
    setToolTip(text);
    // A push button never shrinks below its whole text; a chip may.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Caps the least width at 72 but does not raise it: a chip that needs 180 may shrink to 72, while
// one that needs 50 stays at 50. The preferred size is untouched, so chips show in full while the
// row has room.
QSize PurchaseMatchChip::minimumSizeHint() const
{
    QSize least = QPushButton::minimumSizeHint();
    least.setWidth(std::min(least.width(), kChipLeastWidth));
    return least;
}

// Paints the button with a shortened text without changing text(), so the whole name returns as
// soon as the chip is wide enough.
void PurchaseMatchChip::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The room the style leaves for the text inside the chip's padding.
    const int room = std::max(0, style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width());
    // The plain name is cut first and escaped afterwards. The other way round, the extra "&" signs
    // would count towards the width and the cut could fall inside an escape.
    if (fontMetrics().horizontalAdvance(name_) > room)
        option.text = literalButtonText(fontMetrics().elidedText(name_, Qt::ElideRight, room));
    painter.drawControl(QStyle::CE_PushButton, option);
}

// The object name is part of the style selectors, which keeps the border and background to this
// frame; QLabel and the status line are QFrames too and would otherwise get a border of their own.
PurchaseEntryCard::PurchaseEntryCard(const char* objectName, const QString& title, DashboardIcon icon, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 14px; }"
                                 "QFrame#%1 QLabel { background: transparent; color: %4; }")
                      .arg(objectName, cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(dashboardIconPixmap(icon, c.accentStrong, 22));
    header->addWidget(iconLabel);
    title_ = new QLabel(title, this);
    title_->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Title"));
    title_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    header->addWidget(title_, 1);
    column->addLayout(header);
    // This layout belongs to the card through the outer column. Callers get it from body() and add
    // to it, but must not delete it.
    body_ = new QVBoxLayout;
    body_->setSpacing(8);
    column->addLayout(body_);
}

void PurchaseEntryCard::setTitle(const QString& title)
{
    title_->setText(title);
}

// Starts without icon or text; both appear with the first setStatus() call.
PurchaseSelectionStatus::PurchaseSelectionStatus(const char* objectName, QWidget* parent) : QFrame(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    icon_ = new QLabel(this);
    label_ = new QLabel(this);
    label_->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Text"));
    // An explicit minimum overrides the one the label derives from its text, so a long name cannot
    // hold the card wide. elide() uses the same 40 as its floor.
    label_->setMinimumWidth(40);
    // Supplier and product names come from stored data: never read as markup.
    label_->setTextFormat(Qt::PlainText);
    row->addWidget(icon_);
    row->addWidget(label_, 1);
}

// Only one of the two texts is used: text when satisfied, otherwise hint. The font style is set
// before elide(), since the cut is measured with the label's font.
void PurchaseSelectionStatus::setStatus(bool satisfied, const QString& text, const QString& hint)
{
    satisfied_ = satisfied;
    fullText_ = satisfied ? text : hint;
    const QColor color = satisfied ? kConfirmColor : kHintColor;
    icon_->setPixmap(dashboardIconPixmap(satisfied ? DashboardIcon::CheckCircle : DashboardIcon::Info, color, 16));
    label_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: bold;").arg(cssColor(color)));
    label_->setToolTip(fullText_);
    elide();
}

// The cut depends on the label's width, so it is made anew on every resize.
void PurchaseSelectionStatus::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    elide();
}

// Always starts from fullText_ and not from the text on show, so letters cut off earlier come back
// when the line widens. A label 25 wide is treated as 40.
void PurchaseSelectionStatus::elide()
{
    label_->setText(label_->fontMetrics().elidedText(fullText_, Qt::ElideRight, std::max(40, label_->width())));
}

// Shows the line as it is at construction and keeps no reference to it, so a changed line needs a
// new tile. onRemove is called without a test and must therefore hold a callable.
PurchaseEntryItemTile::PurchaseEntryItemTile(const BillingPurchaseItem& line, std::function<void()> onRemove,
                                             QWidget* parent)
    : QFrame(parent)
{
    setObjectName("purchaseEntryItemTile");
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("QFrame#purchaseEntryItemTile { background-color: %1; border-radius: 10px; }"
                                 "QLabel { background: transparent; }")
                      .arg(cssColor(c.surfaceAlt)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = ElidedLabel::make(qText(line.productName), QStringLiteral("purchaseEntryItemName"), this);
    name->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(cssColor(c.text)));
    texts->addWidget(name);
    auto* quantity = new QLabel(QStringLiteral("%1 %2 x Rs %3")
                                    .arg(qText(stock_quantity::formatStockQty(line.quantity)), qText(line.unit),
                                         qText(billing_formatters::formatTwoDecimals(line.rate))),
                                this);
    quantity->setObjectName("purchaseEntryItemQuantity");
    quantity->setTextFormat(Qt::PlainText);
    quantity->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cssColor(c.mutedText)));
    texts->addWidget(quantity);
    // Tax and cess are shown as one sum: 18 and 2 read as 20. At zero the row is left out.
    const double tax = line.taxAmount + line.cessAmount;
    if (tax > 0) {
        // A line without a taxable value falls back to quantity times rate, so 3 at 50 shows goods
        // of 150.
        const double goods = line.taxableValue > 0 ? line.taxableValue : line.quantity * line.rate;
        auto* taxLine = new QLabel(QStringLiteral("Input tax %1 | Goods %2")
                                       .arg(qText(formatWholeRupees(tax)), qText(formatWholeRupees(goods))),
                                   this);
        taxLine->setObjectName("purchaseEntryItemTax");
        taxLine->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cssColor(kTaxBlue)));
        texts->addWidget(taxLine);
    }
    row->addLayout(texts, 1);
    auto* total = new QLabel(qText(formatWholeRupees(line.total())), this);
    total->setObjectName("purchaseEntryItemTotal");
    // Dark green on the light tile; the dark tile needs the lighter accent.
    total->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;")
                             .arg(cssColor(c.light ? kAmountGreen : pcAccentColor())));
    row->addWidget(total);
    auto* remove = new QToolButton(this);
    remove->setObjectName("purchaseEntryItemRemoveButton");
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setIcon(dashboardIconSet(DashboardIcon::Close, QColor(0xFFDC2626), 18));
    remove->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 4px; }"));
    // The callback moves into the connection and lives as long as it does, so the caller need not
    // keep it.
    connect(remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
    row->addWidget(remove);
    removeButton_ = remove;
}

PurchaseTotalsCard::PurchaseTotalsCard(QWidget* parent) : QFrame(parent)
{
    setObjectName("purchaseTotalsCard");
    setAttribute(Qt::WA_StyledBackground);
    // A light green-grey panel in both appearances, so its colours are fixed.
    setStyleSheet(QStringLiteral("QFrame#purchaseTotalsCard { background-color: #EFF6F3; border-radius: 12px; }"
                                 "QLabel { background: transparent; }"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 10, 14, 10);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(10);
    // Places a caption over an empty value label in the given cell and returns the value label.
    // The five figures fill a grid of three columns, leaving the last cell of the second row free.
    const auto figure = [&](int row, int column, const QString& caption, const char* name) {
        auto* metric = new QVBoxLayout;
        metric->setSpacing(2);
        auto* label = new QLabel(caption, this);
        label->setStyleSheet(QStringLiteral("color: #5F6B68; font-size: 11px; font-weight: bold;"));
        auto* value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        metric->addWidget(label);
        metric->addWidget(value);
        grid->addLayout(metric, row, column);
        return value;
    };
    goods_ = figure(0, 0, QStringLiteral("Goods"), "purchaseTotalsGoods");
    inputTax_ = figure(0, 1, QStringLiteral("Input Tax"), "purchaseTotalsInputTax");
    total_ = figure(0, 2, QStringLiteral("Total"), "purchaseTotalsTotal");
    paid_ = figure(1, 0, QStringLiteral("Paid"), "purchaseTotalsPaid");
    due_ = figure(1, 1, QStringLiteral("Due"), "purchaseTotalsDue");
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
}

// Shows the amounts as given and does not check that they agree, so the caller must pass figures
// from the same calculation. Only the due can turn red: 250 does, while zero or less stays green.
void PurchaseTotalsCard::setAmounts(double total, double goods, double inputTax, double paid, double due)
{
    const auto show = [](QLabel* value, double amount, bool danger) {
        value->setText(qText(formatWholeRupees(amount)));
        // The property records the state on the label for code that looks it up; the colour itself
        // comes from the style sheet set next.
        value->setProperty("danger", danger);
        value->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: %1;")
                                 .arg(cssColor(danger ? kDueRed : kAmountGreen)));
    };
    show(goods_, goods, false);
    show(inputTax_, inputTax, false);
    show(total_, total, false);
    show(paid_, paid, false);
    show(due_, due, due > 0);
}

} // namespace billing_parties
