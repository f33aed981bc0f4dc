/*
 * Reads the runtime configuration from JSON and decides which notice or update prompt to offer.
 * AppRuntimeConfig::fromMap hands the notice and update parts to their own fromMap, which fill in
 * defaults; the remote_config functions then judge the results without changing them. Links pass
 * isSafeOutsideUrl before noticeActionUrl or decideUpdatePrompt returns them. Two things outlive a
 * call: the dismissed notice id in PreferenceStore, and a process-wide flag that lets one
 * claimUpdatePrompt call through until it is reset.
 */
#include "services/remote_config.h"

#include "models/billing_value_readers.h"
#include "services/preferences/preference_store.h"
#include "utils/text_utils.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using billing_store_service::readTrueOnly;
using billing_store_service::readFalseOnly;
using billing_store_service::textForm;
using billing_store_service::valueAt;
using remote_config_detail::intValue;
using remote_config_detail::optionalString;

constexpr std::string_view kRequiredUpdateTitle = "Update required";
constexpr std::string_view kDefaultUpdateTitle = "Update available";
constexpr std::string_view kDefaultUpdateMessage = "A newer Pelmar PC version is available.";

// The value's text form, `missing` for an absent or null value.
std::string textOr(const BillingJson& value, std::string_view missing)
{
    const std::optional<std::string> text = textForm(value);
    return text ? *text : std::string(missing);
}

// The fallback covers a missing value only: a text of nothing but blanks comes back empty, not as
// `missing`.
std::string trimmedTextOr(const BillingJson& value, std::string_view missing)
{
    const std::optional<std::string> text = textForm(value);
    return text ? text_utils::trim(*text) : std::string(missing);
}

