/*
 * Works out the tax split of single lines and gathers the splits into summary rows. Bill, purchase
 * and purchase return lines are first flattened into LineTax, so one calculation serves them all.
 * Summaries keep the amounts of a line that carries a tax snapshot and calculate the rest, while
 * the apply functions calculate afresh and stamp the result on a copy of the line. SummaryBuilder
 * adds each line to one category row and one HSN row, and rounds and sorts the rows only in build.
 * Vectors of records and spans of stored pointers run through the same templates.
 */
#include "services/billing_tax/billing_tax_service.h"

#include "models/billing_catalogue_records.h"
#include "services/billing_tax/billing_tax_snapshot_readers.h"
#include "utils/decimal_text.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <utility>

using money_rounding::roundMoney;

namespace {

// The split, the stamped snapshots and the row keys all use this, so a stored rate of 120 counts
// as 100 in each of them.
double clampRate(double rate)
{
    return std::clamp(rate, 0.0, 100.0);
}

double grossOf(double quantity, double rate)
{
    const double gross = quantity * rate;
    return roundMoney(gross < 0 ? 0.0 : gross);
}

// The tax data of any kind of line, as the split needs it.
// Borrows the line's category text: it lives only while the line is read.
struct LineTax
{
    double quantity = 0;
    double rate = 0;
    std::string_view category;
    double taxRate = 0;
    double cessRate = 0;
    bool taxIncluded = true;
    double taxableValue = 0;
    double taxAmount = 0;
    double cessAmount = 0;
};

// The braces fill LineTax by position, so their order must follow its fields. Most are doubles,
// and swapping two of them would still compile.
template <class Line>
LineTax lineTaxOf(const Line& line)
{
    return {line.quantity,   line.rate,        line.taxCategory,  line.taxRate,   line.cessRate,
            line.taxIncluded, line.taxableValue, line.taxAmount, line.cessAmount};
}

// The discount share is reckoned line by line and never reconciled with the
// bill discount, so the shares of a bill may miss it by a few paise.
BillingItemTaxBreakdown split(const LineTax& line, double discountAmount, double subtotal)
{
    const double gross = grossOf(line.quantity, line.rate);
    double share = 0;
    // Spreads the discount by the line's part of the subtotal: 50 off a subtotal of 500 gives a
    // line of 200 a share of 20. The test on the subtotal also prevents a division by zero.
    if (subtotal > 0 && discountAmount > 0)
        share = discountAmount * (gross / subtotal);
    // A discount above the subtotal would push the net below 0: 300 off a subtotal of 200 gives a
    // line of 200 a share of 300, held here at 200.
    share = roundMoney(std::clamp(share, 0.0, gross));
    const double net = roundMoney(gross - share);

    const std::string category = BillingTaxCategory::normalize(line.category);
    const double t = clampRate(line.taxRate);
    const double c = clampRate(line.cessRate);
    // An untaxed line still reports its net as taxable value. Leaving here when both rates are 0
    // also keeps the division by t + c below from dividing by zero.
    if (category == BillingTaxCategory::none || t + c == 0)
        return {gross, net, 0, 0};
    // Tax comes on top of the net: 1000 at 18 and 2 percent gives 180 tax and 20 cess, with the
    // taxable value still 1000.
    if (!line.taxIncluded)
        return {gross, net, roundMoney(t * net / 100), roundMoney(c * net / 100)};
    // Tax is inside the net and has to be taken out: 128 at 18 and 10 percent is 128 / 1.28 = 100
    // taxable, and the remaining 28 divides into 18 tax and 10 cess.
    const double taxable = roundMoney(net / (1 + (t + c) / 100));
    const double totalTax = roundMoney(net - taxable);
    const double tax = roundMoney((t / (t + c)) * totalTax);
    // Cess is what remains rather than a rounding of its own, so taxable value, tax and cess add
    // up to the net to the paisa.
    const double cess = roundMoney(totalTax - tax);
    return {gross, taxable, tax, cess};
}

// One amount above 0 is enough. A snapshot of zeros only cannot be told from none, so such a line
// is calculated again.
bool carriesSnapshot(const LineTax& line)
{
    return line.taxableValue > 0 || line.taxAmount > 0 || line.cessAmount > 0;
}

BillingItemTaxBreakdown snapshotOrSplit(const LineTax& line, double discountAmount, double subtotal)
{
    if (!carriesSnapshot(line))
        return split(line, discountAmount, subtotal);
    // The stored amounts stand even if a calculation from the present rates or discount would
    // differ. Gross is not part of the snapshot and is worked out from quantity and rate.
    return {grossOf(line.quantity, line.rate), roundMoney(line.taxableValue), roundMoney(line.taxAmount),
            roundMoney(line.cessAmount)};
}

std::string fourDecimals(double value)
{
    return decimal_text::fixed(value, 4);
}

// Puts gst before vat and everything else last; sorting the texts themselves would place "none"
// between the two.
int categoryRank(const std::string& category)
{
    if (category == BillingTaxCategory::gst)
        return 0;
    if (category == BillingTaxCategory::vat)
        return 1;
    return 2;
}

// Serves both row types, which share these three fields. Among HSN rows it decides only between
// rows of the same code.
template <class Row>
bool compareTaxParts(const Row& a, const Row& b)
{
    const int rankA = categoryRank(a.taxCategory);
    const int rankB = categoryRank(b.taxCategory);
    if (rankA != rankB)
        return rankA < rankB;
    if (a.taxRate != b.taxRate)
        return a.taxRate < b.taxRate;
    return a.cessRate < b.cessRate;
}

std::int64_t itemCountOf(double quantity)
{
    const double whole = std::round(quantity);
    // Written as a negated test so that NaN also counts as 1. Quantities that round to 0 do too:
    // 0.3 counts as 1, while 2.4 counts as 2.
    if (!(whole >= 1))
        return 1;
    // The cap comes before the cast, so a huge quantity cannot leave the int64 range.
    return static_cast<std::int64_t>(std::min(whole, 999999.0));
}

// One row while a summary is built. Sums stay unrounded until the row is made.
struct TaxAccumulator
{
    std::string taxCategory;
    double taxRate = 0;
    double cessRate = 0;
    // Stays empty in category rows.
    std::string hsnCode;
    // The documents met, by their number in the summary (one number per
    // distinct id). A document's lines come one after another, so it is
    // noted once per run of lines; the distinct count is taken at the end.
    std::vector<std::uint32_t> documents;
    double taxableValue = 0;
    double taxAmount = 0;
    double cessAmount = 0;
    std::int64_t itemCount = 0;

