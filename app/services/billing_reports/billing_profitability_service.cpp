#include "services/billing_reports/billing_profitability_service.h"

#include "utils/money_rounding.h"
#include "utils/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

using money_rounding::roundMoney;

namespace {

double roundQuantity(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

std::string nameUnitKey(std::string_view name, std::string_view unit)
{
    return text_utils::toLowerAscii(text_utils::trim(name)) + "|" + text_utils::toLowerAscii(text_utils::trim(unit));
}

struct ProfitAccumulator
{
    std::string productName;
    std::string category;
    std::string unit;
    double quantity = 0;
    double revenue = 0;
    double knownCost = 0;
    bool unknownCost = false;
};

class Catalogue
{
public:
    explicit Catalogue(BillingRecordSpan<BillingProduct> products)
    {
        byId_.reserve(products.size());
        byNameUnit_.reserve(products.size());
        // A later product replaces an earlier one under the same key.
        for (const auto& product : products) {
            byId_[product->id] = product.get();
            byNameUnit_[nameUnitKey(product->name, product->unit)] = product.get();
        }
    }

    // By id, else by name and unit ignoring case and surrounding blanks.
    const BillingProduct* productFor(const BillingBillItem& item, const std::string& lineKey) const
    {
        if (const auto found = byId_.find(item.productId); found != byId_.end())
            return found->second;
        if (const auto found = byNameUnit_.find(lineKey); found != byNameUnit_.end())
            return found->second;
        return nullptr;
    }

    // What the sold units cost at the purchase price of the product whose
    // stock they take; none when that product keeps no stock or has no price.
    std::optional<double> itemCost(const BillingBillItem& item, const BillingProduct& product) const
    {
        std::string sourceId = text_utils::trim(item.stockSourceProductId);
        if (sourceId.empty())
            sourceId = text_utils::trim(product.stockSourceProductId);
        if (sourceId.empty())
            sourceId = product.id;
        const BillingProduct* source = &product;
        if (const auto found = byId_.find(sourceId); found != byId_.end())
            source = found->second;
        if (!stock_quantity::isStockManagedProduct(*source))
            return std::nullopt;
        if (!source->purchasePrice || !(*source->purchasePrice > 0))
            return std::nullopt;
        const stock_quantity::StockDeduction deduction =
            stock_quantity::stockDeductionForSoldProduct(source->id, byId_, product, item.quantity);
        // A unit that takes part of a pack is costed on its share rounded to
        // 4 decimals; whole units on the sold quantity as it is.
        const double used =
            product.stockDeductionQuantity > 0 ? roundQuantity(deduction.quantity) : deduction.quantity;
        return roundMoney(used * *source->purchasePrice);
    }

private:
    stock_quantity::StockProductsById byId_;
    std::unordered_map<std::string, const BillingProduct*> byNameUnit_;
};

} // namespace

BillingProfitabilitySummary BillingProfitabilityService::buildSummary(const Records& records)
{
    const Catalogue catalogue(records.products);
    std::unordered_map<std::string, std::size_t> accumulatorIndex;
    std::vector<ProfitAccumulator> accumulators;

    for (const auto& bill : records.bills) {
        for (const BillingBillItem& item : bill->items) {
            const std::string lineKey = nameUnitKey(item.productName, item.unit);
            const BillingProduct* product = catalogue.productFor(item, lineKey);
            const std::string& rowKey = product ? product->id : lineKey;

            const double amount = item.rate * item.quantity;
            const double revenue =
                roundMoney(bill->subtotal > 0 ? amount - amount / bill->subtotal * bill->discountAmount : amount);
            const std::optional<double> cost = product ? catalogue.itemCost(item, *product) : std::nullopt;

            const auto [slot, inserted] = accumulatorIndex.try_emplace(rowKey, accumulators.size());
            if (inserted) {
                ProfitAccumulator created;
                created.productName = product ? product->name : item.productName;
                created.category = product ? product->category : item.category;
                created.unit = product ? product->unit : item.unit;
                accumulators.push_back(std::move(created));
            }
            ProfitAccumulator& accumulator = accumulators[slot->second];
            accumulator.quantity += item.quantity;
            accumulator.revenue += revenue;
            if (cost)
                accumulator.knownCost += *cost;
            else
                accumulator.unknownCost = true;
        }
    }

    std::vector<BillingProfitabilityRow> rows;
    rows.reserve(accumulators.size());
    for (ProfitAccumulator& accumulator : accumulators)
        rows.push_back({std::move(accumulator.productName), std::move(accumulator.category),
                        std::move(accumulator.unit), roundQuantity(accumulator.quantity),
                        roundMoney(accumulator.revenue), roundMoney(accumulator.knownCost),
                        !accumulator.unknownCost});
    std::stable_sort(rows.begin(), rows.end(), [](const BillingProfitabilityRow& a, const BillingProfitabilityRow& b) {
        if (a.category != b.category)
            return a.category < b.category;
        return text_utils::toLowerAscii(a.productName) < text_utils::toLowerAscii(b.productName);
    });

    double expenses = 0;
    for (const auto& expense : records.expenses)
        expenses += expense->amount;
    return BillingProfitabilitySummary(std::move(rows), roundMoney(expenses));
}

BillingStockValuationSummary BillingProfitabilityService::buildStockValuation(
    BillingRecordSpan<BillingProduct> products)
{
    std::vector<BillingStockValuationRow> rows;
    for (const auto& product : products) {
        if (!stock_quantity::isStockManagedProduct(*product))
            continue;
        BillingStockValuationRow row{product};
        row.costKnown = product->purchasePrice && *product->purchasePrice > 0;
        if (row.costKnown) {
            row.counterValue = roundMoney(product->counterStock * *product->purchasePrice);
            row.godownValue = roundMoney(product->godownStock * *product->purchasePrice);
        }
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const BillingStockValuationRow& a, const BillingStockValuationRow& b) {
        const double totalA = roundMoney(a.counterValue + a.godownValue);
        const double totalB = roundMoney(b.counterValue + b.godownValue);
        if (totalA != totalB)
            return totalA > totalB;
        return text_utils::toLowerAscii(a.product->name) < text_utils::toLowerAscii(b.product->name);
    });
    return BillingStockValuationSummary(std::move(rows));
}