// A member that must be an object when present: null and missing read as an
// empty object, anything else is refused.
std::optional<BillingJson> objectMember(const BillingJson& map, std::string_view key)
{
    const BillingJson& value = valueAt(map, key);
    // The empty object lets the part's fromMap run as usual and fill in its defaults.
    if (value.is_null())
        return BillingJson::object();
    if (!value.is_object())
        return std::nullopt;
    return value;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    // Only the text is lowered, so `prefix` must be given in lower case.
    return text.size() >= prefix.size() && text_utils::toLowerAscii(text.substr(0, prefix.size())) == prefix;
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::int64_t truncateToInt64(double value)
{
    // Beyond the range of int64 a cast is undefined; such a build number
    // means nothing anyway, so it is held at the nearest end.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    // The bound is 2 to the power 63, which a double holds exactly. The negative one is itself a
    // valid int64, so the minimum is the exact result there.
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

std::atomic<bool>& updateCheckClaimed()
{
    // A function-local static gives the process one flag, set up on first use, even when several
    // threads arrive together.
    static std::atomic<bool> claimed{false};
    return claimed;
}

} // namespace

RemoteNoticeConfig RemoteNoticeConfig::fromMap(const BillingJson& map)
{
    RemoteNoticeConfig notice;
    notice.enabled = readTrueOnly(valueAt(map, "enabled"));
    // The id is not trimmed, as it is compared exactly with the stored dismissed id. Notices
    // without an id all become "default", so dismissing one hides later ones without an id too, if
    // they are dismissible.
    notice.id = textOr(valueAt(map, "id"), "default");
    notice.title = trimmedTextOr(valueAt(map, "title"), "");
    notice.message = trimmedTextOr(valueAt(map, "message"), "");
    notice.severity = trimmedTextOr(valueAt(map, "severity"), "info");
    notice.actionLabel = optionalString(valueAt(map, "actionLabel"));
    notice.actionUrl = optionalString(valueAt(map, "actionUrl"));
    notice.dismissible = readFalseOnly(valueAt(map, "dismissible"));
    return notice;
}

RemoteUpdateConfig RemoteUpdateConfig::fromMap(const BillingJson& map)
{
    RemoteUpdateConfig update;
    update.enabled = readTrueOnly(valueAt(map, "enabled"));
    update.mode = text_utils::toLowerAscii(trimmedTextOr(valueAt(map, "mode"), "flexible"));
    // The fallback is the struct's own default, viewed in place. The helper returns a new string,
    // so the assignment does not overwrite text still being read.
    update.title = trimmedTextOr(valueAt(map, "title"), update.title);
    update.message = trimmedTextOr(valueAt(map, "message"), update.message);
    // A missing or unreadable build number reads as 0, which asks for no update when the running
    // build is 0 or higher.
    update.latestWindowsBuild = intValue(valueAt(map, "latestWindowsBuild"));
    update.minimumWindowsBuild = intValue(valueAt(map, "minimumWindowsBuild"));
    update.windowsDownloadUrl = optionalString(valueAt(map, "windowsDownloadUrl"));
    return update;
}

std::optional<AppRuntimeConfig> AppRuntimeConfig::fromMap(const BillingJson& map)
{
    const std::optional<BillingJson> notice = objectMember(map, "notice");
    const std::optional<BillingJson> update = objectMember(map, "update");
    // One part of the wrong type refuses the whole configuration, even if the other part is
    // usable.
    if (!notice || !update)
        return std::nullopt;
    return AppRuntimeConfig{RemoteNoticeConfig::fromMap(*notice), RemoteUpdateConfig::fromMap(*update)};
}

AppRuntimeConfig AppRuntimeConfig::builtIn()
{
    AppRuntimeConfig config;
    // claimUpdatePrompt stops at once when updates are disabled, so this switch is what lets the
    // built-in configuration reach the build comparison.
    config.update.enabled = true;
    return config;
}

namespace remote_config {

bool isSafeOutsideUrl(std::string_view url)
{
    for (const char c : url) {
        // Where char is signed, bytes above 0x7f are negative and would pass for control
        // characters; the unsigned form lets UTF-8 bytes through this test.
        const auto byte = static_cast<unsigned char>(c);
        // Blanks, control characters and backslashes are read differently by
        // different URL parsers, so an address holding one is not trusted.
        if (byte <= 0x20 || byte == 0x7f || c == '\\')
            return false;
    }
    std::string_view rest;
    if (startsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (startsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;

    // The authority ends at the first slash, question mark or hash. With none of them,
    // find_first_of gives npos and substr takes all the rest.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // User information in front of the host is a classic way to make an
    // address look like another site's.
    if (authority.find('@') != std::string_view::npos)
        return false;

    std::string_view host;
    std::string_view port;
    // A bracketed IPv6 address holds colons of its own, so its host is ended by the bracket and
    // only what follows can be a port.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return false;
            port = after.substr(1);
        }
    } else {
        // The split is at the first colon. A second one ends up in the port, where the digit test
        // refuses it: "a:1:2" has the port "1:2".
        const std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos)
            port = authority.substr(colon + 1);
    }
    if (host.empty())
        return false;
    // An empty port passes, as URL syntax allows a colon with nothing after it.
    for (const char c : port)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

bool isNoticeVisible(const RemoteNoticeConfig& notice, const std::optional<std::string>& dismissedId)
{
    if (!notice.canShow())
        return false;
    // A matching id hides only a dismissible notice; one that has since been made non-dismissible
    // shows again.
    return !(notice.dismissible && dismissedId && *dismissedId == notice.id);
}

bool isNoticeVisible(const RemoteNoticeConfig& notice)
{
    if (!notice.canShow())
        return false;
    // The preference store is read only when the dismissed id can change the answer.
    if (!notice.dismissible)
        return true;
    return isNoticeVisible(notice, PreferenceStore::instance()->getString(kDismissedRemoteNoticeIdKey));
}

bool dismissNotice(const RemoteNoticeConfig& notice)
{
    // The key holds a single id, so dismissing another notice replaces it, and the earlier notice
    // would show again if it came back.
    return PreferenceStore::instance()->setString(kDismissedRemoteNoticeIdKey, notice.id);
}

std::optional<std::string> noticeActionUrl(const RemoteNoticeConfig& notice)
{
    if (!notice.actionLabel || !notice.actionUrl || !isSafeOutsideUrl(*notice.actionUrl))
        return std::nullopt;
    return notice.actionUrl;
}

std::optional<UpdatePrompt> decideUpdatePrompt(const RemoteUpdateConfig& update, std::int64_t currentBuild)
{
    // The minimum outranks the latest build. At build 50, a minimum of 52 makes the update
    // required whatever the latest is; a minimum of 40 with latest 55 offers an optional one, and
    // with latest 50 none.
    const bool required = update.minimumWindowsBuild > currentBuild;
    if (!required && update.latestWindowsBuild <= currentBuild)
        return std::nullopt;
    // Without an accepted link there is no prompt, not even for a required update, since the
    // prompt must carry a download address.
    if (!update.windowsDownloadUrl || !isSafeOutsideUrl(*update.windowsDownloadUrl))
        return std::nullopt;

    UpdatePrompt prompt;
    prompt.required = required;
    // A required update has a fixed title that overrides the configured one; the message still
    // comes from the configuration.
    if (required)
        prompt.title = kRequiredUpdateTitle;
    else
        prompt.title = update.title.empty() ? std::string(kDefaultUpdateTitle) : update.title;
    prompt.message = update.message.empty() ? std::string(kDefaultUpdateMessage) : update.message;
    prompt.downloadUrl = *update.windowsDownloadUrl;
    return prompt;
}

std::optional<UpdatePrompt> claimUpdatePrompt(const RemoteUpdateConfig& update)
{
    // This test comes before the claim, so a disabled configuration does not use it up.
    if (!update.enabled)
        return std::nullopt;
    // exchange sets the flag and returns its old value in one step, so only one of several
    // simultaneous callers goes on. The claim stays spent even if no prompt results.
    if (updateCheckClaimed().exchange(true))
        return std::nullopt;
    return decideUpdatePrompt(update);
}

} // namespace remote_config

namespace remote_config_detail {

std::optional<std::string> optionalString(const BillingJson& value)
{
    const std::optional<std::string> text = textForm(value);
    if (!text)
        return std::nullopt;
    std::string trimmed = text_utils::trim(*text);
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

std::int64_t intValue(const BillingJson& value)
{
    // Unsigned values come first because is_number_integer() is true for them as well, and one
    // above the int64 maximum has to be held at that maximum.
    if (value.is_number_unsigned()) {
        const auto raw = value.get<std::uint64_t>();
        return raw > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : std::int64_t(raw);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float())
        return truncateToInt64(value.get<double>());

    // What is left is read as text: " 120 " gives 120 and "+7" gives 7, while null, words and
    // "12a" give 0.
    std::string text = text_utils::trim(textOr(value, ""));
    std::string_view digits = text;
    // from_chars does not accept a leading plus, so it is taken off here.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    // from_chars takes a minus sign but not a second sign after a plus.
    if (digits.empty() || (!isAsciiDigit(digits.front()) && text.front() == '+'))
        return 0;
    std::int64_t result = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    // The whole text must be used up. A number too large for int64 is an error and gives 0, unlike
    // a JSON number, which is held at the nearest end.
    if (error != std::errc() || end != digits.data() + digits.size())
        return 0;
    return result;
}

void resetUpdateCheckForTesting()
{
    // Clears the process-wide claim so that claimUpdatePrompt can go through again within the same
    // run.
    updateCheckClaimed().store(false);
}

} // namespace remote_config_detail
