/*
 * Checks the slot widgets of the billing dashboard by feeding them built inputs and reading back
 * what they show. Small helpers make bill drafts and wrap them in SlotBoardInputs, whose figures
 * are computed from the drafts; a test passes those inputs to a board or rail, finds child widgets
 * by object name and watches taps, renames and window steps with signal spies. After changing the
 * drafts a test must compute the figures again and then set the inputs again. Dialogs that block
 * their caller are driven by a callback registered before the call. The last test writes pictures
 * instead of checking values.
 */
#include "components/key_group.h"
#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/business_preset_card.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/slot_operation_dialogs.h"
#include "screens/billing_dashboard/controller/slot_settings_dialog.h"
#include "screens/billing_dashboard/home/desktop_slot_board.h"
#include "screens/billing_dashboard/home/slot_board.h"
#include "screens/billing_dashboard/home/slot_side_rail.h"
#include "screens/billing_dashboard/home/slot_tile.h"
#include "screens/billing_dashboard/shared/toggle_switch.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "support/dialog_driver.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace slot_widgets_test {

using namespace billing_dashboard_screen;
using namespace desktop_slot_board_detail;
using namespace slot_side_rail_detail;
using billing_home::BillDraft;
using billing_home::BillDraftMap;
using billing_home::BillItem;
using billing_home::BillItemFields;

using pelmar_test::visibleTopLevel;
using pelmar_test::whenShown;

namespace {

// Builds a bill with a single line item, so its amount is simply rate times quantity: draftOf(2,
// 175, 2) is a bill of 350 in slot 2. With estimate set, the boards count the bill among the
// estimates and not among the active bills. A rate of 0 still gives an open bill, because the item
// is there.
BillDraft draftOf(int slot, double rate, int quantity, bool estimate = false)
{
    BillDraft draft(slot);
    draft.items.emplace_back(BillItemFields{.productId = "p", .productName = "Item", .quantity = quantity,
                                            .rate = rate});
    draft.estimatePrinted = estimate;
    return draft;
}

// The device profile is loaded here rather than passed in, so the recommended slot count that the
// dialog prints comes from the profile found on the running machine. The expected texts in the
// first dialog test rely on that being the standard profile with 20 slots.
SlotSettingsDialogInput settingsInput(int slotCount, SlotSections sections, bool verticalSlots,
                                      const std::string& preset)
{
    SlotSettingsDialogInput input;
    input.slotCount = slotCount;
    input.sections = std::move(sections);
    input.verticalSlots = verticalSlots;
    input.profile = DeviceCapabilityService::loadProfile();
    input.businessPreset = preset;
    return input;
}

// Gives a board input with a fixed business date, so that texts such as "01 Jan 2026" can be
// compared exactly. Layout, labels, sections and selection keep their defaults; tests set them on
// the returned value.
SlotBoardInputs boardInputs(int slotCount, const std::string& preset, BillDraftMap drafts = {})
{
    SlotBoardInputs inputs;
    inputs.slotCount = slotCount;
    inputs.businessPreset = preset;
    inputs.businessDate = BillingDateTime::local(2026, 1, 1, 10, 30);
    inputs.drafts = std::move(drafts);
    // The counts and the open total are derived from the drafts, so this has to come after the
    // drafts are in place. A test that edits the drafts later must call it again, or the badges
    // would show the old figures.
    inputs.computeFigures();
    return inputs;
}

// A label that cannot be found yields a text naming it instead of a null pointer, so a renamed or
// absent label shows up as a readable mismatch in the comparison and does not crash the whole test
// run.
QString labelText(const QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}


void setField(QWidget* root, const QString& name, const QString& text)
{
    auto* field = root->findChild<QLineEdit*>(name);
    // A fatal assertion only leaves this helper, not the test that called it. The caller goes on
    // with the field unchanged, so a missing field is usually followed by further failures.
    ASSERT_NE(field, nullptr) << name.toStdString();
    // QLineEdit::setText skips the validator, while insert applies it as for typed text. Clearing
    // first and then inserting therefore leaves the field empty when the new text is refused,
    // which the check with letters in a count field depends on.
    field->clear();
    field->insert(text);
}

// Delivers one mouse event synchronously, with full control over the button state. The argument
// button is the one that caused the event and buttons is the state after it: a press has both set
// to left, a move while dragging has no causing button but left held, and a release has left as
// cause and nothing held.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Gives each test its own temporary folder for preferences and a dark appearance to start from.
// GoogleTest makes a new fixture object for each test, so the folder is not shared between tests.
class SlotWidgets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store path is process-wide, so it is pointed at this test's folder before anything
        // else runs; otherwise a test could read preferences left by another test or by the user.
        PreferenceStore::setInstancePath(temp_.file("prefs.json").string());
        // The appearance service is a single shared instance, so a mode chosen by one test would
        // carry over into the next one. Resetting it here makes the tests independent of their
        // order.
        AppearanceService::instance().setLightMode(false);
    }

    // Must live as long as the test body, since the preference path set in SetUp points into it.
    pelmar_test::TempDir temp_;
};

} // namespace

// --- Slot settings dialog --------------------------------------------------

TEST_F(SlotWidgets, SettingsDialogShowsTheSectionsAndFollowsTheTyping)
{
    // The two sections add up to 12 + 5 = 17, which is below the recommended 20, so the warning
    // starts hidden. The slot count of 20 passed in does not enter the total; it follows the rows
    // alone.
    SlotSettingsDialog dialog(settingsInput(20, {{"Table", 12}, {"Parcel", 5}}, true, "restaurant"));
    EXPECT_EQ(labelText(&dialog, "slotSettingsTitle"), "Tables Sections");
    EXPECT_EQ(labelText(&dialog, "slotSettingsProfileLabel"), "Standard device profile");
    EXPECT_EQ(labelText(&dialog, "slotSettingsTotalLabel"), "Total: 17 tables | Recommended: 20");
    EXPECT_EQ(labelText(&dialog, "slotSettingsExample"),
              "Example: section Parcel with count 5 creates Parcel1 to Parcel5.");
    EXPECT_EQ(labelText(&dialog, "slotSettingsReverseLTitle"), "Reverse L tables layout");
    EXPECT_EQ(labelText(&dialog, "slotSettingsReverseLSubtitle"),
              "Adds a vertical side rail connected to the same active tables on mobile. GTC is separate.");
    EXPECT_TRUE(dialog.findChild<ToggleSwitch*>("slotSettingsReverseLSwitch")->isChecked());
    EXPECT_EQ(dialog.rowCount(), 2);
    // The dialog is not shown in this test, so isVisible would be false for each child. isHidden
    // tells whether the widget itself was hidden explicitly, which is what the warning toggles.
    EXPECT_TRUE(dialog.findChild<QWidget*>("slotSettingsWarning")->isHidden());

    setField(&dialog, "slotSectionCountField_1", "9");
    // The new count of 9 gives 12 + 9 = 21, one above the recommendation. That is enough to bring
    // up the warning, but it stays advice: the text says that higher counts are allowed.
    EXPECT_EQ(dialog.currentTotal(), 21);
    EXPECT_EQ(labelText(&dialog, "slotSettingsTotalLabel"), "Total: 21 tables | Recommended: 20");
    EXPECT_FALSE(dialog.findChild<QWidget*>("slotSettingsWarning")->isHidden());
    EXPECT_EQ(labelText(&dialog, "slotSettingsWarningText"),
              "This device is recommended to use 20 tables. Higher counts are allowed, but may lag on weaker "
              "devices.");

    // Letters never reach the count field.
    setField(&dialog, "slotSectionCountField_1", "ab");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("slotSectionCountField_1")->text(), "");

    dialog.findChild<QPushButton*>("slotSettingsAddSectionButton")->click();
    EXPECT_EQ(dialog.rowCount(), 3);
    // Rows are indexed from 0 but the proposed name counts from 1, so the third row has index 2
    // and is called "Section 3". A new row starts with a count of 1.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("slotSectionNameField_2")->text(), "Section 3");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("slotSectionCountField_2")->text(), "1");
}

