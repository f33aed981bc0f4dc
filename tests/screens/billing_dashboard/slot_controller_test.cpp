/*
 * Drives the dashboard's hold bill slots through their dialogs and buttons: section settings,
 * renaming, merging, shifting, the business preset and the boards that show the slots. A test sets
 * preferences and seeds the database before opening the dashboard, and queues its answer to a
 * dialog before making the call that opens it. Results are read from the screen and the
 * preferences, and for saved bills and logs from the database file loaded again, so a change held
 * only in memory does not pass. Preferences outlive a dropped database, so tests that loop over
 * cases set or clear the ones they depend on for each case.
 */
#include "components/overlay_message.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/shared/business_preset_card.h"
#include "screens/billing_dashboard/controller/dashboard_pages.h"
#include "screens/billing_dashboard/controller/dashboard_shell.h"
#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "screens/billing_dashboard/home/billing_home_page.h"
#include "screens/billing_dashboard/home/desktop_slot_board.h"
#include "screens/billing_dashboard/home/slot_board.h"
#include "screens/billing_dashboard/home/slot_side_rail.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "services/sql/sql_database.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace slot_controller_test {

using namespace billing_dashboard_screen;
using billing_home::BillDraft;
using billing_home::BillItem;
using pelmar_test::TempDir;
using pelmar_test::clickButton;
using pelmar_test::typeInto;
using pelmar_test::whenShown;
namespace fs = std::filesystem;
namespace store_detail = billing_store_service::detail;

namespace {

// A line of Masala Tea at `rate`, `kotSent` of it already sent to the kitchen.
BillItem tea(int quantity, double rate = 20, int kotSent = 0)
{
    // The product is the same on each call, so two such lines differ only in quantity, rate and
    // sent quantity. For example, tea(3, 20, 2) is three at Rs 20 with two already sent, which
    // leaves one for the next KOT.
    return BillItem({.productId = "p1",
                     .productName = "Masala Tea",
                     .quantity = quantity,
                     .rate = rate,
                     .kotEnabled = true,
                     .kotPrintedQuantity = kotSent});
}

// The defaults mean no discount and no printed estimate. An empty list of items is allowed and
// gives a draft that holds nothing but its discount, which the tests on reducing and shifting
// need.
BillDraft draftOf(int slot, std::vector<BillItem> items, std::string discountType = "amount",
                  double discountValue = 0, bool estimatePrinted = false)
{
    BillDraft draft(slot);
    draft.items = std::move(items);
    draft.discountType = std::move(discountType);
    draft.discountValue = discountValue;
    draft.estimatePrinted = estimatePrinted;
    return draft;
}

// Converts the drafts with toStoredDraft, the same form the dashboard keeps in its store, and puts
// them into an otherwise empty snapshot in the order given.
BillingStoreSnapshot storeWithDrafts(const std::vector<BillDraft>& drafts)
{
    std::vector<BillingRecordPtr<BillingDraft>> stored;
    for (const BillDraft& draft : drafts)
        stored.push_back(std::make_shared<const BillingDraft>(draft.toStoredDraft()));
    BillingStoreSnapshot::Changes changes;
    changes.drafts = makeRecordList(std::move(stored));
    return BillingStoreSnapshot::empty().copyWith(changes);
}

// Returns null when the slot has no stored draft. The pointer belongs to the snapshot's list, so
// the snapshot has to outlive its use; the tests keep it in a local variable for that.
const BillingDraft* storedDraft(const BillingStoreSnapshot& snapshot, int slot)
{
    for (const auto& draft : *snapshot.drafts)
        if (draft->slotNumber == slot)
            return draft.get();
    return nullptr;
}

// Keeps the order of the snapshot. Comparing the whole list shows a leftover draft as well as a
// missing one.
std::vector<int> storedSlots(const BillingStoreSnapshot& snapshot)
{
    std::vector<int> numbers;
    for (const auto& draft : *snapshot.drafts)
        numbers.push_back(int(draft->slotNumber));
    return numbers;
}

void execSql(const fs::path& database, const std::string& sql)
{
    pelmar_test::execSqlOn(database, sql);
}

std::shared_ptr<PreferenceStore> preferences()
{
    return PreferenceStore::instance();
}

// Wraps the slot dialogs in single calls. Each helper queues its answers with whenShown first,
// then calls the dashboard and waits until its work is done, so a test can check results on the
// next line.
class SlotControllerTest : public pelmar_test::DashboardFixture
{
protected:
    // Starts the next case of a table on a new database.
    void dropDatabase()
    {
        // The screen is closed and the store service reset before the file is removed, as either
        // could still be using it. Preferences are not touched here.
        closeScreen();
        store_detail::resetForTesting();
        fs::remove(databaseFile());
    }

