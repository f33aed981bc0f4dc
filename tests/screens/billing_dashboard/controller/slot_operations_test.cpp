/*
 * Checks slot handling in two layers: the plain functions that read section rows, plan a settings
 * change, rename, list targets, merge and shift, then the same operations run through their
 * dialogs. The rule tests pass in values and compare what comes back. The dialog tests hand an
 * operation a host widget, a state and hooks that write into a record; a handler for the dialog is
 * armed first, the operation is started, and the handler clicks its way through. The outcome is
 * then read from the record or from the host's snack bar, so an entry still empty in the record
 * means that the operation handed nothing back.
 */
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/controller/slot_operations.h"
#include "services/preferences/preference_store.h"
#include "support/dialog_driver.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace slot_operations_test {

using namespace billing_dashboard_screen;
using billing_home::BillDraft;
using billing_home::BillDraftMap;
using billing_home::BillItem;
using billing_home::BillItemFields;

using pelmar_test::visibleTopLevel;
using pelmar_test::whenShown;

namespace {

// Without a product id the line gets one made from its name, "p-Tea" for "Tea", so two lines of
// one name count as the same product. That id keeps the name's case and spaces; a test that spells
// a name in two ways must pass the id itself. Every line is KOT enabled, so what is not yet
// printed counts as pending.
BillItem line(const std::string& name, double rate, int quantity, int kotPrinted = 0, std::string productId = {})
{
    return BillItem(BillItemFields{.productId = productId.empty() ? "p-" + name : productId,
                                   .productName = name,
                                   .quantity = quantity,
                                   .rate = rate,
                                   .kotEnabled = true,
                                   .kotPrintedQuantity = kotPrinted});
}

// The defaults give a draft with no discount, no tip and no printed estimate; "amount" with value
// 0 is how "no discount" is written. The slot is stored in the draft as well as being the map's
// key, so callers pass the same number to both.
BillDraft draftWith(int slot, std::vector<BillItem> items, std::string discountType = "amount",
                    double discountValue = 0, double tip = 0, bool estimatePrinted = false)
{
    BillDraft draft(slot);
    draft.items = std::move(items);
    draft.discountType = std::move(discountType);
    draft.discountValue = discountValue;
    draft.waiterTip = tip;
    draft.estimatePrinted = estimatePrinted;
    return draft;
}


// The ASSERT leaves only this helper: when the button is missing the test is marked failed, but
// the handler that called it goes on with its next statement.
void click(QWidget* dialog, const QString& buttonName)
{
    auto* button = dialog->findChild<QAbstractButton*>(buttonName);
    ASSERT_NE(button, nullptr) << buttonName.toStdString();
    button->click();
}

// What the operations handed back to the controller.
struct Recorded
{
    // The optionals tell a hook that was not called from one called with an empty value: clearing
    // the last label hands back an empty map, cancelling hands back nothing.
    std::optional<int> selected;
    std::optional<SlotNames> names;
    std::optional<SlotDraftsChange> drafts;
    // Keys are added in the order they were asked for, refused ones too, so a test can also prove
    // that nothing was asked.
    std::vector<std::string> permissionKeys;
};

// The hooks hold a reference to `recorded`, which must outlive them. A second call of the same
// hook overwrites the first value; only the permission keys pile up.
SlotOperationHooks recordingHooks(Recorded& recorded, bool allowPermission = true)
{
    SlotOperationHooks hooks;
    hooks.isShown = [] { return true; };
    hooks.requireStaffPermission = [&recorded, allowPermission](std::string_view key, const QString&) {
        recorded.permissionKeys.emplace_back(key);
        return allowPermission;
    };
    hooks.setSelectedSlot = [&recorded](int slot) { recorded.selected = slot; };
    hooks.saveSlotNames = [&recorded](const SlotNames& names) { recorded.names = names; };
    hooks.applyDrafts = [&recorded](const SlotDraftsChange& change) { recorded.drafts = change; };
    return hooks;
}

// Gives each dialog test a host widget on screen and a preference file of its own.
class SlotOperationFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before any operation runs, so a preference read or written during the test goes to
        // the temporary folder.
        PreferenceStore::setInstancePath(temp_.file("prefs.json").string());
        host_.resize(800, 600);
        host_.show();
    }

    pelmar_test::TempDir temp_;
    // Parent handed to every operation, and the widget whose snack bar text the tests read.
    // Declared after `temp_`, it is destroyed before the folder is removed.
    QWidget host_;
};

} // namespace