// Without stored sections the dialog makes up a single row that covers the whole slot count, 20
// here, so applying it unchanged keeps the same number of slots. The wording follows the preset:
// "general" speaks of hold bills and counters where "restaurant" speaks of tables and parcels.
TEST_F(SlotWidgets, SettingsDialogOpensWithOneDefaultRowWithoutSections)
{
    SlotSettingsDialog dialog(settingsInput(20, {}, false, "general"));
    dialog.show();
    ASSERT_EQ(dialog.rowCount(), 1);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("slotSectionNameField_0")->text(), "Bill");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("slotSectionCountField_0")->text(), "20");
    EXPECT_EQ(labelText(&dialog, "slotSettingsTitle"), "Hold bills Sections");
    EXPECT_EQ(labelText(&dialog, "slotSettingsExample"),
              "Example: section Counter with count 5 creates Counter1 to Counter5.");

    // The last row cannot be removed. The dialog reports this in an overlay message and leaves the
    // row in place, so there is at least one section to apply.
    dialog.removeSection(0);
    EXPECT_EQ(currentOverlayMessage(), "At least one section is required.");
    EXPECT_EQ(dialog.rowCount(), 1);
}

// Runs one dialog through a refused apply and then a successful one. The names compare without
// regard to case, since "table" collides with "Table". A refused apply leaves the dialog open for
// correction, and deleting the second row clears the conflict.
TEST_F(SlotWidgets, SettingsDialogRefusesDuplicateNamesAndStaysOpen)
{
    QWidget host;
    host.resize(1000, 700);
    host.show();
    // The callback runs inside the dialog call below, so its finding is kept in a local that
    // outlives it. Checking the flag afterwards also catches a callback that was not run.
    bool sawMessage = false;
    // Has to be registered before the dialog is opened, because showSlotSettingsDialog returns
    // only once the dialog has closed. The callback is what operates the buttons in the meantime.
    whenShown("slotSettingsDialog", [&sawMessage](QWidget* dialog) {
        setField(dialog, "slotSectionNameField_1", "table");
        dialog->findChild<QPushButton*>("slotSettingsApplyButton")->click();
        sawMessage = currentOverlayMessage() == "Section names must be unique.";
        EXPECT_TRUE(dialog->isVisible());
        dialog->findChild<QPushButton*>("slotSectionDeleteButton_1")->click();
        dialog->findChild<QPushButton*>("slotSettingsApplyButton")->click();
    });
    const auto result = showSlotSettingsDialog(&host, settingsInput(20, {{"Table", 12}, {"Parcel", 8}}, false, "restaurant"));
    EXPECT_TRUE(sawMessage);
    ASSERT_TRUE(result);
    // Only the surviving row is returned, and the slot count is the sum of the returned sections:
    // 12, not the 20 that went in.
    EXPECT_EQ(result->sections, (SlotSections{{"Table", 12}}));
    EXPECT_EQ(result->slotCount(), 12);
}

// Shows where the limit is enforced. The dialog itself accepts the lower count and returns it; it
// is planSlotSettingsChange that compares the result with the open drafts and refuses. Going from
// 24 to 20 slots would cut off the bill in slot 24, so the message names that bill.
TEST_F(SlotWidgets, ReducingBelowAnOpenBillIsRefused)
{
    QWidget host;
    host.show();
    whenShown("slotSettingsDialog", [](QWidget* dialog) {
        setField(dialog, "slotSectionCountField_0", "20");
        dialog->findChild<QPushButton*>("slotSettingsApplyButton")->click();
    });
    const SlotLayout current{24, {{"Bill", 24}}, {}};
    const auto result = showSlotSettingsDialog(&host, settingsInput(24, current.sections, false, "general"));
    ASSERT_TRUE(result);
    BillDraftMap drafts;
    // The draft sits in the highest slot, the first to disappear when the count goes down. One
    // open bill above the new count is enough for a refusal.
    drafts.emplace(24, draftOf(24, 15, 1));
    const SlotSettingsChange change = planSlotSettingsChange(current, false, 1, *result, drafts, "general");
    EXPECT_EQ(change.kind, SlotSettingsChange::Kind::Refused);
    EXPECT_EQ(change.message, "Finish or clear Bill 24 before reducing hold bills.");
}

// A cancelled dialog returns an empty optional, so callers can tell it from an apply that changed
// nothing.
TEST_F(SlotWidgets, SettingsDialogCancelGivesNothing)
{
    QWidget host;
    host.show();
    whenShown("slotSettingsDialog",
              [](QWidget* dialog) { dialog->findChild<QPushButton*>("slotSettingsCancelButton")->click(); });
    EXPECT_FALSE(showSlotSettingsDialog(&host, settingsInput(20, {}, false, "general")));
}

// --- Compact board --------------------------------------------------------

