#pragma once

#include "models/billing_json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The notice and the update settings the product backend sends to every
// installed PC, and the rules that decide what this PC shows of them.

// A notice for the mode chooser. Read from the answer's "notice" object.
struct RemoteNoticeConfig
{
    bool enabled = false;
    std::string id = "default";
    std::string title;
    std::string message;
    std::string severity = "info";
    std::optional<std::string> actionLabel;
    std::optional<std::string> actionUrl;
    bool dismissible = true;

    // Never fails: a value that is not an object reads as an empty one, and
    // every field has its default.
    static RemoteNoticeConfig fromMap(const BillingJson& map);

    bool canShow() const { return enabled && (!title.empty() || !message.empty()); }
};

// Whether a newer Windows build exists. Read from the answer's "update" object.
struct RemoteUpdateConfig
{
    bool enabled = false;
    // Nothing in this edition acts on it.
    std::string mode = "flexible";
    std::string title = "Update available";
    std::string message = "A newer Pelmar version is available on Google Play.";
    std::int64_t latestWindowsBuild = 0;
    std::int64_t minimumWindowsBuild = 0;
    std::optional<std::string> windowsDownloadUrl;

    static RemoteUpdateConfig fromMap(const BillingJson& map);
};

struct AppRuntimeConfig
{
    RemoteNoticeConfig notice;
    RemoteUpdateConfig update;

    // None when "notice" or "update" holds a value that is not an object;
    // missing or null members read as empty objects.
    static std::optional<AppRuntimeConfig> fromMap(const BillingJson& map);
    // What the PC uses whenever the backend cannot be asked: no notice, and
    // update settings that are enabled but name no build.
    static AppRuntimeConfig builtIn();
};

namespace remote_config {

// This edition: version "2.1.10+84".
constexpr std::int64_t kCurrentBuildNumber = 84;
constexpr std::string_view kVersionName = "2.1.10";

// Preference key (text): the id of the notice the user dismissed last.
constexpr std::string_view kDismissedRemoteNoticeIdKey = "dismissedRemoteNoticeId";

// Outside addresses are opened in the user's browser, so only an absolute
// http or https address with a host is taken; anything else (another scheme,
// a relative path, blanks or control characters) is ignored.
bool isSafeOutsideUrl(std::string_view url);

// Whether the banner shows `notice` when `dismissedId` is the stored
// dismissed id. A notice that is not dismissible ignores the stored id.
bool isNoticeVisible(const RemoteNoticeConfig& notice, const std::optional<std::string>& dismissedId);
// isNoticeVisible with the stored id; a notice that is not dismissible never
// reads the key.
bool isNoticeVisible(const RemoteNoticeConfig& notice);
// Stores the notice's id as the dismissed one. False when it could not be
// written.
[[nodiscard]] bool dismissNotice(const RemoteNoticeConfig& notice);
// The address the notice's action button opens; none (no button) unless the
// notice has both a label and a safe address.
std::optional<std::string> noticeActionUrl(const RemoteNoticeConfig& notice);

// The update dialog to show.
struct UpdatePrompt
{
    // A required update offers no "Later" and a tap outside does not close it.
    bool required = false;
    std::string title;
    std::string message;
    std::string downloadUrl;
};

// The prompt the update settings call for at `currentBuild`, ignoring the
// once-per-run rule and `enabled`: none unless a newer build exists (or is
// required) and a safe download address is given.
std::optional<UpdatePrompt> decideUpdatePrompt(const RemoteUpdateConfig& update,
                                               std::int64_t currentBuild = kCurrentBuildNumber);

// The once-per-run rule: the first call in a process with `enabled` settings
// uses up the check, whether or not a prompt follows, and gives
// decideUpdatePrompt; every other call gives none.
std::optional<UpdatePrompt> claimUpdatePrompt(const RemoteUpdateConfig& update);

} // namespace remote_config

// Internal to the remote configuration; tests include it.
namespace remote_config_detail {

// None for a missing or null value; otherwise its text form trimmed, none
// when that is empty.
std::optional<std::string> optionalString(const BillingJson& value);
// An integer as it is, another number truncated toward zero, anything else
// read from its text form as a decimal integer; 0 when that fails.
std::int64_t intValue(const BillingJson& value);

// Makes the next claimUpdatePrompt the first of the run again.
void resetUpdateCheckForTesting();

} // namespace remote_config_detail
