/*
 * Checks the home screen's state without a user interface: what is derived from the drafts and
 * slot count, and how the state reacts to scrolling and new inputs. BillingHomeInputs supplies
 * drafts, selected slot and slot count, while BillingHomeState holds the scroll position,
 * direction and correction. The limit worked out from the slot count bounds the scroll position,
 * both when scrolling and when applyInputs brings in fewer slots.
 */
#include "screens/billing_dashboard/shared/logic/billing_home_state.h"

#include <gtest/gtest.h>

namespace billing_home_state_test {

using namespace billing_home;

namespace {

// A quantity of 0 adds no item, which gives an empty draft that still has its slot number.
BillDraft draftOf(int slot, double rate, int quantity, bool estimatePrinted = false)
{
    BillDraft draft(slot);
    if (quantity > 0)
        draft.addItem(BillItem({.productId = "p", .productName = "Tea", .quantity = quantity, .rate = rate}), "manual");
    draft.estimatePrinted = estimatePrinted;
    return draft;
}

TEST(BillingHomeState, SlotSummaryCountsBillSlotsOnly)
{
    BillDraftMap drafts;
    // Slot 0 holds 3 x 10 = 30, which must be missing from the open total.
    drafts.emplace(0, draftOf(0, 10, 3));
    drafts.emplace(2, draftOf(2, 175, 2));
    drafts.emplace(3, draftOf(3, 60, 2, true));
    drafts.emplace(5, draftOf(5, 0, 0));
    drafts.emplace(7, draftOf(7, 25, 1));

    const BillingHomeSlotSummary summary = billingHomeSlotSummary(drafts);
    EXPECT_EQ(summary.runningBillCount, 2) << "the transfer slot and empty drafts are not running bills";
    // A draft with a printed estimate is counted here and not among the running bills, but its 120
    // is still part of the open total.
    EXPECT_EQ(summary.estimateBillCount, 1);
    EXPECT_DOUBLE_EQ(summary.openBillsTotal, 350 + 120 + 25);
    EXPECT_EQ(billingHomeSlotSummary({}), BillingHomeSlotSummary{});
}

TEST(BillingHomeState, DerivedValues)
{
    BillingHomeInputs inputs;
    inputs.drafts.emplace(2, draftOf(2, 175, 2));
    inputs.selectedSlot = 2;
    // Counts pieces and not lines: the draft has one line with a quantity of 2.
    EXPECT_EQ(inputs.selectedDraft().itemCount(), 2);
    EXPECT_FALSE(inputs.isGtcMode());

    inputs.selectedSlot = 4;
    const BillDraft fresh = inputs.selectedDraft();
    EXPECT_EQ(fresh.slotNumber, 4);
    EXPECT_TRUE(fresh.isEmpty());
    EXPECT_EQ(inputs.drafts.count(4), 0u) << "a fresh draft is not put into the map";

    inputs.selectedSlot = 0;
    EXPECT_TRUE(inputs.isGtcMode());

    // The last start is the slot count less 4, and never below 0: 20 gives 16, 5 gives 1, and 4 or
    // fewer give 0.
    const int cases[][2] = {{20, 16}, {5, 1}, {4, 0}, {1, 0}};
    for (const auto& [slotCount, maxStart] : cases) {
        inputs.slotCount = slotCount;
        EXPECT_EQ(inputs.maxReverseLStartIndex(), maxStart) << slotCount << " slots";
    }
}

TEST(BillingHomeState, InitialState)
{
    const BillingHomeState state;
    EXPECT_EQ(state.entryQuantity, 1);
    EXPECT_EQ(state.discountType, "amount");
    // Both sync fields start unset, which is distinct from slot 0 or from false.
    EXPECT_FALSE(state.discountSyncSlot.has_value());
    EXPECT_FALSE(state.discountSyncEmpty.has_value());
    EXPECT_EQ(state.reverseLStart, 0);
    EXPECT_EQ(state.reverseLDirection, 1);
    EXPECT_TRUE(state.scannerMode);
    EXPECT_FALSE(state.hasCorrection());
    EXPECT_EQ(state.quantityFocusRequest, 0);
}

TEST(BillingHomeState, ReverseLRail)
{
    struct Case
    {
        const char* name;
        int start;
        int direction;
        int step;
        bool moved;
        int newStart;
        int newDirection;
    };
    // The target is held between 0 and 16, so 14 + 5 stops at 16 and 2 - 5 at 0. The direction
    // follows the sign of the step, but only if the position really changes.
    const Case cases[] = {
        {"a step of 0 does nothing", 5, -1, 0, false, 5, -1},
        {"forward", 0, -1, 3, true, 3, 1},
        {"back", 5, 1, -2, true, 3, -1},
        {"back beyond 0 stops at 0", 2, 1, -5, true, 0, -1},
        {"forward beyond the end stops at it", 14, -1, 5, true, 16, 1},
        {"at the end nothing changes, not even the direction", 16, -1, 1, false, 16, -1},
        {"at the start nothing changes", 0, 1, -1, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillingHomeState state;
        state.reverseLStart = c.start;
        state.reverseLDirection = c.direction;
        EXPECT_EQ(state.scrollReverseL(c.step, 16), c.moved);
        EXPECT_EQ(state.reverseLStart, c.newStart);
        EXPECT_EQ(state.reverseLDirection, c.newDirection);
    }
}

TEST(BillingHomeState, FewerSlotsPullTheRailBack)
{
    BillingHomeState state;
    state.reverseLStart = 16;
    BillingHomeInputs inputs;
    inputs.slotCount = 20;
    state.applyInputs(inputs);
    EXPECT_EQ(state.reverseLStart, 16);
    // With 10 slots the last start is 10 - 4 = 6, so a position of 16 is pulled back. With 3 slots
    // it goes to 0.
    inputs.slotCount = 10;
    state.applyInputs(inputs);
    EXPECT_EQ(state.reverseLStart, 6);
    inputs.slotCount = 3;
    state.applyInputs(inputs);
    EXPECT_EQ(state.reverseLStart, 0);
}

TEST(BillingHomeState, CorrectionIsSetAndClearedAsOne)
{
    BillingHomeState state;
    state.correction = BillingHomeCorrection{1, 3, "Tea", 15};
    EXPECT_TRUE(state.hasCorrection());
    state.clearCorrectionSelection();
    EXPECT_FALSE(state.hasCorrection());
}

} // namespace

} // namespace billing_home_state_test
