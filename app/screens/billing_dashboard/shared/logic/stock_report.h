#pragma once

// The stock report of the stock page: for one location and one date span,
// one row per stock-managed product with what it held when the span began,
// what came in and went out, and what it holds at the end. Nothing of this is
// stored: stock at a past date is the product's current stock with the dated
// documents after the span undone. Pure values; the page recomputes them on
// every rebuild.

#include "screens/billing_dashboard/shared/logic/date_range_filter.h"
#include "screens/billing_dashboard/shared/logic/stock_alerts.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_stock {

using billing_dashboard::StockQuantityById;

inline constexpr std::string_view kCounterLocation = "counter";
inline constexpr std::string_view kGodownLocation = "godown";
inline constexpr std::string_view kAllCategories = "All";

// The records the report reads, as the dashboard hands them to the page.
struct StockReportRecords
{
    BillingRecordList<BillingProduct> products = makeRecordList<BillingProduct>();
    BillingRecordList<BillingBill> bills = makeRecordList<BillingBill>();
    BillingRecordList<BillingSalesReturn> salesReturns = makeRecordList<BillingSalesReturn>();
    BillingRecordList<BillingPurchase> purchases = makeRecordList<BillingPurchase>();
    BillingRecordList<BillingPurchaseReturn> purchaseReturns = makeRecordList<BillingPurchaseReturn>();
    BillingRecordList<BillingGtcTransfer> gtcTransfers = makeRecordList<BillingGtcTransfer>();
    // The open drafts of the billing home; slot 0 is the transfer.
    billing_home::BillDraftMap drafts{};
    // The business date.
    BillingDateTime activeDate = BillingDateTime::now();
};

// The page's filters as the user left them.
struct StockReportFilter
{
    std::optional<BillingDateTime> fromDate = std::nullopt;
    std::optional<BillingDateTime> toDate = std::nullopt;
    // "counter" or "godown".
    std::string location = std::string(kCounterLocation);
    std::string category = std::string(kAllCategories);
    std::string searchText{};
    bool hideZeroStock = true;
};

// One line of the report, in the product's own stock unit, unrounded.
// closing = opening + received − returned + gtcIn − gtcOut − sale.
struct StockReportRow
{
    BillingRecordPtr<BillingProduct> product;
    // The product's category trimmed; "General" when blank.
    std::string category;
    double opening = 0;
    double received = 0;
    double returned = 0;
    // Counter only: transferred in from the godown (and the open transfer).
    double gtcIn = 0;
    // Godown only: transferred out to the counter (and the open transfer).
    double gtcOut = 0;
    // Counter only: sales and exchange sales less sales returns, with the
    // open bills where they count.
    double sale = 0;
    double closing = 0;
    double minimum = 0;

    // Below a positive minimum.
    bool isLow() const { return minimum > 0 && closing < minimum; }
    bool isNegative() const { return closing < 0; }
};

// The span of the report: from local midnight of the From date (else the
// business date) up to, not including, the midnight after the To date (else
// the From date, else the business date).
using StockSpan = billing_dashboard_screen::DateSpan;

BillingDateTime effectiveFrom(const StockReportFilter& filter, const BillingDateTime& activeDate);
BillingDateTime effectiveTo(const StockReportFilter& filter, const BillingDateTime& activeDate);
StockSpan stockReportSpan(const StockReportFilter& filter, const BillingDateTime& activeDate);
// Whether the business date's day lies in the span: only then do the open
// drafts count.
bool rangeIncludesActiveDate(const BillingDateTime& activeDate, const StockSpan& span);

// "Counter Stock" for "counter", "Purchase" for "purchase", "Godown Stock"
// for anything else.
std::string stockLocationLabel(std::string_view location);
// "05 Mar 2026 active date" without dates, else "{from} - {to}".
std::string stockRangeLabel(const StockReportFilter& filter, const BillingDateTime& activeDate);

// Whether a product is found by the search text: a blank search finds every
// product; otherwise the fuzzy search on its name and product search terms.
bool productMatchesStockSearch(const BillingProduct& product, std::string_view searchText);

// The rows for the filters, sorted by category (code unit order) and then by
// lower-case name. Each record list is walked once, whatever the number of
// products.
std::vector<StockReportRow> stockReportRows(const StockReportRecords& records, const StockReportFilter& filter);

// What the page shows above the report, whatever the span and filters: the
// stock of every stock-managed product with the open drafts applied.
struct StockLocationTotals
{
    double counter = 0;
    double godown = 0;
};
StockLocationTotals stockLocationTotals(const StockReportRecords& records);

// The sums of the rows' columns and their alert counts.
struct StockReportSums
{
    double received = 0;
    double sale = 0;
    double returned = 0;
    double gtcIn = 0;
    double gtcOut = 0;
    int lowCount = 0;
    int negativeCount = 0;
};
StockReportSums stockReportSums(const std::vector<StockReportRow>& rows);

// "{L} alert: {n} item{s} below minimum. {first three} +{rest} more", or
// empty when no row is low.
std::string stockAlertBannerText(const std::vector<StockReportRow>& rows, std::string_view locationLabel);

// The purchases into the filter's location within its span that match its
// search, in store order, with their figures.
struct StockPurchaseList
{
    std::vector<BillingRecordPtr<BillingPurchase>> purchases;
    // The sum of the lines' quantities.
    double quantity = 0;
    double total = 0;
    double due = 0;
};
StockPurchaseList stockPurchaseList(const StockReportRecords& records, const StockReportFilter& filter);

// What a purchase is found by besides its supplier's name: its location,
// invoice number, note, payment label and the names of its lines.
std::vector<std::string> purchaseSearchTerms(const BillingPurchase& purchase);

} // namespace billing_stock
