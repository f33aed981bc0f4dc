/*
 * Works out the stock table of one location by going backwards from the quantities stored on the
 * products. One pass over the saved records sums what moved inside the span and after it. Undoing
 * the later movements gives the stock at the span's end, and undoing those inside it gives the
 * opening. Quantities of open drafts are added on top when the span holds the active date. The
 * collecting has to be finished before the first row is built, and the sums and the alert text are
 * then taken from the finished rows.
 */
#include "screens/billing_dashboard/stock/logic/stock_report.h"

#include "screens/billing_dashboard/core/logic/business_date.h"
#include "screens/billing_dashboard/core/logic/product_line_lookup.h"
#include "screens/billing_dashboard/home/logic/product_category_search.h"
#include "utils/billing_formatters.h"
#include "utils/fuzzy_search.h"
#include "utils/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace billing_stock {

namespace {

// Added to the start of the To day, this gives the exclusive end of a span.
constexpr std::int64_t kDayMicros = 24LL * 60 * 60 * 1000 * 1000;
constexpr std::size_t kBannerListLength = 3;

// Where a product's quantities come from.
enum Source : std::size_t
{
    purchase,
    purchaseReturn,
    transfer,
    sale,
    salesReturn,
    exchange,
    // Gives the arrays in Movements their length, so it has to stay last; a new source goes above
    // it.
    sourceCount,
};

// A product's quantities by source, inside the span and after it.
struct Movements
{
    // The braces start each sum at zero, so a source without records adds nothing to the row
    // formulas.
    std::array<double, sourceCount> inSpan{};
    std::array<double, sourceCount> after{};
};

using MovementsById = std::unordered_map<std::string, Movements>;

// Sums every record list once into per-product movements. Records before the
// span change nothing in it, so they are passed over before any line is read.
// A To date before the From date gives a span that ends before it begins:
// everything from its end on is then undone.
class MovementCollector
{
public:
    // Keeps a reference to the records, which must outlive the collector. With From 10 March and
    // To 5 March the end is 6 March, so records count from 6 March on and none of them falls
    // inside the span.
    MovementCollector(const StockReportRecords& records, const StockSpan& span)
        : records_(records), span_(span), firstCounted_(std::min(span.from, span.end)),
          lookup_(*records.products)
    {
        // Room for one entry per product up front, so the map need not rehash while the records
        // are summed.
        movements_.reserve(records.products->size());
    }

    // Purchases and supplier returns carry a location, and only those of the given one are
    // counted. The sums are added up and not reset, so a second call on the same collector would
    // double them.
    void collectPurchases(std::string_view location)
    {
        for (const BillingRecordPtr<BillingPurchase>& record : *records_.purchases) {
            if (record->stockLocation != location || record->date < firstCounted_)
                continue;
            for (const BillingPurchaseItem& line : record->items)
                add(line.productId, purchase, record->date, line.quantity);
        }
        for (const BillingRecordPtr<BillingPurchaseReturn>& record : *records_.purchaseReturns) {
            if (record->stockLocation != location || record->date < firstCounted_)
                continue;
            for (const BillingPurchaseReturnItem& line : record->items)
                add(line.productId, purchaseReturn, record->date, line.quantity);
        }
    }

    // A transfer has no location test because it concerns both sides: it leaves the godown and
    // enters the counter. The sums are unsigned here, and stockReportRows gives them their sign.
    void collectTransfers()
    {
        for (const BillingRecordPtr<BillingGtcTransfer>& record : *records_.gtcTransfers) {
            if (record->date < firstCounted_)
                continue;
            for (const BillingGtcItem& line : record->items)
                add(line.productId, transfer, record->date, line.quantity);
        }
    }

    // Bills and sales returns are counted without a location test, so this is called for a counter
    // report only.
    void collectSales()
    {
        for (const BillingRecordPtr<BillingBill>& bill : *records_.bills) {
            if (bill->createdAt < firstCounted_)
                continue;
            for (const BillingBillItem& line : bill->items)
                addDeduction(line, sale, bill->createdAt);
        }
        for (const BillingRecordPtr<BillingSalesReturn>& record : *records_.salesReturns) {
            if (record->date < firstCounted_)
                continue;
            for (const BillingSalesReturnItem& line : record->items)
                addDeduction(line, salesReturn, record->date);
            // Goods handed out in an exchange are stored on the return record but leave the stock,
            // so they have a source of their own that is later signed like a sale.
            for (const BillingBillItem& line : record->exchangeItems)
                addDeduction(line, exchange, record->date);
        }
    }