    // Runs the slot settings dialog from the dashboard; `fill` types into it
    // before Apply.
    void applySlotSettings(const std::function<void(QWidget*)>& fill)
    {
        // Has to be queued before openSlotSettings. The test on duplicate names reads its results
        // right after that call, which shows the dialog is answered before it returns.
        whenShown("slotSettingsDialog", [fill](QWidget* dialog) {
            fill(dialog);
            clickButton(dialog, "slotSettingsApplyButton");
            // A refused Apply leaves the dialog open.
            if (dialog->isVisible())
                static_cast<QDialog*>(dialog)->reject();
        });
        screen_->openSlotSettings();
        waitIdle();
    }

    // Merges the selected slot into `target` through the target choice and
    // the confirmation.
    void mergeInto(int target)
    {
        // Two answers are queued, one for each dialog of a merge. The chip is found by the slot
        // number in its object name: for slot 5 that is slotTargetChip_5.
        whenShown("slotTargetDialog",
                  [target](QWidget* dialog) { clickButton(dialog, QStringLiteral("slotTargetChip_%1").arg(target)); });
        whenShown("slotMergeConfirmDialog",
                  [](QWidget* dialog) { clickButton(dialog, QStringLiteral("slotMergeConfirmMergeButton")); });
        screen_->mergeSelectedSlot();
        waitIdle();
    }