// --- Slot settings rules -------------------------------------------------

TEST(SlotSettingsRules, RowsAreValidatedInOrderWithTheirMessages)
{
    // A row of the table is either accepted, with sections and an empty message, or refused, with
    // no sections and the message shown. The preset only changes the wording: "hold bills" for
    // general, "tables" for restaurant.
    struct Case
    {
        const char* name;
        const char* preset;
        std::vector<SlotSectionRowText> rows;
        std::optional<SlotSections> sections;
        std::string message;
    };
    // Each row of text is checked in full before the next: with {"Bill", "0"} followed by a blank
    // name, the count message wins. The total comes after the single counts: 60 and 60 each lie
    // within 1 to 100, and only their sum of 120 is refused.
    const Case cases[] = {
        {"valid rows are trimmed", "general", {{"  Table ", "12"}, {"Parcel", " 5 "}},
         SlotSections{{"Table", 12}, {"Parcel", 5}}, ""},
        {"no rows", "general", {}, std::nullopt, "Add at least one section."},
        {"blank name", "general", {{"  ", "4"}}, std::nullopt, "Section name cannot be empty."},
        {"count 0", "general", {{"Bill", "0"}}, std::nullopt, "Each section must have 1 to 100 hold bills."},
        {"count 150", "restaurant", {{"Table", "150"}}, std::nullopt, "Each section must have 1 to 100 tables."},
        {"empty count", "general", {{"Bill", ""}}, std::nullopt, "Each section must have 1 to 100 hold bills."},
        {"names repeat ignoring case", "restaurant", {{"Table", "3"}, {"table", "2"}}, std::nullopt,
         "Section names must be unique."},
        {"the first failing row decides", "general", {{"Bill", "0"}, {"", "3"}}, std::nullopt,
         "Each section must have 1 to 100 hold bills."},
        {"total above 100", "restaurant", {{"Hall", "60"}, {"Garden", "60"}}, std::nullopt,
         "Total tables must be between 1 and 100."},
        {"inner spaces and case kept", "general", {{"Garden  Area", "2"}}, SlotSections{{"Garden  Area", 2}}, ""},
    };
    for (const Case& c : cases) {
        const SlotSectionsReading reading = readSlotSectionRows(c.rows, c.preset);
        EXPECT_EQ(reading.sections, c.sections) << c.name;
        EXPECT_EQ(reading.message, c.message) << c.name;
    }
}

// The running total has to work while the user is still typing, so it refuses nothing: "12", "x",
// "" and " 9 " give 12 + 0 + 0 + 9 = 21.
TEST(SlotSettingsRules, TypedTotalCountsUnreadableCountsAsZero)
{
    EXPECT_EQ(slotSectionRowsTotal({{"A", "12"}, {"B", "x"}, {"C", ""}, {"D", " 9 "}}), 21);
    // Only whole numbers are read: "5.0" gives 0 although its value is whole, while a leading plus
    // sign is accepted.
    EXPECT_EQ(readSlotCountText("5.0"), 0);
    EXPECT_EQ(readSlotCountText("+7"), 7);
    // The argument is a zero-based index, so index 2 is named "Section 3".
    EXPECT_EQ(newSlotSectionRowName(2), "Section 3");
    // With no sections stored, the editor starts from a single row that has the preset's name and
    // the whole slot count.
    const auto rows = slotSectionEditorRows({}, 20, "restaurant");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Table");
    EXPECT_EQ(rows[0].count, "20");
}