    // Bills and purchases add; purchase returns take away yet still count
    // their documents and items. Subtracting rather than adding negated
    // values keeps an all-zero return row at +0, never "-0.00".
    void add(std::uint32_t document, const BillingItemTaxBreakdown& breakdown, double quantity, bool subtract)
    {
        // Looks only at the last number, which is enough for a run of lines from one document.
        if (documents.empty() || documents.back() != document)
            documents.push_back(document);
        if (subtract) {
            taxableValue -= breakdown.taxableValue;
            taxAmount -= breakdown.taxAmount;
            cessAmount -= breakdown.cessAmount;
        } else {
            taxableValue += breakdown.taxableValue;
            taxAmount += breakdown.taxAmount;
            cessAmount += breakdown.cessAmount;
        }
        itemCount += itemCountOf(quantity);
    }

    BillingTaxCategoryRow toCategoryRow() const
    {
        return {taxCategory,
                taxRate,
                cessRate,
                roundMoney(taxableValue),
                roundMoney(taxAmount),
                roundMoney(cessAmount),
                distinctDocumentCount(),
                itemCount};
    }

    std::int64_t distinctDocumentCount() const
    {
        // Numbers rise with the input order; only a document id met twice,
        // apart, breaks the rise.
        if (std::is_sorted(documents.begin(), documents.end(), std::less_equal<>()))
            return static_cast<std::int64_t>(documents.size());
        // Reached when an id returns after another document: numbers 0, 1, 0 sort to 0, 0, 1 and
        // count as 2. A copy is sorted because the method is const.
        std::vector<std::uint32_t> sorted = documents;
        std::sort(sorted.begin(), sorted.end());
        return std::unique(sorted.begin(), sorted.end()) - sorted.begin();
    }

    BillingTaxHsnRow toHsnRow() const
    {
        return {hsnCode,         taxCategory,           taxRate,  cessRate, roundMoney(taxableValue),
                roundMoney(taxAmount), roundMoney(cessAmount)};
    }
};

// The tax fields of a line as stored, before normalising: lines alike in
// these share their two rows, so a summary works out each row's keys once.
// The texts are views of the records' own fields, which outlive the build.
struct LineRowKey
{
    std::string_view category;
    double taxRate = 0;
    double cessRate = 0;
    std::string_view hsnCode;

