/*
 * Builds the stock report by working backwards from the stock stored on each product: movements
 * dated after the span are undone to reach the stock at its end, then those inside it to reach the
 * opening stock. The record lists are summed per product first, and the rows are read from those
 * sums. Open drafts are counted on top only when the active date lies in the span. The finished
 * rows feed the sums and the alert banner, while the location totals and the purchase list are
 * worked out straight from the records.
 */
#include "screens/billing_dashboard/shared/logic/stock_report.h"

#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/logic/date_range_filter.h"
#include "screens/billing_dashboard/shared/logic/product_line_lookup.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"
#include "models/billing_formatters.h"
#include "utils/fuzzy_search.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace billing_stock {

namespace {

billing_dashboard_screen::DateRangeFilter dateFilter(const StockReportFilter& filter)
{
    return {filter.fromDate, filter.toDate};
}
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
    // Must stay last: its value, 6, is the length of the arrays in Movements, which the names
    // above index.
    sourceCount,
};

// A product's quantities by source, inside the span and after it.
struct Movements
{
    std::array<double, sourceCount> inSpan{};
    std::array<double, sourceCount> after{};
};

// Sums every record list once into per-product movements. Records before the
// span change nothing in it, so they are passed over before any line is read.
// A To date before the From date gives a span that ends before it begins:
// everything from its end on is then undone.
//
// A busy year holds well over a million sold lines, so each line costs one
// lookup of its product: products sit in slots by list position, and the
// deduction rule, linear in the sold quantity, is worked out once per sold
// product and reused for every line that names no stock source of its own.
class MovementCollector
{
public:
    // The records are held by reference and the slots point at the product records, so both must
    // outlive the collector. When an id repeats, the later list position wins: ids A, B, A leave A
    // at slot 2, and slot 0 gathers no quantity.
    MovementCollector(const StockReportRecords& records, const StockSpan& span)
        : records_(records), span_(span), firstCounted_(std::min(span.from, span.end)),
          productsById_(stock_quantity::stockProductsById(*records.products))
    {
        const auto& products = *records.products;
        slots_.resize(products.size());
        slotById_.reserve(products.size());
        for (std::size_t i = 0; i < products.size(); ++i) {
            slots_[i].product = products[i].get();
            slotById_.insert_or_assign(products[i]->id, i);
        }
    }

    // Takes only documents booked at the given location, a return by its own location and not by
    // that of the purchase. Lines are matched by product id alone; one with an unknown id is
    // dropped in add.
    void collectPurchases(std::string_view location)
    {
        for (const BillingRecordPtr<BillingPurchase>& record : *records_.purchases) {
            if (record->stockLocation != location || record->date < firstCounted_)
                continue;
            for (const BillingPurchaseItem& line : record->items)
                add(slotOfId(line.productId), purchase, record->date, line.quantity);
        }
        for (const BillingRecordPtr<BillingPurchaseReturn>& record : *records_.purchaseReturns) {
            if (record->stockLocation != location || record->date < firstCounted_)
                continue;
            for (const BillingPurchaseReturnItem& line : record->items)
                add(slotOfId(line.productId), purchaseReturn, record->date, line.quantity);
        }
    }

    // Asks for no location: a transfer touches counter and godown alike, and stockReportRows picks
    // the sign for the one shown.
    void collectTransfers()
    {
        for (const BillingRecordPtr<BillingGtcTransfer>& record : *records_.gtcTransfers) {
            if (record->date < firstCounted_)
                continue;
            for (const BillingGtcItem& line : record->items)
                add(slotOfId(line.productId), transfer, record->date, line.quantity);
        }
    }

    // Goods brought back and goods handed out in exchange are separate sources because they move
    // the stock in opposite directions. Bills are dated by createdAt, returns by date.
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
            for (const BillingBillItem& line : record->exchangeItems)
                addDeduction(line, exchange, record->date);
        }
    }

    // Gives what the collect methods have summed so far, so they must run first. An id without a
    // slot gets the shared all-zero movements.
    const Movements& movementsOf(const std::string& productId) const
    {
        static const Movements none;
        const std::size_t slot = slotOfId(productId);
        return slot == kNoSlot ? none : slots_[slot].movements;
    }