    // An id without any counted record gets a shared all-zero entry, so the caller needs no check
    // and the map does not grow.
    const Movements& movementsOf(const std::string& productId) const
    {
        static const Movements none;
        const auto found = movements_.find(productId);
        return found == movements_.end() ? none : found->second;
    }

private:
    void add(const std::string& productId, Source source, const BillingDateTime& date, double quantity)
    {
        Movements& movements = movements_[productId];
        // The end is tested first because a date past the end also passes the From test; the other
        // way round, later records would be counted as part of the span.
        if (date >= span_.end)
            movements.after[source] += quantity;
        else if (date >= span_.from)
            movements.inSpan[source] += quantity;
    }

    // Books the product and quantity that the lookup returns, which need not be those written on
    // the line. A template, since bill lines and sales return lines are different types with the
    // same field names.
    template <class Line>
    void addDeduction(const Line& line, Source source, const BillingDateTime& date)
    {
        const stock_quantity::StockDeduction deduction = lookup_.lineDeduction(
            line.productId, line.productName, line.unit, line.stockSourceProductId, line.quantity);
        // Without a target there is no product to book on, and adding would gather such lines
        // under an empty id.
        if (deduction.targetProductId.empty())
            return;
        add(deduction.targetProductId, source, date, deduction.quantity);
    }

    const StockReportRecords& records_;
    StockSpan span_;
    BillingDateTime firstCounted_;
    billing_dashboard::ProductLineLookup lookup_;
    MovementsById movements_;
};

// A product missing from the map has nothing pending and counts as 0.
double quantityOr0(const StockQuantityById& quantities, const std::string& id)
{
    const auto found = quantities.find(id);
    return found == quantities.end() ? 0 : found->second;
}

// The product search of the report with the query normalised once.
class StockSearch
{
public:
    // Text that is blank, or that has nothing left after normalising, makes the search inactive,
    // and matches then accepts every product.
    explicit StockSearch(std::string_view searchText)
        : query_(fuzzy_search::normalizeSearchText(text_utils::trim(searchText))),
          active_(!text_utils::trim(searchText).empty() && !query_.empty()), scorer_(query_)
    {}

    // Lower scores are better here, and a score below kNoMatchScore is a hit. The extra terms are
    // only built and scored when the name itself misses.
    bool matches(const BillingProduct& product)
    {
        if (!active_)
            return true;
        if (scorer_.score(product.name) < fuzzy_search::kNoMatchScore)
            return true;
        for (const std::string& term : billing_dashboard_screen::productSearchTerms(product)) {
            if (scorer_.extraTermScore(term) < fuzzy_search::kNoMatchScore)
                return true;
        }
        return false;
    }

private:
    // Declared before active_ and scorer_ because members are initialised in this order and both
    // are built from the query.
    std::string query_;
    bool active_;
    fuzzy_search::detail::SearchScorer scorer_;
};

// Looks at the movements as well as the balances: a product with 5 received and 5 sold opens and
// closes at 0 but still keeps its row. The minimum plays no part.
bool allZero(const StockReportRow& row)
{
    return row.opening == 0 && row.received == 0 && row.returned == 0 && row.gtcIn == 0 && row.gtcOut == 0
           && row.sale == 0 && row.closing == 0;
}

} // namespace

BillingDateTime effectiveFrom(const StockReportFilter& filter, const BillingDateTime& activeDate)
{
    return billing_dashboard_screen::dateOnly(filter.fromDate.value_or(activeDate));
}

// Without a To date the From date is used, so a From date alone gives a report of that single day.
BillingDateTime effectiveTo(const StockReportFilter& filter, const BillingDateTime& activeDate)
{
    return billing_dashboard_screen::dateOnly(filter.toDate.value_or(filter.fromDate.value_or(activeDate)));
}