    // Unlike a merge, a shift is answered with the target choice alone; no confirmation is queued.
    // The helper serves refused shifts too, so the caller checks what came of it.
    void shiftTo(int target)
    {
        whenShown("slotTargetDialog",
                  [target](QWidget* dialog) { clickButton(dialog, QStringLiteral("slotTargetChip_%1").arg(target)); });
        screen_->shiftSelectedSlot();
        waitIdle();
    }

};

// --- Slot settings -------------------------------------------------------------

struct RefusedReductionCase
{
    const char* name;
    // The stored slot count before the dashboard opens.
    int storedCount;
    // This bill is seeded into the database, so it is there when the dashboard opens. The draft of
    // the next field is put into the open dashboard instead.
    bool storeBillIn24;
    // A draft in slot 24 that holds no lines, only a discount.
    bool emptyDraftIn24;
};

// Both cases ask for 20 slots while slot 24 is in use. In the first, the stored bill raises the
// count from 20 to 24 on opening; in the second, 30 slots already cover the draft. A discount
// without lines is enough to block the change.
TEST_F(SlotControllerTest, ReducingBelowAnOpenBillIsRefusedAndStoresNothing)
{
    const RefusedReductionCase cases[] = {
        {"stored bill in slot 24 (slots grew to cover it)", 20, true, false},
        {"draft without lines in slot 24", 30, false, true},
    };
    for (const RefusedReductionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // dropDatabase leaves preferences alone, so the sections and names that the first case
        // stored would otherwise shape the second.
        EXPECT_TRUE(preferences()->remove(std::string(kSlotSectionsPreferenceKey)));
        EXPECT_TRUE(preferences()->remove(std::string(kSlotNamesPreferenceKey)));
        EXPECT_TRUE(preferences()->setInt(kSlotCountPreferenceKey, c.storedCount));
        seed(c.storeBillIn24 ? storeWithDrafts({draftOf(24, {tea(1)})}) : BillingStoreSnapshot::empty());
        BillingDashboardScreen& screen = open();
        if (c.emptyDraftIn24)
            screen.drafts().emplace(24, draftOf(24, {}, "amount", 10));
        // Read after opening and not taken from the table, because opening may itself raise and
        // store the count, as it does from 20 to 24.
        const int countBefore = screen.slotCount();
        const std::optional<std::string> sectionsBefore = preferences()->getString(kSlotSectionsPreferenceKey);

        applySlotSettings([](QWidget* dialog) {
            typeInto(dialog, "slotSectionNameField_0", "Bill");
            typeInto(dialog, "slotSectionCountField_0", "20");
        });

        // The message names the slot in the way, and the checks after it cover both the dashboard
        // and the stored preferences: a refusal must leave them equal.
        EXPECT_EQ(currentSnackBarText(&screen), "Finish or clear Bill 24 before reducing hold bills.");
        EXPECT_EQ(screen.slotCount(), countBefore);
        EXPECT_EQ(preferences()->getInt(kSlotCountPreferenceKey), countBefore);
        EXPECT_EQ(preferences()->getString(kSlotSectionsPreferenceKey), sectionsBefore);
        dropDatabase();
    }
}

// "Table" and "table" count as the same name, so the comparison ignores case. The refusal happens
// inside the dialog, which stays open for a correction.
TEST_F(SlotControllerTest, DuplicateSectionNamesAreRefusedInTheDialog)
{
    BillingDashboardScreen& screen = open();
    QString message;
    bool stillOpen = false;
    whenShown("slotSettingsDialog", [&](QWidget* dialog) {
        typeInto(dialog, "slotSectionNameField_0", "Table");
        typeInto(dialog, "slotSectionCountField_0", "10");
        clickButton(dialog, "slotSettingsAddSectionButton");
        typeInto(dialog, "slotSectionNameField_1", "table");
        typeInto(dialog, "slotSectionCountField_1", "5");
        clickButton(dialog, "slotSettingsApplyButton");
        // Message and visibility are read while the dialog is still up. After the reject below it
        // would be closed in any case and the check would prove nothing.
        message = currentOverlayMessage();
        stillOpen = dialog->isVisible();
        static_cast<QDialog*>(dialog)->reject();
    });
    screen.openSlotSettings();

    EXPECT_EQ(message, "Section names must be unique.");
    EXPECT_TRUE(stillOpen);
    // No count was stored before, so 20 is the count the dashboard starts with, unchanged by the
    // refused 10 and 5.
    EXPECT_EQ(screen.slotCount(), 20);
    EXPECT_FALSE(preferences()->getString(kSlotSectionsPreferenceKey).has_value());
}

// Goes from 40 slots in one section to 12 and 8 in two, with the order of the slots switched as
// well. One Apply has to store the count, the sections, the names and the vertical flag.
TEST_F(SlotControllerTest, ApplyStoresTheFourKeysAndReplacesCustomLabels)
{
    EXPECT_TRUE(preferences()->setString(kSlotSectionsPreferenceKey, R"([{"name":"Bill","count":40}])"));
    EXPECT_TRUE(preferences()->setString(kSlotNamesPreferenceKey, R"({"3":"Garden 1"})"));
    BillingDashboardScreen& screen = open();
    // Chosen beyond the new total of 20, so the selection has to move when slots disappear. It
    // ends on 20, the last slot left.
    screen.selectSlot(30);
    ASSERT_EQ(screen.selectedSlot(), 30);

    applySlotSettings([](QWidget* dialog) {
        typeInto(dialog, "slotSectionNameField_0", "  Table ");
        typeInto(dialog, "slotSectionCountField_0", "12");
        clickButton(dialog, "slotSettingsAddSectionButton");
        typeInto(dialog, "slotSectionNameField_1", "Parcel");
        typeInto(dialog, "slotSectionCountField_1", "8");
        clickButton(dialog, "slotSettingsReverseLSwitch");
    });

    const SlotSections expected = {{"Table", 12}, {"Parcel", 8}};
    EXPECT_EQ(screen.slotCount(), 20);
    // The name was typed as "  Table ", so this also checks that blanks at the ends are removed.
    EXPECT_EQ(screen.slotSections(), expected);
    EXPECT_TRUE(screen.verticalSlots());
    EXPECT_EQ(screen.selectedSlot(), 20);
    // Slot 3 was called "Garden 1" before. New sections replace custom names with names made from
    // the section and the position in it.
    EXPECT_EQ(screen.slotLabel(3), "Table3");
    // Numbers restart in each section: slot 13 comes after the 12 of the first, so it is number 1
    // of the second.
    EXPECT_EQ(screen.slotLabel(13), "Parcel1");
    EXPECT_EQ(preferences()->getInt(kSlotCountPreferenceKey), 20);
    EXPECT_EQ(preferences()->getString(kSlotSectionsPreferenceKey),
              R"([{"name":"Table","count":12},{"name":"Parcel","count":8}])");
    EXPECT_EQ(decodeSlotNames(preferences()->getString(kSlotNamesPreferenceKey)), slotNamesFromSections(expected));
    EXPECT_EQ(preferences()->getBool(kVerticalSlotsPreferenceKey), true);
}

// Apply is still pressed, with nothing typed. Were the names built again from the sections,
// "Garden 1" would be lost, so an unchanged layout must not be saved.
TEST_F(SlotControllerTest, ApplyWithoutChangeWritesNothingAndKeepsLabels)
{
    EXPECT_TRUE(preferences()->setString(kSlotSectionsPreferenceKey, R"([{"name":"Bill","count":20}])"));
    EXPECT_TRUE(preferences()->setString(kSlotNamesPreferenceKey, R"({"3":"Garden 1"})"));
    BillingDashboardScreen& screen = open();

    applySlotSettings([](QWidget*) {});

    EXPECT_EQ(screen.slotLabel(3), "Garden 1");
    EXPECT_EQ(preferences()->getString(kSlotNamesPreferenceKey), R"({"3":"Garden 1"})");
    // The test stored sections and names but no count or direction, so their absence shows that
    // neither opening nor Apply wrote them.
    EXPECT_FALSE(preferences()->getInt(kSlotCountPreferenceKey).has_value());
    EXPECT_FALSE(preferences()->getBool(kVerticalSlotsPreferenceKey).has_value());
}

// The sections cover 25 slots and a bill is stored in slot 35. The last section grows by the
// missing 10, from 5 to 15, so that the bill stays reachable, and the grown layout is saved.
TEST_F(SlotControllerTest, StoredBillBeyondTheSlotsGrowsTheLastSection)
{
    EXPECT_TRUE(preferences()->setString(kSlotSectionsPreferenceKey, R"([{"name":"Table","count":20},{"name":"Parcel","count":5}])"));
    EXPECT_TRUE(preferences()->setString(kSlotNamesPreferenceKey, R"({"27":"Door"})"));
    seed(storeWithDrafts({draftOf(35, {tea(1)})}));
    BillingDashboardScreen& screen = open();

    const SlotSections grown = {{"Table", 20}, {"Parcel", 15}};
    EXPECT_EQ(screen.slotCount(), 35);
    EXPECT_EQ(screen.slotSections(), grown);
    // 26 less the 20 of the first section is 6. This slot did not exist before the growth, so its
    // name is made for it.
    EXPECT_EQ(screen.slotLabel(26), "Parcel6");
    // The name was stored for a slot beyond the old 25. It is kept once the slot exists, where the
    // section alone would give "Parcel6" plus one.
    EXPECT_EQ(screen.slotLabel(27), "Door");
    EXPECT_EQ(screen.slotLabel(35), "Parcel15");
    EXPECT_EQ(preferences()->getInt(kSlotCountPreferenceKey), 35);
    EXPECT_EQ(decodeSlotSections(preferences()->getString(kSlotSectionsPreferenceKey)), grown);
    EXPECT_EQ(decodeSlotNames(preferences()->getString(kSlotNamesPreferenceKey)).at(27), "Door");
}

TEST_F(SlotControllerTest, SlotSettingsNeedTheirPermission)
{
    // Admin control on without a PIN refuses every key that is not allowed;
    // slot settings are not allowed by default.
    EXPECT_TRUE(preferences()->setBool("billingAdminEnabled", true));
    BillingDashboardScreen& screen = open();
    screen.openSlotSettings();
    // The refusal comes before the dialog is made, so no answer is queued for one here.
    EXPECT_EQ(pelmar_test::visibleTopLevel("slotSettingsDialog"), nullptr);
    EXPECT_EQ(currentSnackBarText(&screen), "Set an admin PIN first.");
}

// --- Rename ----------------------------------------------------------------------

TEST_F(SlotControllerTest, RenameTrimsAndStoresAndClearRemovesTheLabel)
{
    BillingDashboardScreen& screen = open();
    whenShown("slotRenameDialog", [](QWidget* dialog) {
        typeInto(dialog, "slotRenameField", "  Garden 1  ");
        clickButton(dialog, "slotRenameSaveButton");
    });
    screen.renameSlot(3);
    EXPECT_EQ(screen.slotLabel(3), "Garden 1");
    // The blanks typed around the name are gone from the stored copy as well as from the shown
    // label.
    EXPECT_EQ(decodeSlotNames(preferences()->getString(kSlotNamesPreferenceKey)).at(3), "Garden 1");
    // Renaming changes no section.
    EXPECT_FALSE(preferences()->getString(kSlotSectionsPreferenceKey).has_value());

    whenShown("slotRenameDialog", [](QWidget* dialog) { clickButton(dialog, "slotRenameClearButton"); });
    screen.renameSlot(3);
    EXPECT_EQ(screen.slotLabel(3), "Bill 3");
    // Clearing removes the entry itself and does not store an empty name, so the slot falls back
    // to its default label.
    EXPECT_EQ(decodeSlotNames(preferences()->getString(kSlotNamesPreferenceKey)).count(3), 0u);
}

// --- Merge and shift -----------------------------------------------------------

struct MergeDiscountCase
{
    const char* name;
    // The target's own discount before the merge. The source bill always brings an amount of 50,
    // so the cases differ in this side alone.
    std::string targetDiscountType;
    double targetDiscountValue;
    std::string expectedType;
    double expectedValue;
};

// Slots 2 and 5 each hold two teas at the same rate, all of them sent to the kitchen, so the merge
// must give one line of 4 with 4 sent. A discount on the target wins over the source's; the
// source's is taken over when the target has none.
TEST_F(SlotControllerTest, MergeStoresOneSummedLineAndTheDiscountRule)
{
    const MergeDiscountCase cases[] = {
        {"target keeps its own 10 %", "percent", 10, "percent", 10},
        {"target without discount takes 50 Rs", "amount", 0, "amount", 50},
    };
    for (const MergeDiscountCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is marked as having a printed estimate, so the check below can see the mark
        // being cleared. Slot 7 takes no part and shows whether the merge touches other bills.
        seed(storeWithDrafts({draftOf(2, {tea(2, 20, 2)}, "amount", 50),
                              draftOf(5, {tea(2, 20, 2)}, c.targetDiscountType, c.targetDiscountValue, true),
                              draftOf(7, {tea(1, 25)})}));
        BillingDashboardScreen& screen = open();
        screen.selectSlot(2);
        mergeInto(5);
        EXPECT_EQ(screen.selectedSlot(), 5);

        const BillingStoreSnapshot stored = reloadFromFile();
        // Slot 2 is missing from the stored list: the source draft is removed and not kept as an
        // empty one.
        EXPECT_EQ(storedSlots(stored), (std::vector<int>{5, 7}));
        const BillingDraft* target = storedDraft(stored, 5);
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(target->items.size(), 1u);
        EXPECT_EQ(target->items[0].quantity, 4);
        // Sent quantities stay sent: the next KOT prints nothing of them.
        EXPECT_EQ(target->items[0].kotPrintedQuantity, 4);
        EXPECT_EQ(target->discountType, c.expectedType);
        EXPECT_EQ(target->discountValue, c.expectedValue);
        // An estimate printed earlier showed two teas and not the four the bill holds now, so the
        // mark must not survive.
        EXPECT_FALSE(target->estimatePrinted);
        // The other open bill is untouched.
        ASSERT_NE(storedDraft(stored, 7), nullptr);
        EXPECT_EQ(storedDraft(stored, 7)->items[0].rate, 25);
        dropDatabase();
    }
}

// The same product at Rs 20 and at Rs 25 cannot become one line without changing what one of them
// costs. Both lines stay, side by side in the target slot.
TEST_F(SlotControllerTest, MergeOfLinesThatDifferInRateKeepsBoth)
{
    seed(storeWithDrafts({draftOf(2, {tea(1, 20)}), draftOf(3, {tea(1, 25)})}));
    BillingDashboardScreen& screen = open();
    screen.selectSlot(2);
    mergeInto(3);
    const BillingStoreSnapshot stored = reloadFromFile();
    EXPECT_EQ(storedSlots(stored), (std::vector<int>{3}));
    ASSERT_NE(storedDraft(stored, 3), nullptr);
    EXPECT_EQ(storedDraft(stored, 3)->items.size(), 2u);
}

TEST_F(SlotControllerTest, ShiftMovesTheBillToAnEmptySlot)
{
    seed(storeWithDrafts({draftOf(2, {tea(3, 20, 2)}, "amount", 5, true)}));
    BillingDashboardScreen& screen = open();
    // A draft that holds only a discount does not block the shift.
    screen.drafts().emplace(7, draftOf(7, {}, "percent", 10));
    // Slot 7 now holds a discount of 10 percent and no lines. The slot counts as empty, and the
    // checks below show that its discount gives way to the one of the moved bill.
    screen.selectSlot(2);
    shiftTo(7);
    EXPECT_EQ(screen.selectedSlot(), 7);

    const BillingStoreSnapshot stored = reloadFromFile();
    EXPECT_EQ(storedSlots(stored), (std::vector<int>{7}));
    const BillingDraft* moved = storedDraft(stored, 7);
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(moved->items.size(), 1u);
    EXPECT_EQ(moved->items[0].quantity, 3);
    // Of the three teas two were sent already. The sent quantity moves along, so only one is left
    // for the kitchen in the new slot.
    EXPECT_EQ(moved->items[0].kotPrintedQuantity, 2);
    EXPECT_EQ(moved->discountType, "amount");
    EXPECT_EQ(moved->discountValue, 5);
    // The bill was seeded as estimated. The mark is dropped by the move, just as it is by a merge.
    EXPECT_FALSE(moved->estimatePrinted);
}

// A shift would overwrite the bill in slot 4, so it is refused with a pointer to Merge. The
// selection stays on slot 2, and both bills are still in the file afterwards.
TEST_F(SlotControllerTest, ShiftOntoAnActiveSlotIsRefused)
{
    seed(storeWithDrafts({draftOf(2, {tea(1)}), draftOf(4, {tea(2, 25)})}));
    BillingDashboardScreen& screen = open();
    screen.selectSlot(2);
    shiftTo(4);
    EXPECT_EQ(currentSnackBarText(&screen), "Use Merge for an active target hold bill.");
    EXPECT_EQ(screen.selectedSlot(), 2);

    const BillingStoreSnapshot stored = reloadFromFile();
    EXPECT_EQ(storedSlots(stored), (std::vector<int>{2, 4}));
    EXPECT_EQ(storedDraft(stored, 4)->items[0].quantity, 2);
}

// Follows the merge button through three states: an empty slot, where it opens no dialog; an open
// bill with no partner, where the dialog says so; and the transfer slot, where the button is
// hidden.
TEST_F(SlotControllerTest, CheckoutSlotActionsNeedAnOpenBill)
{
    seed(storeWithDrafts({draftOf(2, {tea(1)})}));
    BillingDashboardScreen& screen = open();
    auto* merge = screen.findChild<QPushButton*>("homeMergeButton");
    ASSERT_NE(merge, nullptr);
    // Slot 1 is empty: nothing opens.
    merge->click();
    EXPECT_EQ(currentOverlayMessage(), "Add at least one item first.");
    EXPECT_EQ(pelmar_test::visibleTopLevel("slotTargetDialog"), nullptr);

    // From the button, the merge runs with its dialogs.
    screen.selectSlot(2);
    QString emptyText;
    // The text is copied while the dialog is open, because the label may be gone once Cancel has
    // closed it.
    whenShown("slotTargetDialog", [&](QWidget* dialog) {
        if (auto* label = dialog->findChild<QLabel*>("slotTargetEmptyLabel"))
            emptyText = label->text();
        clickButton(dialog, "slotTargetCancelButton");
    });
    merge->click();
    // Slot 2 holds the one open bill and is the selected slot itself, which is not offered as its
    // own target.
    EXPECT_EQ(emptyText, "No other active hold bill is available to merge.");

    // The transfer slot's checkout bar offers neither action.
    screen.selectSlot(0);
    EXPECT_FALSE(merge->isVisible());
}

// --- Business preset -------------------------------------------------------------

TEST_F(SlotControllerTest, PresetChipChangesThePresetAndLogsIt)
{
    EXPECT_TRUE(preferences()->setString(kSlotNamesPreferenceKey, R"({"3":"Garden 1"})"));
    BillingDashboardScreen& screen = open();
    // The preset card is looked up and clicked on the page at this index, so the page is selected
    // first.
    screen.selectBottomIndex(3);
    auto* card = screen.findChild<BusinessPresetCard*>("businessPresetCard");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->chip("general")->isChecked());

