/*
 * Picks the borrowers who owe money, narrows them by a search, and turns what was typed for one of
 * them into a collection record inside a new snapshot. The options come from the snapshot's
 * parties joined with the outstanding amounts of the index, and the chosen option's outstanding
 * then feeds both the prefilled amount and the checks on the entry. Only an outcome that carries a
 * collection has something to hand to the snapshot step. Nothing is kept between calls, so the
 * caller passes each result on.
 */
#include "screens/billing_dashboard/shared/logic/borrower_collections.h"

#include "services/billing_store/billing_store_service.h"
#include "utils/amount_text.h"
#include "models/billing_formatters.h"
#include "utils/fuzzy_search.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <algorithm>

namespace billing_parties {

using billing_formatters::formatTwoDecimals;

std::vector<BorrowerCollectionOption> collectableBorrowers(const BillingStoreSnapshot& snapshot,
                                                           const billing_dashboard::BillingDashboardIndex& index)
{
    std::vector<BorrowerCollectionOption> options;
    for (const BillingRecordPtr<BillingParty>& party : *snapshot.parties) {
        // Parties of other types share this list, and an empty pointer in it is skipped before its
        // type is read.
        if (!party || party->type != BillingPartyType::borrower)
            continue;
        const double outstanding = index.borrowerOutstandingFor(*party);
        if (outstanding > 0)
            options.push_back({*party, outstanding});
    }
    // The sort is stable, so two borrowers who both owe 500 stay in the order the snapshot lists
    // them.
    std::stable_sort(options.begin(), options.end(),
                     [](const auto& a, const auto& b) { return a.outstanding > b.outstanding; });
    return options;
}

std::vector<BorrowerCollectionOption> filterCollectionOptions(const std::vector<BorrowerCollectionOption>& options,
                                                              std::string_view search)
{
    if (text_utils::trim(search).empty())
        return options;
    // This must follow the blank test: a blank search shows everyone, while text that is not blank
    // but holds nothing to search for matches no one.
    if (fuzzy_search::readsAsNothing(search))
        return {};
    // The accessor spells out its reference return type, because a lambda without it would copy
    // each name.
    return fuzzy_search::fuzzySearch(
        options, text_utils::trim(search), [](const BorrowerCollectionOption& o) -> const std::string& { return o.borrower.name; },
        {.extraTerms = [](const BorrowerCollectionOption& o) { return std::vector<std::string>{o.borrower.phone}; }});
}

std::vector<BillingParty> filterBorrowers(const std::vector<BillingParty>& borrowers, std::string_view search)
{
    if (text_utils::trim(search).empty())
        return borrowers;
    if (fuzzy_search::readsAsNothing(search))
        return {};
    return fuzzy_search::fuzzySearch(
        borrowers, text_utils::trim(search), [](const BillingParty& p) -> const std::string& { return p.name; },
        {.extraTerms = [](const BillingParty& p) { return std::vector<std::string>{p.phone}; }});
}

std::string borrowerPhoneLine(const BillingParty& borrower)
{
    // Trimming only decides whether there is a number at all; a number with spaces around it is
    // returned as stored.
    const std::string phone = text_utils::trim(borrower.phone);
    return phone.empty() ? std::string(kNoMobileNumberText) : borrower.phone;
}

std::string amountAboveOutstandingMessage(double outstanding)
{
    return "Amount cannot be more than outstanding Rs " + formatTwoDecimals(outstanding) + ".";
}

std::string collectedMessage(const BillingCollection& collection)
{
    return "Collected Rs " + formatTwoDecimals(collection.amount) + " from " + collection.borrowerName + ".";
}

std::string noOutstandingForMessage(const BillingParty& borrower)
{
    return "No outstanding amount for " + borrower.name + ".";
}

std::string initialCollectionAmountText(double outstanding)
{
    // Rounding comes before the test so that a leftover of 0.004 gives an empty field and not
    // "0.00".
    return money_rounding::roundMoney(outstanding) > 0 ? formatTwoDecimals(outstanding) : std::string();
}

// The checks run in a fixed order and the first failure decides the message. With nothing owed,
// even an empty amount field answers that there is nothing to collect.
CollectionOutcome collectionFromEntry(const BillingParty& borrower, double outstanding, const BillingDateTime& date,
                                      const CollectionEntry& entry)
{
    const double amount = amount_text::parseDecimal(entry.amountText).value_or(0);
    // Measured against the outstanding as shown and filled in, in paise: the
    // sum behind it may sit a hair below (600.1999... for 600.20).
    const double shownOutstanding = money_rounding::roundMoney(outstanding);
    if (!(shownOutstanding > 0))
        return {std::nullopt, std::string(kNothingToCollectMessage)};
    // Unreadable text has become 0 by now and stops here, as do typed zeros and negative amounts.
    // Writing the test as a negation also turns away a value that is not a number.
    if (!(amount > 0))
        return {std::nullopt, std::string(kEnterCollectedAmountMessage)};
    // An amount equal to the shown outstanding passes, so the debt can be cleared in full.
    if (amount > shownOutstanding)
        return {std::nullopt, amountAboveOutstandingMessage(outstanding)};
    BillingCollection collection;
    collection.id = BillingStoreService::newId();
    collection.date = date;
    collection.borrowerId = borrower.id;
    collection.borrowerName = borrower.name;
    collection.amount = amount;
    // Only an exact match with the UPI mode is kept; an empty or unknown mode is stored as cash.
    collection.paymentMode = entry.paymentMode == BillingCollectionMode::upi ? std::string(BillingCollectionMode::upi)
                                                                               : std::string(BillingCollectionMode::cash);
    collection.note = text_utils::trim(entry.note);
    // Success is told by the filled collection, and its message stays empty; each refusal above
    // does the reverse.
    return {collection, {}};
}

BillingStoreSnapshot snapshotWithCollection(const BillingStoreSnapshot& snapshot, const BillingCollection& collection)
{
    BillingStoreSnapshot::Changes changes;
    changes.collections = prependRecords<BillingCollection>({std::make_shared<const BillingCollection>(collection)},
                                                            snapshot.collections);
    return snapshot.copyWith(changes);
}

} // namespace billing_parties
