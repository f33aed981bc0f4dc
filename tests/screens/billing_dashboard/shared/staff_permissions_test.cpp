/*
 * Checks the table of staff permissions, the maps built from it and the access object that decides
 * whether an action may go ahead. Stored or partial maps are brought to exactly the table's keys,
 * with the recommended value for any key not given. The access object combines such a map with the
 * admin switch, the stored PIN and the grants remembered for the session, and answers with the
 * next step: granted, ask for access, ask for the PIN or no PIN. The last test covers the log
 * entry written after a PIN reset.
 */
#include "screens/billing_dashboard/shared/logic/staff_permissions.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace staff_permissions_test {

using namespace billing_dashboard_screen;

namespace {

// Lists the allowed keys in table order, not in the map's own order. The map must hold each table
// key, because at() throws on a missing one.
std::vector<std::string> allowedKeys(const StaffPermissionMap& permissions)
{
    std::vector<std::string> keys;
    for (const StaffPermissionGroup& group : staffPermissionGroups())
        for (const StaffPermissionEntry& permission : group.entries)
            if (permissions.at(std::string(permission.key)))
                keys.emplace_back(permission.key);
    return keys;
}

// Kept in table order, since it is compared as a vector with the result of allowedKeys and a
// different order would fail.
const std::vector<std::string> kRecommendedAllowed = {
    "savePaidBills", "collectBorrowers", "swapBills",   "viewProducts", "addEditProducts",
    "viewStock",     "useGtc",           "viewParties", "selectPrinter",
};

} // namespace

TEST(StaffPermissions, TableHasFourGroupsOfThirtyFourKeys)
{
    const std::vector<StaffPermissionGroup>& groups = staffPermissionGroups();
    // Fatal because the loop below indexes the expected array by group number, and a fifth group
    // would read past its end.
    ASSERT_EQ(groups.size(), 4u);
    const std::pair<const char*, std::size_t> expected[] = {
        {"Billing", 7}, {"Products And Stock", 10}, {"Parties", 5}, {"Reports, Logs And Settings", 12}};
    // Collects keys from all groups in one set. The group sizes add up to 7 + 10 + 5 + 12 = 34, so
    // a set of 34 shows that no key appears twice, even in different groups.
    std::set<std::string_view> keys;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].title, expected[i].first);
        EXPECT_EQ(groups[i].entries.size(), expected[i].second) << expected[i].first;
        for (const StaffPermissionEntry& permission : groups[i].entries) {
            EXPECT_FALSE(permission.label.empty()) << permission.key;
            EXPECT_FALSE(permission.description.empty()) << permission.key;
            keys.insert(permission.key);
        }
    }
    EXPECT_EQ(keys.size(), 34u);
    // The first and last keys fix the ends of the table order, which the encoded text follows too.
    EXPECT_EQ(groups.front().entries.front().key, "savePaidBills");
    EXPECT_EQ(groups.back().entries.back().key, "changeBillingDate");

    const StaffPermissionEntry* slotSettings = findStaffPermissionEntry("changeSlotSettings");
    ASSERT_NE(slotSettings, nullptr);
    EXPECT_EQ(slotSettings->label, "Change hold bill settings");
    EXPECT_EQ(slotSettings->description, "Hold bill count and reverse L layout.");
    EXPECT_FALSE(slotSettings->allowedByDefault);
    const StaffPermissionEntry* gtc = findStaffPermissionEntry("useGtc");
    ASSERT_NE(gtc, nullptr);
    EXPECT_EQ(gtc->label, "Use stock transfer");
    EXPECT_TRUE(gtc->allowedByDefault);
    // A key outside the table gives a null pointer, so callers have to check before reading the
    // entry.
    EXPECT_EQ(findStaffPermissionEntry("openSettings"), nullptr);
}