    // Compares the rates exactly. Lines with rates of 18 and 18.00001 therefore get separate
    // entries in the lookup, yet rowsFor leads both to the same rows.
    bool operator==(const LineRowKey&) const = default;
};

struct LineRowKeyHash
{
    std::size_t operator()(const LineRowKey& key) const
    {
        std::size_t hash = std::hash<std::string_view>()(key.category);
        // Multiplying before each part is mixed in makes their order matter, so swapping the tax
        // rate and the cess rate does not simply cancel out.
        for (const std::size_t part : {std::hash<double>()(key.taxRate), std::hash<double>()(key.cessRate),
                                       std::hash<std::string_view>()(key.hsnCode)})
            hash = hash * 1'000'003 ^ part;
        return hash;
    }
};

// Holds views of the records' texts and pointers into its own maps. The records must outlive it
// and stay unchanged while it is in use, and it must not be copied, as the copy's lookup would
// point at the rows of the original.
class SummaryBuilder
{
public:
    void add(const std::string& documentId, const LineTax& line, const std::string& hsnCode,
             const BillingItemTaxBreakdown& breakdown, bool subtract)
    {
        const LineRowKey key{line.category, line.taxRate, line.cessRate, hsnCode};
        auto rows = rowsByLine_.find(key);
        if (rows == rowsByLine_.end())
            rows = rowsByLine_.emplace(key, rowsFor(line, hsnCode)).first;
        const std::uint32_t document = documentNumber(documentId);
        // Both rows get the same breakdown, so the category rows and the HSN rows cover the same
        // lines and differ only in grouping.
        rows->second.first->add(document, breakdown, line.quantity, subtract);
        rows->second.second->add(document, breakdown, line.quantity, subtract);
    }


    BillingTaxSummary build() const
    {
        std::vector<BillingTaxCategoryRow> categoryRows;
        categoryRows.reserve(categories_.size());
        for (const auto& [key, accumulator] : categories_)
            categoryRows.push_back(accumulator.toCategoryRow());
        // The map's own order is that of the key text, where "gst|12.0000" comes before
        // "gst|5.0000"; this sorts by the rates as numbers.
        std::sort(categoryRows.begin(), categoryRows.end(), compareTaxParts<BillingTaxCategoryRow>);

        std::vector<BillingTaxHsnRow> hsnRows;
        hsnRows.reserve(hsns_.size());
        for (const auto& [key, accumulator] : hsns_)
            hsnRows.push_back(accumulator.toHsnRow());
        std::sort(hsnRows.begin(), hsnRows.end(), [](const BillingTaxHsnRow& a, const BillingTaxHsnRow& b) {
            if (a.hsnCode != b.hsnCode)
                return a.hsnCode < b.hsnCode;
            return compareTaxParts(a, b);
        });
        return BillingTaxSummary(std::move(categoryRows), std::move(hsnRows));
    }

private:
    using Accumulators = std::map<std::string, TaxAccumulator>;

    // One number per distinct document id, looked up once per document: its
    // lines come one after another with the same id object.
    std::uint32_t documentNumber(const std::string& documentId)
    {
        // Compares addresses, not texts, so callers must pass the record's own id and not a
        // temporary, whose address could be reused for another id. A new address is then looked up
        // by text, so two records with equal ids share a number.
        if (&documentId != lastDocumentId_) {
            lastDocumentId_ = &documentId;
            // The size is taken before the insertion, so the first id gets 0, the next 1, and an
            // id already known keeps its number.
            lastDocument_ = documentNumbers_.try_emplace(documentId, documentNumbers_.size()).first->second;
        }
        return lastDocument_;
    }

    // The category row and the HSN row of a line. Rates that print alike
    // with 4 decimals share a row, which keeps the rates of its first line.
    std::pair<TaxAccumulator*, TaxAccumulator*> rowsFor(const LineTax& line, const std::string& hsnCode)
    {
        const std::string category = BillingTaxCategory::normalize(line.category);
        const double t = clampRate(line.taxRate);
        const double c = clampRate(line.cessRate);
        // Codes that differ only in case or outer blanks share a row: "ab12 " and "AB12" both
        // become "AB12".
        std::string hsnLabel = text_utils::toUpperAscii(text_utils::trim(hsnCode));
        if (hsnLabel.empty())
            hsnLabel = "Unmapped";
        // A gst line at 18 percent without cess has the key "gst|18.0000|0.0000"; a rate of
        // 18.00001 prints the same and joins it.
        const std::string categoryKey = category + "|" + fourDecimals(t) + "|" + fourDecimals(c);
        // The code goes in front of the category key, so one code sold at two rates makes two HSN
        // rows.
        const std::string hsnKey = hsnLabel + "|" + categoryKey;
        // add keeps these addresses for later lines. That works because elements of a std::map
        // stay in place when others are inserted; a vector of rows would leave the pointers
        // dangling as it grew.
        return {&accumulatorFor(categories_, categoryKey, category, t, c, ""),
                &accumulatorFor(hsns_, hsnKey, category, t, c, hsnLabel)};
    }

