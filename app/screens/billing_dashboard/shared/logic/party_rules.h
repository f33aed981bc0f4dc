#pragma once

// The checks of the party dialog, the supplier payment dialog and the
// borrower picker, the records they answer and the snapshots of the party
// and supplier payment hooks.

#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_parties {

inline constexpr std::string_view kManagePartiesPermissionKey = "manageParties";
inline constexpr std::string_view kAddPartyActionText = "add a party";
inline constexpr std::string_view kPaySuppliersPermissionKey = "paySuppliers";
inline constexpr std::string_view kSaveSupplierPaymentActionText = "save supplier payment";
inline constexpr std::string_view kEnterPartyNameMessage = "Enter party name.";
inline constexpr std::string_view kEnterBorrowerMobileMessage = "Enter borrower mobile number.";
inline constexpr std::string_view kEnterBorrowerNameMessage = "Enter borrower name.";
inline constexpr std::string_view kSelectOrAddBorrowerMessage = "Select or add a borrower.";
inline constexpr std::string_view kSelectedBorrowerNoMobileMessage =
    "Selected borrower has no mobile number. Edit borrower details first.";
inline constexpr std::string_view kNoPayableMessage = "No payable amount for this supplier.";
inline constexpr std::string_view kEnterPaymentAmountMessage = "Enter payment amount.";

// "Supplier" for a supplier, "Borrower" for anything else.
std::string partyKindWord(std::string_view type);

// The party the dialog answers, or the message that keeps it open. An edited
// party keeps its id and type; a new one gets a new id and `type`.
struct PartyOutcome
{
    std::optional<BillingParty> party;
    std::string message;
};
PartyOutcome partyFromEntry(const BillingParty* edited, std::string_view type, std::string_view nameText,
                            std::string_view phoneText);

// The party first, every stored party with another id after it in order.
BillingStoreSnapshot snapshotWithParty(const BillingStoreSnapshot& snapshot, const BillingParty& party);
// Every stored party but the one with the id.
BillingStoreSnapshot snapshotWithoutParty(const BillingStoreSnapshot& snapshot, std::string_view partyId);

// The amount field's first text: the payable with 2 decimals, empty when
// nothing is payable.
std::string initialPaymentAmountText(double payable);

// The payment the dialog answers, or the message that keeps it open. The
// amount is stored as parsed; unreadable text counts as 0.
struct SupplierPaymentOutcome
{
    std::optional<BillingSupplierPayment> payment;
    std::string message;
};
SupplierPaymentOutcome supplierPaymentFromEntry(const BillingParty& supplier, double payable,
                                                const BillingDateTime& date, std::string_view amountText,
                                                std::string_view paymentMode, std::string_view noteText);

// The payment first among the supplier payments.
BillingStoreSnapshot snapshotWithSupplierPayment(const BillingStoreSnapshot& snapshot,
                                                 const BillingSupplierPayment& payment);

// The borrower the picker answers: a new borrower typed in wins over the
// one selected in the list.
struct BorrowerPickOutcome
{
    std::optional<BillingParty> borrower;
    std::string message;
};
BorrowerPickOutcome borrowerFromPicker(const std::vector<BillingParty>& borrowers,
                                       const std::optional<std::string>& selectedId, std::string_view nameText,
                                       std::string_view phoneText);

} // namespace billing_parties