TEST(StaffPermissions, RecommendedMapAllowsExactlyNineKeys)
{
    // The map holds all 34 keys, the denied ones with the value false, so a lookup of a table key
    // finds an entry.
    const StaffPermissionMap recommended = recommendedStaffPermissions();
    EXPECT_EQ(recommended.size(), 34u);
    EXPECT_EQ(allowedKeys(recommended), kRecommendedAllowed);
}

// Each row lists just its differences from the recommended map. An empty list means the text had
// no effect on the result.
TEST(StaffPermissions, DecodeStoredMap)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> text;
        std::map<std::string, bool> changesFromRecommended;
    };
    // A key that is present with anything but a JSON true is denied, even if it is recommended:
    // "yes" turns savePaidBills off and null turns viewStock off. An absent key keeps its
    // recommended value instead. The rows for viewReports and closeDay list no change because both
    // are already denied by default.
    const Case cases[] = {
        {"nothing stored", std::nullopt, {}},
        {"blank", "  ", {}},
        {"a JSON list", R"(["viewLogs"])", {}},
        {"not JSON", "viewLogs=true", {}},
        {"a JSON text", R"("viewLogs")", {}},
        {"unknown keys dropped, only true allows",
         R"({"viewLogs":true,"openEverything":true,"savePaidBills":"yes"})",
         {{"viewLogs", true}, {"savePaidBills", false}}},
        {"text true, numbers and null do not allow",
         R"({"viewReports":"true","closeDay":1,"viewStock":null,"useGtc":false})",
         {{"viewStock", false}, {"useGtc", false}}},
        {"an empty object forbids nothing new", "{}", {}},
    };
    for (const Case& c : cases) {
        StaffPermissionMap expected = recommendedStaffPermissions();
        for (const auto& [key, value] : c.changesFromRecommended)
            expected[key] = value;
        EXPECT_EQ(decodeStaffPermissions(c.text), expected) << c.name;
    }
}

TEST(StaffPermissions, NormalizeKeepsTableKeysOnly)
{
    // Covers the three outcomes: given values win over the defaults, the unknown key disappears,
    // and selectPrinter, which is not given, takes its recommended true.
    const StaffPermissionMap normalized =
        normalizeStaffPermissions({{"viewLogs", true}, {"savePaidBills", false}, {"somethingElse", true}});
    EXPECT_EQ(normalized.size(), 34u);
    EXPECT_FALSE(normalized.contains("somethingElse"));
    EXPECT_TRUE(normalized.at("viewLogs"));
    EXPECT_FALSE(normalized.at("savePaidBills"));
    EXPECT_TRUE(normalized.at("selectPrinter"));
}