    // A row keeps the category and rates of the first line with its key.
    static TaxAccumulator& accumulatorFor(Accumulators& accumulators, const std::string& key,
                                          const std::string& category, double taxRate, double cessRate,
                                          const std::string& hsnLabel)
    {
        auto [it, inserted] = accumulators.try_emplace(key);
        if (inserted) {
            it->second.taxCategory = category;
            it->second.taxRate = taxRate;
            it->second.cessRate = cessRate;
            it->second.hsnCode = hsnLabel;
        }
        return it->second;
    }

    Accumulators categories_;
    Accumulators hsns_;
    std::unordered_map<LineRowKey, std::pair<TaxAccumulator*, TaxAccumulator*>, LineRowKeyHash> rowsByLine_;
    std::unordered_map<std::string_view, std::uint32_t> documentNumbers_;
    // Null until the first line, so the first call always looks its id up.
    const std::string* lastDocumentId_ = nullptr;
    std::uint32_t lastDocument_ = 0;
};

// Records held by value or as stored pointers.
template <class T>
const T& recordOf(const T& record)
{
    return record;
}

// The more specialised overload, chosen for stored pointers. The pointer is dereferenced directly,
// so it must not be null.
template <class T>
const T& recordOf(const BillingRecordPtr<T>& record)
{
    return *record;
}

template <class Bills>
BillingTaxSummary billSummaryOf(const Bills& bills)
{
    SummaryBuilder builder;
    for (const auto& entry : bills) {
        const BillingBill& bill = recordOf(entry);
        // Documents are counted through their lines, so a bill without items leaves no trace in
        // the summary.
        for (const BillingBillItem& item : bill.items)
            builder.add(bill.id, lineTaxOf(item), item.hsnCode,
                        billing_tax_service::billItemSnapshotOrTaxBreakdown(item, bill), false);
    }
    return builder.build();
}

template <class PurchaseReturns, class Purchases>
BillingTaxSummary purchaseSummaryOf(const PurchaseReturns& purchaseReturns, const Purchases& purchases)
{
    SummaryBuilder builder;
    for (const auto& entry : purchases) {
        const BillingPurchase& purchase = recordOf(entry);
        for (const BillingPurchaseItem& item : purchase.items)
            builder.add(purchase.id, lineTaxOf(item), item.hsnCode,
                        billing_tax_service::purchaseSnapshotOrCalculatedBreakdown(item), false);
    }
    // Returns go into the same builder and come off the rows the purchases added to: 180 of
    // purchase tax less 18 on a return leaves 162. A return with no matching purchase leaves a row
    // with negative amounts.
    for (const auto& entry : purchaseReturns) {
        const BillingPurchaseReturn& purchaseReturn = recordOf(entry);
        for (const BillingPurchaseReturnItem& item : purchaseReturn.items)
            builder.add(purchaseReturn.id, lineTaxOf(item), item.hsnCode,
                        billing_tax_service::purchaseReturnSnapshotOrCalculatedBreakdown(item), true);
    }
    return builder.build();
}

} // namespace

namespace billing_tax_service {

BillingItemTaxBreakdown billItemSnapshotOrTaxBreakdown(const BillingBillItem& item, const BillingBill& bill)
{
    return snapshotOrSplit(lineTaxOf(item), bill.discountAmount, bill.subtotal);
}

// The discount and the subtotal matter only when the line has no snapshot.
BillingItemTaxBreakdown billItemSnapshotOrTaxBreakdown(const BillingBillItem& item, double discountAmount,
                                                       double subtotal)
{
    return snapshotOrSplit(lineTaxOf(item), discountAmount, subtotal);
}

BillingItemTaxBreakdown purchaseSnapshotOrCalculatedBreakdown(const BillingPurchaseItem& item)
{
    // With 0 for both, split spreads no discount, so the net of a purchase line is its full gross.
    return snapshotOrSplit(lineTaxOf(item), 0, 0);
}

BillingItemTaxBreakdown purchaseReturnSnapshotOrCalculatedBreakdown(const BillingPurchaseReturnItem& item)
{
    return snapshotOrSplit(lineTaxOf(item), 0, 0);
}

} // namespace billing_tax_service

