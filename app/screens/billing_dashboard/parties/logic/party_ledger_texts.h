#pragma once

// A party's ledger on paper and as shared text, and the payment reminder.
// All are built from the sorted ledger lines with the same running balance
// the details dialog shows.

#include "screens/billing_dashboard/parties/logic/party_ledger.h"
#include "services/printer_service/billing_report_print_rows.h"

#include <string>
#include <vector>

namespace billing_parties {

// "Supplier Statement" or "Borrower Ledger".
std::string partyLedgerTitle(bool supplier);
// "{name} statement" or "{name} ledger", the name as stored.
std::string partyLedgerShareSubject(bool supplier, const BillingParty& party);
// "Supplier payment reminder" or "Payment reminder".
std::string paymentReminderSubject(bool supplier);

// One printed row per line with its running balance ("Rs 600.00 due").
std::vector<BillingLedgerPrintRow> partyLedgerPrintRows(const std::vector<LedgerEntryData>& entries, bool supplier);
// "Rs {final running balance} payable" or "... due".
std::string partyLedgerClosingText(const std::vector<LedgerEntryData>& entries, bool supplier);

// The statement as plain text: a header with the party and its balance, then
// the latest 12 lines, oldest of them first. No line break at the end.
std::string buildPartyLedgerShareText(const std::vector<LedgerEntryData>& entries, bool supplier,
                                      const BillingParty& party, double balance);
// A short greeting asking for the balance; "Customer" for a blank name.
std::string buildPaymentReminderShareText(bool supplier, const BillingParty& party, double balance);

} // namespace billing_parties