// The end is exclusive: From 1 March and To 3 March give a span from 1 March up to, but not
// including, 4 March.
StockSpan stockReportSpan(const StockReportFilter& filter, const BillingDateTime& activeDate)
{
    return {effectiveFrom(filter, activeDate), effectiveTo(filter, activeDate).addMicroseconds(kDayMicros)};
}

bool rangeIncludesActiveDate(const BillingDateTime& activeDate, const StockSpan& span)
{
    return span.contains(billing_dashboard_screen::dateOnly(activeDate));
}

// Every value other than the two tested gets the godown label, in line with stockReportRows, which
// uses the godown formulas for whatever is not the counter.
std::string stockLocationLabel(std::string_view location)
{
    if (location == kCounterLocation)
        return "Counter Stock";
    if (location == "purchase")
        return "Purchase";
    return "Godown Stock";
}

// The "active date" wording needs both dates unset. With a From date alone the same day is printed
// on both sides of the dash.
std::string stockRangeLabel(const StockReportFilter& filter, const BillingDateTime& activeDate)
{
    using billing_formatters::formatDateOnly;
    if (!filter.fromDate && !filter.toDate)
        return formatDateOnly(activeDate) + " active date";
    return formatDateOnly(effectiveFrom(filter, activeDate)) + " - " + formatDateOnly(effectiveTo(filter, activeDate));
}

// Normalises the query on each call; for a whole list, build one StockSearch and reuse it as
// stockReportRows does.
bool productMatchesStockSearch(const BillingProduct& product, std::string_view searchText)
{
    return StockSearch(searchText).matches(product);
}

std::vector<StockReportRow> stockReportRows(const StockReportRecords& records, const StockReportFilter& filter)
{
    const StockSpan span = stockReportSpan(filter, records.activeDate);
    const bool counter = filter.location == kCounterLocation;

    MovementCollector collector(records, span);
    collector.collectPurchases(filter.location);
    collector.collectTransfers();
    // Sales, returns and exchanges move counter stock only, and the godown formulas below do not
    // read them.
    if (counter)
        collector.collectSales();

    StockQuantityById pendingDeduction;
    StockQuantityById pendingTransfer;
    // Drafts are not yet part of the saved stock and count for the active date, so a report on
    // other days leaves both maps empty.
    if (rangeIncludesActiveDate(records.activeDate, span)) {
        if (counter)
            pendingDeduction = billing_dashboard::pendingCounterDeductionByProduct(*records.products, records.drafts);
        pendingTransfer = billing_dashboard::pendingGtcQuantityByProduct(*records.products, records.drafts);
    }

    StockSearch search(filter.searchText);
    std::vector<StockReportRow> rows;
    for (const BillingRecordPtr<BillingProduct>& productPtr : *records.products) {
        const BillingProduct& product = *productPtr;
        if (!stock_quantity::isStockManagedProduct(product))
            continue;
        // The normalised name is used for the filter, shown in the row and sorted by, so all three
        // agree on the category.
        std::string category = billing_dashboard_screen::normalizeProductCategory(product.category);
        if (!billing_dashboard_screen::productCategoryLabelMatches(category, filter.category))
            continue;
        if (!search.matches(product))
            continue;

        const Movements& m = collector.movementsOf(product.id);
        const auto& in = m.inSpan;
        const auto& after = m.after;
        const double pendingGtc = quantityOr0(pendingTransfer, product.id);

        // The category is moved into the row; use row.category from here on.
        StockReportRow row{.product = productPtr, .category = std::move(category)};
        row.received = in[purchase];
        row.returned = in[purchaseReturn];
        if (counter) {
            const double pendingSale = quantityOr0(pendingDeduction, product.id);
            // The stock at the end of the span: later documents undone.
            const double end = product.counterStock - after[purchase] - after[salesReturn] - after[transfer]
                               + after[sale] + after[exchange] + after[purchaseReturn];
            // Drafts change the closing but not the opening. If the end is 18, with 10 purchased
            // and 4 sold in the span and 2 in a draft sale, the opening is 18 - 10 + 4 = 12 and
            // the closing 18 - 2 = 16. The row adds up: 12 + 10 - 6 = 16.
            row.closing = end - pendingSale + pendingGtc;
            row.opening = end - in[purchase] - in[salesReturn] - in[transfer] + in[sale] + in[exchange]
                          + in[purchaseReturn];
            row.gtcIn = in[transfer] + pendingGtc;
            // Net of sales returns, so it turns negative when more came back than was sold in the
            // span.
            row.sale = in[sale] + in[exchange] - in[salesReturn] + pendingSale;
            row.minimum = product.counterMinimumStock;
        } else {
            // The transfer signs are the reverse of the counter's: an undone transfer puts goods
            // back here. Opening plus received, less returned and gtcOut, gives the closing.
            const double end = product.godownStock - after[purchase] + after[transfer] + after[purchaseReturn];
            row.closing = end - pendingGtc;
            row.opening = end - in[purchase] + in[transfer] + in[purchaseReturn];
            row.gtcOut = in[transfer] + pendingGtc;
            row.minimum = product.godownMinimumStock;
        }
        // Tested last, so that a draft quantity alone is enough to keep a row.
        if (filter.hideZeroStock && allZero(row))
            continue;
        rows.push_back(std::move(row));
    }

    // Products with equal category and equal name, ignoring case, keep the order of the product
    // list, so the rows do not swap places between two runs.
    std::stable_sort(rows.begin(), rows.end(), [](const StockReportRow& a, const StockReportRow& b) {
        if (const int order = a.category.compare(b.category); order != 0)
            return order < 0;
        return fuzzy_search::detail::compareLowerCased(a.product->name, b.product->name) < 0;
    });
    return rows;
}

