/*
 * Decides whether a staff action may go ahead, must ask for admin access or cannot until a PIN is
 * set, and converts the permission map to and from its stored text. One static table supplies the
 * keys and defaults, and maps pass through normalizeStaffPermissions on their way into StaffAccess
 * or into text, so later lookups can count on the table's exact key set. A caller asks
 * permissionStep first; on askAdminAccess it goes through adminAccessStep and reports success with
 * adminAccessGranted. The remaining functions build the messages and the log entry for a PIN
 * reset.
 */
#include "screens/billing_dashboard/shared/logic/staff_permissions.h"

#include "models/billing_json.h"
#include "services/billing_store/billing_store_service.h"
#include "models/billing_value_readers.h"
#include "models/billing_value_sets.h"
#include "utils/outside_json.h"
#include "utils/text_utils.h"

#include <memory>

namespace billing_dashboard_screen {

namespace {

// These name the last column of the table below, which fills allowedByDefault.
constexpr bool kAllowed = true;
constexpr bool kNotAllowed = false;

} // namespace

// The keys are also the member names of the stored JSON. Renaming one orphans its stored value:
// the old name is dropped on reading and the new one starts from its default. A changed default
// reaches only stored texts that lack the key, because encodeStaffPermissions writes every key
// out.
const std::vector<StaffPermissionGroup>& staffPermissionGroups()
{
    // Built once on the first call and kept until the program ends, so references to it and
    // pointers to its entries stay valid. The string views point at literals, which live as long.
    static const std::vector<StaffPermissionGroup> groups = {
        {"Billing",
         {
             {"savePaidBills", "Save paid bills", "Cash, UPI and split paid bills.", kAllowed},
             {"saveCreditBills", "Save credit bills", "Creates borrower outstanding amounts.", kNotAllowed},
             {"collectBorrowers", "Collect borrower money", "Records collection bills from borrowers.", kAllowed},
             {"swapBills", "Swap bill payment", "Corrects Cash, UPI, split and credit type with logs.", kAllowed},
             {"salesReturns", "Sales returns", "Returns sold items, refunds money and reverses stock.",
              kNotAllowed},
             {"applyDiscount", "Apply discounts", "Allows discount amount or percent on bills.", kNotAllowed},
             {"addManualItems", "Add manual items", "Allows billing items not saved in Products.", kNotAllowed},
         }},
        {"Products And Stock",
         {
             {"viewProducts", "View products", "Opens the product list.", kAllowed},
             {"addEditProducts", "Add/edit products", "Product changes remain logged.", kAllowed},
             {"deleteProducts", "Delete products", "Removes products from the active product list.", kNotAllowed},
             {"importExportProducts", "Import/export products", "Backs up or replaces product master data.",
              kNotAllowed},
             {"viewStock", "View stock", "Opens counter and godown stock reports.", kAllowed},
             {"addPurchase", "Add purchases", "Updates stock and supplier payable accounts.", kNotAllowed},
             {"purchaseReturns", "Purchase returns", "Returns supplier stock and reduces payable balances.",
              kNotAllowed},
             {"printStockReport", "Print stock report", "Prints counter or godown stock reports.", kNotAllowed},
             {"useGtc", "Use stock transfer", "Allows preparing godown-to-counter stock transfer drafts.",
              kAllowed},
             {"saveGtc", "Save stock transfer", "Finalizes stock transfer records.", kNotAllowed},
         }},
        {"Parties",
         {
             {"viewParties", "View borrowers", "Opens borrower list and ledgers.", kAllowed},
             {"viewSuppliers", "View suppliers", "Opens supplier payable ledgers.", kNotAllowed},
             {"manageParties", "Add/edit/delete parties", "Changes borrower and supplier master data.",
              kNotAllowed},
             {"paySuppliers", "Pay suppliers", "Records supplier payment entries.", kNotAllowed},
             {"printParties", "Print party lists", "Prints borrower or supplier lists.", kNotAllowed},
         }},
        {"Reports, Logs And Settings",
         {
             {"viewLogs", "View logs", "Shows audit logs and product change logs.", kNotAllowed},
             {"viewReports", "View reports", "Shows sales, credit, discount and demand reports.", kNotAllowed},
             {"printReports", "Print reports", "Prints sold item reports.", kNotAllowed},
             {"manageExpenses", "Manage expenses", "Adds, edits and deletes rent, salary and utility costs.",
              kNotAllowed},
             {"manageStaffShifts", "Manage staff shifts", "Starts and closes staff cash drawer shifts.",
              kNotAllowed},
             {"closeDay", "Close day", "Saves cash drawer reconciliation records.", kNotAllowed},
             {"unlockClosedDay", "Unlock closed days", "Allows corrections on locked business dates.",
              kNotAllowed},
             {"backupRestore", "Backup and restore", "Exports backups and restores complete billing data.",
              kNotAllowed},
             {"selectPrinter", "Select printer", "Scan/select printer and paper size.", kAllowed},
             {"editPrinterDetails", "Edit printer business details", "UPI QR, shop name, address and mobile.",
              kNotAllowed},
             {"changeSlotSettings", "Change hold bill settings", "Hold bill count and reverse L layout.",
              kNotAllowed},
             {"changeBillingDate", "Change billing date", "Moves the active business date.", kNotAllowed},
         }},
    };
    return groups;
}

// Scans the groups in order and returns a pointer into the static table, which the caller must not
// delete.
const StaffPermissionEntry* findStaffPermissionEntry(std::string_view key)
{
    for (const StaffPermissionGroup& group : staffPermissionGroups())
        for (const StaffPermissionEntry& permission : group.entries)
            if (permission.key == key)
                return &permission;
    return nullptr;
}

StaffPermissionMap recommendedStaffPermissions()
{
    StaffPermissionMap permissions;
    // emplace keeps the first value for a key, so a key listed twice in the table would take the
    // default of its first entry.
    for (const StaffPermissionGroup& group : staffPermissionGroups())
        for (const StaffPermissionEntry& permission : group.entries)
            permissions.emplace(permission.key, permission.allowedByDefault);
    return permissions;
}

StaffPermissionMap normalizeStaffPermissions(const StaffPermissionMap& permissions)
{
    // Starting from the defaults and only overwriting fixes the key set: an unknown key in the
    // input is never looked up, and a key the input lacks keeps its default.
    StaffPermissionMap normalized = recommendedStaffPermissions();
    for (auto& [key, allowed] : normalized)
        if (const auto given = permissions.find(key); given != permissions.end())
            allowed = given->second;
    return normalized;
}

// A missing key and a key with an unusable value end differently. For {"viewStock": "true"},
// viewStock becomes false although its default is allowed, because the value is text;
// savePaidBills is absent and so keeps its default, true.
StaffPermissionMap decodeStaffPermissions(const std::optional<std::string>& text)
{
    if (!text || text_utils::trim(*text).empty())
        return recommendedStaffPermissions();
    const std::optional<BillingJson> parsed = outside_json::tryParse(*text);
    // Valid JSON such as an array or a number has no permission names to read, so it is treated
    // like unreadable text.
    if (!parsed || !parsed->is_object())
        return recommendedStaffPermissions();
    const BillingJson& json = *parsed;
    StaffPermissionMap stored;
    // A text "true", a number or null do not grant anything: only a value
    // written by the settings dialog itself does.
    for (const auto& [key, value] : json.items())
        stored[key] = billing_store_service::readTrueOnly(value);
    return normalizeStaffPermissions(stored);
}

std::string encodeStaffPermissions(const StaffPermissionMap& permissions)
{
    // Normalising first guarantees an entry for every table key, which is why the find below is
    // dereferenced without a check against end().
    const StaffPermissionMap normalized = normalizeStaffPermissions(permissions);
    BillingJson object = BillingJson::object();
    for (const StaffPermissionGroup& group : staffPermissionGroups())
        for (const StaffPermissionEntry& permission : group.entries)
            object[std::string(permission.key)] = normalized.find(permission.key)->second;
    return object.dump();
}

std::string adminPinPromptLine(std::string_view actionText)
{
    return "Required to " + std::string(actionText) + ".";
}

// An absent message and an empty one mean different things: absent selects the standard text for
// the flag, while empty suppresses the message altogether.
std::optional<std::string> adminSettingsSavedMessage(bool enabled, const std::optional<std::string>& successMessage)
{
    std::string message = successMessage
                              ? *successMessage
                              : std::string(enabled ? kAdminControlEnabledMessage : kAdminControlOffMessage);
    if (message.empty())
        return std::nullopt;
    return message;
}

std::string adminPinResetLogDetails(std::string_view email)
{
    return "Admin PIN was reset after owner password verification for " + std::string(email) + ".";
}

// Takes a new id on each call, so build the entry once per event. The product id stays empty
// because no product is concerned; the product name field carries the heading instead.
BillingProductLog securityChangeLog(std::string_view details, const BillingDateTime& time)
{
    BillingProductLog log;
    log.id = BillingStoreService::newId();
    log.time = time;
    log.action = std::string(BillingProductLogAction::securityChanged);
    log.productId.clear();
    log.productName = "Admin PIN reset";
    log.details = std::string(details);
    return log;
}

// The given snapshot is left as it was, so the caller has to carry on with the returned one. Its
// productLogs must not be null, since the list is dereferenced here.
BillingStoreSnapshot snapshotWithSecurityChangeLog(const BillingStoreSnapshot& snapshot, std::string_view details,
                                                   const BillingDateTime& time)
{
    std::vector<BillingRecordPtr<BillingProductLog>> logs;
    logs.reserve(snapshot.productLogs->size() + 1);
    logs.push_back(std::make_shared<const BillingProductLog>(securityChangeLog(details, time)));
    // The new entry is already in place, so the older ones follow in their existing order. Only
    // the record pointers are copied, not the records.
    logs.insert(logs.end(), snapshot.productLogs->begin(), snapshot.productLogs->end());
    return snapshot.copyWith({.productLogs = makeRecordList(std::move(logs))});
}

StaffAccess::StaffAccess() : permissions_(recommendedStaffPermissions()) {}

// Accepts a partial map or one with unknown keys, since normalising fills the gaps and drops the
// rest. No session grants exist at this point.
StaffAccess::StaffAccess(bool adminEnabled, std::string adminPin, const StaffPermissionMap& permissions)
    : adminEnabled_(adminEnabled), adminPin_(std::move(adminPin)),
      permissions_(normalizeStaffPermissions(permissions))
{
}

StaffAccess StaffAccess::fromStored(const std::optional<bool>& adminEnabled, const std::optional<std::string>& adminPin,
                                    const std::optional<std::string>& permissionsText)
{
    return StaffAccess(adminEnabled.value_or(false), adminPin.value_or(std::string()),
                       decodeStaffPermissions(permissionsText));
}

// With admin control off even an unknown key is allowed; with it on, an unknown key is refused, so
// a mistyped key shows up only once the control is enabled.
bool StaffAccess::permissionAllowed(std::string_view key) const
{
    if (!adminEnabled_)
        return true;
    const auto found = permissions_.find(key);
    return found != permissions_.end() && found->second;
}

// Session grants count only when rememberForSession is true, so an action must pass the same flag
// here and to adminAccessGranted. After a remembered grant for viewReports, asking with true gives
// granted, while asking with false still gives askAdminAccess if the map disallows it.
StaffAccess::PermissionStep StaffAccess::permissionStep(std::string_view key, bool rememberForSession) const
{
    if (permissionAllowed(key))
        return PermissionStep::granted;
    if (rememberForSession && sessionPermissions_.contains(key))
        return PermissionStep::granted;
    return PermissionStep::askAdminAccess;
}

// Checks no PIN itself; call it only after admin access has been obtained. Without the flag
// nothing is recorded and the next request asks again. Granting the same key twice changes
// nothing, as the keys form a set.
void StaffAccess::adminAccessGranted(std::string_view key, bool rememberForSession)
{
    if (rememberForSession)
        sessionPermissions_.emplace(key);
}

// The flag is tested before the PIN, so a missing PIN matters only while admin control is on. A
// PIN of spaces alone counts as none.
StaffAccess::AdminAccessStep StaffAccess::adminAccessStep() const
{
    if (!adminEnabled_)
        return AdminAccessStep::granted;
    if (text_utils::trim(adminPin_).empty())
        return AdminAccessStep::noPin;
    return AdminAccessStep::askPin;
}

void StaffAccess::applySettings(bool adminEnabled, std::string adminPin, const StaffPermissionMap& permissions)
{
    adminEnabled_ = adminEnabled;
    adminPin_ = std::move(adminPin);
    // The normalised map is built in full before it is assigned, so passing this object's own
    // permissions() back in works.
    permissions_ = normalizeStaffPermissions(permissions);
    // Without this, a key granted under the previous settings would still pass permissionStep
    // after the owner had disallowed it.
    sessionPermissions_.clear();
}

// Unlike applySettings, this leaves the flag, the permissions and the session grants alone,
// because only the stored form of the PIN changes.
void StaffAccess::replaceStoredAdminPin(std::string adminPin)
{
    adminPin_ = std::move(adminPin);
}

} // namespace billing_dashboard_screen
