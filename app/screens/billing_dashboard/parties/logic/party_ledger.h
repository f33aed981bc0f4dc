#pragma once

// The money position and the ledger of one party: a supplier's purchases,
// payments and returns, or a borrower's credit bills and collections, as one
// flow with a running balance. The details dialog, the printed statement and
// the shared text are all built from these lines, so the three agree.

#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "screens/billing_dashboard/shared/logic/ledger_entry_data.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <string>
#include <vector>

namespace billing_parties {

using billing_dashboard::LedgerEntryData;

// The kinds of a supplier's ledger, in their order on one time.
enum SupplierLedgerKind : int
{
    purchaseLine = 0,
    paidOnPurchaseLine = 1,
    supplierPaymentLine = 2,
    purchaseReturnLine = 3,
};

// The kinds of a borrower's ledger.
enum BorrowerLedgerKind : int
{
    creditBillLine = 0,
    collectionLine = 1,
};

// The records of one party, already filtered to it.
struct PartyLedgerRecords
{
    BillingParty party;
    // Unpaid bills naming the party.
    std::vector<BillingBill> creditBills;
    std::vector<BillingPurchase> purchases;
    std::vector<BillingPurchaseReturn> purchaseReturns;
    std::vector<BillingCollection> collections;
    std::vector<BillingSalesReturn> salesReturns;
    std::vector<BillingSupplierPayment> supplierPayments;

    // Only the type "supplier"; every other party is shown as a borrower.
    bool isSupplier() const;
};

// The header figures of the details. A supplier uses the first four, a
// borrower the rest.
struct PartyLedgerFigures
{
    double totalPurchases = 0;
    // Paid on purchases and paid later.
    double paid = 0;
    // Every return to the supplier at its full total.
    double returned = 0;
    // Never below 0. Only returns set against the supplier's due lower it;
    // one the supplier refunded in cash or UPI has been settled already.
    double payable = 0;

    // What each credit bill's returns settled against its due.
    billing_returns::DueAdjustedByBillId dueAdjustedByBill;
    // What the credit bills still owe after money received at sale and
    // what their returns settled against the due.
    double totalBills = 0;
    double collected = 0;
    // Never below 0.
    double outstanding = 0;

    // The payable of a supplier, the outstanding of a borrower.
    double balance = 0;
};

PartyLedgerFigures partyLedgerFigures(const PartyLedgerRecords& records);

// The party's ledger lines, oldest first, a time's lines by kind.
std::vector<LedgerEntryData> partyLedgerEntries(const PartyLedgerRecords& records);

// The running balance after each line, oldest first and not clamped: a
// payment made before the purchases it settles carries on as credit.
// Credit less debit for a supplier, debit less credit for a borrower.
std::vector<double> runningLedgerBalances(const std::vector<LedgerEntryData>& entries, bool supplier);

// The pill of a ledger flow tile: "Borrowed", "Collected", "Returned",
// "Paid" or "Purchased".
std::string ledgerFlowLabel(const LedgerEntryData& entry, bool supplier);
// A supplier line that sends value back: its title names a return.
bool ledgerEntryIsReturn(const LedgerEntryData& entry);
// The amount a line stands for: its debit when above 0, else its credit.
double ledgerEntryAmount(const LedgerEntryData& entry);

} // namespace billing_parties
