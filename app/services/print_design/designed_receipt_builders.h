#pragma once

#include "models/billing_date_time.h"
#include "services/print_design/designed_receipt_inputs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct BillingBill;
struct BillingBillItem;
struct BillingGtcTransfer;
struct BillingSalesReturn;

// Fill a design layout with one document and yield the concrete page JSON
// that the page renderer draws: placeholders replaced, table elements turned
// into text cells, the page grown to hold everything. A layout that cannot
// be read prints as the built-in layout of the document's own kind. None of
// them fails.
class DesignedReceiptBuilders
{
public:
    // A bill or an estimate from the layout passed in; lines repeat the
    // layout's bill-item elements, and a QR text adds a "Scan to pay" block
    // below the page when the layout has no QR element of its own.
    static std::string buildBillingReceiptJson(const BillingBill& bill, const DesignedReceiptProfile& profile,
                                               const std::optional<std::string>& qrText,
                                               std::string_view slotLabel, std::string_view storeLabel,
                                               std::string_view layoutText, std::string_view title);

    static std::string buildSalesReturnJson(const DesignedReceiptProfile& profile,
                                            const BillingSalesReturn& salesReturn, std::string_view storeLabel);

    // One KOT station's page.
    static std::string buildKotJson(const std::vector<BillingBillItem>& items, const DesignedReceiptProfile& profile,
                                    const BillingDateTime& time, std::string_view slotText,
                                    std::string_view storeLabel, std::string_view title);

    static std::string buildGtcJson(std::string_view footerText, const DesignedReceiptProfile& profile,
                                    const std::vector<DesignedGtcRow>& rows, std::string_view storeLabel,
                                    std::string_view title, const BillingGtcTransfer& transfer);

    static std::string buildTokenReceiptJson(const std::vector<DesignedTokenLine>& lines,
                                             const DesignedReceiptProfile& profile, const BillingDateTime& time,
                                             const std::optional<std::string>& qrText, std::string_view storeLabel,
                                             std::string_view tokenId);

    // `itemQuantities` in any order; the page lists them by name, letter
    // case ignored.
    static std::string buildTokenSummaryJson(const DesignedReceiptProfile& profile, const BillingDateTime& time,
                                             std::string_view storeLabel,
                                             const std::vector<std::pair<std::string, std::int64_t>>& itemQuantities,
                                             std::string_view summaryLabel, double totalAmount,
                                             std::int64_t tokenCount);

    // The stock report is dated `printedAt` (the present day when printed).
    static std::string buildStockReportJson(const DesignedReceiptProfile& profile, std::string_view rangeLabel,
                                            const std::vector<DesignedStockRow>& rows, std::string_view title,
                                            const BillingDateTime& printedAt = BillingDateTime::now());
};
