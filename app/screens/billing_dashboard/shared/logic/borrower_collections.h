#pragma once

// Money a borrower pays towards credit bills: who can be collected from, the
// checks of the collection dialog, the record it makes and the snapshot that
// stores it.

#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_parties {

inline constexpr std::string_view kCollectBorrowersPermissionKey = "collectBorrowers";
inline constexpr std::string_view kCollectBorrowersActionText = "collect borrower money";
inline constexpr std::string_view kSaveCollectionActionText = "save collection";
inline constexpr std::string_view kNoCollectableBorrowerMessage = "No borrower has outstanding credit.";
inline constexpr std::string_view kNothingToCollectMessage = "No outstanding amount to collect.";
inline constexpr std::string_view kEnterCollectedAmountMessage = "Enter collected amount.";
inline constexpr std::string_view kNoMatchingBorrowerText = "No matching borrower with pending credit.";
inline constexpr std::string_view kNoMobileNumberText = "No mobile number";

// A borrower with what the borrower owes.
struct BorrowerCollectionOption
{
    BillingParty borrower;
    double outstanding = 0;
};

// Every borrower who owes money by the index, most owed first.
std::vector<BorrowerCollectionOption> collectableBorrowers(const BillingStoreSnapshot& snapshot,
                                                           const billing_dashboard::BillingDashboardIndex& index);

// The options a picker search shows: all in order for a blank search, else
// ranked by name with the mobile number as an extra term.
std::vector<BorrowerCollectionOption> filterCollectionOptions(const std::vector<BorrowerCollectionOption>& options,
                                                              std::string_view search);
// The same search over plain borrowers.
std::vector<BillingParty> filterBorrowers(const std::vector<BillingParty>& borrowers, std::string_view search);

// The mobile line of a borrower row.
std::string borrowerPhoneLine(const BillingParty& borrower);

// "Amount cannot be more than outstanding Rs 1250.50."
std::string amountAboveOutstandingMessage(double outstanding);
// "Collected Rs 250.00 from Asha."
std::string collectedMessage(const BillingCollection& collection);
// "No outstanding amount for Asha."
std::string noOutstandingForMessage(const BillingParty& borrower);

// The amount field's first text: the outstanding with 2 decimals, empty when
// nothing is owed.
std::string initialCollectionAmountText(double outstanding);

// The collection the dialog answers, or the message that keeps it open. The
// amount is stored as parsed, with no rounding; unreadable text counts as 0.
struct CollectionEntry
{
    std::string amountText;
    std::string paymentMode = "cash";
    std::string note;
};
struct CollectionOutcome
{
    std::optional<BillingCollection> collection;
    std::string message;
};
CollectionOutcome collectionFromEntry(const BillingParty& borrower, double outstanding, const BillingDateTime& date,
                                      const CollectionEntry& entry);

// The snapshot with the collection first among the collections.
BillingStoreSnapshot snapshotWithCollection(const BillingStoreSnapshot& snapshot, const BillingCollection& collection);

} // namespace billing_parties
