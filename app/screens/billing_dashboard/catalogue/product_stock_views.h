#pragma once

#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <QFrame>
#include <QLabel>

#include <functional>
#include <string>
#include <vector>


class QLineEdit;
class QPushButton;

namespace billing_dashboard_screen {

// The one-line explanation of the chosen stock type, in a light green box.
// Object name: productTypeHint.
class ProductTypeHint : public QLabel
{
    Q_OBJECT
public:
    explicit ProductTypeHint(QWidget* parent = nullptr);
    void setState(bool loose, const std::string& unit);
};

// A boxed note in warm brown for stock that is simply counted.
class RetailStockNote : public QLabel
{
    Q_OBJECT
public:
    explicit RetailStockNote(const QString& text, QWidget* parent = nullptr);
};

// The default source pack of a loose item: the chosen pack (or "Ask while
// billing..."), a button that opens the picker and, with a choice, a button
// that clears it. With no candidate the button reads "No source packs" and a
// red line asks for a measured pack product first.
//
// Object names: defaultSourceSelector, defaultSourceLine, chooseSourceButton,
// clearSourceButton, noSourcePacksLine.
class DefaultSourceSelector : public QFrame
{
    Q_OBJECT
public:
    using Products = std::vector<BillingRecordPtr<BillingProduct>>;

    explicit DefaultSourceSelector(QWidget* parent = nullptr);

    void setState(Products candidates, const std::string& selectedId);
    // The shown choice: the candidate with the selected id, or null.
    BillingRecordPtr<BillingProduct> shownSelection() const;

signals:
    // A new default source id; empty to ask while billing.
    void sourceChosen(const QString& productId);

private:
    void pick();

    Products candidates_;
    std::string selectedId_;
    QLabel* line_;
    QPushButton* choose_;
    QPushButton* clear_;
    QLabel* noPacks_;
};

// The stock part of the product form: for a loose item its loose size and
// default source, for a measured pack its pack size, for a count item a note.
// The two size fields belong to the editor; the form reads their text.
//
// Object names: measuredStockEditor, measuredStockTitle, measuredStockLine,
// packSizeField, looseSizeField.
class MeasuredStockEditor : public QFrame
{
    Q_OBJECT
public:
    explicit MeasuredStockEditor(QWidget* parent = nullptr);

    // `products` is the store's list; `editedId` the product being edited.
    void setState(bool loose, BillingRecordSpan<BillingProduct> products,
                  const std::string& editedId, const std::string& sourceId, const std::string& unit);

    QLineEdit* packSizeField() const { return packSize_; }
    QLineEdit* looseSizeField() const { return looseSize_; }
    DefaultSourceSelector* sourceSelector() const { return selector_; }

signals:
    void sourceChosen(const QString& productId);

private:
    QLabel* title_;
    QLabel* line_;
    QLabel* sizeLabel_;
    QLineEdit* packSize_;
    QLineEdit* looseSize_;
    QLabel* sizeHelp_;
    DefaultSourceSelector* selector_;
    RetailStockNote* countNote_;
};

} // namespace billing_dashboard_screen