TEST(SlotSettingsRules, ApplyingAResultIsDecidedAgainstTheDrafts)
{
    // 24 slots in one section, where slot 3 has the custom label "Front". The label shows below
    // which changes keep names and which generate them anew.
    const SlotLayout current{24, {{"Bill", 24}}, {{1, "Bill1"}, {3, "Front"}}};
    BillDraftMap drafts;
    // A draft that only holds a discount still blocks a reduction.
    drafts.emplace(24, draftWith(24, {}, "amount", 10));

    // Going from 24 to 20 slots would leave slot 24 outside the layout while it still has a draft,
    // so the plan is refused and the message names that slot.
    const SlotSettingsChange refused =
        planSlotSettingsChange(current, false, 2, {{{"Bill", 20}}, false}, drafts, "general");
    EXPECT_EQ(refused.kind, SlotSettingsChange::Kind::Refused);
    EXPECT_EQ(refused.message, "Finish or clear Bill 24 before reducing hold bills.");

    // Same sections and same switch: the names come back untouched, "Front" included.
    const SlotSettingsChange unchanged =
        planSlotSettingsChange(current, false, 2, {{{"Bill", 24}}, false}, drafts, "general");
    EXPECT_EQ(unchanged.kind, SlotSettingsChange::Kind::Unchanged);
    EXPECT_EQ(unchanged.layout.names, current.names);

    // Only the switch changed: everything is written again and the custom
    // label gives way to the generated ones.
    const SlotSettingsChange switched =
        planSlotSettingsChange(current, false, 2, {{{"Bill", 24}}, true}, drafts, "general");
    ASSERT_EQ(switched.kind, SlotSettingsChange::Kind::Apply);
    EXPECT_TRUE(switched.verticalSlots);
    EXPECT_EQ(switched.layout.names.at(3), "Bill3");
    EXPECT_EQ(switched.stored.slotCount, 24);
    EXPECT_EQ(switched.stored.sectionsText, R"([{"name":"Bill","count":24}])");

    // 12 + 8 gives 20 slots, and with no drafts the cut from 40 is allowed. The selected slot 30
    // no longer exists, so the selection falls back to 20, the last one. Numbering restarts in
    // each section: slot 13 is the first after the 12 tables and becomes "Parcel1".
    const SlotSettingsChange smaller =
        planSlotSettingsChange({40, {{"Bill", 40}}, {}}, false, 30, {{{"Table", 12}, {"Parcel", 8}}, false},
                               {}, "restaurant");
    ASSERT_EQ(smaller.kind, SlotSettingsChange::Kind::Apply);
    EXPECT_EQ(smaller.layout.slotCount, 20);
    EXPECT_EQ(smaller.selectedSlot, 20);
    EXPECT_EQ(smaller.layout.names.at(13), "Parcel1");
}

// --- Select, rename, targets ----------------------------------------------

TEST(SlotOperationRules, OnlyTheTransferSlotNeedsAPermission)
{
    // An empty result means that no permission is needed. Slot 0 is the transfer slot; its key is
    // the same for both presets here and only the wording of the action follows the preset.
    EXPECT_FALSE(slotSelectionPermission(3, "restaurant"));
    const auto restaurant = slotSelectionPermission(0, "restaurant");
    ASSERT_TRUE(restaurant);
    EXPECT_EQ(restaurant->key, "useGtc");
    EXPECT_EQ(restaurant->actionText, "use GTC");
    EXPECT_EQ(slotSelectionPermission(0, "general")->actionText, "use Stock Transfer");
}

TEST(SlotOperationRules, RenameTrimsAndBlankRemoves)
{
    const SlotNames names{{1, "T1"}, {3, "Old"}};
    struct Case
    {
        const char* name;
        int slot;
        const char* text;
        SlotNames expected;
    };
    // The expected maps are complete, so each case also proves that the other labels stay as they
    // were. A blank label erases the entry instead of storing an empty text, and slot 0 returns
    // the names unchanged.
    const Case cases[] = {
        {"trimmed label stored", 3, "  Garden 1  ", {{1, "T1"}, {3, "Garden 1"}}},
        {"blank removes the label", 3, "   ", {{1, "T1"}}},
        {"new label added", 5, "Parcel", {{1, "T1"}, {3, "Old"}, {5, "Parcel"}}},
        {"transfer slot never labelled", 0, "Stock", names},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renamedSlotNames(names, c.slot, c.text), c.expected) << c.name;
    EXPECT_EQ(slotRenameTitle("restaurant", 3), "Rename Table 3");
    EXPECT_EQ(slotRenameFieldLabel("general"), "Hold bill name");
    EXPECT_EQ(slotRenameExample("restaurant"), "Example: T1, Garden 1, Parcel 1");
}

