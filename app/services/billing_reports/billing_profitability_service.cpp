#include "services/billing_reports/billing_profitability_service.h"

#include "utils/money_rounding.h"
#include "models/stock_quantity.h"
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

    // By id, else by name and unit ignoring case and surrounding blanks
    // (the line's name-unit key, which is then its row key as well).
    const BillingProduct* productFor(const BillingBillItem& item, std::string& lineKey) const
    {
        if (const auto found = byId_.find(item.productId); found != byId_.end())
            return found->second;
        lineKey = nameUnitKey(item.productName, item.unit);
        if (const auto found = byNameUnit_.find(lineKey); found != byNameUnit_.end())
            return found->second;
        return nullptr;
    }

    // How a sold unit of a product is costed: at the purchase price of the
    // product whose stock it takes, for the share of that stock it uses.
    struct CostBasis
    {
        // None when that product keeps no stock or has no price.
        const BillingProduct* source = nullptr;
        // Source stock per sold unit; none for one whole unit each.
        std::optional<double> perUnit;
    };

    // The line's own stock source wins over the product's.
    CostBasis costBasis(std::string_view lineStockSourceId, const BillingProduct& product) const
    {
        std::string sourceId(text_utils::trimmedView(lineStockSourceId));
        if (sourceId.empty())
            sourceId = text_utils::trimmedView(product.stockSourceProductId);
        if (sourceId.empty())
            sourceId = product.id;
        const BillingProduct* source = &product;
        if (const auto found = byId_.find(sourceId); found != byId_.end())
            source = found->second;
        if (!stock_quantity::isStockManagedProduct(*source))
            return {};
        if (!source->purchasePrice || !(*source->purchasePrice > 0))
            return {};
        if (!(product.stockDeductionQuantity > 0))
            return {source, std::nullopt};
        // The deduction of one unit; the same arithmetic as a sale's stock
        // deduction, so costs follow what stock actually went.
        return {source, stock_quantity::stockDeductionForSoldProduct(source->id, byId_, product, 1.0).quantity};
    }

    static std::optional<double> itemCost(const CostBasis& basis, double quantity)
    {
        if (!basis.source)
            return std::nullopt;
        // A unit that takes part of a pack is costed on its share rounded to
        // 4 decimals; whole units on the sold quantity as it is.
        const double used = basis.perUnit ? roundQuantity(*basis.perUnit * quantity) : quantity;
        return roundMoney(used * *basis.source->purchasePrice);
    }

private:
    stock_quantity::StockProductsById byId_;
    std::unordered_map<std::string, const BillingProduct*> byNameUnit_;
};

} // namespace

namespace {

// What is worked out once per sold product rather than per line.
struct SoldProduct
{
    std::size_t row = 0;
    Catalogue::CostBasis basis;
};

} // namespace

BillingProfitabilitySummary BillingProfitabilityService::buildSummary(const Records& records)
{
    const Catalogue catalogue(records.products);
    std::unordered_map<std::string, std::size_t> accumulatorIndex;
    std::unordered_map<const BillingProduct*, SoldProduct> soldProducts;
    // Rows with running, unrounded sums until every line is in.
    std::vector<BillingProfitabilityRow> accumulators;

    // The row of a key, created by the first line with it.
    const auto rowFor = [&](const std::string& rowKey, const BillingProduct* product, const BillingBillItem& item) {
        const auto [slot, inserted] = accumulatorIndex.try_emplace(rowKey, accumulators.size());
        if (inserted) {
            BillingProfitabilityRow created;
            created.productName = product ? product->name : item.productName.str();
            created.category = product ? product->category : item.category.str();
            created.unit = product ? product->unit : item.unit.str();
            accumulators.push_back(std::move(created));
        }
        return slot->second;
    };

    for (const auto& bill : records.bills) {
        for (const BillingBillItem& item : bill->items) {
            std::string lineKey;
            const BillingProduct* product = catalogue.productFor(item, lineKey);

            const double amount = item.rate * item.quantity;
            const double revenue =
                roundMoney(bill->subtotal > 0 ? amount - amount / bill->subtotal * bill->discountAmount : amount);

            std::size_t row = 0;
            std::optional<double> cost;
            if (product) {
                auto [sold, first] = soldProducts.try_emplace(product);
                if (first)
                    sold->second = {rowFor(product->id, product, item), catalogue.costBasis({}, *product)};
                row = sold->second.row;
                const bool ownSource = !text_utils::trimmedView(item.stockSourceProductId).empty();
                cost = Catalogue::itemCost(
                    ownSource ? catalogue.costBasis(item.stockSourceProductId, *product) : sold->second.basis,
                    item.quantity);
            } else {
                row = rowFor(lineKey, nullptr, item);
            }
            BillingProfitabilityRow& accumulator = accumulators[row];
            accumulator.quantity += item.quantity;
            accumulator.revenue += revenue;
            if (cost)
                accumulator.knownCost += *cost;
            else
                accumulator.costKnown = false;
        }
    }

    std::vector<BillingProfitabilityRow> rows = std::move(accumulators);
    for (BillingProfitabilityRow& row : rows) {
        row.quantity = roundQuantity(row.quantity);
        row.revenue = roundMoney(row.revenue);
        row.knownCost = roundMoney(row.knownCost);
    }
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
