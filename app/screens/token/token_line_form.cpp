/*
 * Keeps the name, quantity and total of one token line in step, with the unit price as the value
 * that ties them together. Picking a name or changing the quantity computes a total from
 * unitPrice_ and writes it to the price field; typing in that field goes the other way and divides
 * the total by the quantity. programmaticUpdate_ tells the two directions apart, so a total the
 * form writes itself does not feed back into the unit price. line() reads the fields as they stand
 * and returns an item, or nothing when they do not make one.
 */
#include "screens/token/token_line_form.h"

#include "screens/token/suggestion_field.h"
#include "screens/token/token_page_kit.h"
#include "utils/amount_text.h"
#include "models/billing_formatters.h"
#include "utils/fuzzy_search.h"
#include "utils/text_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kSuggestionLimit = 12;

// The tooltip doubles as the accessible name, since a bare minus or plus sign says little to a
// screen reader.
QToolButton* quantityButton(const QString& text, const QString& tooltip, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(44, 40);
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setBold(true);
    button->setFont(font);
    return button;
}

// Text that does not parse gives no value, and each caller decides what that means: line() falls
// back to the computed total, syncUnitPriceFromTotal() to 0 or to the old unit price.
std::optional<double> readNumber(const QString& text)
{
    return amount_text::parseDecimal(text.toStdString());
}

} // namespace

TokenLineForm::TokenLineForm(TotalStyle style, QWidget* parent) : QWidget(parent), style_(style)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The search reads names_ at each call, so names given later through setPriceList() are
    // offered without building the field again.
    nameField_ = new SuggestionField(
        QStringLiteral("Product Name"),
        [this](const QString& text) {
            QStringList offered;
            if (fuzzy_search::readsAsNothing(text.toStdString()))
                return offered;
            for (const std::string& name :
                 fuzzy_search::fuzzySearch(names_, text.toStdString(), [](const std::string& n) -> const std::string& {
                     return n;
                 }, {.limit = kSuggestionLimit}))
                offered << QString::fromStdString(name);
            return offered;
        },
        this);
    connect(nameField_, &SuggestionField::picked, this, &TokenLineForm::pickName);
    column->addWidget(nameField_);

    auto* quantityRow = new QHBoxLayout;
    minus_ = quantityButton(QStringLiteral("−"), QStringLiteral("Decrease quantity"),
                            QStringLiteral("decreaseQuantityButton"), this);
    plus_ = quantityButton(QStringLiteral("+"), QStringLiteral("Increase quantity"),
                           QStringLiteral("increaseQuantityButton"), this);
    quantityLabel_ = new QLabel(this);
    quantityLabel_->setObjectName("quantityLabel");
    quantityLabel_->setAlignment(Qt::AlignCenter);
    QFont bold = quantityLabel_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    quantityLabel_->setFont(bold);
    quantityRow->addStretch(1);
    quantityRow->addWidget(minus_);
    quantityRow->addWidget(quantityLabel_);
    quantityRow->addWidget(plus_);
    quantityRow->addStretch(1);
    column->addLayout(quantityRow);
    connect(minus_, &QToolButton::clicked, this, [this] { changeQuantity(-1); });
    connect(plus_, &QToolButton::clicked, this, [this] { changeQuantity(1); });

    auto* priceCaption = new QLabel(QStringLiteral("Price (Rs)"), this);
    priceCaption->setProperty("muted", true);
    column->addWidget(priceCaption);
    priceField_ = new QLineEdit(this);
    priceField_->setObjectName("priceField");
    priceField_->setPlaceholderText(QStringLiteral("Price (Rs)"));
    priceField_->setAccessibleName(QStringLiteral("Price (Rs)"));
    priceField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(priceField_);
    connect(priceField_, &QLineEdit::textChanged, this, &TokenLineForm::syncUnitPriceFromTotal);

    quantityLabel_->setText(QStringLiteral("Qty: %1").arg(quantity_));
}

// Touches neither the fields nor unitPrice_: a line already begun keeps its price until a name is
// picked again.
void TokenLineForm::setPriceList(const TokenPriceList& prices, std::vector<std::string> sortedNames)
{
    prices_ = prices;
    names_ = std::move(sortedNames);
}

std::string TokenLineForm::currentName() const
{
    std::string name = text_utils::trim(nameField_->text().toStdString());
    return name.empty() ? text_utils::trim(lastPicked_) : name;
}

std::optional<TokenItem> TokenLineForm::line() const
{
    const std::string name = currentName();
    // The number in the field wins over the computed total, so a typed or rounded total is what
    // the line carries. Under MoneyInput an emptied field keeps its unit price, so 40 at quantity
    // 3 still gives 120; under WholeRupees emptying it has set the unit price to 0, and no line
    // results.
    const double price = readNumber(priceField_->text()).value_or(unitPrice_ * quantity_);
    // Written as !(price > 0) so that NaN is refused too; price <= 0 would let it pass.
    if (name.empty() || !(price > 0) || quantity_ <= 0)
        return std::nullopt;
    return TokenItem(name, quantity_, price, false);
}

void TokenLineForm::clear()
{
    quantity_ = 1;
    quantityLabel_->setText(QStringLiteral("Qty: 1"));
    programmaticUpdate_ = true;
    priceField_->clear();
    programmaticUpdate_ = false;
    nameField_->setText(QString());
    lastPicked_.clear();
    unitPrice_ = 0;
}

// The quantity is kept: at 3, a listed price of 40 fills in 120. A name without a listed price
// sets the unit price to 0, so the previous product's price does not carry over.
void TokenLineForm::pickName(const QString& name)
{
    if (nameField_->text() != name)
        nameField_->setText(name);
    lastPicked_ = name.toStdString();
    unitPrice_ = prices_.price(lastPicked_).value_or(0);
    updateTotalForQuantity();
}

void TokenLineForm::changeQuantity(int step)
{
    if (step > 0)
        quantity_ += 1;
    else
        quantity_ = std::clamp(quantity_ - 1, 1, 999);
    quantityLabel_->setText(QStringLiteral("Qty: %1").arg(quantity_));
    updateTotalForQuantity();
}

void TokenLineForm::updateTotalForQuantity()
{
    if (quantity_ > 0)
        setTotalPrice(unitPrice_ * quantity_);
}

void TokenLineForm::setTotalPrice(double total)
{
    QString text;
    if (style_ == TotalStyle::WholeRupees) {
        if (total > 0)
            text = QString::number(static_cast<long long>(std::round(total)));
    } else {
        text = QString::fromStdString(billing_formatters::formatMoneyInput(total));
    }
    // The field may show a rounded total while unitPrice_ keeps its fraction. A typed 100 for 3
    // gives 33.33; at quantity 4 WholeRupees shows 133, and without the guard textChanged would
    // turn the unit price into 133 / 4 = 33.25, drifting further with each step.
    programmaticUpdate_ = true;
    priceField_->setText(text);
    priceField_->setCursorPosition(int(text.size()));
    programmaticUpdate_ = false;
}

void TokenLineForm::syncUnitPriceFromTotal()
{
    if (programmaticUpdate_ || quantity_ <= 0)
        return;
    const std::optional<double> total = readNumber(priceField_->text());
    // Unreadable text counts as 0 under WholeRupees, so the field stays empty through later
    // quantity changes. Under MoneyInput the old unit price survives: clear the field at unit
    // price 40 and quantity 2, press plus, and 120 appears.
    if (style_ == TotalStyle::WholeRupees)
        unitPrice_ = total.value_or(0) / quantity_;
    else if (total)
        unitPrice_ = *total / quantity_;
}