// Ignores a snapshot already on the line, unlike billItemSnapshotOrTaxBreakdown, so a line whose
// quantity or rate has changed gets fresh amounts.
BillingItemTaxBreakdown BillingTaxService::calculateItemTax(const BillingBillItem& item, double billDiscountAmount,
                                                            double billSubtotal)
{
    return split(lineTaxOf(item), billDiscountAmount, billSubtotal);
}

BillingBillItem BillingTaxService::applyItemTaxSnapshot(const BillingBillItem& item, double billDiscountAmount,
                                                        double billSubtotal)
{
    const BillingItemTaxBreakdown breakdown = calculateItemTax(item, billDiscountAmount, billSubtotal);
    // The category and rates are stamped in the normalised form the split worked with, so they
    // agree with the amounts beside them. The values are given by position.
    return item.copyWith({BillingTaxCategory::normalize(item.taxCategory), clampRate(item.taxRate),
                          clampRate(item.cessRate), breakdown.taxableValue, breakdown.taxAmount,
                          breakdown.cessAmount});
}

// Keeps the order of the items. The subtotal must be that of the whole bill, even for a part of
// its lines, or each share of the discount comes out too large.
std::vector<BillingBillItem> BillingTaxService::applyTaxSnapshots(const std::vector<BillingBillItem>& items,
                                                                  double billDiscountAmount, double billSubtotal)
{
    std::vector<BillingBillItem> stamped;
    stamped.reserve(items.size());
    for (const BillingBillItem& item : items)
        stamped.push_back(applyItemTaxSnapshot(item, billDiscountAmount, billSubtotal));
    return stamped;
}

BillingItemTaxBreakdown BillingTaxService::calculatePurchaseItemTax(const BillingPurchaseItem& item)
{
    return split(lineTaxOf(item), 0, 0);
}

BillingPurchaseItem BillingTaxService::applyPurchaseTaxSnapshot(const BillingPurchaseItem& item)
{
    const BillingItemTaxBreakdown breakdown = calculatePurchaseItemTax(item);
    // Sets the same six fields as applyItemTaxSnapshot, here by name.
    BillingPurchaseItem::CopyWith changes;
    changes.taxCategory = BillingTaxCategory::normalize(item.taxCategory);
    changes.taxRate = clampRate(item.taxRate);
    changes.cessRate = clampRate(item.cessRate);
    changes.taxableValue = breakdown.taxableValue;
    changes.taxAmount = breakdown.taxAmount;
    changes.cessAmount = breakdown.cessAmount;
    return item.copyWith(changes);
}

BillingTaxSummary BillingTaxService::buildSummary(const std::vector<BillingBill>& bills)
{
    return billSummaryOf(bills);
}

BillingTaxSummary BillingTaxService::buildSummary(BillingRecordSpan<BillingBill> bills)
{
    return billSummaryOf(bills);
}

BillingTaxSummary BillingTaxService::buildPurchaseSummary(const std::vector<BillingPurchaseReturn>& purchaseReturns,
                                                          const std::vector<BillingPurchase>& purchases)
{
    return purchaseSummaryOf(purchaseReturns, purchases);
}

BillingTaxSummary BillingTaxService::buildPurchaseSummary(BillingRecordSpan<BillingPurchaseReturn> purchaseReturns,
                                                          BillingRecordSpan<BillingPurchase> purchases)
{
    return purchaseSummaryOf(purchaseReturns, purchases);
}

BillingNetTaxSummary BillingTaxService::buildNetSummary(const std::vector<BillingBill>& bills,
                                                        const std::vector<BillingPurchaseReturn>& purchaseReturns,
                                                        const std::vector<BillingPurchase>& purchases)
{
    // Output comes first and input second; both have the same type, so a swap would compile and
    // turn the result around. Each summary has its own builder, so a bill and a purchase with
    // equal ids are not merged.
    return BillingNetTaxSummary(buildSummary(bills), buildPurchaseSummary(purchaseReturns, purchases));
}

BillingNetTaxSummary BillingTaxService::buildNetSummary(BillingRecordSpan<BillingBill> bills,
                                                        BillingRecordSpan<BillingPurchaseReturn> purchaseReturns,
                                                        BillingRecordSpan<BillingPurchase> purchases)
{
    return BillingNetTaxSummary(buildSummary(bills), buildPurchaseSummary(purchaseReturns, purchases));
}