    card->chip("restaurant")->click();
    waitIdle();

    EXPECT_EQ(screen.businessPreset(), "restaurant");
    EXPECT_EQ(preferences()->getString(kBusinessPresetPreferenceKey), "restaurant");
    EXPECT_TRUE(card->chip("restaurant")->isChecked());
    EXPECT_FALSE(card->chip("general")->isChecked());
    // Slot 0 takes its label from the preset. Under the general preset it reads "Stock Transfer",
    // as the test on a failed save shows; the custom name of slot 3 is independent of the preset.
    EXPECT_EQ(screen.slotLabel(0), "GTC");
    EXPECT_EQ(screen.slotLabel(3), "Garden 1");
    ASSERT_EQ(screen.store().productLogs->size(), 1u);
    // The custom labels and the layout stay as they were.
    EXPECT_EQ(preferences()->getString(kSlotNamesPreferenceKey), R"({"3":"Garden 1"})");
    EXPECT_FALSE(preferences()->getString(kSlotSectionsPreferenceKey).has_value());

    // The current preset's chip asks and writes nothing.
    card->chip("restaurant")->click();
    waitIdle();

    // Loaded after the second click, so a single log proves two things: the first change reached
    // the file, and choosing the current preset again added nothing.
    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.productLogs->size(), 1u);
    const BillingProductLog& log = *stored.productLogs->front();
    EXPECT_EQ(log.action, "preset_changed");
    // The log shares the list of product logs but concerns no product, so its product id is empty
    // and the name field says what was changed.
    EXPECT_EQ(log.productId, "");
    EXPECT_EQ(log.productName, "Business preset");
    EXPECT_EQ(log.details, "Preset changed: General Retail -> Restaurant");
}

