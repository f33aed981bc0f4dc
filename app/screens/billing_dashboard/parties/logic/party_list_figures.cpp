/*
 * Holds the working data of a supplier or borrower list and derives its balances, totals, order
 * and labels from it. fromStore fills the data from a snapshot and an index; balances then come
 * from amounts keyed by party id, while counts, returned and collected sums come from the records.
 * The apply methods change the parties, the copied records and the balance maps in place, so the
 * next figure or visibleParties call reflects a save without a new snapshot. The list type decides
 * which side balanceOf reads, and with it the sort order.
 */
#include "screens/billing_dashboard/parties/logic/party_list_figures.h"

#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"
#include "screens/billing_dashboard/shared/logic/borrower_collections.h"
#include "screens/billing_dashboard/shared/logic/party_rules.h"
#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"

#include <algorithm>

namespace billing_parties {

namespace {

// Uses find because the maps are read from const methods, where operator[] is not available. An id
// without an entry counts as 0.
double amountOf(const billing_dashboard::BillingAmountById& amounts, const std::string& id)
{
    const auto found = amounts.find(id);
    return found == amounts.end() ? 0.0 : found->second;
}

// Copies the records out of their pointers into a plain vector, which the apply methods can then
// insert into. Each pointer is dereferenced, so none may be null.
template <class T>
std::vector<T> valuesOf(const BillingRecordList<T>& records)
{
    std::vector<T> values;
    values.reserve(records->size());
    for (const BillingRecordPtr<T>& record : *records)
        values.push_back(*record);
    return values;
}

// The records whose party field names the id, in order.
template <class T>
std::vector<T> recordsOf(const std::vector<T>& records, std::string T::*partyField, const std::string& id)
{
    // The field is passed as a pointer to member, so one loop serves both supplierId and
    // borrowerId.
    std::vector<T> found;
    for (const T& record : records)
        if (record.*partyField == id)
            found.push_back(record);
    return found;
}

} // namespace

// Balances are read in paise, as every row and dialog shows them: the sums
// behind them can leave a crumb such as 5e-17 that would colour a settled
// party as owing.
double PartyListData::outstandingOf(const BillingParty& party) const
{
    return money_rounding::roundMoney(amountOf(borrowerOutstanding, party.id));
}

double PartyListData::payableOf(const BillingParty& party) const
{
    return money_rounding::roundMoney(amountOf(supplierPayable, party.id));
}

double PartyListData::balanceOf(const BillingParty& party) const
{
    return isSupplierList() ? payableOf(party) : outstandingOf(party);
}

double PartyListData::returnedTotalOf(const BillingParty& party) const
{
    // Summed from the records on every call, so a return added by applyPurchaseReturn counts at
    // once.
    double returned = 0;
    for (const BillingPurchaseReturn& purchaseReturn : purchaseReturns)
        if (purchaseReturn.supplierId == party.id)
            returned += purchaseReturn.total();
    return returned;
}

double PartyListData::collectedTotalOf(const BillingParty& party) const
{
    double collected = 0;
    for (const BillingCollection& collection : collections)
        if (collection.borrowerId == party.id)
            collected += collection.amount;
    return collected;
}

double PartyListData::activityTotalOf(const BillingParty& party) const
{
    // The purchase total is never lowered by the apply methods, so returns are taken off here:
    // 1000 purchased and 200 returned gives 800.
    if (isSupplierList())
        return std::max(0.0, amountOf(supplierPurchaseTotal, party.id) - returnedTotalOf(party));
    // Adding back what was collected recovers the credit: 300 outstanding and 700 collected gives
    // 1000. A new collection of 100 makes that 200 and 800, so the sum holds as long as the
    // collection does not exceed the outstanding.
    return std::max(0.0, outstandingOf(party) + collectedTotalOf(party));
}

std::string PartyListData::metricFor(const BillingParty& party) const
{
    using billing_formatters::formatTwoDecimals;
    if (!isSupplierList())
        return "Credit Rs " + formatTwoDecimals(outstandingOf(party));
    // Counts purchase records, not the item lines within them.
    std::size_t count = 0;
    for (const BillingRecordPtr<BillingPurchase>& purchase : *purchases)
        if (purchase->supplierId == party.id)
            ++count;
    // The purchased figure is shown before returns, unlike activityTotalOf, because the returned
    // total stands beside it.
    return "Payable Rs " + formatTwoDecimals(payableOf(party)) + " | Purchased Rs "
         + formatTwoDecimals(amountOf(supplierPurchaseTotal, party.id)) + " | Returned Rs "
         + formatTwoDecimals(returnedTotalOf(party)) + " | " + std::to_string(count) + " purchases";
}

std::vector<BillingParty> PartyListData::visibleParties(std::string_view search) const
{
    // Parties are searched as borrowers are: by name, with the phone as an
    // extra term.
    std::vector<BillingParty> visible = filterBorrowers(parties, search);
    // balanceOf rounds to paise, so comparing the doubles exactly is enough: 100.001 and 100.004
    // both read 100.00 and fall through to the name. Parties that tie on both keep their order
    // from the parties list.
    std::stable_sort(visible.begin(), visible.end(), [this](const BillingParty& a, const BillingParty& b) {
        const double balanceA = balanceOf(a);
        const double balanceB = balanceOf(b);
        if (balanceA != balanceB)
            return balanceA > balanceB;
        return text_utils::toLowerAscii(a.name) < text_utils::toLowerAscii(b.name);
    });
    return visible;
}

void PartyListData::applySavedParty(const BillingParty& party)
{
    // The new list is finished before it replaces the old one, so the argument may itself refer to
    // an element of parties. An edited party moves to the front rather than keeping its place.
    std::vector<BillingParty> next{party};
    for (const BillingParty& existing : parties)
        if (existing.id != party.id)
            next.push_back(existing);
    parties = std::move(next);
}

void PartyListData::applyDeletedParty(const std::string& partyId)
{
    // Only the party entry goes; its records and its amounts in the maps stay, as
    // deletePartyMessage tells the user.
    std::erase_if(parties, [&](const BillingParty& party) { return party.id == partyId; });
}

void PartyListData::applyCollection(const BillingCollection& collection)
{
    collections.insert(collections.begin(), collection);
    // operator[] adds an entry of 0 for an id the map lacks, and the reference writes the result
    // back into the map. With 500 outstanding, collecting 200 leaves 300 and collecting 600 leaves
    // 0.
    double& outstanding = borrowerOutstanding[collection.borrowerId];
    outstanding = std::max(0.0, outstanding - collection.amount);
}

void PartyListData::applySupplierPayment(const BillingSupplierPayment& payment)
{
    // Inserted at the front, so supplierPaymentsOf lists this payment before the ones already
    // there.
    supplierPayments.insert(supplierPayments.begin(), payment);
    double& payable = supplierPayable[payment.supplierId];
    payable = std::max(0.0, payable - payment.amount);
}

void PartyListData::applyPurchaseReturn(const BillingPurchaseReturn& purchaseReturn)
{
    purchaseReturns.insert(purchaseReturns.begin(), purchaseReturn);
    double& payable = supplierPayable[purchaseReturn.supplierId];
    // The payable drops by what supplierPayableReduction gives for this return, whereas
    // returnedTotalOf counts the return's full total. The two figures can therefore move by
    // different amounts.
    payable = std::max(0.0, payable - billing_dashboard::supplierPayableReduction(purchaseReturn));
}

std::vector<BillingBill> PartyListData::creditBillsOf(const BillingParty& party) const
{
    std::vector<BillingBill> found;
    // partyId may be unset on a bill, so it is tested before it is dereferenced. Bills with any
    // status other than unpaid are left out.
    for (const BillingRecordPtr<BillingBill>& bill : *bills)
        if (bill->status == BillingBillStatus::unpaid && bill->partyId && *bill->partyId == party.id)
            found.push_back(*bill);
    return found;
}

std::vector<BillingPurchase> PartyListData::purchasesOf(const BillingParty& party) const
{
    std::vector<BillingPurchase> found;
    for (const BillingRecordPtr<BillingPurchase>& purchase : *purchases)
        if (purchase->supplierId == party.id)
            found.push_back(*purchase);
    return found;
}

std::vector<BillingPurchaseReturn> PartyListData::purchaseReturnsOf(const BillingParty& party) const
{
    return recordsOf(purchaseReturns, &BillingPurchaseReturn::supplierId, party.id);
}

std::vector<BillingCollection> PartyListData::collectionsOf(const BillingParty& party) const
{
    return recordsOf(collections, &BillingCollection::borrowerId, party.id);
}

std::vector<BillingSupplierPayment> PartyListData::supplierPaymentsOf(const BillingParty& party) const
{
    return recordsOf(supplierPayments, &BillingSupplierPayment::supplierId, party.id);
}

std::vector<BillingSalesReturn> PartyListData::salesReturnsOf(const BillingParty& party) const
{
    std::vector<BillingSalesReturn> found;
    // A sales return without a party belongs to nobody's ledger and is skipped.
    for (const BillingRecordPtr<BillingSalesReturn>& salesReturn : *salesReturns)
        if (salesReturn->partyId && *salesReturn->partyId == party.id)
            found.push_back(*salesReturn);
    return found;
}

PartyLedgerRecords PartyListData::ledgerRecordsOf(const BillingParty& party) const
{
    // The values are matched by position, so this order must follow the fields of
    // PartyLedgerRecords.
    return {party,
            creditBillsOf(party),
            purchasesOf(party),
            purchaseReturnsOf(party),
            collectionsOf(party),
            salesReturnsOf(party),
            supplierPaymentsOf(party)};
}

PartyListData PartyListData::fromStore(std::string_view partyType, const BillingStoreSnapshot& snapshot,
                                       const billing_dashboard::BillingDashboardIndex& index)
{
    // The index should describe the same snapshot: balances are taken from the index and records
    // from the snapshot, and nothing here reconciles them.
    PartyListData data;
    data.partyType = std::string(partyType);
    // Any type other than supplier gets the borrower title, in line with isSupplierList, which
    // treats everything else as the borrower side.
    data.title = partyType == BillingPartyType::supplier ? "Suppliers" : "Borrowers";
    for (const BillingRecordPtr<BillingParty>& party : *snapshot.parties)
        if (party->type == partyType)
            data.parties.push_back(*party);
    // These three lists are only read here, so they are taken as the snapshot holds them. The
    // three after them are copied into vectors because the apply methods add to them.
    data.bills = snapshot.bills;
    data.salesReturns = snapshot.salesReturns;
    data.purchases = snapshot.purchases;
    data.purchaseReturns = valuesOf(snapshot.purchaseReturns);
    data.collections = valuesOf(snapshot.collections);
    data.supplierPayments = valuesOf(snapshot.supplierPayments);
    data.borrowerOutstanding = index.borrowerOutstandingByPartyId();
    data.supplierPurchaseTotal = index.supplierPurchaseTotalByPartyId();
    data.supplierPayable = index.supplierPayableByPartyId();
    return data;
}

std::string partyAmountLabel(std::string_view listType, double balance)
{
    // Anything but the supplier type reads "Due".
    return std::string(listType == BillingPartyType::supplier ? "Payable " : "Due ") + formatWholeRupees(balance);
}

std::string partyTileSubtitle(const BillingParty& party, std::string_view metric)
{
    std::string subtitle = partyKindWord(party.type) + " | " + std::string(metric);
    if (!party.phone.empty())
        subtitle += " | " + party.phone;
    return subtitle;
}

std::string deletePartyMessage(const BillingParty& party)
{
    return "Delete \"" + party.name
         + "\"? Existing saved bills, purchases, collections and logs will remain, but this party will be removed "
           "from the party list.";
}

std::vector<BillingPartyPrintRow> partyPrintRows(const PartyListData& data, const std::vector<BillingParty>& parties)
{
    // Rows keep the order of the parties passed in, so handing over the result of visibleParties
    // prints what the search shows.
    std::vector<BillingPartyPrintRow> rows;
    rows.reserve(parties.size());
    for (const BillingParty& party : parties)
        rows.push_back({party.name, party.phone, data.metricFor(party)});
    return rows;
}

std::string partyPrintFilterLabel(std::string_view title, std::string_view search)
{
    // A search of only spaces trims to nothing and counts as no filter, giving for example "All
    // Suppliers".
    const std::string query = text_utils::trim(search);
    return query.empty() ? "All " + std::string(title) : "Filtered: " + query;
}

} // namespace billing_parties
