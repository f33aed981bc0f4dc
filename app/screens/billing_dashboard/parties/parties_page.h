#pragma once

#include <QString>
#include <QWidget>

#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <functional>
#include <string_view>

namespace billing_parties {

class PartyCategoryCard;

// Page 2 of the dashboard: the add buttons and one card each for the
// borrowers and the suppliers with their counts and balances; a card opens
// that party list. Object names: dashboardPage2, partiesBorrowersCard,
// partiesSuppliersCard, partiesAddBorrowerButton, partiesAddSupplierButton.
class PartiesPage : public QWidget
{
    Q_OBJECT
public:
    // What the page reads of the dashboard when it is built, and the
    // dashboard's operations it runs.
    struct Calls
    {
        const BillingStoreSnapshot* store = nullptr;
        const billing_dashboard::BillingDashboardIndex* index = nullptr;
        bool guideMode = false;
        std::function<void(const billing_dashboard_screen::GuideInfo&)> showGuide;
        // Shows the guide and answers true when guide mode is on.
        std::function<bool(const billing_dashboard_screen::GuideInfo&)> showGuideIfEnabled;
        std::function<bool(std::string_view permission, const QString& actionText)> requireStaffPermission;
        std::function<void(std::string_view partyType)> openPartyList;
        std::function<void(std::string_view partyType)> openAddPartyDialog;
    };

    explicit PartiesPage(Calls calls, QWidget* parent = nullptr);

    // Counts the parties and their balances again from the dashboard's
    // store, as it stands after a save.
    void refresh();

    void openBorrowerList();
    void openSupplierList();
    void openPartyDialog(const char* partyType);

private:
    Calls calls_;
    PartyCategoryCard* borrowersCard_ = nullptr;
    PartyCategoryCard* suppliersCard_ = nullptr;
};

} // namespace billing_parties