TEST_F(SlotWidgets, CompactBoardShowsFiguresLabelsAndAmounts)
{
    // The drafts cover the distinct cases: the transfer slot, a normal bill, an estimate, a bill
    // worth nothing and a bill beyond the slot count. The open total is 350 + 120 + 0 + 99 = 569,
    // with the 30 of slot 0 left out. Active are slots 2, 5 and 30; slot 3 is counted as an
    // estimate only.
    BillDraftMap drafts;
    drafts.emplace(0, draftOf(0, 10, 3));
    drafts.emplace(2, draftOf(2, 175, 2));
    drafts.emplace(3, draftOf(3, 60, 2, true));
    drafts.emplace(5, draftOf(5, 0, 1));
    drafts.emplace(30, draftOf(30, 99, 1));
    SlotBoardInputs inputs = boardInputs(20, "restaurant", drafts);
    // The spaces around the label are there on purpose: the tile is expected to show it trimmed,
    // as "Garden 1". A slot with a label of its own shows it in place of the name built from the
    // preset and the number.
    inputs.slotLabels = {{4, " Garden 1 "}};
    inputs.selectedSlot = 2;

    // Slot 0 never counts; a bill left in slot 30 after the slot count was
    // lowered still does, as on the billing home.
    EXPECT_EQ(inputs.activeCount, 3);
    EXPECT_EQ(inputs.estimateCount, 1);
    EXPECT_DOUBLE_EQ(inputs.openTotal, 569);

    SlotBoard board;
    board.resize(800, 140);
    board.setInputs(inputs);
    board.show();
    EXPECT_EQ(labelText(&board, "slotBoardDate"), "01 Jan 2026");
    EXPECT_EQ(labelText(&board, "slotBoardOpenTotal"), "Rs 569");
    EXPECT_EQ(labelText(&board, "slotBoardActiveBadge"), "3 active");
    EXPECT_EQ(labelText(&board, "slotBoardEstimateBadge"), "1 estimate");
    EXPECT_TRUE(board.findChild<QLabel*>("slotBoardClosedBadge")->isHidden());
    EXPECT_EQ(labelText(&board, "slotBoardHint").toStdString(), slotBoardHintText("restaurant", false));
    EXPECT_EQ(slotBoardHintText("restaurant", false), "Tap GTC or a table. Long press a table to rename.");
    EXPECT_EQ(slotBoardHintText("general", true), "Tap or swipe hold bills. Long press a hold bill to rename.");

    struct Case
    {
        int slot;
        const char* label;
        const char* second;
        SlotTileState state;
        int width;
    };
    // Slot 0 shows the number of items, here the quantity 3 of its one line, instead of an amount.
    // A tile with a second line is 72 wide and an idle one 58. Slot 5 shows that a bill of 0 still
    // makes its tile active.
    const Case cases[] = {
        {0, "GTC", "3 items", SlotTileState::Transfer, 72},
        {1, "Table 1", "", SlotTileState::Idle, 58},
        {2, "Table 2", "Rs 350", SlotTileState::Active, 72},
        {3, "Table 3", "EST Rs 120", SlotTileState::Estimate, 72},
        {4, "Garden 1", "", SlotTileState::Idle, 58},
        {5, "Table 5", "Rs 0", SlotTileState::Active, 72},
        {20, "Table 20", "", SlotTileState::Idle, 58},
    };
    for (const Case& c : cases) {
        SlotTile* tile = board.tile(c.slot);
        ASSERT_NE(tile, nullptr) << c.slot;
        EXPECT_EQ(tile->label(), c.label) << c.slot;
        EXPECT_EQ(tile->secondLine(), c.second) << c.slot;
        EXPECT_EQ(tile->state(), c.state) << c.slot;
        // The tile widget is wider than its drawn body by a margin on both sides, so the margins
        // come off before comparing.
        EXPECT_EQ(tile->width() - 2 * SlotTile::kMargin, c.width) << c.slot;
        EXPECT_EQ(tile->isSelected(), c.slot == 2) << c.slot;
    }
    // Tiles exist for slots 0 to 20 only. The bill in slot 30 counts in the figures but has no
    // tile, so a lookup by slot number can return null and must be checked.
    EXPECT_EQ(board.tile(21), nullptr);

    inputs.drafts.clear();
    // The figures do not follow the cleared drafts by themselves, so they are computed again
    // before the inputs are set. With no estimates left that badge is hidden, while the active
    // badge stays and shows 0.
    inputs.computeFigures();
    inputs.dateClosed = true;
    board.setInputs(inputs);
    EXPECT_EQ(labelText(&board, "slotBoardActiveBadge"), "0 active");
    EXPECT_TRUE(board.findChild<QLabel*>("slotBoardEstimateBadge")->isHidden());
    EXPECT_FALSE(board.findChild<QLabel*>("slotBoardClosedBadge")->isHidden());
}

// Covers the three ways to use a tile with the mouse: click, right click and holding the button.
// Taps and renames go through separate signals that carry the slot number as their first argument.
TEST_F(SlotWidgets, CompactTilesTapAndLongPress)
{
    SlotBoard board;
    board.resize(800, 140);
    board.setInputs(boardInputs(20, "general"));
    board.show();
    QSignalSpy taps(&board, &SlotBoard::slotTapped);
    QSignalSpy renames(&board, &SlotBoard::slotLongPressed);

    QTest::mouseClick(board.tile(3), Qt::LeftButton);
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.at(0).at(0).toInt(), 3);

    // A right click is the long press; the transfer slot ignores it.
    QTest::mouseClick(board.tile(0), Qt::RightButton);
    EXPECT_EQ(renames.count(), 0);
    QTest::mouseClick(board.tile(7), Qt::RightButton);
    ASSERT_EQ(renames.count(), 1);
    EXPECT_EQ(renames.at(0).at(0).toInt(), 7);

    // Held down, the press becomes a long press and no tap.
    QTest::mousePress(board.tile(9), Qt::LeftButton);
    EXPECT_TRUE(pelmar_test::waitUntil([&renames] { return renames.count() == 2; }));
    // The release comes after the long press has fired. Without suppression it would also count as
    // a tap, so the tap count is checked to be still 1 from the first click.
    QTest::mouseRelease(board.tile(9), Qt::LeftButton);
    EXPECT_EQ(renames.at(1).at(0).toInt(), 9);
    EXPECT_EQ(taps.count(), 1);
}

// The path mode shows five tiles at a time, starting at stripStart. With 4 slots, slots 0 to 4
// already fill the five places, so the request for the reversed L is ignored and the plain strip
// stays.
TEST_F(SlotWidgets, ReverseLStripShowsAWindowOfFiveSlots)
{
    SlotBoard board;
    board.resize(800, 140);
    SlotBoardInputs inputs = boardInputs(4, "general");
    inputs.reverseL = true;
    board.setInputs(inputs);
    board.show();
    EXPECT_FALSE(board.isPathMode()) << "four slots stay on the plain strip";
    EXPECT_TRUE(board.findChild<QWidget*>("slotBoardPathStrip")->isHidden());

    struct Case
    {
        int slotCount;
        int start;
        std::vector<int> shown;
    };
    // The last full window for 20 slots starts at 16 and ends at 20. With 18 slots and the same
    // start only 16, 17 and 18 remain: the board shortens the window and does not move its start
    // back.
    const Case cases[] = {
        {20, 0, {0, 1, 2, 3, 4}},
        {20, 16, {16, 17, 18, 19, 20}},
        // The slot count went down while the window stayed.
        {18, 16, {16, 17, 18}},
    };
    for (const Case& c : cases) {
        inputs = boardInputs(c.slotCount, "general");
        inputs.reverseL = true;
        inputs.stripStart = c.start;
        board.setInputs(inputs);
        ASSERT_TRUE(board.isPathMode());
        std::vector<int> shown;
        for (SlotTile* tile : board.findChild<SlotPathView*>("slotBoardPathStrip")->tiles())
            shown.push_back(tile->slot());
        EXPECT_EQ(shown, c.shown) << c.slotCount << " from " << c.start;
    }
    EXPECT_EQ(labelText(&board, "slotBoardHint").toStdString(), slotBoardHintText("general", true));
}