private:
    static constexpr std::size_t kNoSlot = std::size_t(-1);

    struct Slot
    {
        const BillingProduct* product = nullptr;
        Movements movements{};
        // What selling one unit of this product takes, once worked out.
        bool deductionKnown = false;
        // Left at kNoSlot once deductionKnown is set, it means the rule gave no usable target;
        // later lines that name no source are then dropped without asking again.
        std::size_t deductionTarget = kNoSlot;
        double deductionPerUnit = 0;
    };

    // The slot of the last product with the id, as the id lookup rule wants.
    std::size_t slotOfId(const std::string& id) const
    {
        const auto found = slotById_.find(id);
        return found == slotById_.end() ? kNoSlot : found->second;
    }

    // Tries the id first and falls back to name and unit. The name index is built at the first
    // line whose id is unknown, so a run in which every id is found does not pay for it. As with
    // ids, the last product with a given name and unit wins.
    std::size_t slotOfLine(const std::string& productId, std::string_view name, std::string_view unit)
    {
        if (const std::size_t slot = slotOfId(productId); slot != kNoSlot)
            return slot;
        if (slotByNameUnit_.empty()) {
            for (std::size_t i = 0; i < slots_.size(); ++i)
                slotByNameUnit_.insert_or_assign(
                    billing_dashboard::ProductLineLookup::nameUnitKey(slots_[i].product->name, slots_[i].product->unit),
                    i);
        }
        const auto found = slotByNameUnit_.find(billing_dashboard::ProductLineLookup::nameUnitKey(name, unit));
        return found == slotByNameUnit_.end() ? kNoSlot : found->second;
    }

    // The span includes its start but not its end. From 1 May to an end of 4 May, a record of 3
    // May is inside, one at the start of 4 May is after, and one of 30 April is ignored. The end
    // is tested first, so that with an end before the start everything from the end on counts as
    // after.
    void add(std::size_t slot, Source source, const BillingDateTime& date, double quantity)
    {
        if (slot == kNoSlot)
            return;
        Movements& movements = slots_[slot].movements;
        if (date >= span_.end)
            movements.after[source] += quantity;
        else if (date >= span_.from)
            movements.inSpan[source] += quantity;
    }

    // Zero and negative quantities are dropped here for sold, returned and exchanged lines;
    // purchases and transfers go straight to add and keep theirs.
    void addDeduction(std::size_t target, double quantity, Source source, const BillingDateTime& date)
    {
        if (target != kNoSlot && quantity > 0)
            add(target, source, date, quantity);
    }

    // Charges the line to the product its stock comes from, which may differ from the one sold.
    // The template serves bill lines and return lines, which share the field names used.
    template <class Line>
    void addDeduction(const Line& line, Source source, const BillingDateTime& date)
    {
        const std::size_t slot = slotOfLine(line.productId, line.productName, line.unit);
        if (slot == kNoSlot)
            return;
        Slot& sold = slots_[slot];
        // A source named on the line can change the target, so such a line asks the rule itself
        // and leaves the kept figures alone. A source of nothing but spaces counts as none.
        if (!line.stockSourceProductId.empty() && !text_utils::trim(line.stockSourceProductId).empty()) {
            const stock_quantity::StockDeduction deduction = stock_quantity::stockDeductionForSoldProduct(
                line.stockSourceProductId, productsById_, *sold.product, line.quantity);
            addDeduction(targetSlot(deduction), deduction.quantity, source, date);
            return;
        }
        // Worked out for one unit with no source given, then scaled for each line. If one unit
        // takes 0.25 of a pack, a line of 6 takes 1.5 from the slot of the pack.
        if (!sold.deductionKnown) {
            const stock_quantity::StockDeduction perUnit =
                stock_quantity::stockDeductionForSoldProduct({}, productsById_, *sold.product, 1);
            sold.deductionKnown = true;
            sold.deductionTarget = targetSlot(perUnit);
            sold.deductionPerUnit = perUnit.quantity;
        }
        // The rule gives the sold quantity itself or a factor times it, so
        // this is the very value it would give for the line.
        const double quantity = sold.deductionPerUnit == 1 ? line.quantity : sold.deductionPerUnit * line.quantity;
        addDeduction(sold.deductionTarget, quantity, source, date);
    }

    std::size_t targetSlot(const stock_quantity::StockDeduction& deduction) const
    {
        return deduction.targetProductId.empty() ? kNoSlot : slotOfId(deduction.targetProductId);
    }

    const StockReportRecords& records_;
    StockSpan span_;
    // The earlier of the span's start and end. Going by the start alone would skip records between
    // an early end and a later start, which still have to be undone.
    BillingDateTime firstCounted_;
    stock_quantity::StockProductsById productsById_;
    std::vector<Slot> slots_;
    std::unordered_map<std::string, std::size_t> slotById_;
    std::unordered_map<std::string, std::size_t> slotByNameUnit_;
};

