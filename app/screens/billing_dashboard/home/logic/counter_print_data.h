#pragma once

#include "screens/billing_dashboard/shared/logic/bill_draft.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BillingPrinterSettings;
struct BillingBill;
struct BillingBillItem;
struct BillingProduct;
struct TokenItem;

namespace billing_home {

// How much of a draft line a KOT or token took, to be marked printed once
// the job went out. The line is found again by its place and identity, so
// lines added or raised while the job ran stay pending.
struct SentQuantity
{
    std::size_t index = 0;
    std::string productId;
    std::string productName;
    std::string kotType;
    int quantity = 0;
};

// Standard URI component encoding: every byte but letters, digits and
// - _ . ! ~ * ' ( ) as %XX.
std::string encodeUriComponent(std::string_view text);

// "PELMAR-SUM1|T:<id>|B,<barcode>,<qty>|N,<name>,<unit>,<qty>,<rate>"; none
// without lines. `products` is the catalogue; a later product with the same
// id wins.
std::optional<std::string> billingTokenQrData(const std::vector<BillItem>& lines, std::string_view tokenId,
                                              const std::vector<const BillingProduct*>& products);
// The UPI link of an estimate; none unless the estimate QR is on and the
// UPI id is valid.
std::optional<std::string> estimateQrData(const BillingBill& bill, const BillingPrinterSettings& settings);

// The KOT lines of the pending lines and what each takes.
std::vector<BillingBillItem> kotPrintLines(const BillDraft& draft, std::vector<SentQuantity>& sent);
// The token lines of the pending lines and what each takes.
std::vector<TokenItem> tokenPrintLines(const BillDraft& draft, std::vector<SentQuantity>& sent);
// Raises the printed quantities by what was sent, never above a line's
// quantity. `onlyKotTypes`, when given, limits the KOT marks to those types;
// `undo` takes the marks back (a save that failed after the print).
void markKotSent(BillDraft& draft, const std::vector<SentQuantity>& sent,
                 const std::optional<std::vector<std::string>>& onlyKotTypes = std::nullopt, bool undo = false);
void markTokenSent(BillDraft& draft, const std::vector<SentQuantity>& sent, bool undo = false);

} // namespace billing_home