// The tracker turns drag distance into whole steps and keeps the rest. Adding 100 gives two steps,
// as 2 x 42 = 84, and leaves 16. After a reset, -41 is one pixel short of a step; adding -50 makes
// -91, which is two steps back.
TEST_F(SlotWidgets, DraggingThePathStepsEveryFortyTwoPixels)
{
    SlotPathDragTracker tracker;
    EXPECT_EQ(tracker.add(100), (std::vector<int>{1, 1}));
    EXPECT_DOUBLE_EQ(tracker.accumulated(), 16);
    tracker.reset();
    EXPECT_EQ(tracker.add(-41), std::vector<int>{});
    EXPECT_EQ(tracker.add(-50), (std::vector<int>{-1, -1}));

    SlotBoard board;
    board.resize(800, 140);
    SlotBoardInputs inputs = boardInputs(20, "general");
    inputs.reverseL = true;
    board.setInputs(inputs);
    board.show();
    // Only the spy listens to the step signal here, so the inputs are not changed during the drag
    // and the tile under the pointer keeps its slot.
    QSignalSpy steps(&board, &SlotBoard::stepRequested);
    QSignalSpy taps(&board, &SlotBoard::slotTapped);
    SlotTile* tile = board.tile(2);
    ASSERT_NE(tile, nullptr);
    const QPoint start = tile->rect().center();
    // Presses in the middle of a tile and moves 100 pixels to the left in stretches of 10. Moving
    // left asks for later slots, so the steps are positive, and the short moves must add up across
    // events: no single one reaches 42.
    sendMouse(tile, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int moved = 10; moved <= 100; moved += 10)
        sendMouse(tile, QEvent::MouseMove, start - QPoint(moved, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(tile, QEvent::MouseButtonRelease, start - QPoint(100, 0), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(steps.count(), 2);
    EXPECT_EQ(steps.at(0).at(0).toInt(), 1);
    EXPECT_EQ(steps.at(1).at(0).toInt(), 1);
    EXPECT_EQ(taps.count(), 0) << "a drag is no tap";
}

// The desktop board from the keyboard: one Tab stop at the selected slot
// (a click takes no focus), the arrows across the rows, the sections and up
// to the transfer tile, Enter and Space tap, the context key renames (not
// the transfer slot).
TEST_F(SlotWidgets, DesktopTilesAnswerTheKeys)
{
    // The sections take 6 and 5 slots of 20, so the remaining slots 12 to 20 form a third group.
    // That makes the arrows cross two group borders, one of them after a row that is not full.
    SlotBoardInputs inputs = boardInputs(20, "restaurant");
    inputs.desktopLayout = true;
    inputs.slotSections = {{"Table", 6}, {"Parcel", 5}};
    inputs.selectedSlot = 2;
    SlotBoard entry;
    entry.resize(560, 700);
    entry.setInputs(inputs);
    entry.show();
    entry.activateWindow();
    // Keyboard focus needs an active window; without this wait QApplication::focusWidget could be
    // null and the keys below would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&entry, pelmar_test::kHangLimitMs));
    DesktopSlotBoard* board = entry.desktopBoard();
    ASSERT_EQ(board->columns(), 3) << "the rows below are laid out for three columns";
    const auto tile = [board](int slot) {
        return board->findChild<QWidget*>(QStringLiteral("desktopSlotTile_%1").arg(slot));
    };
    const QList<QWidget*> tiles =
        board->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^desktopSlotTile_\\d+$")));
    ASSERT_EQ(tiles.size(), 21) << "the transfer tile and every slot";
    QStringList stops;
    for (QWidget* item : tiles)
        if (item->focusPolicy() & Qt::TabFocus)
            stops.append(item->objectName());
    EXPECT_EQ(stops, QStringList{"desktopSlotTile_2"}) << "one Tab stop, the selected slot";
    QTest::mouseClick(tile(4), Qt::LeftButton);
    EXPECT_FALSE(tile(4)->hasFocus()) << "a click leaves the focus where it was";

    // Clicking does not move the focus, so the starting tile is focused by hand, as if reached
    // with Tab.
    tile(2)->setFocus(Qt::TabFocusReason);
    struct Move
    {
        Qt::Key key;
        int to;
    };
    // Rows: 1-3, 4-6 | 7-9, 10-11 (two wider tiles) | 12-14, 15-17, 18-20;
    // the transfer tile stands above, at the right.
    const Move moves[] = {{Qt::Key_Down, 5},  {Qt::Key_Down, 8},  {Qt::Key_Down, 10}, {Qt::Key_Down, 12},
                          {Qt::Key_Right, 13}, {Qt::Key_Up, 10},  {Qt::Key_Right, 11}, {Qt::Key_Down, 14},
                          {Qt::Key_End, 20},  {Qt::Key_Home, 0},  {Qt::Key_Right, 1},  {Qt::Key_Left, 0},
                          {Qt::Key_Down, 3},  {Qt::Key_Up, 0}};
    for (const Move& move : moves) {
        QTest::keyClick(QApplication::focusWidget(), move.key);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("desktopSlotTile_%1").arg(move.to))
            << "key " << QKeySequence(move.key).toString().toStdString();
    }

    // The spies are created only now, so the mouse click on tile 4 above is not among the counted
    // taps.
    QSignalSpy taps(&entry, &SlotBoard::slotTapped);
    QSignalSpy renames(&entry, &SlotBoard::slotLongPressed);
    // The moves ended on the transfer tile, so this key and the Return below go to slot 0: the
    // first is ignored and the second taps.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
    EXPECT_EQ(renames.count(), 0) << "the transfer slot has no name to change";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    tile(8)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tile(8), Qt::Key_Space);
    QTest::keyClick(tile(8), Qt::Key_Menu);
    // Shift+F10 is the other usual key for a context menu and is handled like the Menu key, so
    // slot 8 is reported twice.
    QTest::keyClick(tile(8), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(taps.count(), 2);
    EXPECT_EQ(taps.at(0).at(0).toInt(), 0);
    EXPECT_EQ(taps.at(1).at(0).toInt(), 8);
    ASSERT_EQ(renames.count(), 2);
    EXPECT_EQ(renames.at(1).at(0).toInt(), 8);
}

// On the reverse-L path the arrows go on through the strip and down the
// rail, and past the last tile shown they step the window as a drag does:
// the keys keep their tile, which shows the next slot.
TEST_F(SlotWidgets, ArrowsFollowThePathAndStepTheWindow)
{
    // Puts a board and a rail together as one path, with the strip along the top and the rail
    // beside it. The host's height matters: it decides how many slots the rail can hold and so
    // where the path ends.
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* board = new SlotBoard(&host);
    auto* rail = new SlotSideRail(&host);
    layout->addWidget(board, 1, Qt::AlignTop);
    layout->addWidget(rail);
    host.resize(700, 320);
    SlotBoardInputs inputs = boardInputs(20, "general");
    inputs.reverseL = true;
    // Links the two widgets so that the arrow keys can pass from the last tile of the strip to the
    // first one of the rail.
    board->joinRail(rail);
    // Board and rail take the same inputs and must be updated together. If only one were given a
    // new stripStart, slots would be shown twice or skipped where the strip meets the rail.
    const auto apply = [&] {
        board->setInputs(inputs);
        rail->setInputs(inputs);
    };
    // Stands in for a controller: the board only asks for a step, and the owner of the inputs
    // moves the window. The start is held between 0 and 16 for 20 slots, so the last window still
    // fills all five strip tiles with 16 to 20.
    QObject::connect(board, &SlotBoard::stepRequested, &host, [&](int step) {
        const int start = std::clamp(inputs.stripStart + step, 0, inputs.slotCount - 4);
        inputs.direction = step < 1 ? -1 : 1;
        inputs.stripStart = start;
        apply();
    });
    apply();
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host, pelmar_test::kHangLimitMs));
    // The rail plans its slots from its height, which is settled only once the host has been laid
    // out. Setting the inputs again makes sure the plan matches the real size before it is
    // checked.
    rail->setInputs(inputs);
    ASSERT_EQ(rail->plan().slotNumbers, (std::vector<int>{5, 6, 7, 8})) << "the rail's height fits four and More";

    const auto focusedSlot = [] {
        auto* tile = qobject_cast<SlotTile*>(QApplication::focusWidget());
        return tile ? tile->slot() : -1;
    };
    // The strip shows 0 to 4 and the rail goes on with 5 to 8, so the fourth press to the right,
    // from 4 to 5, crosses from one widget into the other.
    board->tile(1)->setFocus(Qt::TabFocusReason);
    for (const int expected : {2, 3, 4, 5}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(focusedSlot(), expected);
    }
    EXPECT_EQ(QApplication::focusWidget()->parentWidget()->objectName(), "slotSideRailPath") << "on into the rail";
    for (const int expected : {6, 7, 8}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(focusedSlot(), expected);
    }
    // Slot 8 is the last one shown. The next press moves the window from start 0 to 1, the strip
    // then shows 1 to 5 and the rail 6 to 9, and the same widget that held 8 now holds 9.
    QWidget* last = QApplication::focusWidget();
    QTest::keyClick(last, Qt::Key_Down);
    EXPECT_EQ(focusedSlot(), 9);
    EXPECT_EQ(inputs.stripStart, 1) << "the window stepped once";
    EXPECT_EQ(QApplication::focusWidget(), last) << "the keys keep their tile";

    // Back along the path to the transfer slot.
    for (int press = 0; press < 9; ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(focusedSlot(), 0);
    EXPECT_EQ(inputs.stripStart, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(focusedSlot(), 0) << "nothing lies before the transfer slot";
    QSignalSpy taps(board, &SlotBoard::slotTapped);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.at(0).at(0).toInt(), 0);
}

// --- Side rail -------------------------------------------------------------

TEST_F(SlotWidgets, RailPlansItsPlacesFromTheHeight)
{
    // The capacity is the number of places that fit into the height, kept within limits: even 20
    // pixels give one place, and a very tall rail of 5000 stops at 21 for 20 slots.
    EXPECT_EQ(railCapacity(540, 20), 10);
    EXPECT_EQ(railCapacity(20, 20), 1);
    EXPECT_EQ(railCapacity(5000, 20), 21);
    struct Case
    {
        const char* name;
        int slotCount;
        int start;
        int height;
        RailPlan plan;
    };
    // The rail starts where the strip of five ends, so with start 0 its first slot is 5. At height
    // 540 there are 10 places: slots 5 to 20 do not fit, so nine tiles and More are planned, while
    // 5 to 12 are only eight and need no hint. Start 16 would begin at 21, past the last slot,
    // which leaves Pull.
    const Case cases[] = {
        {"more than fit keeps a place for More", 20, 0, 540, {{5, 6, 7, 8, 9, 10, 11, 12, 13}, RailHint::More}},
        {"the rest fits", 12, 0, 540, {{5, 6, 7, 8, 9, 10, 11, 12}, RailHint::None}},
        {"last window leaves only Pull", 20, 16, 540, {{}, RailHint::Pull}},
        {"below the minimum the rail is empty", 4, 0, 540, {{}, RailHint::None}},
        {"a single place shows a tile", 20, 0, 60, {{5}, RailHint::More}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(railPlan(c.slotCount, 5, c.start, c.height), c.plan) << c.name;
}

// Uses the same 20 slots and height of 540 as the first planning case, so nine tiles are expected.
// They begin at slot 5, which makes index 1 slot 6, the one with the bill, and index 2 slot 7.
TEST_F(SlotWidgets, RailShowsTilesAndItsHint)
{
    SlotSideRail rail;
    rail.resize(kRailWidth, 540);
    BillDraftMap drafts;
    drafts.emplace(6, draftOf(6, 80, 1));
    SlotBoardInputs inputs = boardInputs(20, "restaurant", drafts);
    inputs.reverseL = true;
    inputs.selectedSlot = 6;
    rail.setInputs(inputs);
    rail.show();
    ASSERT_EQ(rail.tiles().size(), 9);
    EXPECT_EQ(rail.tiles().front()->label(), "Table 5");
    EXPECT_EQ(rail.tiles()[1]->secondLine(), "Rs 80");
    EXPECT_TRUE(rail.tiles()[1]->isSelected());
    auto* hint = rail.findChild<QWidget*>("slotRailHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->property("hintText").toString(), "More");

    QSignalSpy taps(&rail, &SlotSideRail::slotTapped);
    QTest::mouseClick(rail.tiles()[2], Qt::LeftButton);
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.at(0).at(0).toInt(), 7);

    // With the window at its end the strip shows 16 to 20 and nothing is left for the rail. The
    // hint widget found earlier is still the one in use; only its text changes.
    inputs.stripStart = 16;
    rail.setInputs(inputs);
    EXPECT_TRUE(rail.tiles().isEmpty());
    EXPECT_EQ(hint->property("hintText").toString(), "Pull");
}

// --- Desktop board ---------------------------------------------------------

TEST_F(SlotWidgets, DesktopGroupsFollowTheSections)
{
    struct Case
    {
        const char* name;
        int slotCount;
        SlotSections sections;
        const char* preset;
        std::vector<DesktopSlotGroup> groups;
    };
    // Slots are handed out to the sections in order, and the group names are put in capitals.
    // Sections of 6 and 4 cover 10 of 12 slots, so 11 and 12 go to OTHER. Sections of 3, 4 and 2
    // exceed 5 slots: the second keeps only 4 and 5, and the third gets no group at all.
    const Case cases[] = {
        {"no sections, restaurant", 3, {}, "restaurant", {{"TABLES", {1, 2, 3}}}},
        {"no sections, general", 2, {}, "general", {{"HOLD BILLS", {1, 2}}}},
        {"short sections leave OTHER",
         12,
         {{"Hall", 6}, {"Garden", 4}},
         "general",
         {{"HALL", {1, 2, 3, 4, 5, 6}}, {"GARDEN", {7, 8, 9, 10}}, {"OTHER", {11, 12}}}},
        {"long sections are cut and dropped", 5, {{"Table", 3}, {"Parcel", 4}, {"Bar", 2}}, "restaurant",
         {{"TABLE", {1, 2, 3}}, {"PARCEL", {4, 5}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopSlotGroups(c.slotCount, c.sections, c.preset), c.groups) << c.name;

    struct Width
    {
        int width;
        int columns;
    };
    // The values sit on both sides of the limits at 1400 and 420. A width of 0, as before a first
    // layout, gives three columns and not the two of a very narrow board.
    for (const Width& w : {Width{1400, 7}, Width{1399, 6}, Width{1160, 6}, Width{1000, 5}, Width{640, 4},
                           Width{420, 3}, Width{419, 2}, Width{0, 3}})
        EXPECT_EQ(desktopSlotColumns(w.width), w.columns) << w.width;

    // In five columns 20 slots make 4 rows and 60 slots make 12. The heights 268 and 700 differ by
    // 432 for 8 rows, so a row takes 54 and the rest of a single group takes 52.
    const auto twenty = desktopSlotGroups(20, {}, "general");
    EXPECT_EQ(desktopSlotContentHeight(twenty, 5), 268);
    // The box follows the content between 250 and 620: 268 is kept, 700 is cut to 620 and must
    // scroll, and 100 is raised to 250.
    EXPECT_EQ(desktopSlotBoxHeight(268), 268);
    const auto sixty = desktopSlotGroups(60, {}, "general");
    EXPECT_EQ(desktopSlotContentHeight(sixty, 5), 700);
    EXPECT_EQ(desktopSlotBoxHeight(700), 620);
    EXPECT_EQ(desktopSlotBoxHeight(100), 250);
}

TEST_F(SlotWidgets, DesktopBoardShowsTitleFiguresAndTiles)
{
    // Unlike on the compact board, slot 0 shows its amount here, 25 x 4 = 100. Slots 1 and 2 are
    // the two active tables, and slot 7 is an estimate of 49.5 x 2 = 99. Slot 0 is not among the
    // active ones.
    BillDraftMap drafts;
    drafts.emplace(0, draftOf(0, 25, 4));
    drafts.emplace(1, draftOf(1, 100, 1));
    drafts.emplace(2, draftOf(2, 120, 1));
    drafts.emplace(7, draftOf(7, 49.5, 2, true));
    SlotBoardInputs inputs = boardInputs(20, "restaurant", drafts);
    inputs.desktopLayout = true;
    inputs.slotSections = {{"Table", 12}, {"Parcel", 5}};
    inputs.slotLabels = {{3, "Garden 1"}};
    inputs.selectedSlot = 2;

    SlotBoard entry;
    entry.resize(560, 700);
    entry.setInputs(inputs);
    entry.show();
    DesktopSlotBoard* board = entry.desktopBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->isVisible());
    EXPECT_EQ(labelText(board, "desktopSlotBoardTitle"), "Tables Selection");
    EXPECT_EQ(labelText(board, "desktopSlotBoardSubtitle"), "01 Jan 2026 - tables");

    auto* active = board->findChild<QWidget*>("desktopSlotMetricActive");
    EXPECT_EQ(active->property("metricLabel").toString(), "Active Tables");
    EXPECT_EQ(active->property("metricValue").toString(), "2");
    auto* estimate = board->findChild<QWidget*>("desktopSlotMetricEstimate");
    EXPECT_FALSE(estimate->isHidden());
    EXPECT_EQ(estimate->property("metricLabel").toString(), "Estimated");
    EXPECT_EQ(estimate->property("metricValue").toString(), "1");
    EXPECT_TRUE(board->findChild<QWidget*>("desktopSlotMetricClosed")->isHidden());

    // The tiles expose their texts as dynamic or declared properties, which the test reads by
    // name. A tile that is not found gives a marker text, so the comparison fails without touching
    // a null pointer.
    auto tileText = [board](int slot, const char* property) {
        QWidget* tile = board->findChild<QWidget*>(QStringLiteral("desktopSlotTile_%1").arg(slot));
        return tile ? tile->property(property).toString() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(tileText(0, "tileLabel"), "GTC");
    EXPECT_EQ(tileText(0, "secondLine"), "Rs 100");
    EXPECT_EQ(tileText(1, "secondLine"), "Rs 100");
    EXPECT_EQ(tileText(3, "tileLabel"), "Garden 1");
    EXPECT_EQ(tileText(4, "tileLabel"), "Table 4");
    EXPECT_EQ(tileText(7, "secondLine"), "Est Rs 99");
    EXPECT_EQ(tileText(20, "tileLabel"), "Table 20");

    // The sections cover 12 + 5 = 17 slots, so a third header is expected for the last 3. The
    // headers are numbered in the order of the groups.
    std::vector<std::pair<QString, int>> headers;
    for (int i = 0; i < 3; ++i) {
        QWidget* header = board->findChild<QWidget*>(QStringLiteral("desktopSlotGroup_%1").arg(i));
        ASSERT_NE(header, nullptr);
        headers.emplace_back(header->property("groupName").toString(), header->property("groupCount").toInt());
    }
    EXPECT_EQ(headers, (std::vector<std::pair<QString, int>>{{"TABLE", 12}, {"PARCEL", 5}, {"OTHER", 3}}));
    EXPECT_EQ(board->columns(), desktopSlotColumns(board->scroller()->width()));

    QSignalSpy taps(&entry, &SlotBoard::slotTapped);
    QSignalSpy renames(&entry, &SlotBoard::slotLongPressed);
    QTest::mouseClick(board->findChild<QWidget*>("desktopSlotTile_4"), Qt::LeftButton);
    QTest::mouseClick(board->findChild<QWidget*>("desktopSlotTile_0"), Qt::RightButton);
    QTest::mouseClick(board->findChild<QWidget*>("desktopSlotTile_5"), Qt::RightButton);
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.at(0).at(0).toInt(), 4);
    ASSERT_EQ(renames.count(), 1) << "the transfer tile has no long press";
    EXPECT_EQ(renames.at(0).at(0).toInt(), 5);

    inputs.drafts.clear();
    // The same board object is reused from here on. The figures pointers found earlier stay valid
    // across setInputs, which updates the widgets in place, so they can be checked again in the
    // closed state.
    inputs.computeFigures();
    inputs.dateClosed = true;
    entry.setInputs(inputs);
    EXPECT_EQ(labelText(board, "desktopSlotBoardSubtitle"), "01 Jan 2026 - billing date closed");
    EXPECT_EQ(active->property("metricLabel").toString(), "No Active");
    EXPECT_EQ(active->property("metricValue").toString(), "0");
    EXPECT_TRUE(estimate->isHidden());
    auto* closed = board->findChild<QWidget*>("desktopSlotMetricClosed");
    EXPECT_FALSE(closed->isHidden());
    EXPECT_EQ(closed->property("metricValue").toString(), "Closed");

    // Back on a narrow window the board is the compact card again, sized as
    // one.
    inputs.desktopLayout = false;
    entry.setInputs(inputs);
    EXPECT_FALSE(board->isVisible());
    EXPECT_TRUE(entry.findChild<QWidget*>("slotBoardCard")->isVisible());
    // The size hint must shrink with the change of layout. If it kept the desktop height, the
    // compact card would reserve a large empty area in the page.
    EXPECT_LT(entry.sizeHint().height(), 200);
}

// Ties the real scroll area to the pure height functions checked above. The expected values are
// computed from the board's own groups and width, so the test does not depend on margins inside
// the board.
TEST_F(SlotWidgets, DesktopScrollerHeightFollowsTheRows)
{
    SlotBoardInputs inputs = boardInputs(60, "general");
    inputs.desktopLayout = true;
    DesktopSlotBoard board;
    board.resize(1000 + 30, 900);
    board.setInputs(inputs);
    board.show();
    QScrollArea* scroller = board.scroller();
    const int columns = desktopSlotColumns(scroller->width());
    EXPECT_EQ(board.columns(), columns);
    const int content = desktopSlotContentHeight(board.groups(), columns);
    // The scroll area is 2 pixels taller than the box height, and both height checks take these
    // off.
    EXPECT_EQ(scroller->height() - 2, desktopSlotBoxHeight(content));
    EXPECT_EQ(scroller->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Eight slots need so few rows that the minimum of 250 applies. Everything then fits and the
    // scroll bar is no longer forced on, as it is for 60 slots.
    inputs.slotCount = 8;
    board.setInputs(inputs);
    EXPECT_EQ(scroller->height() - 2, 250);
    EXPECT_EQ(scroller->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(SlotWidgets, WheelTurnsTheFiguresRowSideways)
{
    // An active bill, an estimate and a closed date bring up all three figures, and the board is
    // made narrow so that they overflow. The assertion on the bar's maximum guards this setup.
    BillDraftMap drafts;
    drafts.emplace(1, draftOf(1, 100, 1));
    drafts.emplace(2, draftOf(2, 100, 1, true));
    SlotBoardInputs inputs = boardInputs(10, "restaurant", drafts);
    inputs.dateClosed = true;
    DesktopSlotBoard board;
    board.resize(330, 700);
    board.setInputs(inputs);
    board.show();
    QScrollArea* figures = board.figuresScroll();
    QScrollBar* bar = figures->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the figures must not fit for this test";

    // Sends a plain vertical wheel turn to the viewport, which is where a scroll area receives its
    // wheel events. The pixel delta is left empty, so only the angle can drive the scrolling.
    auto wheel = [figures](QPoint angle) {
        const QPointF at(figures->viewport()->rect().center());
        QWheelEvent event(at, figures->viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(figures->viewport(), &event);
    };
    wheel(QPoint(0, -120));
    // One notch of 120 moves the row by 120 pixels, or up to its end if that is nearer. A negative
    // turn, towards the user, goes to the right.
    EXPECT_EQ(bar->value(), std::min(120, bar->maximum()));
    for (int i = 0; i < 10; ++i)
        wheel(QPoint(0, -120));
    EXPECT_EQ(bar->value(), bar->maximum());
    for (int i = 0; i < 12; ++i)
        wheel(QPoint(0, 120));
    EXPECT_EQ(bar->value(), 0);

    // When everything fits the wheel changes nothing.
    board.resize(1200, 700);
    // The resize changes the scroll range only once the layout has run, so pending events are
    // handled before the range is read.
    QApplication::processEvents();
    ASSERT_EQ(bar->maximum(), 0);
    wheel(QPoint(0, -120));
    EXPECT_EQ(bar->value(), 0);
}

// --- Business preset card ---------------------------------------------------

TEST_F(SlotWidgets, PresetCardAsksForTheChangeOrExplainsIt)
{
    // The card calls back into these two lists, which are declared before it so that they outlive
    // it. A click ends in exactly one of them: a key to save while changes are open, or a guide to
    // show once setState has been given true.
    std::vector<std::string> saved;
    std::vector<GuideInfo> guides;
    BusinessPresetCard card(
        "Restaurant", false, [&guides](const GuideInfo& info) { guides.push_back(info); },
        [&saved](const std::string& key) { saved.push_back(key); });
    card.resize(900, 200);
    card.show();
    // The key passed in is "Restaurant" with a capital letter. It matches no preset, so the card
    // falls back to "general".
    EXPECT_EQ(card.presetKey(), "general") << "keys compare exactly";
    EXPECT_TRUE(card.chip("general")->isChecked());
    EXPECT_EQ(card.chip("clothing")->text(), "Clothing / Similar Store");
    EXPECT_EQ(card.findChild<QLabel*>("businessPresetDescription")->toolTip(),
              "Fast billing, barcode, stock, credit and reports.");

    card.chip("restaurant")->click();
    EXPECT_EQ(saved, std::vector<std::string>{"restaurant"});
    // The click only reports the wish. The chip goes back to its old state until setState confirms
    // the new preset, so a change that is declined needs no undoing in the card.
    EXPECT_TRUE(card.chip("general")->isChecked()) << "the check follows the controller, not the click";
    EXPECT_FALSE(card.chip("restaurant")->isChecked());

    card.setState("liquor", true);
    EXPECT_TRUE(card.chip("liquor")->isChecked());
    card.chip("pharmacy")->click();
    // The list still holds the one key from the first click, which shows that the click on
    // "pharmacy" explained the preset without asking for a change.
    EXPECT_EQ(saved.size(), 1u);
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_EQ(guides[0].title, "Pharmacy Preset");
    EXPECT_EQ(guides[0].description, "Adjusts product setup options for pharmacy businesses.");
    EXPECT_EQ(guides[0].bullets,
              (QStringList{"Presets hide unnecessary product fields for simpler setup.",
                           "Shop profiles keep the billing flow focused on products, stock, credit and payments.",
                           "Changing preset is logged in the product change log."}));
    // The second bullet depends on the kind of business: this preset gets the KOT text where
    // "pharmacy" above gets the one for shops.
    EXPECT_EQ(businessPresetGuideInfo("liquor").bullets[1],
              "Restaurant and bar profiles keep KOT/token workflow available.");
}

// A tile's looks are drawn once each while its size stays: a selection that
// moves away and back, fade after fade, takes the pictures already drawn,
// and a third look keeps the two of the fade under way.
TEST(KeptLooks, EachLookIsDrawnOnceWhileTheTileKeepsItsSize)
{
    KeptLooks<int> kept;
    std::vector<int> drawn;
    // Asks for a look and notes in the list when it really had to be drawn. Each look is filled
    // with its own red value, so the pixel check proves that the picture returned belongs to the
    // look asked for and not to another one kept.
    const auto picture = [&](int look, QSize size = QSize(120, 46)) {
        const QPixmap& got = kept.picture(look, size, 1.0, 0, [&] {
            drawn.push_back(look);
            QPixmap made(size);
            made.fill(QColor::fromRgb(look, 0, 0));
            return made;
        });
        EXPECT_EQ(got.toImage().pixelColor(0, 0), QColor::fromRgb(look, 0, 0)) << "look " << look;
        EXPECT_EQ(got.size(), size);
    };
    for (int round = 0; round < 3; ++round) {
        picture(1);
        picture(2);
    }
    // Six requests led to two drawings; the second and third rounds were served from the kept
    // pictures.
    EXPECT_EQ(drawn, (std::vector<int>{1, 2}));
    picture(3);
    picture(2);
    picture(4);
    picture(2);
    picture(4);
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3, 4}));
    // Look 1 was last used before 2, 3 and 4, so it is the one that had to go and is drawn a
    // second time. The requests for 2 in between kept that look in use while 3 and 4 came in.
    picture(1);
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3, 4, 1})) << "the least recently used look made room";
    picture(2, QSize(130, 46));
    EXPECT_EQ(drawn.back(), 2) << "a new size draws anew";
    // Five drawings at the first size and one at the new size make six.
    EXPECT_EQ(drawn.size(), 6u);
}

// --- Screenshots -------------------------------------------------------------

// Set PELMAR_SLOT_SCREENSHOTS to a folder to write the boards as PNG files.
TEST_F(SlotWidgets, Screenshots)
{
    // Without the variable the test is skipped, so normal runs write nothing. The folder is used
    // as given and is not created here.
    const char* folder = std::getenv("PELMAR_SLOT_SCREENSHOTS");
    if (!folder)
        GTEST_SKIP() << "PELMAR_SLOT_SCREENSHOTS not set";
    const QString dir = QString::fromLocal8Bit(folder);

    BillDraftMap drafts;
    drafts.emplace(0, draftOf(0, 25, 4));
    drafts.emplace(1, draftOf(1, 100, 1));
    drafts.emplace(2, draftOf(2, 340, 3));
    drafts.emplace(5, draftOf(5, 49.5, 2, true));
    drafts.emplace(14, draftOf(14, 180, 2));
    for (bool light : {true, false}) {
        // The mode is switched before the widgets of each round are built, so that they take their
        // colours from it. Dark comes last, which is also the mode SetUp starts from.
        AppearanceService::instance().setLightMode(light);
        const QString mode = light ? QStringLiteral("light") : QStringLiteral("dark");

        // Desktop: the board in the right-hand column of a 1280 x 800 page.
        QWidget page;
        applyDashboardPalette(&page);
        page.resize(1280, 800);
        auto* row = new QHBoxLayout(&page);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(16);
        auto* left = new QFrame(&page);
        left->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                .arg(cssColor(pcSurfaceColor()), cssColor(pcSectionBorderColor())));
        row->addWidget(left, 1);
        auto* board = new SlotBoard(&page);
        board->setFixedWidth(560);
        auto* column = new QVBoxLayout;
        column->addWidget(board);
        column->addStretch(1);
        row->addLayout(column);
        SlotBoardInputs inputs = boardInputs(20, "restaurant", drafts);
        inputs.desktopLayout = true;
        inputs.slotSections = {{"Table", 12}, {"Parcel", 5}};
        inputs.slotLabels = {{3, "Garden 1"}, {9, "Window table long"}};
        inputs.selectedSlot = 2;
        board->setInputs(inputs);
        page.show();
        QApplication::processEvents();
        page.grab().save(dir + QStringLiteral("/desktop_board_%1.png").arg(mode));
        // Only the slot count, the sections and the closed state change, not the drafts, so the
        // figures stay correct without computing them again.
        inputs.slotCount = 60;
        inputs.slotSections = {};
        inputs.dateClosed = true;
        board->setInputs(inputs);
        // Changing from 20 to 60 slots on a visible board queues new layout work. Several passes
        // let follow-up events finish before the picture is taken.
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        page.grab().save(dir + QStringLiteral("/desktop_board_60_%1.png").arg(mode));

        for (int slotTotal : {20, 60}) {
            for (bool reverseL : {false, true}) {
                QWidget compact;
                applyDashboardPalette(&compact);
                compact.resize(800, 600);
                auto* layout = new QGridLayout(&compact);
                layout->setContentsMargins(12, 12, 12, 12);
                layout->setSpacing(0);
                auto* strip = new SlotBoard(&compact);
                SlotBoardInputs compactInputs = boardInputs(slotTotal, "general", drafts);
                compactInputs.reverseL = reverseL;
                compactInputs.selectedSlot = 2;
                // The closed date goes with the larger board, so its badge is pictured without a
                // separate set of files.
                compactInputs.dateClosed = slotTotal == 60;
                strip->setInputs(compactInputs);
                layout->addWidget(strip, 0, 0, 1, 2);
                auto* body = new QFrame(&compact);
                body->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                        .arg(cssColor(pcSurfaceColor()), cssColor(pcSectionBorderColor())));
                layout->addWidget(body, 1, 0);
                // With the reversed L the grid keeps no gap, so the rail joins the strip directly
                // above it. The plain layout has no rail and puts 12 pixels between strip and body
                // instead.
                if (reverseL) {
                    auto* rail = new SlotSideRail(&compact);
                    rail->setInputs(compactInputs);
                    layout->addWidget(rail, 1, 1);
                    layout->setRowStretch(1, 1);
                } else {
                    layout->setRowStretch(1, 1);
                    layout->setVerticalSpacing(12);
                }
                compact.show();
                QApplication::processEvents();
                // The mode and the suffix are filled in by a single call, which replaces both
                // places at once. The names come out as compact_20_light.png or
                // compact_60_dark_reverse_l.png.
                compact.grab().save(dir + QStringLiteral("/compact_%1_%2%3.png")
                                              .arg(slotTotal)
                                              .arg(mode, reverseL ? QStringLiteral("_reverse_l") : QString()));
            }
        }

        QWidget host;
        host.resize(1000, 800);
        host.show();
        // Here and below, the callback must close the dialog after taking the picture, since the
        // call that opened it waits for that. Folder and mode are captured by value, so the
        // callback does not depend on the variables of this loop.
        whenShown("slotSettingsDialog", [dir, mode](QWidget* dialog) {
            // Raising the second count to 9 gives 21 slots, above the standard recommendation of
            // 20, so the picture includes the warning.
            setField(dialog, "slotSectionCountField_1", "9");
            QApplication::processEvents();
            dialog->grab().save(dir + QStringLiteral("/slot_settings_%1.png").arg(mode));
            static_cast<QDialog*>(dialog)->reject();
        });
        showSlotSettingsDialog(&host, settingsInput(20, {{"Table", 12}, {"Parcel", 5}}, false, "restaurant"));

        whenShown("slotRenameDialog", [dir, mode](QWidget* dialog) {
            QApplication::processEvents();
            dialog->grab().save(dir + QStringLiteral("/slot_rename_%1.png").arg(mode));
            static_cast<QDialog*>(dialog)->reject();
        });
        showSlotRenameDialog(&host, 3, "Garden 1", "restaurant");
        whenShown("slotTargetDialog", [dir, mode](QWidget* dialog) {
            QApplication::processEvents();
            dialog->grab().save(dir + QStringLiteral("/slot_target_%1.png").arg(mode));
            static_cast<QDialog*>(dialog)->reject();
        });
        showSlotTargetDialog(&host, {"Shift Table 2", 40, 2, {{4, "Garden 1"}}, drafts, false, "restaurant"});
        whenShown("slotMergeConfirmDialog", [dir, mode](QWidget* dialog) {
            QApplication::processEvents();
            dialog->grab().save(dir + QStringLiteral("/slot_merge_confirm_%1.png").arg(mode));
            dialog->findChild<QPushButton*>("slotMergeConfirmCancelButton")->click();
        });
        confirmSlotMerge(&host, "Table 2", "Garden 1");

        // Both callbacks are left empty because the card is only drawn here and no chip is
        // clicked.
        BusinessPresetCard card("restaurant", false, {}, {});
        applyDashboardPalette(&card);
        card.resize(900, 170);
        card.show();
        QApplication::processEvents();
        card.grab().save(dir + QStringLiteral("/preset_card_%1.png").arg(mode));
    }
}

} // namespace slot_widgets_test