double quantityOr0(const StockQuantityById& quantities, const std::string& id)
{
    const auto found = quantities.find(id);
    return found == quantities.end() ? 0 : found->second;
}

// The product search of the report with the query normalised once.
class StockSearch
{
public:
    // The members are initialised in the order they are declared, so query_ must stay ahead of the
    // two that use it. Blank text, or text that normalises to nothing, leaves the search inactive,
    // and then every product matches.
    explicit StockSearch(std::string_view searchText)
        : query_(fuzzy_search::normalizeSearchText(text_utils::trim(searchText))),
          active_(!text_utils::trim(searchText).empty() && !query_.empty()), scorer_(query_)
    {}

    // A score below kNoMatchScore is a hit. The name is tried first, so the extra terms are built
    // only for products whose name misses.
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
    std::string query_;
    bool active_;
    fuzzy_search::detail::SearchScorer scorer_;
};

// Looks at the movements as well as the stock: a product that opened at 5 and sold 5 closes at 0
// but is still listed.
bool allZero(const StockReportRow& row)
{
    return row.opening == 0 && row.received == 0 && row.returned == 0 && row.gtcIn == 0 && row.gtcOut == 0
           && row.sale == 0 && row.closing == 0;
}

} // namespace

BillingDateTime effectiveFrom(const StockReportFilter& filter, const BillingDateTime& activeDate)
{
    return billing_dashboard_screen::effectiveFromDate(dateFilter(filter), activeDate);
}

BillingDateTime effectiveTo(const StockReportFilter& filter, const BillingDateTime& activeDate)
{
    return billing_dashboard_screen::effectiveToDate(dateFilter(filter), activeDate);
}

StockSpan stockReportSpan(const StockReportFilter& filter, const BillingDateTime& activeDate)
{
    return billing_dashboard_screen::dateRangeSpan(dateFilter(filter), activeDate);
}

// The active date is cut to its day first, so that its time of day cannot decide the answer.
bool rangeIncludesActiveDate(const BillingDateTime& activeDate, const StockSpan& span)
{
    return span.contains(billing_dashboard_screen::dateOnly(activeDate));
}

std::string stockLocationLabel(std::string_view location)
{
    if (location == kCounterLocation)
        return "Counter Stock";
    if (location == "purchase")
        return "Purchase";
    return "Godown Stock";
}

std::string stockRangeLabel(const StockReportFilter& filter, const BillingDateTime& activeDate)
{
    return billing_dashboard_screen::dateRangeText(dateFilter(filter), activeDate);
}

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
    if (counter)
        collector.collectSales();

    StockQuantityById pendingDeduction;
    StockQuantityById pendingTransfer;
    // Open drafts are not in the stored stock and are treated as movements of the active date, so
    // a span without that date leaves them out. Bills take from the counter alone, while the
    // transfer matters to both locations.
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
        std::string category = billing_dashboard_screen::normalizeProductCategory(product.category);
        if (!billing_dashboard_screen::productCategoryLabelMatches(category, filter.category))
            continue;
        if (!search.matches(product))
            continue;

        const Movements& m = collector.movementsOf(product.id);
        const auto& in = m.inSpan;
        const auto& after = m.after;
        const double pendingGtc = quantityOr0(pendingTransfer, product.id);

        StockReportRow row{.product = productPtr, .category = std::move(category)};
        row.received = in[purchase];
        row.returned = in[purchaseReturn];
        if (counter) {
            // Here closing = opening + received - returned + gtcIn - sale. Take a counter stock of
            // 20 with 3 sold after the span: end is 23. With 10 purchased and 4 sold inside it,
            // opening is 23 - 10 + 4 = 17. With 2 more in open bills, sale is 6 and closing is 21,
            // which is 17 + 10 - 6.
            const double pendingSale = quantityOr0(pendingDeduction, product.id);
            // The stock at the end of the span: later documents undone.
            const double end = product.counterStock - after[purchase] - after[salesReturn] - after[transfer]
                               + after[sale] + after[exchange] + after[purchaseReturn];
            row.closing = end - pendingSale + pendingGtc;
            // Starts from end and not from closing, since open drafts must not shift the opening
            // stock.
            row.opening = end - in[purchase] - in[salesReturn] - in[transfer] + in[sale] + in[exchange]
                          + in[purchaseReturn];
            row.gtcIn = in[transfer] + pendingGtc;
            row.sale = in[sale] + in[exchange] - in[salesReturn] + pendingSale;
            row.minimum = product.counterMinimumStock;
        } else {
            // A transfer takes from the godown, so undoing it adds it back. With stock 50, 8
            // transferred in the span and 2 on the open transfer, opening is 58, gtcOut is 10 and
            // closing is 48.
            const double end = product.godownStock - after[purchase] + after[transfer] + after[purchaseReturn];
            row.closing = end - pendingGtc;
            row.opening = end - in[purchase] + in[transfer] + in[purchaseReturn];
            row.gtcOut = in[transfer] + pendingGtc;
            row.minimum = product.godownMinimumStock;
        }
        if (filter.hideZeroStock && allZero(row))
            continue;
        rows.push_back(std::move(row));
    }

    // Category first, compared exactly, then the name without regard to case. Rows equal in both
    // keep the catalogue order.
    std::stable_sort(rows.begin(), rows.end(), [](const StockReportRow& a, const StockReportRow& b) {
        if (const int order = a.category.compare(b.category); order != 0)
            return order < 0;
        return fuzzy_search::detail::compareLowerCased(a.product->name, b.product->name) < 0;
    });
    return rows;
}

