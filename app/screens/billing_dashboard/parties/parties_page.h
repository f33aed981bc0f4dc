#pragma once

#include <QWidget>

class BillingDashboardScreen;

namespace billing_parties {

// Page 2 of the dashboard: the add buttons and one card each for the
// borrowers and the suppliers with their counts and balances; a card opens
// that party list. Object names: dashboardPage2, partiesBorrowersCard,
// partiesSuppliersCard, partiesAddBorrowerButton, partiesAddSupplierButton.
class PartiesPage : public QWidget
{
    Q_OBJECT
public:
    PartiesPage(BillingDashboardScreen& dashboard, QWidget* parent = nullptr);

    void openBorrowerList();
    void openSupplierList();
    void openPartyDialog(const char* partyType);

private:
    BillingDashboardScreen& dashboard_;
};

} // namespace billing_parties