TEST(SlotOperationRules, TargetChoicesShowLabelsAndWholeRupees)
{
    // Slot 2 comes to 3 x 100 - 50.5 = 249.5 and is shown as Rs 250; slot 4 comes to 2 x 175 =
    // 350. Slot 5 has a discount but no lines, so it is no merge target, and as a shift target it
    // carries no amount.
    BillDraftMap drafts;
    drafts.emplace(2, draftWith(2, {line("Tea", 100, 3)}, "amount", 50.5));
    drafts.emplace(4, draftWith(4, {line("Dosa", 175, 2)}));
    drafts.emplace(5, draftWith(5, {}, "percent", 10));
    const SlotNames names{{4, "  Garden 1 "}};

    // The flag asks for active slots only, as a merge needs. The selected slot 2 is left out of
    // its own list, and the stored label of slot 4 is trimmed for display.
    const auto merge = slotTargetChoices(5, 2, names, drafts, true, "restaurant");
    EXPECT_EQ(merge, (std::vector<SlotTargetChoice>{{4, "Garden 1 - Rs 350"}}));

    // Without the flag every slot but the selected one is listed, slot 2 with its lines too;
    // refusing an active target is left to the shift itself.
    const auto shift = slotTargetChoices(5, 4, names, drafts, false, "restaurant");
    EXPECT_EQ(shift, (std::vector<SlotTargetChoice>{
                         {1, "Table 1"}, {2, "Table 2 - Rs 250"}, {3, "Table 3"}, {5, "Table 5"}}));

    EXPECT_TRUE(slotTargetChoices(5, 2, {}, {}, true, "general").empty());
    EXPECT_EQ(noSlotTargetMessage(true, "general"), "No other active hold bill is available to merge.");
    EXPECT_EQ(noSlotTargetMessage(false, "restaurant"), "No target table is available.");

    struct Case
    {
        double amount;
        const char* text;
    };
    // The large amount checks that the text is written out in full, without grouping or an
    // exponent.
    for (const Case& c : {Case{0, "0"}, Case{349.5, "350"}, Case{349.49, "349"}, Case{1234567.5, "1234568"}})
        EXPECT_EQ(wholeRupeesText(c.amount), c.text) << c.amount;
}

// --- Merge and shift -------------------------------------------------------

TEST(SlotMerge, DiscountAndTipGoToTheTargetOnlyWhereItHasNone)
{
    struct Case
    {
        const char* name;
        BillDraft target;
        std::string discountType;
        double discountValue;
        double tip;
    };
    // The same source for every case: Rs 50 off and a tip of 15. Discount and tip are decided
    // separately, so in the third case the target takes the discount yet keeps its tip of 5; tips
    // are not added up.
    const BillDraft source = draftWith(1, {line("Tea", 20, 1)}, "amount", 50, 15);
    const Case cases[] = {
        {"target keeps its own percent discount", draftWith(2, {line("Vada", 30, 1)}, "percent", 10, 0), "percent",
         10, 15},
        {"target without discount takes the source's", draftWith(2, {line("Vada", 30, 1)}), "amount", 50, 15},
        {"target keeps its own tip", draftWith(2, {line("Vada", 30, 1)}, "amount", 0, 5), "amount", 50, 5},
    };
    for (const Case& c : cases) {
        BillDraftMap drafts;
        drafts.emplace(1, source);
        drafts.emplace(2, c.target);
        const auto change = mergeSlotDrafts(drafts, 1, 2);
        ASSERT_TRUE(change) << c.name;
        EXPECT_EQ(change->selectedSlot, 2) << c.name;
        EXPECT_FALSE(change->drafts.contains(1)) << c.name;
        const BillDraft& merged = change->drafts.at(2);
        EXPECT_EQ(merged.discountType, c.discountType) << c.name;
        EXPECT_EQ(merged.discountValue, c.discountValue) << c.name;
        EXPECT_EQ(merged.waiterTip, c.tip) << c.name;
        // Tea and Vada have different product ids, so the merge puts the lines side by side.
        EXPECT_EQ(merged.items.size(), 2u) << c.name;
    }
}

