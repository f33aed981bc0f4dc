#pragma once

#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace billing_dashboard {

enum class BillingAlertIcon
{
    warning,
    warehouse,
};

inline constexpr std::string_view kCounterAlertFolder = "counter";
inline constexpr std::string_view kGodownAlertFolder = "godown";
// Opaque ARGB.
inline constexpr std::uint32_t kCounterAlertColor = 0xFFE87922;
inline constexpr std::uint32_t kGodownAlertColor = 0xFFD8452F;

// One low-stock warning.
struct BillingAlert
{
    // "counter" or "godown".
    std::string folder{};
    // "Tea counter stock low".
    std::string title{};
    // "Counter 4 / Min 5": the effective stock against the minimum.
    std::string detail{};
    // What the effective stock includes, or what to do about it.
    std::string hint{};
    BillingAlertIcon icon = BillingAlertIcon::warning;
    std::uint32_t colorArgb = kCounterAlertColor;
};

using StockQuantityById = std::unordered_map<std::string, double>;

// The counter stock that the lines of the open bills (every slot but 0) will
// take, by the product the stock comes from: a loose item sold from a pack
// counts against the pack. Lines whose product cannot be found are skipped.
StockQuantityById pendingCounterDeductionByProduct(BillingRecordSpan<BillingProduct> products,
                                                   const billing_home::BillDraftMap& drafts);

// The quantities on the open godown-to-counter transfer (slot 0), by product;
// products without stock are left out.
StockQuantityById pendingGtcQuantityByProduct(BillingRecordSpan<BillingProduct> products,
                                              const billing_home::BillDraftMap& drafts);

// The low-stock warnings of every stock-carrying product, counting what the
// open bills and the open transfer will move, sorted by title. Computed anew
// on every dashboard build; linear in products and draft lines.
std::vector<BillingAlert> billingAlerts(BillingRecordSpan<BillingProduct> products,
                                        const billing_home::BillDraftMap& drafts);

// The number of warnings billingAlerts gives, for a dashboard that shows it
// on every build, after every step of a line: the products are weighed once
// per catalogue list, and then each count weighs only the products the open
// bills and the open transfer move.
class BillingAlertCount
{
public:
    BillingAlertCount();
    ~BillingAlertCount();
    BillingAlertCount(const BillingAlertCount&) = delete;
    BillingAlertCount& operator=(const BillingAlertCount&) = delete;

    // billingAlerts(*products, drafts).size().
    int count(const BillingRecordList<BillingProduct>& products, const billing_home::BillDraftMap& drafts);

private:
    struct Catalogue;

    // The list weighed, kept so that its records outlive what points into
    // them.
    BillingRecordList<BillingProduct> products_;
    std::unique_ptr<const Catalogue> catalogue_;
};

} // namespace billing_dashboard
