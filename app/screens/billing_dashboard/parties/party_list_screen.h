#pragma once

// Qt first: moc cannot read the standard <compare> header before Qt's own.
#include <QFuture>
#include <QString>
#include <QWidget>

#include "screens/billing_dashboard/parties/logic/party_list_figures.h"
#include "screens/billing_dashboard/parties/party_details_dialog.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class KeyGroup;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace billing_parties {

// The dashboard operations the party list works through.
struct PartyListHooks
{
    std::function<bool(std::string_view key, const QString& actionText)> requireStaffPermission;
    std::function<QFuture<void>(const BillingParty&)> upsertParty;
    std::function<QFuture<void>(const std::string&)> deleteParty;
    // True once stored, false when a guard refused; a refused save fails
    // with the words the user was told, which its form, still open, says.
    std::function<QFuture<bool>(const BillingCollection&)> saveCollection;
    std::function<QFuture<bool>(const BillingSupplierPayment&)> saveSupplierPayment;
    std::function<QFuture<bool>(const BillingPurchaseReturn&)> savePurchaseReturn;
    // Answers whether the job went out.
    std::function<QFuture<bool>(QWidget*, const std::vector<BillingPartyPrintRow>&, const std::string& filterLabel,
                                const std::string& title)>
        printPartyList;
    // The business date with the present clock time.
    std::function<BillingDateTime()> now;
    // The ledger print and the share sheet of the party details.
    PartyDetailsHooks details;
};

// The suppliers or the borrowers of the store with their balances, searched
// and sorted, and every party action: add, edit, delete, details, collect,
// pay, return stock and print. It works on its own copies of the figures,
// updated after each of its own successful saves; it never writes storage.
//
// The party rows are one Tab stop: Up and Down move from party to party,
// Right and Left between a row and its delete button, Enter or Space press
// what is current, and Down in the search field enters the list. The keys
// stay on the same party when the rows are made anew.
class PartyListScreen : public QWidget
{
    Q_OBJECT
public:
    PartyListScreen(PartyListData data, PartyListHooks hooks, QWidget* parent = nullptr);

    // The back button; without one the page closes itself.
    void setCloseHandler(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    const PartyListData& data() const { return data_; }
    std::vector<BillingParty> visibleParties() const;
    // The rows and their delete buttons, as the keys move among them.
    KeyGroup* rowKeys() const { return rowKeys_; }

    void openPartyDialog(const BillingParty* party);
    void deleteParty(const BillingParty& party);
    void openPartyDetails(const BillingParty& party);
    void openCollectionDialog(const BillingParty& party);
    void openSupplierPaymentDialog(const BillingParty& party);
    void openPurchaseReturnDialog(const BillingParty& party);
    void printPartyList();

private:
    void rebuild();
    void applyColors();
    bool allowed(std::string_view key, const QString& actionText);
    QColor accentColor() const;

    PartyListData data_;
    PartyListHooks hooks_;
    std::function<void()> onClose_;
    QLabel* titleLabel_;
    QToolButton* printButton_;
    QWidget* summary_;
    QWidget* searchRow_;
    QLineEdit* search_;
    QToolButton* clearSearch_;
    QVBoxLayout* rows_;
    KeyGroup* rowKeys_;
};

} // namespace billing_parties