// The new log must come before the older one in the file as well. The order is part of the stored
// list, so adding it at the end would fail here.
TEST_F(SlotControllerTest, PresetChangePutsItsLogAboveTheOlderOnes)
{
    BillingProductLog older;
    older.id = "older";
    older.productName = "Masala Tea";
    BillingStoreSnapshot::Changes changes;
    changes.productLogs = makeRecordList<BillingProductLog>({std::make_shared<const BillingProductLog>(older)});
    seed(BillingStoreSnapshot::empty().copyWith(changes));
    BillingDashboardScreen& screen = open();

    screen.saveBusinessPreset("liquor");
    waitIdle();
    EXPECT_EQ(screen.businessPreset(), "liquor");
    EXPECT_EQ(screen.slotLabel(0), "GTC");
    // Only the transfer slot's label depends on the preset; an ordinary slot without a custom name
    // keeps its default.
    EXPECT_EQ(screen.slotLabel(4), "Bill4");

    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.productLogs->size(), 2u);
    // The details use the titles shown to the user, such as "Liquor / Bar", and not the stored key
    // "liquor".
    EXPECT_EQ(stored.productLogs->at(0)->details, "Preset changed: General Retail -> Liquor / Bar");
    EXPECT_EQ(stored.productLogs->at(1)->id, "older");
}