TEST(SlotMerge, SameLinesAddUpWithTheirSentQuantities)
{
    BillDraftMap drafts;
    // The two Paneer Tikka lines differ in case and a trailing space but share id and rate, so
    // they become one: quantity 3 + 2 = 5, sent 2 + 2 = 4. If the sent quantities were not added,
    // the kitchen would be asked again for food it already has on order.
    drafts.emplace(1, draftWith(1, {line("Paneer Tikka", 240, 2, 2, "paneer"), line("Lime Soda", 60, 1)}));
    drafts.emplace(3, draftWith(3, {line("paneer tikka ", 240, 3, 2, "paneer"), line("Lime Soda", 70, 1)}, "amount",
                                0, 0, true));
    const auto change = mergeSlotDrafts(drafts, 1, 3);
    ASSERT_TRUE(change);
    const BillDraft& target = change->drafts.at(3);
    ASSERT_EQ(target.items.size(), 3u);
    EXPECT_EQ(target.items[0].quantity(), 5);
    // Both kitchens' orders stay counted as sent; only one unit is pending.
    EXPECT_EQ(target.items[0].kotPrintedQuantity(), 4);
    EXPECT_EQ(target.items[0].kotPendingQuantity(), 1);
    EXPECT_EQ(target.items[0].quantityChanges().size(), 2u);
    // A different rate is a different line.
    EXPECT_EQ(target.items[1].rate(), 70);
    // The target's lines keep their places and the source's unmatched line is added at the end, so
    // the 70 rupee soda comes before the 60 rupee one.
    EXPECT_EQ(target.items[2].rate(), 60);
    // The target's estimate had been printed, but for fewer items than the bill now holds, so the
    // mark is cleared.
    EXPECT_FALSE(target.estimatePrinted);
}

TEST(SlotMerge, RefusedWithoutSourceLines)
{
    BillDraftMap drafts;
    drafts.emplace(1, draftWith(1, {}, "amount", 20));
    drafts.emplace(2, draftWith(2, {line("Tea", 20, 1)}));
    // A discount alone does not make a bill that can be merged.
    EXPECT_FALSE(mergeSlotDrafts(drafts, 1, 2));
    // Slot 2 does have a line; this is refused because source and target are the same slot.
    EXPECT_FALSE(mergeSlotDrafts(drafts, 2, 2));
}

TEST(SlotShift, MovesTheBillOntoAnEmptyOrDiscountOnlySlot)
{
    BillDraftMap drafts;
    drafts.emplace(2, draftWith(2, {line("Dosa", 80, 2, 1)}, "percent", 5, 10, true));
    drafts.emplace(6, draftWith(6, {}, "amount", 25));
    drafts.emplace(7, draftWith(7, {line("Tea", 20, 1)}));

    EXPECT_FALSE(shiftSlotDrafts(drafts, 2, 7)) << "a slot with lines needs Merge";

    // Unlike a merge, a shift replaces what the target had: the 25 off on slot 6 gives way to the
    // source's 5 percent.
    const auto onto6 = shiftSlotDrafts(drafts, 2, 6);
    ASSERT_TRUE(onto6);
    EXPECT_EQ(onto6->selectedSlot, 6);
    EXPECT_FALSE(onto6->drafts.contains(2));
    const BillDraft& moved = onto6->drafts.at(6);
    // The number inside the draft has to follow the new map key, or the bill would still claim to
    // be on slot 2.
    EXPECT_EQ(moved.slotNumber, 6);
    EXPECT_EQ(moved.discountType, "percent");
    EXPECT_EQ(moved.discountValue, 5);
    EXPECT_EQ(moved.waiterTip, 10);
    EXPECT_FALSE(moved.estimatePrinted);
    ASSERT_EQ(moved.items.size(), 1u);
    // The sent quantity moves with the line, so the one unit already sent is not pending again on
    // the new slot.
    EXPECT_EQ(moved.items[0].kotPrintedQuantity(), 1);

    // The first shift worked on a copy: `drafts` still has the bill on slot 2. Slot 9 has no entry
    // at all, which counts as empty just like the discount-only slot.
    const auto onto9 = shiftSlotDrafts(drafts, 2, 9);
    ASSERT_TRUE(onto9);
    EXPECT_EQ(onto9->drafts.at(9).items.size(), 1u);
}