// Takes no filter or span: this is the stored stock with the open drafts counted. An open transfer
// of 5 adds 5 to the counter and takes 5 from the godown, so it leaves their sum unchanged.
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

// The low and negative tests are separate, so a row that meets both is counted in both.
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

// Names products in the order of the rows. With 5 low rows it names three and ends in "+2 more";
// with three or fewer that ending is left out. Without a low row the text is empty.
std::string stockAlertBannerText(const std::vector<StockReportRow>& rows, std::string_view locationLabel)
{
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
    if (low.size() > kBannerListLength)
        text += " +" + std::to_string(low.size() - kBannerListLength) + " more";
    return text;
}

// The supplier name is not among the terms because stockPurchaseList searches it as the main text.
std::vector<std::string> purchaseSearchTerms(const BillingPurchase& purchase)
{
    std::vector<std::string> terms{purchase.stockLocation, purchase.invoiceNumber, purchase.note,
                                   billing_parties::purchasePaymentLabel(purchase)};
    for (const BillingPurchaseItem& line : purchase.items)
        terms.push_back(line.productName);
    return terms;
}

StockPurchaseList stockPurchaseList(const StockReportRecords& records, const StockReportFilter& filter)
{
    const StockSpan span = stockReportSpan(filter, records.activeDate);
    const std::string query = text_utils::trim(filter.searchText);
    StockPurchaseList list;
    // Such a query gives an empty list. An empty query that gets past this test skips the search
    // below, so location and date alone decide.
    if (fuzzy_search::readsAsNothing(query))
        return list;
    fuzzy_search::FuzzySearchOptions<const BillingPurchase*> options;
    options.extraTerms = [](const BillingPurchase* purchase) { return purchaseSearchTerms(*purchase); };
    options.limit = 1;

    for (const BillingRecordPtr<BillingPurchase>& purchase : *records.purchases) {
        if (purchase->stockLocation != filter.location || !span.contains(purchase->date))
            continue;
        // Purchases are searched one at a time, so the list keeps the order of the records. The
        // search only has to tell whether the single purchase matches, which is why a limit of 1
        // is enough.
        if (!query.empty()) {
            const std::vector<const BillingPurchase*> single{purchase.get()};
            const auto supplierName = [](const BillingPurchase* p) -> const std::string& { return p->supplierName; };
            if (fuzzy_search::fuzzySearch(single, query, supplierName, options).empty())
                continue;
        }
        list.purchases.push_back(purchase);
        // The sums cover just the purchases kept, so they agree with the list.
        for (const BillingPurchaseItem& line : purchase->items)
            list.quantity += line.quantity;
        list.total += purchase->total();
        list.due += purchase->dueAmount();
    }
    return list;
}

} // namespace billing_stock
