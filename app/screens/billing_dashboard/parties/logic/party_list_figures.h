#pragma once

// The figures of the party list screen: each party's balance, activity and
// metric line, the visible order, the summary sums, the print rows and the
// messages of its actions. The list's own type decides which side is read.

#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "screens/billing_dashboard/parties/logic/billing_party_print_row.h"
#include "screens/billing_dashboard/parties/logic/party_ledger.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <string>
#include <string_view>
#include <vector>

namespace billing_parties {

// What the list knows: copies taken when it opened, changed only by its own
// saves, and the records it reads as they were given.
struct PartyListData
{
    std::string partyType = "supplier";
    std::string title = "Suppliers";
    std::vector<BillingParty> parties;
    BillingRecordList<BillingBill> bills = makeRecordList<BillingBill>();
    BillingRecordList<BillingSalesReturn> salesReturns = makeRecordList<BillingSalesReturn>();
    BillingRecordList<BillingPurchase> purchases = makeRecordList<BillingPurchase>();
    std::vector<BillingPurchaseReturn> purchaseReturns;
    std::vector<BillingCollection> collections;
    std::vector<BillingSupplierPayment> supplierPayments;
    billing_dashboard::BillingAmountById borrowerOutstanding;
    billing_dashboard::BillingAmountById supplierPurchaseTotal;
    billing_dashboard::BillingAmountById supplierPayable;

    bool isSupplierList() const { return partyType == BillingPartyType::supplier; }

    double outstandingOf(const BillingParty& party) const;
    double payableOf(const BillingParty& party) const;
    // The payable on the supplier list, the outstanding on the borrower list.
    double balanceOf(const BillingParty& party) const;
    // The totals of every return to the supplier, whatever its refund mode.
    double returnedTotalOf(const BillingParty& party) const;
    double collectedTotalOf(const BillingParty& party) const;
    // Purchases less returns for a supplier, credit given for a borrower.
    double activityTotalOf(const BillingParty& party) const;
    std::string metricFor(const BillingParty& party) const;

    // The parties the search finds (all for a blank one), highest balance
    // first, then by name ignoring case.
    std::vector<BillingParty> visibleParties(std::string_view search) const;

    // The list after its own saves: the party first (replacing the one with
    // its id), a party gone, a collection, a payment or a return first with
    // the balance lowered (never below 0).
    void applySavedParty(const BillingParty& party);
    void applyDeletedParty(const std::string& partyId);
    void applyCollection(const BillingCollection& collection);
    void applySupplierPayment(const BillingSupplierPayment& payment);
    void applyPurchaseReturn(const BillingPurchaseReturn& purchaseReturn);

    // The records of one party for its details and its return dialog.
    std::vector<BillingBill> creditBillsOf(const BillingParty& party) const;
    std::vector<BillingPurchase> purchasesOf(const BillingParty& party) const;
    std::vector<BillingPurchaseReturn> purchaseReturnsOf(const BillingParty& party) const;
    std::vector<BillingCollection> collectionsOf(const BillingParty& party) const;
    std::vector<BillingSupplierPayment> supplierPaymentsOf(const BillingParty& party) const;
    std::vector<BillingSalesReturn> salesReturnsOf(const BillingParty& party) const;
    // Everything the party's details and ledger read.
    PartyLedgerRecords ledgerRecordsOf(const BillingParty& party) const;

    // The list of one type from the dashboard's snapshot and index.
    static PartyListData fromStore(std::string_view partyType, const BillingStoreSnapshot& snapshot,
                                   const billing_dashboard::BillingDashboardIndex& index);
};

// "Rs 1250" labels of a row and the summary.
std::string partyAmountLabel(std::string_view listType, double balance);
// The row's second line: "Supplier | {metric}" and " | {phone}".
std::string partyTileSubtitle(const BillingParty& party, std::string_view metric);

// "Delete \"Asha\"? Existing saved bills, ..."
std::string deletePartyMessage(const BillingParty& party);

std::vector<BillingPartyPrintRow> partyPrintRows(const PartyListData& data, const std::vector<BillingParty>& parties);
// "Filtered: {search}" or "All {title}".
std::string partyPrintFilterLabel(std::string_view title, std::string_view search);

} // namespace billing_parties
