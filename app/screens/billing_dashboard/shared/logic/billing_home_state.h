#pragma once

// What the billing home page is built from and the entry it keeps in
// progress. The page is built anew on every dashboard rebuild from the
// controller's state; it never edits a draft itself. The editable texts and
// the focus belong to the page's widgets; everything else the page keeps is
// here, with the values derived from it.

#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "screens/billing_dashboard/shared/logic/shared_product_list.h"
#include "models/billing_catalogue_records.h"
#include "models/billing_date_time.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace billing_home {

inline constexpr int kMinEntryQuantity = -999;
inline constexpr int kMaxEntryQuantity = 999;
// Slots the reverse-L rail shows beside the path.
inline constexpr int kReverseLVisibleSlots = 4;

// The open bills of slots 1 and above, as the slot board shows them.
struct BillingHomeSlotSummary
{
    // Drafts with lines whose estimate is not printed.
    int runningBillCount = 0;
    // Drafts with lines whose estimate is printed.
    int estimateBillCount = 0;
    // The sum of every draft's total; empty drafts add 0.
    double openBillsTotal = 0;

    bool operator==(const BillingHomeSlotSummary&) const = default;
};

// The transfer slot never holds a customer bill, so it counts in none of the
// figures.
BillingHomeSlotSummary billingHomeSlotSummary(const BillDraftMap& drafts);

// The inputs the dashboard hands the page on every rebuild: copies of the
// controller's values, which the page reads and never changes.
struct BillingHomeInputs
{
    // Bill slots 1..slotCount.
    int slotCount = billing_dashboard_screen::kDefaultSlotCount;
    // 0 is the transfer slot.
    int selectedSlot = 1;
    billing_dashboard_screen::SlotNames slotNames;
    billing_dashboard_screen::SlotSections slotSections;
    // Show the slots as a reverse-L.
    bool verticalSlots = false;
    bool guideMode = false;
    BillingDateTime businessDate = BillingDateTime::now();
    bool businessDateClosed = false;
    BillDraftMap drafts;
    // The whole catalogue in store order.
    SharedProductList products;
    // The best sellers: at most 8, most sold first.
    std::vector<BillingRecordPtr<BillingProduct>> popularProducts;
    std::string businessPreset = "general";

    // The selected slot's draft, or a new empty one (not put into drafts).
    BillDraft selectedDraft() const;
    bool isGtcMode() const { return selectedSlot == billing_dashboard_screen::kTransferSlot; }
    // slotCount − 4, never below 0.
    int maxReverseLStartIndex() const;
    BillingHomeSlotSummary slotSummary() const { return billingHomeSlotSummary(drafts); }
};

// A bill line loaded into the entry card to be corrected. The four values are
// set and cleared together.
struct BillingHomeCorrection
{
    int index = 0;
    int slot = 0;
    std::string productName;
    double rate = 0;

    bool operator==(const BillingHomeCorrection&) const = default;
};

// The entry in progress. It lives while the billing home is shown; leaving
// the page and coming back starts afresh.
struct BillingHomeState
{
    // Quantity of the next add; -999..999 and never 0. Below 0 it asks for a
    // correction.
    int entryQuantity = 1;
    // The slot whose draft discount was last copied into the discount
    // controls, and whether that draft had no lines then.
    std::optional<int> discountSyncSlot;
    std::optional<bool> discountSyncEmpty;
    // "amount" or "percent", as the discount controls show it.
    std::string discountType = "amount";
    // First slot position of the reverse-L rail, and the direction of its
    // last move: 1 forward, -1 back.
    int reverseLStart = 0;
    int reverseLDirection = 1;
    bool scannerMode = true;
    std::optional<BillingHomeCorrection> correction;
    // Raised each time a line is loaded for a correction.
    int quantityFocusRequest = 0;

    bool hasCorrection() const { return correction.has_value(); }
    void clearCorrectionSelection() { correction.reset(); }

    // Moves the rail by step within 0..maxStart. True when the start moved;
    // at either end a further step changes nothing, not even the direction.
    bool scrollReverseL(int step, int maxStart);
    // New inputs: a start beyond the last one (the slot count went down) is
    // pulled back to it.
    void applyInputs(const BillingHomeInputs& inputs);
};

} // namespace billing_home