// --- The operations with their dialogs -------------------------------------

TEST_F(SlotOperationFlow, SelectingTheTransferSlotNeedsUseGtc)
{
    Recorded refused;
    EXPECT_FALSE(selectSlot(&host_, 0, "restaurant", recordingHooks(refused, false)));
    EXPECT_FALSE(refused.selected);
    EXPECT_EQ(refused.permissionKeys, std::vector<std::string>{"useGtc"});

    // The hooks would refuse again, yet slot 4 is selected, because for an ordinary slot the
    // question is not asked.
    Recorded plain;
    EXPECT_TRUE(selectSlot(&host_, 4, "restaurant", recordingHooks(plain, false)));
    EXPECT_EQ(plain.selected, 4);
    EXPECT_TRUE(plain.permissionKeys.empty());
}

TEST_F(SlotOperationFlow, RenameStoresTheTrimmedLabel)
{
    Recorded recorded;
    // Slot 1 is the selected one while slot 3 is renamed: the operation works on the slot it is
    // given, not on the selection.
    const SlotOperationState state{20, 1, {{3, "Old"}}, "general", {}};
    // Armed before the call, because renameSlot returns only when its dialog is done; the record
    // is read straight after it.
    whenShown("slotRenameDialog", [](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLabel*>("slotRenameTitle")->text(), "Rename Bill 3");
        auto* field = dialog->findChild<QLineEdit*>("slotRenameField");
        EXPECT_EQ(field->text(), "Old");
        EXPECT_EQ(field->maxLength(), 16);
        // 12 characters with the spaces, within the field's limit of 16, so the text is not cut
        // before it is trimmed.
        field->setText("  Garden 1  ");
        click(dialog, "slotRenameSaveButton");
    });
    renameSlot(&host_, 3, state, recordingHooks(recorded));
    ASSERT_TRUE(recorded.names);
    EXPECT_EQ(*recorded.names, (SlotNames{{3, "Garden 1"}}));

    Recorded cleared;
    whenShown("slotRenameDialog", [](QWidget* dialog) { click(dialog, "slotRenameClearButton"); });
    renameSlot(&host_, 3, state, recordingHooks(cleared));
    ASSERT_TRUE(cleared.names);
    // The only label is gone, and the hook was still called with the empty map so that the removal
    // gets saved.
    EXPECT_TRUE(cleared.names->empty());

    Recorded cancelled;
    whenShown("slotRenameDialog", [](QWidget* dialog) { click(dialog, "slotRenameCancelButton"); });
    renameSlot(&host_, 3, state, recordingHooks(cancelled));
    EXPECT_FALSE(cancelled.names);
}

TEST_F(SlotOperationFlow, ShiftOntoAnActiveSlotIsRefused)
{
    BillDraftMap drafts;
    drafts.emplace(1, draftWith(1, {line("Tea", 20, 2)}));
    drafts.emplace(4, draftWith(4, {line("Coffee", 30, 1)}));
    Recorded recorded;
    // The active slot 4 is offered with its amount and refused only after it is picked; the
    // selected slot 1 has no chip.
    whenShown("slotTargetDialog", [](QWidget* dialog) {
        auto* chip = dialog->findChild<QAbstractButton*>("slotTargetChip_4");
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->text(), "Bill 4 - Rs 30");
        EXPECT_EQ(dialog->findChild<QAbstractButton*>("slotTargetChip_1"), nullptr);
        chip->click();
    });
    shiftSelectedSlot(&host_, {20, 1, {}, "general", drafts}, recordingHooks(recorded));
    EXPECT_FALSE(recorded.drafts);
    EXPECT_EQ(currentSnackBarText(&host_), "Use Merge for an active target hold bill.");

    // The first attempt left `recorded.drafts` empty, so the same record can show that the second
    // one, onto a slot without a draft, went through.
    whenShown("slotTargetDialog", [](QWidget* dialog) { click(dialog, "slotTargetChip_9"); });
    shiftSelectedSlot(&host_, {20, 1, {}, "general", drafts}, recordingHooks(recorded));
    ASSERT_TRUE(recorded.drafts);
    EXPECT_EQ(recorded.drafts->selectedSlot, 9);
    EXPECT_TRUE(recorded.drafts->drafts.contains(9));
    EXPECT_FALSE(recorded.drafts->drafts.contains(1));
}

