/*
 * Checks how slot settings travel between stored text and a slot layout, which holds a slot count,
 * a list of named sections and a map of slot numbers to labels. Decoding drops unusable entries,
 * the layout is then completed with preset defaults, and encoding turns sections and labels back
 * into text plus a count taken from the sections. On top of that sits the cover rule: the highest
 * draft slot with lines is found first and then handed to the function that grows the layout and
 * corrects the selection. Slot 0 is the transfer slot, which takes no part in sections, stored
 * labels or growth.
 */
#include "screens/billing_dashboard/shared/logic/slot_sections.h"

#include "screens/billing_dashboard/shared/logic/bill_draft.h"

#include <gtest/gtest.h>

#include <map>

namespace slot_sections_test {

using namespace billing_dashboard_screen;

namespace {

// Both ends are included, and the number in the label counts from startNumber whatever the first
// slot is. So "Parcel" over slots 21 to 35 gives slot 21 "Parcel1" and slot 35 "Parcel15". A last
// slot below the first gives an empty map.
SlotNames numberedNames(const std::string& prefix, int first, int last, int startNumber = 1)
{
    SlotNames names;
    for (int slot = first; slot <= last; ++slot)
        names[slot] = prefix + std::to_string(startNumber + slot - first);
    return names;
}

// The dashboard's drafts: slot number to how many lines its draft holds.
billing_home::BillDraftMap draftsWithLines(std::initializer_list<std::pair<int, int>> slotLines)
{
    billing_home::BillDraftMap drafts;
    for (const auto& [slot, lines] : slotLines) {
        // A slot with 0 lines still gets a draft, so tests can tell a draft that exists but is
        // empty from a slot without a draft.
        billing_home::BillDraft draft(slot);
        for (int line = 0; line < lines; ++line)
            draft.items.emplace_back(billing_home::BillItemFields{
                .productId = "p" + std::to_string(line), .productName = "Tea", .rate = 15});
        drafts.emplace(slot, std::move(draft));
    }
    return drafts;
}

} // namespace

// The total stays between 1 and 100: an empty list still counts as one slot, and 80 + 40 = 120 is
// cut to 100.
TEST(SlotSections, SectionTotalIsClampedToTheSlotRange)
{
    struct Case
    {
        const char* name;
        SlotSections sections;
        int expected;
    };
    const Case cases[] = {
        {"no sections count as one slot", {}, 1},
        {"counts add up", {{"Table", 12}, {"Parcel", 5}}, 17},
        {"more than a hundred is a hundred", {{"Table", 80}, {"Parcel", 40}}, 100},
    };
    // The expectations in these loops are not fatal, so the remaining cases still run after a
    // mismatch, and the streamed name tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(slotSectionTotal(c.sections), c.expected) << c.name;
}

TEST(SlotSections, EncodeSectionsKeepsEverySectionWithTrimmedNames)
{
    EXPECT_EQ(encodeSlotSections({{"Table", 12}, {"Parcel", 5}}),
              R"([{"name":"Table","count":12},{"name":"Parcel","count":5}])");
    // Encoding only trims names. It neither drops the unnamed section with count 0 nor merges the
    // two "Garden" entries, although decoding the same text would leave out the unnamed one.
    EXPECT_EQ(encodeSlotSections({{"  Garden ", 3}, {"", 0}, {"Garden", 2}}),
              R"([{"name":"Garden","count":3},{"name":"","count":0},{"name":"Garden","count":2}])");
    EXPECT_EQ(encodeSlotSections({}), "[]");
}

// Decoding never reports an error: text that is absent, blank, malformed or not a list gives an
// empty list, and one bad element is left out without losing its neighbours.
TEST(SlotSections, DecodeSectionsDropsUnusableEntries)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> text;
        SlotSections expected;
    };
    // The count rules are uneven on purpose of these rows: whole numbers and digits in quotes are
    // read, so "7" gives 7, while 5.0 is dropped even though its value is whole. Counts below 1
    // drop the section, but 250 is kept and lowered to 100.
    const Case cases[] = {
        {"nothing stored", std::nullopt, {}},
        {"blank text", "  \n ", {}},
        {"not JSON", "Table x 12", {}},
        {"an object instead of a list", R"({"name":"Table","count":3})", {}},
        {"stored form reads back", R"([{"name":"Table","count":12},{"name":"Parcel","count":5}])",
         {{"Table", 12}, {"Parcel", 5}}},
        {"count as text", R"([{"name":"Bar","count":"7"}])", {{"Bar", 7}}},
        {"name is trimmed", R"([{"name":"  Garden  ","count":2}])", {{"Garden", 2}}},
        {"blank name dropped", R"([{"name":"  ","count":4},{"name":"Bill","count":1}])", {{"Bill", 1}}},
        {"missing or null name dropped", R"([{"count":4},{"name":null,"count":4}])", {}},
        {"real count dropped", R"([{"name":"Bill","count":5.0}])", {}},
        {"wordy count dropped", R"([{"name":"Bill","count":"five"}])", {}},
        {"missing or null count dropped", R"([{"name":"Bill"},{"name":"Bill","count":null}])", {}},
        {"zero and negative counts dropped", R"([{"name":"A","count":0},{"name":"B","count":-3}])", {}},
        {"count above a hundred reads as a hundred", R"([{"name":"Hall","count":250}])", {{"Hall", 100}}},
        {"elements that are not objects skipped", R"([3,"Table",null,{"name":"Bill","count":2}])", {{"Bill", 2}}},
        {"numeric name read as text", R"([{"name":12,"count":1}])", {{"12", 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeSlotSections(c.text), c.expected) << c.name;
}

// Labels are written as a JSON object whose keys are slot numbers as text.
TEST(SlotSections, EncodeNamesLeavesOutTransferSlotAndBlankLabels)
{
    EXPECT_EQ(encodeSlotNames({{1, "T1"}, {14, "Garden 1"}}), R"({"1":"T1","14":"Garden 1"})");
    // Slots below 1 are left out whatever their label says, and a label of spaces counts as no
    // label. Only slot 4 remains, with its spaces trimmed.
    EXPECT_EQ(encodeSlotNames({{-2, "Minus"}, {0, "Transfer"}, {3, "  "}, {4, " Roof 4 "}}), R"({"4":"Roof 4"})");
    EXPECT_EQ(encodeSlotNames({}), "{}");
}

// As with sections, a bad member costs only itself, while text that is not a JSON object costs the
// whole map.
TEST(SlotSections, DecodeNamesDropsUnusableMembers)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> text;
        SlotNames expected;
    };
    // A member needs a key that reads as a slot number of 1 or more and a label that is not blank.
    // A number as label is taken as its text, so 12 becomes "12".
    const Case cases[] = {
        {"nothing stored", std::nullopt, {}},
        {"blank text", " ", {}},
        {"not JSON", "{1: T1", {}},
        {"a list instead of an object", R"(["T1","T2"])", {}},
        {"stored form reads back", R"({"1":"T1","14":"Garden 1"})", {{1, "T1"}, {14, "Garden 1"}}},
        {"slot numbers 0, -2 and x dropped", R"({"0":"A","-2":"B","x":"C","5":"E"})", {{5, "E"}}},
        {"blank and null labels dropped", R"({"1":"  ","2":null,"3":" Garden 3 "})", {{3, "Garden 3"}}},
        {"numeric label read as text", R"({"7":12})", {{7, "12"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeSlotNames(c.text), c.expected) << c.name;
}

// Slot numbers run on across sections while the number in the label starts again at 1. With 3
// tables, slot 4 is therefore "Parcel1" and not "Parcel4". Name and number are joined without a
// space.
TEST(SlotSections, NamesFromSectionsNumberEachSectionFromOne)
{
    EXPECT_EQ(slotNamesFromSections({{"Table", 3}, {"Parcel", 2}}),
              (SlotNames{{1, "Table1"}, {2, "Table2"}, {3, "Table3"}, {4, "Parcel1"}, {5, "Parcel2"}}));
    // Unusable sections take no slot numbers.
    EXPECT_EQ(slotNamesFromSections({{" ", 4}, {"Bar", 0}, {" Roof ", 2}}), (SlotNames{{1, "Roof1"}, {2, "Roof2"}}));
    EXPECT_TRUE(slotNamesFromSections({}).empty());
}

// The section name is what remains of a label once a number at its end and the spaces or dash
// before it are taken off. When nothing remains, the preset's default name stands in: "Table" for
// restaurant, "Bill" for general.
TEST(SlotSections, SectionNameOfALabel)
{
    struct Case
    {
        const char* label;
        const char* preset;
        const char* expected;
    };
    // Just the last number goes, so "T-1-2" becomes "T-1", and "Room 1A" stays whole because it
    // does not end in a digit. The literals with hex escapes are split in two because an escape
    // takes in every hex digit after it, and the 3 or 4 would otherwise become part of it.
    const Case cases[] = {
        {"Table 12", "general", "Table"},
        {"T1", "general", "T"},
        {"Garden-2", "general", "Garden"},
        {"Parcel", "general", "Parcel"},
        {"Room 1A", "general", "Room 1A"},
        {"12", "general", "Bill"},
        {"12", "restaurant", "Table"},
        {"", "general", "Bill"},
        {"   ", "restaurant", "Table"},
        {"  Table - 12  ", "general", "Table"},
        {"T-1-2", "general", "T-1"},
        {"Hall\xC2\xA0" "3", "general", "Hall"},
        {"Deck\xE2\x80\x83" "4", "general", "Deck"},
        {"- 7", "general", "Bill"},
        {"table 1", "general", "table"},
        // The leading part may not run over a line break.
        {"Up\nStairs 2", "general", "Up\nStairs 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sectionNameFromSlotLabel(c.label, c.preset), c.expected) << c.label;
}

// Each slot from 1 to the count gets its label or the preset default, the label is reduced to a
// section name, and neighbouring slots with equal names form one section. Equal names that are not
// adjacent stay separate.
TEST(SlotSections, SectionsFromNamesGroupRunsOfEqualNames)
{
    struct Case
    {
        const char* name;
        const char* preset;
        std::int64_t count;
        SlotNames names;
        SlotSections expected;
    };
    // With 20 slots and a label on slot 3 alone, slots 1 and 2 give Bill 2, slot 3 gives Garden 1
    // and slots 4 to 20 give Bill 17. A count of 0 or less gives one default section and ignores
    // even a label on slot 1. A count of 250 is lowered to 100 before grouping, which leaves 99
    // for Bill after one Bar.
    const Case cases[] = {
        {"custom and default labels", "general", 6, {{1, "T1"}, {2, "T2"}, {3, "Garden 1"}},
         {{"T", 2}, {"Garden", 1}, {"Bill", 3}}},
        {"one label in the middle", "general", 20, {{3, "Garden 1"}}, {{"Bill", 2}, {"Garden", 1}, {"Bill", 17}}},
        {"no count", "general", 0, {{1, "T1"}}, {{"Bill", 1}}},
        {"negative count", "restaurant", -5, {}, {{"Table", 1}}},
        {"no labels", "restaurant", 20, {}, {{"Table", 20}}},
        {"no labels, count clamped", "general", 250, {}, {{"Bill", 100}}},
        {"labels, count clamped", "general", 250, {{1, "Bar 1"}}, {{"Bar", 1}, {"Bill", 99}}},
        {"blank custom label takes the default", "restaurant", 3, {{2, "  "}}, {{"Table", 3}}},
        {"names compared case-sensitively", "general", 3, {{1, "bill 1"}}, {{"bill", 1}, {"Bill", 2}}},
        {"labels beyond the count ignored", "general", 2, {{5, "Roof 5"}}, {{"Bill", 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slotSectionsFromNames(c.preset, c.count, c.names), c.expected) << c.name;
}

// Lists are compared position by position, so order matters. Spaces around a name do not matter,
// but upper and lower case do.
TEST(SlotSections, SectionListsCompareByTrimmedNameAndCount)
{
    struct Case
    {
        const char* name;
        SlotSections a;
        SlotSections b;
        bool expected;
    };
    const Case cases[] = {
        {"both empty", {}, {}, true},
        {"names trimmed", {{" Table ", 12}}, {{"Table", 12}}, true},
        {"counts differ", {{"Table", 12}}, {{"Table", 11}}, false},
        {"case differs", {{"table", 12}}, {{"Table", 12}}, false},
        {"lengths differ", {{"Table", 12}}, {{"Table", 12}, {"Parcel", 1}}, false},
        {"order differs", {{"A", 1}, {"B", 1}}, {{"B", 1}, {"A", 1}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slotSectionsEqual(c.a, c.b), c.expected) << c.name;
}

TEST(SlotSections, SlotLabels)
{
    // Covers the three states of a stored label: one that needs trimming, a blank one that must
    // fall back to the default, and a plain one. Slot 4 has no entry at all and falls back in the
    // same way.
    const SlotNames names = {{1, " T1 "}, {2, "   "}, {3, "Garden 1"}};
    struct Case
    {
        int slot;
        const char* preset;
        const char* expected;
    };
    // The default label has a space before the number, as in "Bill 2", unlike the "Bill2" form
    // produced from sections. A preset that is not recognised behaves like general.
    const Case cases[] = {
        {0, "general", "Stock Transfer"},
        {0, "restaurant", "GTC"},
        {0, "liquor", "GTC"},
        {0, "clothing", "Stock Transfer"},
        {1, "general", "T1"},
        {2, "general", "Bill 2"},
        {2, "restaurant", "Table 2"},
        {3, "restaurant", "Garden 1"},
        {4, "general", "Bill 4"},
        {4, "unknown", "Bill 4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slotLabelFor(c.slot, names, c.preset), c.expected) << c.slot << ' ' << c.preset;
    // A caller without a preset gets the general defaults.
    EXPECT_EQ(slotLabelFor(5, {}), "Bill 5");
    // The label of slot 0 comes from the preset alone, so an entry for it in the map has no
    // effect.
    EXPECT_EQ(slotLabelFor(0, {{0, "Front"}}), "Stock Transfer");
}

// Stored sections decide the layout when there are usable ones. Otherwise the sections are derived
// from the count, 20 if none is stored, together with the stored labels.
TEST(SlotSections, LayoutFromStoredSettings)
{
    struct Case
    {
        const char* name;
        std::optional<std::int64_t> count;
        std::optional<std::string> sections;
        std::optional<std::string> names;
        const char* preset;
        SlotLayout expected;
    };
    // Generated labels are filled in just when no usable label is stored: a single label for slot
    // 3 leaves the map with that one entry. The stored count of 50 loses to sections that add up
    // to 3 + 2 = 5. Sections of 80 and 40 cap the slot count at 100, yet the sections themselves
    // keep their counts, so their sum can exceed the slot count.
    const Case cases[] = {
        {"nothing stored, general", std::nullopt, std::nullopt, std::nullopt, "general",
         {20, {{"Bill", 20}}, numberedNames("Bill", 1, 20)}},
        {"nothing stored, restaurant", std::nullopt, std::nullopt, std::nullopt, "restaurant",
         {20, {{"Table", 20}}, numberedNames("Table", 1, 20)}},
        {"only a label of slot 3", std::nullopt, std::nullopt, R"({"3":"Garden 1"})", "general",
         {20, {{"Bill", 2}, {"Garden", 1}, {"Bill", 17}}, {{3, "Garden 1"}}}},
        {"stored count without sections", 8, std::nullopt, std::nullopt, "general",
         {8, {{"Bill", 8}}, numberedNames("Bill", 1, 8)}},
        {"sections win over the stored count", 50, R"([{"name":"Table","count":3},{"name":"Parcel","count":2}])",
         std::nullopt, "general",
         {5, {{"Table", 3}, {"Parcel", 2}}, {{1, "Table1"}, {2, "Table2"}, {3, "Table3"}, {4, "Parcel1"}, {5, "Parcel2"}}}},
        {"sections above a hundred", std::nullopt, R"([{"name":"Hall","count":80},{"name":"Roof","count":40}])",
         R"({"1":"H1"})", "general", {100, {{"Hall", 80}, {"Roof", 40}}, {{1, "H1"}}}},
        {"unreadable settings read as nothing stored", std::nullopt, "[oops", "{oops", "general",
         {20, {{"Bill", 20}}, numberedNames("Bill", 1, 20)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slotLayoutFromStored(c.count, c.sections, c.names, c.preset), c.expected) << c.name;

    // A layout with gaps in its names still gives each slot a label, because the lookup supplies
    // the default for slot 4. Code that shows labels has to go through that lookup and not read
    // the map directly.
    const SlotLayout garden = slotLayoutFromStored(std::nullopt, std::nullopt, R"({"3":"Garden 1"})", "general");
    EXPECT_EQ(slotLabelFor(3, garden.names), "Garden 1");
    EXPECT_EQ(slotLabelFor(4, garden.names), "Bill 4");
}

TEST(SlotSections, StoredLayoutReadsBackAsItWasWritten)
{
    const SlotSections sections = {{"Table", 12}, {"Parcel", 5}};
    const SlotNames names = {{1, "T1"}, {14, "Garden 1"}};
    // The slot count is not passed in; it is worked out from the sections, 12 + 5 = 17, so the
    // stored count and the stored sections agree.
    const StoredSlotLayout stored = encodeSlotLayout(names, sections);
    EXPECT_EQ(stored.slotCount, 17);
    EXPECT_EQ(stored.namesText, R"({"1":"T1","14":"Garden 1"})");
    EXPECT_EQ(stored.sectionsText, R"([{"name":"Table","count":12},{"name":"Parcel","count":5}])");
    // Both labels lie within the 17 slots and come back as the only ones. The gaps are not filled,
    // as some labels are stored.
    EXPECT_EQ(slotLayoutFromStored(stored.slotCount, stored.sectionsText, stored.namesText, "general"),
              (SlotLayout{17, sections, names}));
}

// Expanding adds the missing slots to the last section and never shrinks: a target of 22 leaves 25
// slots as they are.
TEST(SlotSections, ExpandSectionsToCount)
{
    struct Case
    {
        const char* name;
        SlotLayout layout;
        const char* preset;
        int target;
        SlotSections expected;
    };
    // Target 35 against 25 slots adds 10, so Parcel goes from 5 to 15. Target 140 is first lowered
    // to 100, which adds 75 and gives 80. Without sections, the 4 slots first become Roof 1 and
    // Bill 3, then the 2 extra slots make it Bill 5.
    const Case cases[] = {
        {"already large enough", {25, {{"Table", 20}, {"Parcel", 5}}, {}}, "general", 22,
         {{"Table", 20}, {"Parcel", 5}}},
        {"last section grows", {25, {{"Table", 20}, {"Parcel", 5}}, {}}, "general", 35,
         {{"Table", 20}, {"Parcel", 15}}},
        {"target clamped to a hundred", {25, {{"Table", 20}, {"Parcel", 5}}, {}}, "general", 140,
         {{"Table", 20}, {"Parcel", 80}}},
        {"no sections: derived from labels first", {4, {}, {{1, "Roof 1"}}}, "general", 6,
         {{"Roof", 1}, {"Bill", 5}}},
        {"no sections and no labels", {20, {}, {}}, "restaurant", 30, {{"Table", 30}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandSlotSectionsToCount(c.layout, c.preset, c.target), c.expected) << c.name;
}

TEST(SlotSections, HighestActiveDraftSlotIgnoresDraftsWithoutLines)
{
    // The result 0 means no open bill in a numbered slot. It covers both an empty map and a draft
    // with lines in the transfer slot.
    EXPECT_EQ(highestActiveDraftSlot(draftsWithLines({})), 0);
    EXPECT_EQ(highestActiveDraftSlot(draftsWithLines({{0, 2}})), 0);
    // Slot 40 has the highest number but no lines, so slot 35 is the answer.
    EXPECT_EQ(highestActiveDraftSlot(draftsWithLines({{3, 1}, {35, 2}, {40, 0}})), 35);
}

TEST(SlotSections, CoverRuleGrowsSlotsToTheHighestOpenBill)
{
    // Slot 3 has a custom label inside the 25 slots, and slot 27 has one beyond them. Both must
    // survive growth, the second becoming visible once the count reaches 27.
    const SlotLayout restaurant{25, {{"Table", 20}, {"Parcel", 5}}, [] {
                                    SlotNames names = slotNamesFromSections({{"Table", 20}, {"Parcel", 5}});
                                    names[3] = "Window";
                                    names[27] = "VIP";
                                    return names;
                                }()};

    struct Case
    {
        const char* name;
        int selectedSlot;
        int highestActiveSlot;
        bool grows;
        int expectedSelected;
    };
    // An open bill in slot 25 equals the count and changes nothing; growth starts above it. When
    // the slots do grow, a selected transfer slot moves to the highest open bill, while slot 4
    // stays selected.
    const Case cases[] = {
        {"no open bill", 1, 0, false, 1},
        {"open bill within the slots", 4, 25, false, 4},
        {"open bill in slot 35", 4, 35, true, 4},
        {"transfer slot selected", 0, 35, true, 35},
    };
    for (const Case& c : cases) {
        const std::optional<SlotCoverChange> change =
            coverHighestActiveSlot(restaurant, "restaurant", c.selectedSlot, c.highestActiveSlot);
        // This check has to be fatal, since a missing change would otherwise be dereferenced
        // below.
        ASSERT_EQ(change.has_value(), c.grows) << c.name;
        // No value means the caller has nothing to update, neither layout nor selection.
        if (!change)
            continue;
        EXPECT_EQ(change->selectedSlot, c.expectedSelected) << c.name;
        EXPECT_EQ(change->layout.slotCount, 35) << c.name;
        EXPECT_EQ(change->layout.sections, (SlotSections{{"Table", 20}, {"Parcel", 15}})) << c.name;
        // Tables fill slots 1 to 20 and parcels 21 to 35, so slot 26 is the sixth parcel. The
        // custom labels are assigned after the insert because they replace generated ones.
        SlotNames expectedNames = numberedNames("Table", 1, 20);
        const SlotNames parcels = numberedNames("Parcel", 21, 35);
        expectedNames.insert(parcels.begin(), parcels.end());
        expectedNames[3] = "Window";
        expectedNames[27] = "VIP";
        EXPECT_EQ(change->layout.names, expectedNames) << c.name;
        EXPECT_EQ(change->layout.names.at(26), "Parcel6") << c.name;
        EXPECT_EQ(change->layout.names.at(35), "Parcel15") << c.name;

        // The grown layout must also store consistently: 20 + 15 gives the same 35 as the layout's
        // own count.
        const StoredSlotLayout stored = encodeSlotLayout(change->layout.names, change->layout.sections);
        EXPECT_EQ(stored.slotCount, 35) << c.name;
        EXPECT_EQ(stored.sectionsText, R"([{"name":"Table","count":20},{"name":"Parcel","count":15}])") << c.name;
    }
}

TEST(SlotSections, CoverRuleMovesSelectionBeyondTheNewCount)
{
    const SlotLayout layout{10, {{"Bill", 10}}, numberedNames("Bill", 1, 10)};
    // Selected slot 60 lies outside both the old 10 and the new 12 slots, so it is lowered to the
    // new count.
    const std::optional<SlotCoverChange> change = coverHighestActiveSlot(layout, "general", 60, 12);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->layout.slotCount, 12);
    EXPECT_EQ(change->selectedSlot, 12);
}

TEST(SlotSections, SelectedSlotStaysWithinTheCount)
{
    EXPECT_EQ(selectedSlotWithinCount(1, 20), 1);
    // Slot 0 is kept and not raised to 1, because the transfer slot is a valid selection. Only
    // numbers above the count are lowered.
    EXPECT_EQ(selectedSlotWithinCount(0, 20), 0);
    EXPECT_EQ(selectedSlotWithinCount(30, 20), 20);
}

TEST(SlotSections, OnlyDraftsWithLinesGrowTheSlots)
{
    const SlotLayout layout = slotLayoutFromStored(std::nullopt, std::nullopt, std::nullopt, "general");
    // The highest slot with lines is 2, well within the default 20, so the empty draft in slot 40
    // must not add slots.
    const billing_home::BillDraftMap emptyBeyond = draftsWithLines({{2, 1}, {40, 0}});
    EXPECT_FALSE(coverHighestActiveSlot(layout, "general", 1, highestActiveDraftSlot(emptyBeyond)));

    // Slot 24 lies four past the default 20. The last section grows to 24 and labels for the new
    // slots carry on the numbering, Bill21 to Bill24.
    const billing_home::BillDraftMap openBeyond = draftsWithLines({{2, 1}, {24, 3}});
    const std::optional<SlotCoverChange> change =
        coverHighestActiveSlot(layout, "general", 1, highestActiveDraftSlot(openBeyond));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->layout.sections, (SlotSections{{"Bill", 24}}));
    EXPECT_EQ(change->layout.names, numberedNames("Bill", 1, 24));
    EXPECT_EQ(change->selectedSlot, 1);
}

} // namespace slot_sections_test