TEST_F(SlotControllerTest, FailedPresetSaveKeepsTheOldPresetAndTellsTheUser)
{
    seed(BillingStoreSnapshot::empty());
    BillingDashboardScreen& screen = open();
    // The trigger aborts the insert of a log inside SQLite, which makes the save fail without
    // touching the rest of the program. It names the log table, so the database has to be set up
    // first.
    execSql(databaseFile(), "CREATE TRIGGER refuse_logs BEFORE INSERT ON billing_product_logs "
                            "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");

    screen.saveBusinessPreset("restaurant");
    waitIdle();

    EXPECT_EQ(screen.businessPreset(), "general");
    // The preference must not be written when the log cannot be saved. Written first, it would
    // bring up the new preset at the next start although the change was reported as failed.
    EXPECT_FALSE(preferences()->getString(kBusinessPresetPreferenceKey).has_value());
    // The log is missing in memory too, so the dashboard does not show a change that the file
    // lacks.
    EXPECT_TRUE(screen.store().productLogs->empty());
    EXPECT_EQ(currentSnackBarText(&screen), "Billing data could not be saved. The last saved data is kept.");
    EXPECT_EQ(screen.slotLabel(0), "Stock Transfer");
}

TEST_F(SlotControllerTest, PresetChangeNeedsTheProductPermission)
{
    EXPECT_TRUE(preferences()->setBool("billingAdminEnabled", true));
    // Takes the permission away explicitly, whereas the test on slot settings relies on the
    // default. With admin control on and no PIN set there is nothing to unlock with, so the
    // message asks for a PIN.
    EXPECT_TRUE(preferences()->setString("billingStaffPermissions", R"({"addEditProducts":false})"));
    BillingDashboardScreen& screen = open();
    screen.saveBusinessPreset("restaurant");
    waitIdle();
    EXPECT_EQ(currentSnackBarText(&screen), "Set an admin PIN first.");
    EXPECT_EQ(screen.businessPreset(), "general");
    EXPECT_FALSE(preferences()->getString(kBusinessPresetPreferenceKey).has_value());
    EXPECT_TRUE(screen.store().productLogs->empty());
}

