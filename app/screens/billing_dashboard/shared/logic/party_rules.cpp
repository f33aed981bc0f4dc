/*
 * Turns the text typed about a party, a supplier payment or a picked borrower into a record or a
 * refusal message, and builds store snapshots that hold the accepted record. Each check returns at
 * the first rule that fails, so the order of the checks decides which message appears. The
 * snapshot functions check nothing themselves: they take the record as given and return a new
 * snapshot, leaving the one passed in as it was.
 */
#include "screens/billing_dashboard/shared/logic/party_rules.h"

#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"
#include "services/billing_store/billing_store_service.h"
#include "utils/amount_text.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

namespace billing_parties {

std::string partyKindWord(std::string_view type)
{
    return type == BillingPartyType::supplier ? "Supplier" : "Borrower";
}

PartyOutcome partyFromEntry(const BillingParty* edited, std::string_view type, std::string_view nameText,
                            std::string_view phoneText)
{
    // For an edited party the type argument is ignored, so an edit cannot turn a supplier into a
    // borrower. Only the id and type carry over; name and phone come wholly from the text.
    const std::string partyType = edited ? edited->type : std::string(type);
    BillingParty party;
    party.id = edited ? edited->id : BillingStoreService::newId();
    party.name = text_utils::trim(nameText);
    party.phone = text_utils::trim(phoneText);
    party.type = partyType;
    // Tested after trimming, so a name of blanks is refused too.
    if (party.name.empty())
        return {std::nullopt, std::string(kEnterPartyNameMessage)};
    // Any type that is not exactly the supplier one needs a phone, in line with partyKindWord,
    // which calls every such party a borrower. A supplier may be saved without a phone.
    if (partyType != BillingPartyType::supplier && party.phone.empty())
        return {std::nullopt, std::string(kEnterBorrowerMobileMessage)};
    return {std::move(party), {}};
}

BillingStoreSnapshot snapshotWithParty(const BillingStoreSnapshot& snapshot, const BillingParty& party)
{
    // The given party goes to the front even when it is an edit: with A, B, C stored, saving B
    // gives B, A, C.
    std::vector<BillingRecordPtr<BillingParty>> parties{std::make_shared<const BillingParty>(party)};
    // Leaving out the stored record with the same id lets one function serve both adding and
    // editing, and keeps the id from appearing twice.
    for (const BillingRecordPtr<BillingParty>& stored : *snapshot.parties)
        if (stored->id != party.id)
            parties.push_back(stored);
    BillingStoreSnapshot::Changes changes;
    changes.parties = makeRecordList(std::move(parties));
    return snapshot.copyWith(changes);
}

BillingStoreSnapshot snapshotWithoutParty(const BillingStoreSnapshot& snapshot, std::string_view partyId)
{
    // An id that matches no party gives a list with the same parties. Supplier payments that name
    // the removed party are not touched here.
    std::vector<BillingRecordPtr<BillingParty>> parties;
    for (const BillingRecordPtr<BillingParty>& stored : *snapshot.parties)
        if (stored->id != partyId)
            parties.push_back(stored);
    BillingStoreSnapshot::Changes changes;
    changes.parties = makeRecordList(std::move(parties));
    return snapshot.copyWith(changes);
}

std::string initialPaymentAmountText(double payable)
{
    // Rounded before the test, so a remainder such as 0.004 left by adding doubles gives an empty
    // field and not "0.00".
    return money_rounding::roundMoney(payable) > 0 ? billing_formatters::formatTwoDecimals(payable) : std::string();
}

SupplierPaymentOutcome supplierPaymentFromEntry(const BillingParty& supplier, double payable,
                                                const BillingDateTime& date, std::string_view amountText,
                                                std::string_view paymentMode, std::string_view noteText)
{
    // Text that reads as no number, "nan" and "inf" among them, counts as 0,
    // so a stored amount is always a finite number.
    const double amount = amount_text::parseDecimal(amountText).value_or(0.0);
    // The payable is a sum of doubles and can sit a hair below the paise the
    // dialog shows and fills in (500.1999... for 500.20); the shown figure is
    // the limit, so paying it in full is never refused.
    const double shownPayable = money_rounding::roundMoney(payable);
    // Comes before the amount checks, so with nothing payable the user is told that, whatever was
    // typed.
    if (shownPayable <= 0)
        return {std::nullopt, std::string(kNoPayableMessage)};
    // Catches zero, negative and unreadable amounts alike, since unreadable text has already
    // become 0.
    if (amount <= 0)
        return {std::nullopt, std::string(kEnterPaymentAmountMessage)};
    // An amount equal to the limit passes: with 500.20 shown, 500.20 is accepted and 500.21
    // refused.
    if (amount > shownPayable)
        return {std::nullopt,
                "Amount cannot be more than payable Rs " + billing_formatters::formatTwoDecimals(payable) + "."};
    BillingSupplierPayment payment;
    payment.id = BillingStoreService::newId();
    payment.date = date;
    payment.supplierId = supplier.id;
    // The name is stored beside the id as it is now; snapshotWithParty changes only the party
    // list, so a later rename leaves this payment's name alone.
    payment.supplierName = supplier.name;
    payment.amount = amount;
    // Any mode other than UPI is stored as cash, so an empty or unknown text never reaches the
    // record.
    payment.paymentMode = paymentMode == BillingCollectionMode::upi ? std::string(BillingCollectionMode::upi)
                                                                     : std::string(BillingCollectionMode::cash);
    payment.note = text_utils::trim(noteText);
    return {std::move(payment), {}};
}

BillingStoreSnapshot snapshotWithSupplierPayment(const BillingStoreSnapshot& snapshot,
                                                 const BillingSupplierPayment& payment)
{
    BillingStoreSnapshot::Changes changes;
    changes.supplierPayments = prependRecords<BillingSupplierPayment>(
        {std::make_shared<const BillingSupplierPayment>(payment)}, snapshot.supplierPayments);
    return snapshot.copyWith(changes);
}

// Typed text is settled before the selection is looked at. A phone typed without a name is refused
// even when a borrower is selected, so half an entry is not silently dropped in favour of the
// list.
BorrowerPickOutcome borrowerFromPicker(const std::vector<BillingParty>& borrowers,
                                       const std::optional<std::string>& selectedId, std::string_view nameText,
                                       std::string_view phoneText)
{
    const std::string name = text_utils::trim(nameText);
    const std::string phone = text_utils::trim(phoneText);
    if (!name.empty()) {
        if (phone.empty())
            return {std::nullopt, std::string(kEnterBorrowerMobileMessage)};
        BillingParty borrower;
        borrower.id = BillingStoreService::newId();
        borrower.name = name;
        borrower.phone = phone;
        borrower.type = std::string(BillingPartyType::borrower);
        return {std::move(borrower), {}};
    }
    if (!phone.empty())
        return {std::nullopt, std::string(kEnterBorrowerNameMessage)};
    // Points into the caller's list and is only used within this call; the borrower is copied on
    // return.
    const BillingParty* selected = nullptr;
    if (selectedId)
        for (const BillingParty& borrower : borrowers)
            if (borrower.id == *selectedId) {
                selected = &borrower;
                break;
            }
    // Reached both when nothing is selected and when the selected id is not in the list.
    if (!selected)
        return {std::nullopt, std::string(kSelectOrAddBorrowerMessage)};
    // A listed borrower may have a blank phone, so the rule for typed borrowers is applied to the
    // selected one as well.
    if (text_utils::trim(selected->phone).empty())
        return {std::nullopt, std::string(kSelectedBorrowerNoMobileMessage)};
    return {*selected, {}};
}

} // namespace billing_parties
