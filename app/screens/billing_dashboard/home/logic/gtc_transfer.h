#pragma once

#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "services/billing_store/billing_store_snapshot.h"
#include "services/printer_service/billing_gtc_stock_print_row.h"

#include <string>
#include <variant>
#include <vector>

namespace billing_home {

// The transfer of the transfer slot's lines, or why it cannot be made.
std::variant<BillingGtcTransfer, std::string> buildGtcTransfer(const BillDraft& draft, const std::string& id,
                                                               const BillingDateTime& date,
                                                               const BillingStoreSnapshot& store);
// One row per product of the transfer, from the catalogue before the move.
std::vector<BillingGtcStockPrintRow> gtcStockPrintRows(const BillingGtcTransfer& transfer,
                                                       const BillingStoreSnapshot& store);
// The store with the stock moved, the transfer and its movements added and
// the given drafts stored.
BillingStoreSnapshot applyGtcTransfer(const BillingStoreSnapshot& latest, const BillingGtcTransfer& transfer,
                                      const std::vector<BillingStockMovement>& movements,
                                      BillingRecordList<BillingDraft> drafts);
// One movement per transfer line, godown to counter, "GTC #<id>".
std::vector<BillingStockMovement> gtcMovements(const BillingGtcTransfer& transfer,
                                               const std::function<std::string()>& newId);

} // namespace billing_home