// With guide mode on, a click on a chip opens its explanation and must leave preset and log alone.
TEST_F(SlotControllerTest, GuideModeChipOnlyExplainsThePreset)
{
    EXPECT_TRUE(preferences()->setBool("billingGuideMode", true));
    BillingDashboardScreen& screen = open();
    screen.selectBottomIndex(3);
    // Cancels the guide sheets that are visible and ignores other windows. It runs once before the
    // click, so that a guide shown by opening the page is out of the way, and once after it.
    const auto closeGuides = [] {
        for (QWidget* widget : pelmar_test::visibleWindowsAndOverlays())
            if (auto* sheet = qobject_cast<GuideInfoSheet*>(widget); sheet && sheet->isVisible())
                sheet->reject();
    };
    closeGuides();
    auto* card = screen.findChild<BusinessPresetCard*>("businessPresetCard");
    ASSERT_NE(card, nullptr);

    card->chip("restaurant")->click();
    // The title is checked as well as the type, so a guide for something else does not count as
    // the chip's answer.
    EXPECT_TRUE(pelmar_test::waitUntil([&] {
        for (QWidget* widget : pelmar_test::visibleWindowsAndOverlays())
            if (auto* sheet = qobject_cast<GuideInfoSheet*>(widget);
                sheet && sheet->isVisible() && sheet->info().title == "Restaurant Preset")
                return true;
        return false;
    }));
    closeGuides();
    waitIdle();
    EXPECT_EQ(screen.businessPreset(), "general");
    EXPECT_TRUE(card->chip("general")->isChecked());
    EXPECT_TRUE(screen.store().productLogs->empty());
}

// --- Boards --------------------------------------------------------------------

struct BoardLayoutCase
{
    // The fields up to verticalSlots are what the dashboard is given; desktopBoard and rail are
    // what it must then show.
    const char* name;
    QSize size;
    int slotCount;
    bool verticalSlots;
    bool desktopBoard;
    bool rail;
};

// The desktop board starts at a width of exactly 1180, so 1180 and 1179 are both tried. On it the
// reverse L setting brings no rail. Below that width the rail appears only if the setting is on
// and there are more slots than the strip takes: 20 give one, 4 do not.
TEST_F(SlotControllerTest, HomeShowsTheBoardOfTheWindowWidth)
{
    const BoardLayoutCase cases[] = {
        {"1280 wide: desktop board", {1280, 800}, 20, true, true, false},
        {"exactly 1180: desktop board", {1180, 800}, 20, false, true, false},
        {"1179 wide: compact strip", {1179, 800}, 20, false, false, false},
        {"narrow with reverse L: strip and rail", {800, 600}, 20, true, false, true},
        {"reverse L with 4 slots: plain strip", {800, 600}, 4, true, false, false},
    };
    for (const BoardLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both preferences are written in each case before opening, since the values of the case
        // before are still stored.
        EXPECT_TRUE(preferences()->setInt(kSlotCountPreferenceKey, c.slotCount));
        EXPECT_TRUE(preferences()->setBool(kVerticalSlotsPreferenceKey, c.verticalSlots));
        BillingDashboardScreen& screen = open(c.size.width(), c.size.height());
        auto* home = screen.findChild<BillingHomePage*>();
        ASSERT_NE(home, nullptr);
        // Runs the pending layout events, so that visibility and positions are those of the
        // finished window.
        QApplication::processEvents();
        EXPECT_EQ(home->slotBoard()->inputs().desktopLayout, c.desktopBoard);
        EXPECT_TRUE(home->slotBoard()->isVisible());
        EXPECT_EQ(home->sideRail()->isVisible(), c.rail);
        // The board is in path mode exactly when the rail is shown; the two are halves of the same
        // L.
        EXPECT_EQ(home->slotBoard()->isPathMode(), c.rail);
        if (c.rail) {
            // The rail hangs from the board's bottom-right corner.
            const QRect board = home->slotBoard()->geometry();
            const QRect rail = home->sideRail()->geometry();
            // QRect::bottom() is the last row inside the rectangle. A board at 100 with a height
            // of 50 ends at 149, so a rail that touches it without a gap or overlap starts at 150.
            EXPECT_EQ(rail.top(), board.bottom() + 1);
            EXPECT_EQ(rail.right(), board.right());
            // The rail's first number is 5, which agrees with the case of 4 slots having no rail.
            EXPECT_EQ(home->sideRail()->plan().slotNumbers.front(), 5);
        }
        closeScreen();
    }
}

