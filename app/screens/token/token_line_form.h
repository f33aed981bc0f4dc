#pragma once

#include "models/token_entry.h"
#include "services/token/token_price_list.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;
class SuggestionField;

// The line entry of the token screens: a product name with suggestions from
// the price list, the quantity with minus and plus, and the price field,
// which holds the LINE total. A picked name brings its unit price; a typed
// total sets the unit price that later quantity changes multiply.
class TokenLineForm : public QWidget
{
    Q_OBJECT
public:
    // How the form writes a total it computed itself.
    enum class TotalStyle
    {
        // Whole rupees, and an empty field for 0 or less (token home).
        WholeRupees,
        // No decimals when whole, else two (modify token).
        MoneyInput,
    };

    TokenLineForm(TotalStyle style, QWidget* parent = nullptr);

    // The names offered, in the order given, and the prices they bring.
    void setPriceList(const TokenPriceList& prices, std::vector<std::string> sortedNames);

    // The name field's text trimmed, else the name last picked.
    std::string currentName() const;
    // The line the form holds, when it is a valid one: a name, a price above
    // 0 and a quantity of at least 1.
    std::optional<TokenItem> line() const;
    // Back to quantity 1, empty fields, no picked name and unit price 0.
    void clear();

    int quantity() const { return quantity_; }
    double unitPrice() const { return unitPrice_; }
    void pickName(const QString& name);

    SuggestionField* nameField() const { return nameField_; }
    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }
    QLineEdit* priceField() const { return priceField_; }

private:
    void changeQuantity(int step);
    void updateTotalForQuantity();
    void setTotalPrice(double total);
    void syncUnitPriceFromTotal();

    TotalStyle style_;
    TokenPriceList prices_;
    std::vector<std::string> names_;
    std::string lastPicked_;
    int quantity_ = 1;
    double unitPrice_ = 0;
    bool programmaticUpdate_ = false;

    SuggestionField* nameField_;
    QToolButton* minus_;
    QLabel* quantityLabel_;
    QToolButton* plus_;
    QLineEdit* priceField_;
};
