#pragma once

// Item tax, the tax snapshot stored on a line, and the tax summaries of bills
// and purchases. Stateless and pure: nothing here touches storage or fails.

#include "models/billing_bill_records.h"
#include "models/billing_purchase_records.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_tax/billing_item_tax_breakdown.h"
#include "services/billing_tax/billing_net_tax_summary.h"
#include "services/billing_tax/billing_tax_summary.h"

#include <vector>

class BillingTaxService
{
public:
    BillingTaxService() = delete;

    // Splits a bill line after its share of the bill discount, the share being
    // the discount times the line's part of the subtotal. A bill's total never
    // changes: tax on top is reckoned on the line only.
    static BillingItemTaxBreakdown calculateItemTax(const BillingBillItem& item, double billDiscountAmount,
                                                    double billSubtotal);
    // The line with its normalised category, clamped rates and the split as
    // its stored snapshot; nothing else changes.
    static BillingBillItem applyItemTaxSnapshot(const BillingBillItem& item, double billDiscountAmount,
                                                double billSubtotal);
    // Every line stamped with the same bill amounts, in order.
    static std::vector<BillingBillItem> applyTaxSnapshots(const std::vector<BillingBillItem>& items,
                                                          double billDiscountAmount, double billSubtotal);

    // A purchase line has no discount share.
    static BillingItemTaxBreakdown calculatePurchaseItemTax(const BillingPurchaseItem& item);
    static BillingPurchaseItem applyPurchaseTaxSnapshot(const BillingPurchaseItem& item);

    // Output tax of the bills given, whatever their status or date.
    static BillingTaxSummary buildSummary(const std::vector<BillingBill>& bills);
    // Input tax: purchases add, purchase returns take away.
    static BillingTaxSummary buildPurchaseSummary(const std::vector<BillingPurchaseReturn>& purchaseReturns,
                                                  const std::vector<BillingPurchase>& purchases);
    static BillingNetTaxSummary buildNetSummary(const std::vector<BillingBill>& bills,
                                                const std::vector<BillingPurchaseReturn>& purchaseReturns,
                                                const std::vector<BillingPurchase>& purchases);

    // The same over stored records, as the report pages pick them from the
    // store, without copying a record.
    static BillingTaxSummary buildSummary(BillingRecordSpan<BillingBill> bills);
    static BillingTaxSummary buildPurchaseSummary(BillingRecordSpan<BillingPurchaseReturn> purchaseReturns,
                                                  BillingRecordSpan<BillingPurchase> purchases);
    static BillingNetTaxSummary buildNetSummary(BillingRecordSpan<BillingBill> bills,
                                                BillingRecordSpan<BillingPurchaseReturn> purchaseReturns,
                                                BillingRecordSpan<BillingPurchase> purchases);
};
