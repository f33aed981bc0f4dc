/*
 * Puts a party's ledger into words for print, for sharing and for a payment reminder. The supplier
 * flag picks the wording and is also passed to runningLedgerBalances, whose result is read by
 * entry index, so balances[i] belongs to entries[i]. Running balances below zero are shown as 0.
 * The balance in the head of the shared text and in the reminder comes from the caller, while the
 * balance beside a ledger line is worked out from the entries.
 */
#include "screens/billing_dashboard/parties/logic/party_ledger_texts.h"

#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"
#include "models/billing_formatters.h"
#include "utils/text_utils.h"

#include <algorithm>

namespace billing_parties {

namespace {

// Caps the shared text only; the printed rows take the full list.
constexpr std::size_t kSharedLineCount = 12;

std::string balanceSuffix(bool supplier)
{
    return supplier ? " payable" : " due";
}

// The label follows the side that holds the amount. A debit gives "Credit" on a borrower's ledger,
// but on a supplier's it means the debt went down, so ledgerEntryIsReturn has to tell goods sent
// back from money paid.
std::string shareLabel(const LedgerEntryData& entry, bool supplier)
{
    if (!supplier)
        return entry.debit > 0 ? "Credit" : "Collected";
    if (!(entry.debit > 0))
        return "Purchase";
    return ledgerEntryIsReturn(entry) ? "Return" : "Paid";
}

} // namespace

std::string partyLedgerTitle(bool supplier)
{
    return supplier ? "Supplier Statement" : "Borrower Ledger";
}

std::string partyLedgerShareSubject(bool supplier, const BillingParty& party)
{
    return party.name + (supplier ? " statement" : " ledger");
}

std::string paymentReminderSubject(bool supplier)
{
    return supplier ? "Supplier payment reminder" : "Payment reminder";
}

std::vector<BillingLedgerPrintRow> partyLedgerPrintRows(const std::vector<LedgerEntryData>& entries, bool supplier)
{
    const std::vector<double> balances = runningLedgerBalances(entries, supplier);
    std::vector<BillingLedgerPrintRow> rows;
    // One row per entry, in the order given, so the entries must arrive already sorted.
    rows.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LedgerEntryData& entry = entries[i];
        rows.push_back({billing_formatters::formatDateOnly(entry.date) + " "
                            + billing_formatters::formatTimeOnly(entry.date),
                        entry.title, entry.detail, entry.debit, entry.credit,
                        billing_formatters::formatRupees(std::max(0.0, balances[i])) + balanceSuffix(supplier)});
    }
    return rows;
}

std::string partyLedgerClosingText(const std::vector<LedgerEntryData>& entries, bool supplier)
{
    const std::vector<double> balances = runningLedgerBalances(entries, supplier);
    // back() on an empty vector is undefined, so a ledger without entries closes at 0.
    const double closing = balances.empty() ? 0.0 : balances.back();
    return billing_formatters::formatRupees(std::max(0.0, closing)) + balanceSuffix(supplier);
}

std::string buildPartyLedgerShareText(const std::vector<LedgerEntryData>& entries, bool supplier,
                                      const BillingParty& party, double balance)
{
    std::string text = "PELMAR " + partyLedgerTitle(supplier) + "\n";
    text += "Party: " + party.name + "\n";
    // Trimming only decides whether the line appears; the phone itself is written as stored.
    if (!text_utils::trim(party.phone).empty())
        text += "Phone: " + party.phone + "\n";
    text += std::string(supplier ? "Payable" : "Outstanding") + ": " + billing_bills::formatShareMoney(balance) + "\n";
    text += "\n";
    if (entries.empty()) {
        text += "No ledger entries.\n";
        return text_utils::trim(text);
    }
    // Computed over the full list before the cut below, so the first line shown already carries
    // the older entries that are left out.
    const std::vector<double> balances = runningLedgerBalances(entries, supplier);
    // The size is compared first because an unsigned 5 - 12 would wrap to a huge index. With 15
    // entries the loop starts at 3 and shows 12.
    const std::size_t first = entries.size() > kSharedLineCount ? entries.size() - kSharedLineCount : 0;
    for (std::size_t i = first; i < entries.size(); ++i) {
        const LedgerEntryData& entry = entries[i];
        std::string line = billing_formatters::formatDateOnly(entry.date) + " | " + shareLabel(entry, supplier)
                         + " | " + entry.title;
        if (!text_utils::trim(entry.detail).empty())
            line += " | " + entry.detail;
        line += " | " + billing_bills::formatShareMoney(ledgerEntryAmount(entry)) + " | Bal " + billing_bills::formatShareMoney(std::max(0.0, balances[i]));
        text += line + "\n";
    }
    if (entries.size() > kSharedLineCount)
        text += "Showing latest " + std::to_string(kSharedLineCount) + " of " + std::to_string(entries.size())
              + " entries.\n";
    // Drops the line break that the last appended line left behind.
    return text_utils::trim(text);
}

std::string buildPaymentReminderShareText(bool supplier, const BillingParty& party, double balance)
{
    std::string name = text_utils::trim(party.name);
    // The fallback word is the same for suppliers and borrowers.
    if (name.empty())
        name = "Customer";
    const std::string money = billing_bills::formatShareMoney(balance);
    if (supplier)
        return "Hello " + name + ",\nAs per our PELMAR records, payable balance is " + money
             + ". Please confirm the statement.";
    return "Hello " + name + ",\nGentle reminder: your outstanding balance is " + money
         + ". Please clear the payment when possible.\nThank you.";
}

} // namespace billing_parties
