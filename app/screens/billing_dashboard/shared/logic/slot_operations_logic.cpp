/*
 * Works out what a slot settings change, rename, merge or shift leads to, without touching the
 * live dashboard. The present layout, labels and drafts come in by const reference, and the answer
 * goes back as a changed copy, a refusal or a text to show; mergeDraftInto alone edits its
 * argument. Typed section rows are checked by readSlotSectionRows, while planSlotSettingsChange
 * weighs a finished result against the present settings and the highest slot with a draft. Nothing
 * is kept between calls, so an answer is only as fresh as the drafts and layout passed in.
 */
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"

#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "utils/text_utils.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

namespace billing_dashboard_screen {

namespace {

using billing_home::BillDraft;
using billing_home::BillDraftMap;

// A whole decimal number with an optional sign; anything else, or a number
// that does not fit an int, is none.
std::optional<int> readWholeInt(std::string_view text)
{
    // std::from_chars skips no white space and accepts no plus sign, so both are taken off first.
    // A minus sign is left for it: "-4" reads as -4, and the range checks of the callers deal with
    // that.
    const std::string trimmed = text_utils::trim(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+')
        return std::nullopt;
    int value = 0;
    // Parsing stops at the first character that is no digit and still reports success, so "12a"
    // would give 12. Comparing `end` with the end of the text turns such a partial read into none.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

// --- Slot settings -----------------------------------------------------

int readSlotCountText(std::string_view text)
{
    // An unreadable field becomes 0, which lies below the smallest section count, so
    // readSlotSectionRows refuses it with the same message as a typed 0.
    return readWholeInt(text).value_or(0);
}

int slotSectionRowsTotal(const std::vector<SlotSectionRowText>& rows)
{
    // Summed wide: three-digit fields cannot overflow, but a pasted value
    // must not either.
    std::int64_t total = 0;
    for (const SlotSectionRowText& row : rows)
        total += readSlotCountText(row.count);
    // Two rows of 2147483647 add up to 4294967294, which a plain cast would wrap to a negative
    // number; the total stops at the int limit instead.
    if (total > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (total < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(total);
}

SlotSectionsReading readSlotSectionRows(const std::vector<SlotSectionRowText>& rows, std::string_view preset)
{
    // Without this check an empty editor would fall through to the total check and be told about a
    // total of 0 instead of the missing section.
    if (rows.empty())
        return {std::nullopt, "Add at least one section."};
    const std::string terms = businessPresetSlotTermPlural(preset);
    SlotSections sections;
    std::set<std::string> seenNames;
    std::int64_t total = 0;
    for (const SlotSectionRowText& row : rows) {
        const std::string name = text_utils::trim(row.name);
        const int count = readSlotCountText(row.count);
        if (name.empty())
            return {std::nullopt, "Section name cannot be empty."};
        // Tested after the name, so a row with both a blank name and a bad count is reported for
        // its name.
        if (count < kMinSlotCount || count > kMaxSlotCount)
            return {std::nullopt, "Each section must have 1 to 100 " + terms + "."};
        // insert reports false when the lower-cased name is already in the set, so "Hall" after
        // "HALL" stops here. Only ASCII letters are folded; names differing in the case of other
        // letters count as different.
        if (!seenNames.insert(text_utils::toLowerAscii(name)).second)
            return {std::nullopt, "Section names must be unique."};
        sections.push_back({name, count});
        total += count;
    }
    // Each row has at least one slot by now, so it is the upper bound that matters: rows of 60 and
    // 50 pass one by one but make 110 together.
    if (total < kMinSlotCount || total > kMaxSlotCount)
        return {std::nullopt, "Total " + terms + " must be between 1 and 100."};
    return {std::move(sections), {}};
}

std::vector<SlotSectionRowText> slotSectionEditorRows(const SlotSections& sections, int slotCount,
                                                      std::string_view preset)
{
    std::vector<SlotSectionRowText> rows;
    for (const SlotSectionConfig& section : sections)
        rows.push_back({section.name, std::to_string(section.count)});
    // The dialog always opens with a row to edit, since readSlotSectionRows refuses an empty list.
    if (rows.empty())
        rows.push_back({businessPresetDefaultSectionName(preset), std::to_string(slotCount)});
    return rows;
}

std::string newSlotSectionRowName(int rowCountBefore)
{
    return "Section " + std::to_string(rowCountBefore + 1);
}

SlotSections slotSectionsForEditing(const SlotLayout& layout, std::string_view preset)
{
    // The layout's own sections win over its labels, so renaming a single slot does not split a
    // section in the editor.
    if (!layout.sections.empty())
        return layout.sections;
    return slotSectionsFromNames(preset, layout.slotCount, layout.names);
}

int highestDraftSlot(const BillDraftMap& drafts)
{
    // Starting from 0 leaves out any draft kept under 0 or a negative slot number, so such a draft
    // never blocks a reduction.
    int highest = 0;
    for (const auto& [slot, draft] : drafts)
        if (slot > highest)
            highest = slot;
    return highest;
}

std::string slotReductionRefusalMessage(std::string_view preset, int highestSlot)
{
    return "Finish or clear " + businessPresetDefaultSlotLabel(preset, highestSlot) + " before reducing "
        + businessPresetSlotTermPlural(preset) + ".";
}

std::string slotSettingsNotSavedMessage(std::string_view preset)
{
    return capitalizeFirst(businessPresetSlotTerm(preset)) + " settings not saved. Please try again.";
}

SlotSettingsChange planSlotSettingsChange(const SlotLayout& current, bool currentVerticalSlots, int selectedSlot,
                                          const SlotSettingsResult& result, const BillDraftMap& drafts,
                                          std::string_view preset)
{
    SlotSettingsChange change;
    const int newCount = result.slotCount();
    // Section names are compared trimmed and in order, so swapping two sections is a change
    // although the count stays the same. Returning early keeps the labels; going on would generate
    // them anew.
    if (newCount == current.slotCount && slotSectionsEqual(result.sections, current.sections)
        && result.verticalSlots == currentVerticalSlots) {
        change.kind = SlotSettingsChange::Kind::Unchanged;
        change.layout = current;
        change.verticalSlots = currentVerticalSlots;
        change.selectedSlot = selectedSlot;
        return change;
    }
    const int highest = highestDraftSlot(drafts);
    // Only the highest draft matters: with drafts in slots 3 and 12, a new count of 12 passes and
    // 11 is refused. The refusal carries the present settings, so installing them would alter
    // nothing.
    if (newCount < highest) {
        change.kind = SlotSettingsChange::Kind::Refused;
        change.message = slotReductionRefusalMessage(preset, highest);
        change.layout = current;
        change.verticalSlots = currentVerticalSlots;
        change.selectedSlot = selectedSlot;
        return change;
    }
    change.kind = SlotSettingsChange::Kind::Apply;
    change.layout.slotCount = newCount;
    change.layout.sections = result.sections;
    // A flip of the reverse-L switch alone also gets this far, so it replaces the labels too.
    change.layout.names = slotNamesFromSections(result.sections);
    change.verticalSlots = result.verticalSlots;
    // A selection above the new count moves to the last slot: slot 12 becomes 10 when ten slots
    // remain. Lower selections stay.
    change.selectedSlot = selectedSlot > newCount ? newCount : selectedSlot;
    // The labels and sections are encoded from the very layout that is to be installed, so what is
    // stored and what is shown agree.
    change.stored = encodeSlotLayout(change.layout.names, change.layout.sections);
    change.stored.slotCount = newCount;
    return change;
}

// --- Select --------------------------------------------------------------

std::optional<SlotPermissionRequest> slotSelectionPermission(int slot, std::string_view preset)
{
    if (slot != kTransferSlot)
        return std::nullopt;
    return SlotPermissionRequest{"useGtc", "use " + businessPresetTransferLabel(preset)};
}

// --- Rename --------------------------------------------------------------

SlotNames renamedSlotNames(const SlotNames& names, int slot, std::string_view text)
{
    SlotNames renamed = names;
    // The copy goes back unchanged, so the caller gets a full label map in every case.
    if (slot <= kTransferSlot)
        return renamed;
    const std::string label = text_utils::trim(text);
    // The entry is erased rather than kept blank; slotLabelFor then falls back to the default
    // label.
    if (label.empty())
        renamed.erase(slot);
    else
        renamed[slot] = label;
    return renamed;
}

std::string slotRenameTitle(std::string_view preset, int slot)
{
    return "Rename " + businessPresetDefaultSlotLabel(preset, slot);
}

std::string slotRenameFieldLabel(std::string_view preset)
{
    return capitalizeFirst(businessPresetSlotTerm(preset)) + " name";
}

std::string slotNameNotSavedMessage(std::string_view preset)
{
    return slotRenameFieldLabel(preset) + " not saved. Please try again.";
}

std::string slotRenameExample(std::string_view preset)
{
    if (businessPresetUsesRestaurantWorkflow(preset))
        return "Example: T1, Garden 1, Parcel 1";
    return "Example: Counter 1, Order 1, Customer name";
}

// --- Target choice -------------------------------------------------------

std::string wholeRupeesText(double amount)
{
    if (!std::isfinite(amount))
        return "0";
    // Adding a half and rounding down sends halves upwards for negative amounts too: -2.5 gives
    // -2, where std::round would give -3.
    const double whole = std::floor(amount + 0.5);
    if (whole == 0)
        return "0";
    char buffer[64];
    // Fixed notation with no decimals never turns into an exponent. A number with more digits than
    // the buffer holds reports an error and shows as "0".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
    if (error != std::errc())
        return "0";
    return std::string(buffer, end);
}

std::vector<SlotTargetChoice> slotTargetChoices(int slotCount, int currentSlot, const SlotNames& names,
                                                const BillDraftMap& drafts, bool activeOnly, std::string_view preset)
{
    std::vector<SlotTargetChoice> choices;
    for (int slot = 1; slot <= slotCount; ++slot) {
        if (slot == currentSlot)
            continue;
        const auto found = drafts.find(slot);
        // An existing draft may have no lines, so finding one is not enough. The flag also guards
        // the use of `found` for the total below.
        const bool hasLines = found != drafts.end() && !found->second.isEmpty();
        if (activeOnly && !hasLines)
            continue;
        std::string text = slotLabelFor(slot, names, preset);
        if (hasLines)
            text += " - Rs " + wholeRupeesText(found->second.total());
        choices.push_back({slot, std::move(text)});
    }
    return choices;
}

std::string noSlotTargetMessage(bool activeOnly, std::string_view preset)
{
    const std::string term = businessPresetSlotTerm(preset);
    if (activeOnly)
        return "No other active " + term + " is available to merge.";
    return "No target " + term + " is available.";
}

// --- Merge and shift -----------------------------------------------------

bool slotHoldsLines(const BillDraftMap& drafts, int slot)
{
    const auto found = drafts.find(slot);
    return found != drafts.end() && !found->second.isEmpty();
}

std::string slotWithoutBillMessage(std::string_view preset)
{
    return "Selected " + businessPresetSlotTerm(preset) + " has no active bill.";
}

std::string useMergeForActiveTargetMessage(std::string_view preset)
{
    return "Use Merge for an active target " + businessPresetSlotTerm(preset) + ".";
}

std::string mergeTargetTitle(std::string_view sourceLabel)
{
    return "Merge " + std::string(sourceLabel) + " into";
}

std::string shiftTargetTitle(std::string_view sourceLabel)
{
    return "Shift " + std::string(sourceLabel);
}

std::string mergeConfirmText(std::string_view sourceLabel, std::string_view targetLabel)
{
    return "Merge " + std::string(sourceLabel) + " into " + std::string(targetLabel)
        + "? The selected slot will become empty.";
}

void mergeDraftInto(BillDraft& target, const BillDraft& source)
{
    // mergeItem decides for each line whether it joins a line already in the target.
    for (const billing_home::BillItem& item : source.items)
        target.mergeItem(item);
    // Type and value move together, because the value alone would be read under the target's type.
    // Discounts are never added up: the target's own, when above 0, wins.
    if (!(target.discountValue > 0) && source.discountValue > 0) {
        target.discountType = source.discountType;
        target.discountValue = source.discountValue;
    }
    // Tips are not added up either: a source tip of 20 is dropped when the target already has 30.
    if (!(target.waiterTip > 0) && source.waiterTip > 0)
        target.waiterTip = source.waiterTip;
}

std::optional<SlotDraftsChange> mergeSlotDrafts(const BillDraftMap& drafts, int sourceSlot, int targetSlot)
{
    // The check also guarantees that the lookup of the source below finds a draft.
    if (sourceSlot == targetSlot || !slotHoldsLines(drafts, sourceSlot))
        return std::nullopt;
    SlotDraftsChange change{drafts, targetSlot};
    // Taken as a copy, so the lines being read do not depend on a map entry while the next line
    // may add another to the same map.
    const BillDraft source = change.drafts.at(sourceSlot);
    // try_emplace leaves an existing target draft as it is and builds an empty one only when the
    // slot has none.
    auto target = change.drafts.try_emplace(targetSlot, BillDraft(targetSlot)).first;
    mergeDraftInto(target->second, source);
    change.drafts.erase(sourceSlot);
    return change;
}

std::optional<SlotDraftsChange> shiftSlotDrafts(const BillDraftMap& drafts, int sourceSlot, int targetSlot)
{
    // A target with lines is refused because the move below replaces its whole draft; joining two
    // bills is left to mergeSlotDrafts.
    if (sourceSlot == targetSlot || !slotHoldsLines(drafts, sourceSlot) || slotHoldsLines(drafts, targetSlot))
        return std::nullopt;
    SlotDraftsChange change{drafts, targetSlot};
    // The moved draft is built before the source is erased, as it is read from that entry.
    BillDraft moved = change.drafts.at(sourceSlot).copyForSlot(targetSlot);
    moved.estimatePrinted = false;
    change.drafts.erase(sourceSlot);
    // A lineless draft in the target slot is overwritten whole, with any discount or tip it held.
    change.drafts.insert_or_assign(targetSlot, std::move(moved));
    return change;
}

} // namespace billing_dashboard_screen
