#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Slots hold the open bills of the billing home. Slot 0 is the transfer slot
// (the godown-to-counter transfer draft, never a customer bill); slots 1 to
// the slot count hold bills and are grouped into sections: named runs of
// consecutive slot numbers ("Table" x 12, then "Parcel" x 5). A slot may carry
// a custom label; without one it shows the business preset's default label.
//
// These are the rules only; the dashboard controller reads and writes the
// preference keys below and holds the resulting layout.
namespace billing_dashboard_screen {

inline constexpr std::string_view kSlotCountPreferenceKey = "billingSlotCount";
inline constexpr std::string_view kSlotSectionsPreferenceKey = "billingSlotSections";
inline constexpr std::string_view kSlotNamesPreferenceKey = "billingSlotNames";
inline constexpr std::string_view kVerticalSlotsPreferenceKey = "billingVerticalSlots";

inline constexpr int kDefaultSlotCount = 20;
inline constexpr int kMinSlotCount = 1;
inline constexpr int kMaxSlotCount = 100;
inline constexpr int kTransferSlot = 0;

// One section: `count` consecutive bill slots named `name`.
struct SlotSectionConfig
{
    std::string name;
    int count = 0;

    bool operator==(const SlotSectionConfig&) const = default;
};

using SlotSections = std::vector<SlotSectionConfig>;
// Slot number (above 0) to its custom label (trimmed, never empty).
using SlotNames = std::map<int, std::string>;

// The slot state the controller holds. Once loaded, `slotCount` is always the
// clamped total of `sections`.
struct SlotLayout
{
    int slotCount = kDefaultSlotCount;
    SlotSections sections;
    SlotNames names;

    bool operator==(const SlotLayout&) const = default;
};

// The values of the three layout keys, ready to be written one after the
// other: the count, the labels, then the sections.
struct StoredSlotLayout
{
    std::int64_t slotCount = kDefaultSlotCount;
    std::string namesText;
    std::string sectionsText;
};

// Sum of the counts clamped to 1..100; an empty list gives 1.
int slotSectionTotal(const SlotSections& sections);

// Compact JSON: an array of {"name": trimmed name, "count": integer}, one per
// section in list order. Nothing is dropped or merged.
std::string encodeSlotSections(const SlotSections& sections);
// Sections of a stored text. Blank or unreadable text gives none; an entry
// without a name, or whose count is not a whole number of at least 1, is
// dropped; a count above 100 reads as 100.
SlotSections decodeSlotSections(const std::optional<std::string>& text);

// Compact JSON object from slot number in decimal to trimmed label. Slot 0
// and below, and blank labels, are left out.
std::string encodeSlotNames(const SlotNames& names);
// Labels of a stored text. Blank or unreadable text gives none; a member
// whose name is not a slot number above 0, or whose label is blank, is
// dropped.
SlotNames decodeSlotNames(const std::optional<std::string>& text);

// Labels generated from the sections: a section "Parcel" of 3 that starts at
// slot 4 gives slots 4 to 6 "Parcel1" to "Parcel3". Sections without a name
// or with a count below 1 take no slot numbers.
SlotNames slotNamesFromSections(const SlotSections& sections);

// The section a label belongs to: the label without its trailing number and
// the spaces or hyphens before it ("Table 12" and "Table-12" give "Table",
// "Room 1A" stays). A label that is blank or only a number gives the preset's
// default section name.
std::string sectionNameFromSlotLabel(std::string_view label, std::string_view preset);

// Sections that group slots 1 to `count` by the section names of their labels
// (custom or default), one section per run of equal names. Never empty.
SlotSections slotSectionsFromNames(std::string_view preset, std::int64_t count, const SlotNames& names);

// Same length and, position by position, equal trimmed names and counts.
bool slotSectionsEqual(const SlotSections& a, const SlotSections& b);

// What a slot shows: the transfer label for slot 0, else its trimmed custom
// label, else the preset's default label ("Bill 4").
std::string slotLabelFor(int slot, const SlotNames& names, std::string_view preset = "general");

// The layout of the stored settings, as the dashboard loads it at start-up:
// without stored sections they are derived from the labels and the stored
// count (20 when none); without stored labels they are generated from the
// sections.
SlotLayout slotLayoutFromStored(const std::optional<std::int64_t>& storedCount,
                                const std::optional<std::string>& sectionsText,
                                const std::optional<std::string>& namesText,
                                std::string_view preset);

// The values to store for a layout's labels and sections.
StoredSlotLayout encodeSlotLayout(const SlotNames& names, const SlotSections& sections);

// Sections whose total reaches `target` (clamped to 1..100): the last section
// grows by the shortfall. A layout without sections starts from sections
// derived from its labels.
SlotSections expandSlotSectionsToCount(const SlotLayout& layout, std::string_view preset, int target);

// The layout and selected slot after growing the slots to cover an open bill
// in `highestActiveSlot`.
struct SlotCoverChange
{
    SlotLayout layout;
    int selectedSlot = 1;
};

// None when the slot count already covers `highestActiveSlot`. Otherwise the
// sections grow to reach it, the labels are regenerated from them with every
// custom label kept over the generated one, and a selected transfer slot or a
// selected slot beyond the new count moves to `highestActiveSlot`. The caller
// stores the new layout (encodeSlotLayout).
std::optional<SlotCoverChange> coverHighestActiveSlot(const SlotLayout& layout, std::string_view preset,
                                                      int selectedSlot, int highestActiveSlot);

// The largest slot number among the drafts that hold at least one line; 0
// when there is none. Works on any map from slot number to a draft with
// isEmpty().
template <class DraftMap>
int highestActiveDraftSlot(const DraftMap& drafts)
{
    int highest = 0;
    for (const auto& [slot, draft] : drafts)
        if (!draft.isEmpty() && slot > highest)
            highest = slot;
    return highest;
}

// The selected slot once the slot count is known: never above the count.
int selectedSlotWithinCount(int selectedSlot, int slotCount);

} // namespace billing_dashboard_screen
