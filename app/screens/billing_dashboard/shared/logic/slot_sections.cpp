/*
 * Turns slot sections and labels into stored JSON text and back, and derives each from the other
 * when one is absent. Loading runs through slotLayoutFromStored: labels and sections are decoded,
 * missing ones are derived, and the slot count is then taken from the sections. Sections are runs
 * of neighbouring slots, so their order and counts fix which slot numbers they cover. Unusable
 * stored entries are skipped one by one, and counts are held within the slot limits.
 * coverHighestActiveSlot can widen a loaded layout so that drafts in higher slots stay within
 * reach.
 */
#include "screens/billing_dashboard/shared/logic/slot_sections.h"

#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "models/billing_json.h"
#include "models/billing_value_readers.h"
#include "utils/outside_json.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace billing_dashboard_screen {

namespace {

// A whole decimal number with an optional sign, white space around it
// allowed. "5.0", "five" and numbers beyond 64 bits read as none.
std::optional<std::int64_t> readWholeNumber(std::string_view text)
{
    // The trimmed copy has to outlive `digits`, which only points into it.
    const std::string trimmed = text_utils::trim(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The second test refuses text with anything left after the number: "5.0" parses as 5 but
    // stops at the dot.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<BillingJson> parseJson(const std::optional<std::string>& text)
{
    // Absent and blank texts count as nothing stored, so the decoders answer with an empty result.
    if (!text || text_utils::trim(*text).empty())
        return std::nullopt;
    return outside_json::tryParse(*text);
}

std::string compactJson(const BillingJson& json)
{
    // A label pasted with broken UTF-8 must not make the whole layout
    // unwritable; the broken bytes become replacement characters.
    return json.dump(-1, ' ', false, BillingJson::error_handler_t::replace);
}

bool startsWithBytes(std::string_view text, std::size_t at, std::string_view bytes)
{
    return text.substr(at, bytes.size()) == bytes;
}

// Byte length of the white space character or hyphen that ends just before
// `end`, 0 when the character there is neither. White space is every space
// a label may carry: ASCII, no-break and the other Unicode spaces.
std::size_t separatorBefore(std::string_view text, std::size_t end)
{
    // The 0 returned at the start of the text is also what ends the caller's stripping loop.
    if (end == 0)
        return 0;
    const unsigned char last = static_cast<unsigned char>(text[end - 1]);
    if (last == ' ' || last == '-' || (last >= '\t' && last <= '\r'))
        return 1;
    if (end >= 2 && startsWithBytes(text, end - 2, "\xC2\xA0"))
        return 2;
    if (end < 3)
        return 0;
    // Multi-byte spaces are compared as whole sequences, so the last byte of some other character
    // is never cut off as a separator.
    const std::string_view three = text.substr(end - 3, 3);
    if (three == "\xE1\x9A\x80" || three == "\xE2\x81\x9F" || three == "\xE3\x80\x80"
        || three == "\xEF\xBB\xBF")
        return 3;
    if (three[0] == '\xE2' && three[1] == '\x80') {
        // The range test needs an unsigned value: where char is signed, these bytes are negative
        // and would never reach 0x80.
        const unsigned char c = static_cast<unsigned char>(three[2]);
        if ((c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF)
            return 3;
    }
    return 0;
}

bool holdsLineBreak(std::string_view text)
{
    return text.find_first_of("\n\r") != std::string_view::npos
           || text.find("\xE2\x80\xA8") != std::string_view::npos
           || text.find("\xE2\x80\xA9") != std::string_view::npos;
}

// Unclamped and summed in 64 bits, so expandSlotSectionsToCount can measure how many slots are
// really missing.
std::int64_t rawSectionTotal(const SlotSections& sections)
{
    std::int64_t total = 0;
    for (const SlotSectionConfig& section : sections)
        total += section.count;
    return total;
}

} // namespace

int slotSectionTotal(const SlotSections& sections)
{
    // Three sections of 100 give 100, not 300, and an empty list gives the smallest count rather
    // than 0.
    return static_cast<int>(std::clamp<std::int64_t>(rawSectionTotal(sections), kMinSlotCount, kMaxSlotCount));
}

std::string encodeSlotSections(const SlotSections& sections)
{
    BillingJson array = BillingJson::array();
    for (const SlotSectionConfig& section : sections)
        array.push_back(BillingJson{{"name", text_utils::trim(section.name)}, {"count", section.count}});
    return compactJson(array);
}

SlotSections decodeSlotSections(const std::optional<std::string>& text)
{
    const std::optional<BillingJson> json = parseJson(text);
    SlotSections sections;
    if (!json || !json->is_array())
        return sections;
    // A bad element costs only itself; the sections around it are kept in their order.
    for (const BillingJson& element : *json) {
        if (!element.is_object())
            continue;
        std::string name = billing_store_service::readTrimmedText(billing_store_service::valueAt(element, "name"));
        const std::optional<std::string> countText =
            billing_store_service::textForm(billing_store_service::valueAt(element, "count"));
        // The count is judged by its text form, so a form such as "5.0" or "five" becomes 0 and
        // drops the element.
        const std::int64_t count = countText ? readWholeNumber(*countText).value_or(0) : 0;
        if (name.empty() || count < 1)
            continue;
        // Limited before the cast, so a huge stored number cannot wrap when it becomes an int: 250
        // and 5000000000 both become 100.
        sections.push_back({std::move(name), static_cast<int>(std::min<std::int64_t>(count, kMaxSlotCount))});
    }
    return sections;
}

std::string encodeSlotNames(const SlotNames& names)
{
    BillingJson object = BillingJson::object();
    for (const auto& [slot, label] : names) {
        std::string trimmed = text_utils::trim(label);
        // Blank labels are left out, so their slots show the default label after the next load.
        if (slot <= 0 || trimmed.empty())
            continue;
        // JSON object keys are text, so the slot number is written as a string and decodeSlotNames
        // reads it back as a number.
        object[std::to_string(slot)] = std::move(trimmed);
    }
    return compactJson(object);
}

SlotNames decodeSlotNames(const std::optional<std::string>& text)
{
    const std::optional<BillingJson> json = parseJson(text);
    SlotNames names;
    if (!json || !json->is_object())
        return names;
    for (const auto& [key, value] : json->items()) {
        const std::optional<std::int64_t> slot = readWholeNumber(key);
        std::string label = billing_store_service::readTrimmedText(value);
        // The upper limit is tested on the 64-bit value, before the cast that could turn a large
        // key into some other slot's number.
        if (!slot || *slot <= 0 || *slot > std::numeric_limits<int>::max() || label.empty())
            continue;
        // Different keys can mean one slot, as "3" and "03" do; the one visited last wins.
        names[static_cast<int>(*slot)] = std::move(label);
    }
    return names;
}

SlotNames slotNamesFromSections(const SlotSections& sections)
{
    SlotNames names;
    // Slot numbers run on across the sections while the number in the label starts again at 1.
    // Hall with 2 and Garden with 2 give slot 1 "Hall1", 2 "Hall2", 3 "Garden1" and 4 "Garden2". A
    // skipped section uses up no slot numbers.
    int slot = 1;
    for (const SlotSectionConfig& section : sections) {
        const std::string name = text_utils::trim(section.name);
        if (name.empty() || section.count < 1)
            continue;
        for (int i = 1; i <= section.count; ++i)
            names[slot++] = name + std::to_string(i);
    }
    return names;
}

std::string sectionNameFromSlotLabel(std::string_view label, std::string_view preset)
{
    const std::string trimmed = text_utils::trim(label);
    if (trimmed.empty())
        return businessPresetDefaultSectionName(preset);

    // The label without its trailing number and the spaces or hyphens before
    // that number. A label that does not end in a digit, or whose leading part
    // runs over a line break, is its own section name.
    std::string name = trimmed;
    // For "Garden - 12" the digits go first, then the space, hyphen and space before them, which
    // leaves "Garden". A label of digits alone, such as "12", leaves nothing and gets the preset's
    // default name at the end.
    std::size_t end = trimmed.size();
    while (end > 0 && trimmed[end - 1] >= '0' && trimmed[end - 1] <= '9')
        --end;
    if (end < trimmed.size()) {
        while (const std::size_t n = separatorBefore(trimmed, end))
            end -= n;
        const std::string_view leading = std::string_view(trimmed).substr(0, end);
        // Tested after the separators are gone, so a break right before the number does no harm:
        // "Hall", a line break and "3" give "Hall". A break further inside keeps the whole label,
        // number included, as the name.
        if (!holdsLineBreak(leading))
            name = text_utils::trim(leading);
    }
    return name.empty() ? businessPresetDefaultSectionName(preset) : name;
}

SlotSections slotSectionsFromNames(std::string_view preset, std::int64_t count, const SlotNames& names)
{
    const std::string defaultName = businessPresetDefaultSectionName(preset);
    // A stored count of 0 or less still gives one slot, so the dashboard has something to select.
    if (count <= 0)
        return {{defaultName, 1}};
    // Slots above the largest slot count are never shown; a corrupt stored
    // count must not make the load walk millions of them.
    const int slots = static_cast<int>(std::min<std::int64_t>(count, kMaxSlotCount));
    if (names.empty())
        return {{defaultName, slots}};

    SlotSections sections;
    for (int slot = 1; slot <= slots; ++slot) {
        const auto custom = names.find(slot);
        std::string label = custom == names.end() ? std::string() : text_utils::trim(custom->second);
        if (label.empty())
            label = businessPresetDefaultSlotLabel(preset, slot);
        std::string name = sectionNameFromSlotLabel(label, preset);
        // Only neighbours are joined. "Hall1", "Hall2", "Garden1", "Hall3" give Hall 2, Garden 1,
        // Hall 1; gathering all Hall slots into one section would shift Garden to another slot
        // number.
        if (!sections.empty() && sections.back().name == name)
            ++sections.back().count;
        else
            sections.push_back({std::move(name), 1});
    }
    if (sections.empty())
        return {{defaultName, slots}};
    return sections;
}

bool slotSectionsEqual(const SlotSections& a, const SlotSections& b)
{
    // Both ends are passed, so lists of different length are unequal instead of being read past
    // the shorter one. Order and letter case count; outer white space does not.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SlotSectionConfig& x, const SlotSectionConfig& y) {
                          return x.count == y.count && text_utils::trim(x.name) == text_utils::trim(y.name);
                      });
}

std::string slotLabelFor(int slot, const SlotNames& names, std::string_view preset)
{
    // Tested before the label map, so a label stored under the transfer slot's number is never
    // shown.
    if (slot == kTransferSlot)
        return businessPresetTransferLabel(preset);
    if (const auto custom = names.find(slot); custom != names.end()) {
        std::string label = text_utils::trim(custom->second);
        if (!label.empty())
            return label;
    }
    return businessPresetDefaultSlotLabel(preset, slot);
}

SlotLayout slotLayoutFromStored(const std::optional<std::int64_t>& storedCount,
                                const std::optional<std::string>& sectionsText,
                                const std::optional<std::string>& namesText,
                                std::string_view preset)
{
    SlotLayout layout;
    // Decoded before the sections, because these may have to be derived from the labels.
    layout.names = decodeSlotNames(namesText);
    layout.sections = decodeSlotSections(sectionsText);
    // The stored count matters only without usable sections. With a stored count of 24 and one
    // section Hall of 10, the layout has 10 slots.
    if (layout.sections.empty())
        layout.sections = slotSectionsFromNames(preset, storedCount.value_or(kDefaultSlotCount), layout.names);
    // Generated labels stay in memory only; the load writes nothing.
    if (layout.names.empty())
        layout.names = slotNamesFromSections(layout.sections);
    layout.slotCount = slotSectionTotal(layout.sections);
    return layout;
}

StoredSlotLayout encodeSlotLayout(const SlotNames& names, const SlotSections& sections)
{
    // The count is taken from the sections being written, so the stored count cannot disagree with
    // them.
    return {slotSectionTotal(sections), encodeSlotNames(names), encodeSlotSections(sections)};
}

SlotSections expandSlotSectionsToCount(const SlotLayout& layout, std::string_view preset, int target)
{
    // The limit on the target also keeps it at or above the lower bound of the clamp below, which
    // std::clamp requires.
    target = std::clamp(target, kMinSlotCount, kMaxSlotCount);
    SlotSections sections = layout.sections.empty()
                                ? slotSectionsFromNames(preset, std::clamp(layout.slotCount, kMinSlotCount, target),
                                                        layout.names)
                                : layout.sections;
    const std::int64_t total = rawSectionTotal(sections);
    // Sections are only ever widened: a layout that already covers the target comes back as it is.
    if (total >= target)
        return sections;
    const std::string defaultName = businessPresetDefaultSectionName(preset);
    if (sections.empty())
        return {{defaultName, target}};
    SlotSectionConfig& last = sections.back();
    // The last section takes all the missing slots, so no earlier slot changes its section: Hall
    // 10 and Garden 4 with a target of 20 become Hall 10 and Garden 10.
    last = {last.name, static_cast<int>(last.count + (target - total))};
    if (rawSectionTotal(sections) >= target)
        return sections;
    return {{defaultName, target}};
}

std::optional<SlotCoverChange> coverHighestActiveSlot(const SlotLayout& layout, std::string_view preset,
                                                      int selectedSlot, int highestActiveSlot)
{
    if (layout.slotCount >= highestActiveSlot)
        return std::nullopt;

    SlotCoverChange change;
    change.layout.sections = expandSlotSectionsToCount(layout, preset, highestActiveSlot);
    // Labels are generated for the whole new range first and then overwritten by the existing
    // ones. When Hall grows from 10 to 12, only slots 11 and 12 keep the generated "Hall11" and
    // "Hall12".
    change.layout.names = slotNamesFromSections(change.layout.sections);
    // Labels the user gave survive the regrowth.
    for (const auto& [slot, label] : layout.names)
        change.layout.names[slot] = label;
    change.layout.slotCount = slotSectionTotal(change.layout.sections);
    change.selectedSlot = selectedSlot;
    // A draft kept in a slot beyond the largest slot count (only older or
    // damaged data) cannot be shown, so the selection stays on a real slot.
    if (selectedSlot == kTransferSlot || selectedSlot > change.layout.slotCount)
        change.selectedSlot = std::min(highestActiveSlot, change.layout.slotCount);
    return change;
}

int selectedSlotWithinCount(int selectedSlot, int slotCount)
{
    // Only the upper side is limited; a selection at or below the count passes through unchanged.
    return std::min(selectedSlot, slotCount);
}

} // namespace billing_dashboard_screen