// The present stock with the drafts applied, independent of any filter or span. A draft transfer
// is added to one total and taken from the other, so it leaves their sum unchanged.
StockLocationTotals stockLocationTotals(const StockReportRecords& records)
{
    const StockQuantityById pendingDeduction =
        billing_dashboard::pendingCounterDeductionByProduct(*records.products, records.drafts);
    const StockQuantityById pendingTransfer =
        billing_dashboard::pendingGtcQuantityByProduct(*records.products, records.drafts);
    StockLocationTotals totals;
    for (const BillingRecordPtr<BillingProduct>& product : *records.products) {
        if (!stock_quantity::isStockManagedProduct(*product))
            continue;
        const double transfer = quantityOr0(pendingTransfer, product->id);
        totals.counter += product->counterStock - quantityOr0(pendingDeduction, product->id) + transfer;
        totals.godown += product->godownStock - transfer;
    }
    return totals;
}

StockReportSums stockReportSums(const std::vector<StockReportRow>& rows)
{
    StockReportSums sums;
    for (const StockReportRow& row : rows) {
        sums.received += row.received;
        sums.sale += row.sale;
        sums.returned += row.returned;
        sums.gtcIn += row.gtcIn;
        sums.gtcOut += row.gtcOut;
        sums.lowCount += row.isLow() ? 1 : 0;
        sums.negativeCount += row.isNegative() ? 1 : 0;
    }
    return sums;
}

std::string stockAlertBannerText(const std::vector<StockReportRow>& rows, std::string_view locationLabel)
{
    // Points into the caller's rows instead of copying them; the pointers are used only within
    // this call.
    std::vector<const StockReportRow*> low;
    for (const StockReportRow& row : rows) {
        if (row.isLow())
            low.push_back(&row);
    }
    if (low.empty())
        return {};
    std::string text = std::string(locationLabel) + " alert: " + std::to_string(low.size()) + " item"
                       + (low.size() == 1 ? "" : "s") + " below minimum. ";
    for (std::size_t i = 0; i < low.size() && i < kBannerListLength; ++i) {
        const StockReportRow& row = *low[i];
        if (i > 0)
            text += ", ";
        text += row.product->name + " ("
                + billing_dashboard_screen::formatProductStockQty(*row.product, row.closing) + "/"
                + billing_dashboard_screen::formatProductStockQty(*row.product, row.minimum) + ")";
    }
    // The count is of the low rows not named: with 5 low rows, three are listed and " +2 more"
    // follows.
    if (low.size() > kBannerListLength)
        text += " +" + std::to_string(low.size() - kBannerListLength) + " more";
    return text;
}

} // namespace billing_stock
