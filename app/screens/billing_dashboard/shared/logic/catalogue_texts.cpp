/*
 * Turns catalogue records into short display texts for product rows, the barcode card, the product
 * log and transfers. The functions change nothing they are given and keep no state, so they can be
 * called in any order. Subtitles grow left to right, with optional parts bringing their own " | "
 * separator. Log titles go from stored action text to a kind, from the kind to a label, and from
 * there to the title. Barcode coverage is counted first by of() and then read through percent()
 * and line().
 */
#include "screens/billing_dashboard/shared/logic/catalogue_texts.h"

#include "models/billing_formatters.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <cmath>

namespace billing_dashboard_screen {

using stock_quantity::formatStockQty;

std::string productMinimumAlertInfo(const BillingProduct& product)
{
    std::string parts;
    // A minimum of 0 or less counts as not set. The slash depends on what is already in parts: 5
    // and 10 give "C 5 / G 10", while 0 and 10 give just "G 10".
    if (product.counterMinimumStock > 0)
        parts = "C " + formatStockQty(product.counterMinimumStock);
    if (product.godownMinimumStock > 0)
        parts += (parts.empty() ? "G " : " / G ") + formatStockQty(product.godownMinimumStock);
    return parts.empty() ? std::string(" | Alerts off") : " | Min " + parts;
}

std::string productTileSubtitle(const BillingProduct& product)
{
    std::string text = product.category + " | Unit: " + product.unit;
    // The normalized barcode only decides whether one is present; the text shows the barcode as
    // stored.
    if (stock_quantity::isStockManagedProduct(product))
        text += stock_quantity::normalizeBarcode(product.barcode).empty() ? " | Barcode missing"
                                                                          : " | Barcode " + product.barcode;
    // This tests whether a price is present, not its amount, so a stored price of 0 is still
    // printed.
    if (product.purchasePrice)
        text += " | Purchase " + billing_formatters::formatRupees(*product.purchasePrice);
    const bool loose = product.stockMode == BillingProductStockMode::loose;
    // A loose item shows what one sale deducts and whether a source pack is preset. Other items
    // show their pack and minimums.
    if (loose) {
        text += " | Loose " + formatStockQty(product.stockDeductionQuantity) + " " + product.unit;
        text += product.stockSourceProductId.empty() ? " | Ask source" : " | Default source";
    } else {
        text += product.packSize > 0 ? " | Pack " + formatStockQty(product.packSize) + " " + product.packUnit
                                     : std::string(" | Pack/Stock");
        text += productMinimumAlertInfo(product);
    }
    if (product.tokenEnabled)
        text += " | Token";
    if (product.kotEnabled)
        text += " | KOT " + product.kotType;
    return text;
}

int BarcodeCoverage::percent() const
{
    // The guard avoids dividing by zero. 2 of 3 gives 67; 199 of 200 is 99.5 and reads 100, so
    // missing() is the one to ask whether coverage is complete.
    return total > 0 ? int(std::lround(double(with) * 100.0 / total)) : 0;
}

std::string BarcodeCoverage::line() const
{
    if (total == 0)
        return "Kitchen items do not need barcode";
    return std::to_string(with) + " of " + std::to_string(total) + " stock products ready - "
           + std::to_string(percent()) + "%";
}

BarcodeCoverage BarcodeCoverage::of(BillingRecordSpan<BillingProduct> products)
{
    BarcodeCoverage coverage;
    for (const BillingRecordPtr<BillingProduct>& product : products) {
        if (!stock_quantity::isStockManagedProduct(*product))
            continue;
        // Counted before the barcode test, so with can never exceed total and missing() never goes
        // negative.
        ++coverage.total;
        if (!stock_quantity::normalizeBarcode(product->barcode).empty())
            ++coverage.with;
    }
    return coverage;
}

std::string barcodesAssignedMessage(int count)
{
    // Negative counts are treated like 0.
    if (count < 1)
        return {};
    return count == 1 ? std::string("1 barcode assigned.") : std::to_string(count) + " barcodes assigned.";
}

ProductLogKind productLogKind(std::string_view action)
{
    // The whole text must match exactly. The added action has no test of its own because it shares
    // the fallback at the end.
    if (action == BillingProductLogAction::deleted)
        return ProductLogKind::Deleted;
    if (action == BillingProductLogAction::priceChanged)
        return ProductLogKind::PriceChanged;
    if (action == BillingProductLogAction::presetChanged)
        return ProductLogKind::PresetChanged;
    if (action == BillingProductLogAction::imported)
        return ProductLogKind::Imported;
    if (action == BillingProductLogAction::securityChanged)
        return ProductLogKind::SecurityChanged;
    if (action == BillingProductLogAction::edited)
        return ProductLogKind::Edited;
    return ProductLogKind::Added;
}

std::string productLogLabel(ProductLogKind kind)
{
    // There is no default case, so a compiler that checks switches can point out a newly added
    // kind that has no label here.
    switch (kind) {
    case ProductLogKind::Deleted:
        return "Deleted";
    case ProductLogKind::PriceChanged:
        return "Price changed";
    case ProductLogKind::PresetChanged:
        return "Preset changed";
    case ProductLogKind::Imported:
        return "Imported";
    case ProductLogKind::SecurityChanged:
        return "Security changed";
    case ProductLogKind::Edited:
        return "Edited";
    case ProductLogKind::Added:
        break;
    }
    return "Added";
}

std::string productLogTitle(const BillingProductLog& entry)
{
    const ProductLogKind kind = productLogKind(entry.action);
    const std::string label = productLogLabel(kind);
    // Trimming serves the blank test alone; a name that is shown keeps its stored blanks. For an
    // edited entry, "Cola" gives "Edited Cola" and "  " gives "Edited product".
    const bool blankName = text_utils::trim(entry.productName).empty();
    if (kind == ProductLogKind::SecurityChanged)
        return blankName ? label : entry.productName;
    if (kind == ProductLogKind::PresetChanged)
        return label;
    return label + " " + (blankName ? std::string("product") : entry.productName);
}

std::string gtcLogHeading(BillingRecordSpan<BillingGtcTransfer> transfers)
{
    double total = 0;
    for (const BillingRecordPtr<BillingGtcTransfer>& transfer : transfers)
        total += transfer->totalQuantity();
    // The count is the number of transfers, the quantity the sum of their own totals. An empty
    // span yields a count and total of 0.
    return std::to_string(transfers.size()) + " GTC transfers | Qty " + formatStockQty(total);
}

std::string gtcTransferTileLine(const BillingGtcTransfer& transfer)
{
    // "items" counts the lines of the transfer, not units; the units are in the quantity after it.
    return billing_formatters::formatDateOnly(transfer.date) + " | " + std::to_string(transfer.items.size())
           + " items | " + formatStockQty(transfer.totalQuantity()) + " qty";
}

std::string gtcHistoryTileLine(const BillingGtcTransfer& transfer)
{
    return billing_formatters::formatDateTime(transfer.date) + " | " + std::to_string(transfer.items.size())
           + " items | Qty " + formatStockQty(transfer.totalQuantity());
}

std::string gtcHistoryItemsLine(const BillingGtcTransfer& transfer)
{
    std::string line;
    // Stops after three lines and leaves no sign that more exist. A transfer without lines gives
    // an empty text.
    for (std::size_t i = 0; i < transfer.items.size() && i < 3; ++i) {
        if (i > 0)
            line += ", ";
        line += transfer.items[i].productName + " " + formatStockQty(transfer.items[i].quantity);
    }
    return line;
}

} // namespace billing_dashboard_screen
