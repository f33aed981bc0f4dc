#pragma once

#include "screens/billing_dashboard/shared/logic/payment_entry.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace billing_dashboard_screen {
class SearchListKeys;
}

namespace billing_home {

// "Credit bill borrower": an existing borrower picked by search, or a new
// one typed with name and mobile, and the money paid now by cash, UPI or
// split. Answers the selection through selection() once accepted; saves
// nothing. Every refusal is an overlay message and keeps what was entered.
class CreditBillDialog : public QDialog
{
    Q_OBJECT
public:
    CreditBillDialog(double total, std::vector<BillingParty> borrowers, QWidget* parent = nullptr);

    const std::optional<CreditBillSelection>& selection() const { return selection_; }
    const std::optional<std::string>& selectedBorrowerId() const { return selectedBorrowerId_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildBorrowerList();
    void refresh();
    void select(const std::string& borrowerId);
    void clearSelection();
    double paidNow() const;
    double splitCash() const;
    void save();

    double total_;
    std::vector<BillingParty> borrowers_;
    std::optional<std::string> selectedBorrowerId_;
    CreditPaymentMode paymentMode_ = CreditPaymentMode::cash;
    std::optional<CreditBillSelection> selection_;

    static constexpr int kBorrowerListMaxHeight = 180;

    QLineEdit* searchField_ = nullptr;
    QScrollArea* borrowerScroll_ = nullptr;
    QWidget* borrowerList_ = nullptr;
    QVBoxLayout* borrowerListLayout_ = nullptr;
    QLabel* selectedLabel_ = nullptr;
    billing_dashboard_screen::SearchListKeys* borrowerKeys_ = nullptr;
    QLineEdit* nameField_;
    QLineEdit* phoneField_;
    QLineEdit* paidNowField_;
    QLabel* receivedLabel_;
    QLabel* dueLabel_;
    QWidget* modeRow_;
    QButtonGroup* modes_;
    QWidget* splitBox_;
    QLineEdit* splitCashField_;
    QLabel* splitUpiLabel_;
};

// Opens the dialog; none when it is cancelled or closed.
std::optional<CreditBillSelection> showCreditBillDialog(QWidget* parent, double total,
                                                        const std::vector<BillingParty>& borrowers);

} // namespace billing_home