TEST_F(SlotOperationFlow, MergeAsksForAnActiveTargetAndAConfirmation)
{
    BillDraftMap drafts;
    drafts.emplace(2, draftWith(2, {line("Tea", 20, 2)}));
    Recorded alone;
    // The dialog opens even when there is nothing to merge into, and says so in place of the
    // chips.
    whenShown("slotTargetDialog", [](QWidget* dialog) {
        auto* empty = dialog->findChild<QLabel*>("slotTargetEmptyLabel");
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->text(), "No other active table is available to merge.");
        click(dialog, "slotTargetCancelButton");
    });
    mergeSelectedSlot(&host_, {20, 2, {}, "restaurant", drafts}, recordingHooks(alone));
    EXPECT_FALSE(alone.drafts);

    drafts.emplace(5, draftWith(5, {line("Tea", 20, 1)}));
    Recorded merged;
    whenShown("slotTargetDialog", [](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLabel*>("slotTargetTitle")->text(), "Merge Table 2 into");
        // Armed inside the first handler and before the chip is clicked, since that click is what
        // leads to the confirmation.
        whenShown("slotMergeConfirmDialog", [](QWidget* confirm) {
            EXPECT_EQ(confirm->findChild<QLabel*>("slotMergeConfirmText")->text(),
                      "Merge Table 2 into Table 5? The selected slot will become empty.");
            click(confirm, "slotMergeConfirmMergeButton");
        });
        click(dialog, "slotTargetChip_5");
    });
    mergeSelectedSlot(&host_, {20, 2, {}, "restaurant", drafts}, recordingHooks(merged));
    ASSERT_TRUE(merged.drafts);
    EXPECT_EQ(merged.drafts->selectedSlot, 5);
    // Both Tea lines have the id "p-Tea" and the same rate, so 1 + 2 add up in one line.
    EXPECT_EQ(merged.drafts->drafts.at(5).items[0].quantity(), 3);
    EXPECT_FALSE(merged.drafts->drafts.contains(2));
}

TEST_F(SlotOperationFlow, MergeAndShiftNeedAnOpenBill)
{
    BillDraftMap drafts;
    drafts.emplace(3, draftWith(3, {}, "amount", 10));
    Recorded recorded;
    // Slot 3 has only a discount and slot 7, used below, has no draft; both count as having no
    // bill. No dialog handler is armed, because the refusal comes before a target is asked for.
    mergeSelectedSlot(&host_, {20, 3, {}, "restaurant", drafts}, recordingHooks(recorded));
    EXPECT_EQ(currentSnackBarText(&host_), "Selected table has no active bill.");
    shiftSelectedSlot(&host_, {20, 7, {}, "general", drafts}, recordingHooks(recorded));
    EXPECT_EQ(currentSnackBarText(&host_), "Selected hold bill has no active bill.");
    EXPECT_FALSE(recorded.drafts);
}

TEST_F(SlotOperationFlow, NothingChangesWhenTheDashboardClosedMeanwhile)
{
    BillDraftMap drafts;
    drafts.emplace(1, draftWith(1, {line("Tea", 20, 2)}));
    Recorded recorded;
    SlotOperationHooks hooks = recordingHooks(recorded);
    // Stands for a dashboard that went away while the dialog was open: the target is picked, but
    // the result is dropped instead of being applied.
    hooks.isShown = [] { return false; };
    whenShown("slotTargetDialog", [](QWidget* dialog) { click(dialog, "slotTargetChip_2"); });
    shiftSelectedSlot(&host_, {20, 1, {}, "general", drafts}, hooks);
    EXPECT_FALSE(recorded.drafts);
}

} // namespace slot_operations_test
