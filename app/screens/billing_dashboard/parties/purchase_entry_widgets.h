#pragma once

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "models/billing_purchase_records.h"

#include <QFrame>
#include <QPushButton>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace billing_parties {

// A checkable choice of the entry (a segment or a chip), filled while chosen.
QPushButton* purchaseChoiceButton(QWidget* parent, const char* name, const QString& text);

// A chip of one search match. Where the row leaves it less room than its
// name needs, the name is cut with an ellipsis (the tooltip has it whole),
// so six long names share one row on the narrowest window.
class PurchaseMatchChip : public QPushButton
{
    Q_OBJECT
public:
    PurchaseMatchChip(const char* name, const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
};

// A titled card of the purchase entry holding one block of fields.
class PurchaseEntryCard : public QFrame
{
    Q_OBJECT
public:
    PurchaseEntryCard(const char* objectName, const QString& title, billing_dashboard_screen::DashboardIcon icon,
                      QWidget* parent = nullptr);

    QVBoxLayout* body() const { return body_; }
    void setTitle(const QString& title);

private:
    QLabel* title_;
    QVBoxLayout* body_;
};

// The status line under a search field: a check and the text in the
// confirming colour when satisfied, else an info mark and the hint in the
// warning colour; one line, cut with an ellipsis.
class PurchaseSelectionStatus : public QFrame
{
    Q_OBJECT
public:
    PurchaseSelectionStatus(const char* objectName, QWidget* parent = nullptr);

    void setStatus(bool satisfied, const QString& text, const QString& hint);
    QString text() const { return fullText_; }
    bool isSatisfied() const { return satisfied_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QLabel* icon_;
    QLabel* label_;
    QString fullText_;
    bool satisfied_ = false;
};

// One line of the bill: name, quantity and rate, input tax when there is
// any, the line total and a red remove button.
class PurchaseEntryItemTile : public QFrame
{
    Q_OBJECT
public:
    PurchaseEntryItemTile(const BillingPurchaseItem& line, std::function<void()> onRemove, QWidget* parent = nullptr);

    QToolButton* removeButton() const { return removeButton_; }

private:
    QToolButton* removeButton_ = nullptr;
};

// Goods, Input Tax, Total, then Paid and Due (in the warning colour while
// something is due), each in whole rupees.
class PurchaseTotalsCard : public QFrame
{
    Q_OBJECT
public:
    explicit PurchaseTotalsCard(QWidget* parent = nullptr);

    void setAmounts(double total, double goods, double inputTax, double paid, double due);

private:
    QLabel* goods_;
    QLabel* inputTax_;
    QLabel* total_;
    QLabel* paid_;
    QLabel* due_;
};

} // namespace billing_parties
