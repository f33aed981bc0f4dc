#pragma once

// The texts of the catalogue views: a product row's subtitle, the barcode
// status card, and the titles of product log and transfer entries.

#include "models/billing_catalogue_records.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <string>
#include <string_view>
#include <vector>

namespace billing_dashboard_screen {

// " | Min C 5 / G 10", or " | Alerts off" when neither minimum is set.
std::string productMinimumAlertInfo(const BillingProduct& product);

// "Drinks | Unit: ml | Barcode 890 | Purchase Rs 80.00 | Pack 180 ml | Min C 2
// | Token | KOT Bar": category and unit, the barcode part (stock items only),
// the purchase price, the stock rule, the minimum part (not for loose items)
// and the token and KOT flags.
std::string productTileSubtitle(const BillingProduct& product);

// How many stock items carry a barcode, over the whole catalogue.
struct BarcodeCoverage
{
    int total = 0;
    int with = 0;
    int missing() const { return total - with; }
    // with / total x 100, halves away from zero; 0 when total is 0.
    int percent() const;
    double fraction() const { return total > 0 ? double(with) / total : 0.0; }
    // "{with} of {total} stock products ready - {pct}%", or "Kitchen items do
    // not need barcode" when there is no stock item.
    std::string line() const;

    static BarcodeCoverage of(BillingRecordSpan<BillingProduct> products);
};

// "1 barcode assigned." or "{n} barcodes assigned."; empty for 0.
std::string barcodesAssignedMessage(int count);

// The presentation of a product log action; any unknown text is "added".
enum class ProductLogKind
{
    Added,
    Edited,
    Deleted,
    PriceChanged,
    PresetChanged,
    Imported,
    SecurityChanged,
};
ProductLogKind productLogKind(std::string_view action);
std::string productLogLabel(ProductLogKind kind);
// A security entry shows the name alone (or its label), a preset entry its
// label alone, every other "{label} {name}" with "product" for a blank name.
std::string productLogTitle(const BillingProductLog& entry);

// "{count} GTC transfers | Qty {total}".
std::string gtcLogHeading(BillingRecordSpan<BillingGtcTransfer> transfers);
// "{date} | {lines} items | {total} qty".
std::string gtcTransferTileLine(const BillingGtcTransfer& transfer);
// "{date and time} | {lines} items | Qty {total}".
std::string gtcHistoryTileLine(const BillingGtcTransfer& transfer);
// The first three lines as "{name} {quantity}", joined by ", ".
std::string gtcHistoryItemsLine(const BillingGtcTransfer& transfer);

} // namespace billing_dashboard_screen
