#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

namespace billing_home {

// One line of the tip summary: the label on the left and "Rs " with two
// decimals on the right; an emphasised line is heavier and in the accent
// colour.
class TipSummaryLine : public QFrame
{
    Q_OBJECT
public:
    TipSummaryLine(const QString& objectName, const QString& label, bool emphasized, QWidget* parent = nullptr);
    void setAmount(double amount);
    QString amountText() const;

private:
    QLabel* amount_;
};

// "Bill total", "Waiter tip", a divider and "Payable".
class TipSummaryBox : public QFrame
{
    Q_OBJECT
public:
    explicit TipSummaryBox(QWidget* parent = nullptr);
    void setAmounts(double billTotal, double tipAmount, double payableTotal);

private:
    TipSummaryLine* total_;
    TipSummaryLine* tip_;
    TipSummaryLine* payable_;
};

// The four quick tip chips ("No tip", "+Rs 10", "+Rs 20", "+Rs 50") over the
// "Custom waiter tip" field. A chip replaces the field's text through
// onSelected; every edit of the field calls onEdited.
class TipQuickSelector : public QWidget
{
    Q_OBJECT
public:
    TipQuickSelector(std::function<void()> onEdited, std::function<void(double)> onSelected,
                     QWidget* parent = nullptr);
    QLineEdit* tipField() const { return tipField_; }

private:
    QLineEdit* tipField_;
};

// The tip part both tip dialogs share: summary box and quick selector, kept
// current as the tip changes.
class TipEntry : public QWidget
{
    Q_OBJECT
public:
    TipEntry(double total, double initialTip, QWidget* parent = nullptr);

    // The field read leniently: 0 when empty or unreadable, -1 when negative.
    double tipAmount() const;
    double payableTotal() const;
    // The field's text for an amount: input form above 0, else empty.
    void setTip(double amount);
    QLineEdit* tipField() const { return selector_->tipField(); }

private:
    void refresh();

    double total_;
    TipSummaryBox* summary_;
    TipQuickSelector* selector_;
};

} // namespace billing_home
