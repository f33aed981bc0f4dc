#pragma once

#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rules behind the slot settings and the four slot operations (select,
// rename, merge, shift): what is allowed, what the drafts and labels become,
// and the texts the user sees. The dialogs and the controller only ask these
// functions and then show, store or install the answer.
namespace billing_dashboard_screen {

// --- Slot settings -----------------------------------------------------

// What the slot settings dialog returns on Apply: validated sections and the
// reverse-L switch.
struct SlotSettingsResult
{
    SlotSections sections;
    bool verticalSlots = false;

    int slotCount() const { return slotSectionTotal(sections); }

    bool operator==(const SlotSettingsResult&) const = default;
};

// One editor row as typed.
struct SlotSectionRowText
{
    std::string name;
    std::string count;
};

// A count field's text trimmed and read as a whole decimal number; text that
// is not one (blank, "five", "5.0", out of range) reads 0.
int readSlotCountText(std::string_view text);

// The sum of the rows' counts as typed (unreadable counts add 0), unclamped:
// the total the dialog shows while the user types.
int slotSectionRowsTotal(const std::vector<SlotSectionRowText>& rows);

// The sections the rows stand for, or the message of the first problem.
struct SlotSectionsReading
{
    std::optional<SlotSections> sections;
    std::string message;
};

// Rows in order: a blank name, a count outside 1..100 or a name repeated
// (ignoring letter case) stops at that row with its message; then the total
// must lie in 1..100. Names are trimmed, kept as typed otherwise.
SlotSectionsReading readSlotSectionRows(const std::vector<SlotSectionRowText>& rows, std::string_view preset);

// The rows the dialog opens with: one per section, or, without sections, one
// row of the preset's default section name holding the slot count.
std::vector<SlotSectionRowText> slotSectionEditorRows(const SlotSections& sections, int slotCount,
                                                      std::string_view preset);

// The name of a row added after `rowCountBefore` rows: "Section 3" after two.
std::string newSlotSectionRowName(int rowCountBefore);

// The sections the dialog edits: the layout's own, or, when it has none,
// those its labels stand for.
SlotSections slotSectionsForEditing(const SlotLayout& layout, std::string_view preset);

// What applying a dialog result does to the dashboard.
struct SlotSettingsChange
{
    enum class Kind
    {
        // The result equals the present settings: nothing is written and the
        // custom labels stay.
        Unchanged,
        // A draft lies above the new slot count; `message` says which.
        Refused,
        // Store `stored` and the reverse-L flag, then install `layout`,
        // `verticalSlots` and `selectedSlot`.
        Apply,
    };

    Kind kind = Kind::Unchanged;
    std::string message;
    // The new count and sections with labels generated from the sections:
    // every custom label is replaced.
    SlotLayout layout;
    bool verticalSlots = false;
    int selectedSlot = 1;
    StoredSlotLayout stored;
};

// Decides a dialog result against the present settings and every draft, with
// or without lines (a draft holding only a discount still blocks a
// reduction).
SlotSettingsChange planSlotSettingsChange(const SlotLayout& current, bool currentVerticalSlots, int selectedSlot,
                                          const SlotSettingsResult& result, const billing_home::BillDraftMap& drafts,
                                          std::string_view preset);

// The largest slot number that holds a draft, lines or not; 0 when none.
int highestDraftSlot(const billing_home::BillDraftMap& drafts);

// "Finish or clear Bill 24 before reducing hold bills." (always the default
// label: a custom label may have been generated from a section that goes).
std::string slotReductionRefusalMessage(std::string_view preset, int highestSlot);
// "Table settings not saved. Please try again.": the preference file refused
// them, and the dashboard keeps the stored ones.
std::string slotSettingsNotSavedMessage(std::string_view preset);

// --- Select --------------------------------------------------------------

struct SlotPermissionRequest
{
    std::string key;
    std::string actionText;
};

// The permission selecting a slot needs: only the transfer slot needs one
// ("useGtc", "use GTC" / "use Stock Transfer").
std::optional<SlotPermissionRequest> slotSelectionPermission(int slot, std::string_view preset);

// --- Rename --------------------------------------------------------------

inline constexpr int kSlotLabelMaxLength = 16;

// The labels after a rename: the trimmed text, or, when it is blank, no
// label for the slot. The transfer slot never carries a label.
SlotNames renamedSlotNames(const SlotNames& names, int slot, std::string_view text);

// "Rename Table 3": always the default label, also for a renamed slot.
std::string slotRenameTitle(std::string_view preset, int slot);
// "Table name" / "Hold bill name".
std::string slotRenameFieldLabel(std::string_view preset);
std::string slotRenameExample(std::string_view preset);
// "Table name not saved. Please try again.": the slot keeps its stored label.
std::string slotNameNotSavedMessage(std::string_view preset);

// --- Target choice -------------------------------------------------------

struct SlotTargetChoice
{
    int slot = 0;
    // "Table 4 - Rs 350" for a slot with lines, just the label otherwise.
    std::string text;

    bool operator==(const SlotTargetChoice&) const = default;
};

// Slots 1 to the slot count in order, without the current slot; with
// `activeOnly`, just those whose draft holds lines. Never the transfer slot.
std::vector<SlotTargetChoice> slotTargetChoices(int slotCount, int currentSlot, const SlotNames& names,
                                                const billing_home::BillDraftMap& drafts, bool activeOnly,
                                                std::string_view preset);

// "No other active table is available to merge." / "No target table is
// available."
std::string noSlotTargetMessage(bool activeOnly, std::string_view preset);

// An amount in whole rupees, halves up, as slot tiles and the target choice
// show it: 349.5 gives "350".
std::string wholeRupeesText(double amount);

// --- Merge and shift -----------------------------------------------------

// Whether the slot's draft exists and holds at least one line.
bool slotHoldsLines(const billing_home::BillDraftMap& drafts, int slot);

// "Selected hold bill has no active bill."
std::string slotWithoutBillMessage(std::string_view preset);
// "Use Merge for an active target table."
std::string useMergeForActiveTargetMessage(std::string_view preset);

std::string mergeTargetTitle(std::string_view sourceLabel);
std::string shiftTargetTitle(std::string_view sourceLabel);
inline constexpr std::string_view kMergeConfirmTitle = "Confirm merge";
std::string mergeConfirmText(std::string_view sourceLabel, std::string_view targetLabel);

// Puts the source's lines into the target (same lines add up, printed KOT
// and token quantities included, so only what was never sent stays
// pending); the target takes the source's discount and tip only where it has
// none of its own.
void mergeDraftInto(billing_home::BillDraft& target, const billing_home::BillDraft& source);

// The drafts after a merge or shift and the slot selected afterwards.
struct SlotDraftsChange
{
    billing_home::BillDraftMap drafts;
    int selectedSlot = 1;
};

// Merges the source slot's draft into the target slot's (made empty when
// missing) and removes the source. None when the source holds no lines or
// both slots are the same.
std::optional<SlotDraftsChange> mergeSlotDrafts(const billing_home::BillDraftMap& drafts, int sourceSlot,
                                                int targetSlot);

// Moves the source slot's draft to the target slot, replacing a draft
// without lines there; the moved draft no longer counts as estimated. None
// when the source holds no lines, the target holds lines, or both are the
// same slot.
std::optional<SlotDraftsChange> shiftSlotDrafts(const billing_home::BillDraftMap& drafts, int sourceSlot,
                                                int targetSlot);

} // namespace billing_dashboard_screen