// Emits the board's own signal in place of a mouse click, so the test covers what follows a tap
// and not how the tap is recognised. One line of two teas at Rs 20 must show as 1 line, 2 qty and
// Rs 40.
TEST_F(SlotControllerTest, TappingATileSelectsAndTheBillAreaFollows)
{
    seed(storeWithDrafts({draftOf(4, {tea(2)})}));
    BillingDashboardScreen& screen = open(800, 600);
    auto* home = screen.findChild<BillingHomePage*>();
    ASSERT_NE(home, nullptr);
    emit home->slotBoard()->slotTapped(4);
    EXPECT_EQ(screen.selectedSlot(), 4);
    EXPECT_EQ(screen.findChild<QLabel*>("currentBillTitle")->text(), "Current Bill - Bill4");
    EXPECT_EQ(screen.findChild<QLabel*>("currentBillCounts")->text(), "1 lines - 2 qty");
    EXPECT_EQ(screen.findChild<QLabel*>("billItemAmount")->text(), "Rs 40");
    EXPECT_TRUE(home->slotBoard()->tile(4)->isSelected());
}

// --- Screenshots -----------------------------------------------------------------

// Writes the dashboard with its slot boards as PNG files for a look by eye,
// when PELMAR_SLOT_CONTROLLER_SCREENSHOTS names a folder.
TEST_F(SlotControllerTest, Screenshots)
{
    // Without a folder the test counts as skipped and not as passed, and it leaves before anything
    // is seeded.
    const QByteArray folder = qgetenv("PELMAR_SLOT_CONTROLLER_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SLOT_CONTROLLER_SCREENSHOTS to write screenshots";
    fs::create_directories(folder.toStdString());
    // The bills differ in what a tile can show: one in the transfer slot, one partly sent to the
    // kitchen, one with a printed estimate. The highest is in slot 19, so the layout with 20 slots
    // does not have to grow.
    seed(storeWithDrafts({draftOf(0, {tea(4)}), draftOf(2, {tea(3, 20, 1)}), draftOf(5, {tea(2, 49.5)}, "amount", 0, true),
                          draftOf(14, {tea(9)}), draftOf(19, {tea(1, 120)})}));
    for (const int slotTotal : {20, 60}) {
        closeScreen();
        // The service is reset but the file stays, unlike in dropDatabase, so the seeded bills
        // come back in the second layout.
        store_detail::resetForTesting();
        EXPECT_TRUE(preferences()->setString(
            kSlotSectionsPreferenceKey,
            slotTotal == 20 ? R"([{"name":"Table","count":12},{"name":"Parcel","count":8}])"
                            : R"([{"name":"Hall","count":30},{"name":"Garden","count":20},{"name":"Parcel","count":10}])"));
        // Custom names left from the layout before would hide the names that come from the new
        // sections.
        EXPECT_TRUE(preferences()->remove(std::string(kSlotNamesPreferenceKey)));
        for (const bool reverseL : {false, true}) {
            EXPECT_TRUE(preferences()->setBool(kVerticalSlotsPreferenceKey, reverseL));
            closeScreen();
            BillingDashboardScreen& screen = open();
            screen.selectSlot(2);
            for (const bool light : {false, true}) {
                AppearanceService::instance().setLightMode(light);
                // 1100 wide: the desktop frame around the compact board.
                for (const QSize size : {QSize(1280, 800), QSize(1100, 720), QSize(800, 600)}) {
                    // The reverse L is pictured only at 800 wide, so the two wider sizes are left
                    // out for it.
                    if (reverseL && size.width() > 1000)
                        continue;
                    screen.resize(size);
                    // Gives the resize and the change of appearance time to be drawn before the
                    // picture is taken.
                    QTest::qWait(300);
                    // The sixth part is the appearance, and the fifth is empty without the reverse
                    // L. Examples are home_20_1280x800_dark.png and
                    // home_60_800x600_reverse_l_light.png.
                    const QString name = QStringLiteral("%1/home_%2_%3x%4%5_%6.png")
                                             .arg(QString::fromUtf8(folder))
                                             .arg(slotTotal)
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(reverseL ? QStringLiteral("_reverse_l") : QString())
                                             .arg(light ? "light" : "dark");
                    EXPECT_TRUE(screen.grab().save(name));
                }
            }
        }
    }
    // The references in the loops are gone by now. This is the dashboard opened last, with 60
    // slots and the reverse L on, and it is used again for the page at index 3.
    BillingDashboardScreen& screen = *screen_;
    screen.selectBottomIndex(3);
    for (const bool light : {false, true}) {
        AppearanceService::instance().setLightMode(light);
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            screen.resize(size);
            QTest::qWait(300);
            EXPECT_TRUE(screen.grab().save(QStringLiteral("%1/products_%2x%3_%4.png")
                                               .arg(QString::fromUtf8(folder))
                                               .arg(size.width())
                                               .arg(size.height())
                                               .arg(light ? "light" : "dark")));
        }
    }
}

} // namespace

} // namespace slot_controller_test