TEST(StaffPermissions, EncodeWritesEveryKeyInTableOrder)
{
    // The input names one table key, yet the text contains them all, as the map is completed
    // before writing.
    const std::string text = encodeStaffPermissions({{"changeBillingDate", true}, {"unknown", true}});
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the given keys in this order.
    EXPECT_EQ(text.rfind(R"({"savePaidBills":true,"saveCreditBills":false,"collectBorrowers":true,)", 0), 0u)
        << text;
    EXPECT_NE(text.find(R"("selectPrinter":true,"editPrinterDetails":false,"changeSlotSettings":false,)"
                        R"("changeBillingDate":true})"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("unknown"), std::string::npos);
    // The text is compact JSON. No key contains a space, so a space anywhere would come from
    // formatting.
    EXPECT_EQ(text.find(' '), std::string::npos);

    // Changes one value in each direction from the recommended map, so a decoder that merely
    // returned the defaults would fail the round trip.
    StaffPermissionMap changed = recommendedStaffPermissions();
    changed["viewLogs"] = true;
    changed["useGtc"] = false;
    EXPECT_EQ(decodeStaffPermissions(encodeStaffPermissions(changed)), changed);
}

// With no stored switch, admin control is off and each request is granted, even for a key that is
// not in the table. The permission map is still filled with the recommended values, so it must not
// be read as the answer on its own.
TEST(StaffPermissions, AdminControlOffAllowsEverything)
{
    const StaffAccess access = StaffAccess::fromStored(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(access.adminEnabled());
    EXPECT_EQ(access.adminPin(), "");
    EXPECT_EQ(access.permissions(), recommendedStaffPermissions());
    for (std::string_view key : {"viewReports", "unlockClosedDay", "notATableKey"}) {
        EXPECT_TRUE(access.permissionAllowed(key)) << key;
        EXPECT_EQ(access.permissionStep(key), StaffAccess::PermissionStep::granted) << key;
    }
    EXPECT_EQ(access.adminAccessStep(), StaffAccess::AdminAccessStep::granted);
}

TEST(StaffPermissions, PermissionStepsWithAdminControlOn)
{
    // The map passed in is partial. savePaidBills is granted below because its recommended value
    // fills the gap.
    StaffAccess access(true, "stored-digest", {{"viewReports", false}, {"applyDiscount", false}});
    struct Case
    {
        const char* key;
        bool remember;
        StaffAccess::PermissionStep expected;
    };
    // Asking to remember does not grant anything by itself: applyDiscount still needs access until
    // a grant has been recorded.
    const Case cases[] = {
        {"savePaidBills", false, StaffAccess::PermissionStep::granted},
        {"viewReports", false, StaffAccess::PermissionStep::askAdminAccess},
        {"notATableKey", false, StaffAccess::PermissionStep::askAdminAccess},
        {"applyDiscount", true, StaffAccess::PermissionStep::askAdminAccess},
    };
    for (const Case& c : cases)
        EXPECT_EQ(access.permissionStep(c.key, c.remember), c.expected) << c.key;
    EXPECT_EQ(access.adminAccessStep(), StaffAccess::AdminAccessStep::askPin);

    // A grant that is not remembered is asked for again.
    access.adminAccessGranted("viewReports", false);
    EXPECT_EQ(access.permissionStep("viewReports"), StaffAccess::PermissionStep::askAdminAccess);

    // A remembered discount grant holds for later discounts, not for other keys
    // and not for a caller that does not ask to remember.
    access.adminAccessGranted("applyDiscount", true);
    EXPECT_EQ(access.permissionStep("applyDiscount", true), StaffAccess::PermissionStep::granted);
    EXPECT_EQ(access.permissionStep("applyDiscount", false), StaffAccess::PermissionStep::askAdminAccess);
    EXPECT_EQ(access.permissionStep("saveCreditBills", true), StaffAccess::PermissionStep::askAdminAccess);
    // Remembered grants count in permissionStep but not in permissionAllowed, which goes by the
    // saved permissions. A caller using the latter will still see the discount as denied.
    EXPECT_FALSE(access.permissionAllowed("applyDiscount"));

    // Saving the settings drops every remembered grant.
    access.applySettings(false, access.adminPin(), access.permissions());
    EXPECT_TRUE(access.sessionPermissions().empty());
    EXPECT_EQ(adminSettingsSavedMessage(access.adminEnabled()), "Admin control off.");
    access.applySettings(true, access.adminPin(), access.permissions());
    EXPECT_EQ(access.permissionStep("applyDiscount", true), StaffAccess::PermissionStep::askAdminAccess);
}

TEST(StaffPermissions, AdminAccessNeedsAStoredPin)
{
    struct Case
    {
        const char* name;
        bool enabled;
        const char* pin;
        StaffAccess::AdminAccessStep expected;
    };
    // With control off, the PIN is not looked at. With it on, a PIN made of spaces counts as none,
    // while either stored form leads to the PIN prompt.
    const Case cases[] = {
        {"admin off", false, "", StaffAccess::AdminAccessStep::granted},
        {"no PIN", true, "", StaffAccess::AdminAccessStep::noPin},
        {"blank PIN", true, "   ", StaffAccess::AdminAccessStep::noPin},
        {"plain PIN from older data", true, "1234", StaffAccess::AdminAccessStep::askPin},
        {"salted PIN", true, "salt$digest", StaffAccess::AdminAccessStep::askPin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StaffAccess(c.enabled, c.pin, {}).adminAccessStep(), c.expected) << c.name;

    StaffAccess access(true, "1234", {});
    access.adminAccessGranted("viewLogs", true);
    // Replacing the stored PIN keeps the remembered grants, unlike saving the settings, which
    // clears them.
    access.replaceStoredAdminPin("salt$digest");
    EXPECT_EQ(access.adminPin(), "salt$digest");
    EXPECT_EQ(access.sessionPermissions(), (std::set<std::string, std::less<>>{"viewLogs"}));
}

TEST(StaffPermissions, FromStoredNormalisesThePermissions)
{
    const StaffAccess access =
        StaffAccess::fromStored(true, "salt$digest", R"({"viewLogs":true,"somethingElse":true})");
    EXPECT_TRUE(access.adminEnabled());
    EXPECT_EQ(access.adminPin(), "salt$digest");
    EXPECT_EQ(access.permissions().size(), 34u);
    EXPECT_TRUE(access.permissionAllowed("viewLogs"));
    // With admin control on, a key outside the table is denied, the reverse of what happens with
    // control off.
    EXPECT_FALSE(access.permissionAllowed("somethingElse"));
}

TEST(StaffPermissions, MessagesAndPromptLine)
{
    EXPECT_EQ(adminPinPromptLine("open reports"), "Required to open reports.");
    struct Case
    {
        const char* name;
        bool enabled;
        std::optional<std::string> given;
        std::optional<std::string> expected;
    };
    // No given message selects the default for the switch state, and a given one replaces it. An
    // empty message is a third case: it yields no value, so there is nothing to show.
    const Case cases[] = {
        {"enabled", true, std::nullopt, "Admin control enabled."},
        {"off", false, std::nullopt, "Admin control off."},
        {"given message", true, "Permissions saved.", "Permissions saved."},
        {"empty message shows nothing", true, "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adminSettingsSavedMessage(c.enabled, c.given), c.expected) << c.name;
}

TEST(StaffPermissions, PinResetIsLoggedFirstInTheProductLog)
{
    const BillingDateTime time = BillingDateTime::local(2026, 3, 12, 9, 30, 0, 5);
    BillingProductLog older;
    older.id = "older";
    // Starts with one older entry, so the test can tell whether the new one goes before or after
    // it.
    const BillingStoreSnapshot snapshot = BillingStoreSnapshot::empty().copyWith(
        {.productLogs = makeRecordList<BillingProductLog>({std::make_shared<const BillingProductLog>(older)})});

    const std::string details = adminPinResetLogDetails("owner@example.com");
    EXPECT_EQ(details, "Admin PIN was reset after owner password verification for owner@example.com.");
    const BillingStoreSnapshot changed = snapshotWithSecurityChangeLog(snapshot, details, time);

    // Fatal because the lines below read the first and second entries.
    ASSERT_EQ(changed.productLogs->size(), 2u);
    const BillingProductLog& log = *changed.productLogs->front();
    EXPECT_FALSE(log.id.empty());
    EXPECT_EQ(log.time, time);
    EXPECT_EQ(log.action, "security_changed");
    // The entry belongs to no product, so its product id stays empty and the product name field
    // carries the title of the event.
    EXPECT_EQ(log.productId, "");
    EXPECT_EQ(log.productName, "Admin PIN reset");
    EXPECT_EQ(log.details, details);
    // The old entry follows the new one unchanged, and the bills of the snapshot stay as they
    // were.
    EXPECT_EQ(changed.productLogs->at(1), snapshot.productLogs->front());
    EXPECT_EQ(changed.bills, snapshot.bills);
}

} // namespace staff_permissions_test
