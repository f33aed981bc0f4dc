/*
 * Loads the printer settings from the preference store, saves them back in one write, and derives
 * a print profile and a UPI payment URI from them. Loading goes through SettingsReader, which
 * supplies a fallback for an absent value, while the small rule functions bring paper, choices,
 * font size and templates to usable values. A template stored blank stays blank after a load, so
 * save and printProfile pass the templates through templateRule and layoutRule again. Saves share
 * one queue, and each holds its turn from before the values are gathered until the store call has
 * returned.
 */
#include "screens/billing_dashboard/shared/logic/billing_printer_settings.h"

#include "services/preferences/preference_store.h"
#include "services/print_design/billing_print_design_layouts.h"
#include "services/printer_service/printer_setting_keys.h"
#include "services/printer_service/printer_setting_reader.h"
#include "models/billing_formatters.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <array>
#include <span>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace {

namespace keys = printer_setting_keys;
using Kind = BillingPrintDesignLayouts::Kind;
using namespace printer_setting_reader;

bool isOneOf(std::string_view value, std::span<const std::string_view> allowed)
{
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// The order matters: choiceRule falls back to the first entry, so "auto" is what an unknown or
// absent mode becomes.
constexpr std::array<std::string_view, 3> kPrintModes = {"auto", "thermalRaw", "windowsGraphics"};
// "compact" stands first for the same reason.
constexpr std::array<std::string_view, 5> kTemplateStyles = {"compact", "classic", "detailed", "custom",
                                                          "designer"};

// Only an exact "80mm" is kept. An empty, absent or differently written size gives "58mm".
std::string paperRule(std::string_view paper)
{
    return paper == "80mm" ? "80mm" : "58mm";
}

// The match is exact and case-sensitive, so "Classic" gives "compact". The list must not be empty,
// because front() is read when nothing matches.
std::string choiceRule(std::string_view value, std::span<const std::string_view> allowed)
{
    return isOneOf(value, allowed) ? std::string(value) : std::string(allowed.front());
}

// NaN is tested first because it compares false with both bounds, so clamp would hand it back
// unchanged. Of the other sizes, 5 becomes 7 and 20 becomes 16.
double fontSizeRule(double size)
{
    return std::isnan(size) ? 9.0 : std::clamp(size, 7.0, 16.0);
}

// Trims only the right end, so the indentation of the first line survives. A template with nothing
// left after that is replaced by the default one.
std::string templateRule(std::string_view text)
{
    std::string kept = text_utils::trimRight(text);
    return kept.empty() ? BillingPrintProfile::defaultCustomReceiptTemplate() : kept;
}

// A layout that has any text is returned untouched. A blank one is replaced by the built-in layout
// of its kind, so the kind passed must belong to the field.
std::string layoutRule(const std::string& layout, BillingPrintDesignLayouts::Kind kind)
{
    return text_utils::isBlank(layout) ? BillingPrintDesignLayouts::builtIn(kind) : layout;
}

// Turns stored preferences into field values, putting a fallback in place of what is absent. It
// keeps a reference to the store, which must outlive it.
class SettingsReader
{
public:
    explicit SettingsReader(PreferenceStore& store) : store_(store) {}

    // Stays optional so that load can tell an absent key from one stored empty, as the footer and
    // the custom template need.
    std::optional<std::string> text(std::string_view key) { return readText(store_, key); }
    std::string trimmedText(std::string_view key) { return text_utils::trim(text(key).value_or(std::string())); }
    bool flag(std::string_view key, bool fallback) { return readFlag(store_, key).value_or(fallback); }
    int wholeNumber(std::string_view key, int fallback, int low, int high)
    {
        // The clamp works on 64 bits and comes before the cast, so a value too large for int ends
        // at the upper bound instead of being cut down to an unrelated number. With bounds 40 and
        // 420, 5000000000 gives 420. The fallback is clamped too.
        return static_cast<int>(std::clamp<std::int64_t>(readWholeNumber(store_, key).value_or(fallback), low, high));
    }
    std::string choice(std::string_view key, std::span<const std::string_view> allowed)
    {
        // An absent key reads as empty text, which matches no choice and so gives the first one.
        return choiceRule(trimmedText(key), allowed);
    }
    std::string layout(std::string_view key, BillingPrintDesignLayouts::Kind kind)
    {
        const std::optional<std::string> stored = text(key);
        // The built-in layout is used only when the key is absent. A layout stored blank comes
        // back empty and is replaced later by layoutRule.
        return stored ? text_utils::trim(*stored) : BillingPrintDesignLayouts::builtIn(kind);
    }

private:
    PreferenceStore& store_;
};

// Gathers the 42 normalised values, so the save stores them in one write.
class SettingsWriter
{
public:
    void text(std::string_view key, const std::string& value) { entries_.emplace_back(key, value); }
    void flag(std::string_view key, bool value) { entries_.emplace_back(key, value); }
    void wholeNumber(std::string_view key, int value, int low, int high)
    {
        // Clamped again on the way out, since a field may have been changed after it was loaded.
        // The bounds given here must match those load uses for the same key.
        entries_.emplace_back(key, std::int64_t(std::clamp(value, low, high)));
    }
    void decimal(std::string_view key, double value) { entries_.emplace_back(key, value); }

    const std::vector<std::pair<std::string_view, BillingJson>>& entries() const { return entries_; }

private:
    // The keys are views, not copies, so the text behind them must stay alive until the entries
    // have been written.
    std::vector<std::pair<std::string_view, BillingJson>> entries_;
};

// Saves are served strictly in the order they were started: each takes a
// ticket and waits for its turn, so an older value can never land after a
// newer one.
class SaveQueue
{
public:
    // Holds one place in the queue for as long as it lives. The constructor blocks until the place
    // comes up, and the destructor passes the turn on, even when the save is left by an exception.
    class Turn
    {
    public:
        explicit Turn(SaveQueue& queue) : queue_(queue)
        {
            std::unique_lock lock(queue_.mutex_);
            // Taken under the lock, so no two saves share a number. The first gets 0, equal to the
            // starting serving_, and goes straight through; the next gets 1 and waits.
            const std::uint64_t ticket = queue_.nextTicket_++;
            // Waiting releases the mutex, which lets the current holder's destructor take it. The
            // condition is checked again on each wake-up, because a wake-up may be spurious or
            // meant for another ticket.
            queue_.turnChanged_.wait(lock, [&] { return queue_.serving_ == ticket; });
        }
        ~Turn()
        {
            {
                // The inner scope releases the mutex before the notification, so woken threads
                // need not wait for this one to let go.
                std::lock_guard lock(queue_.mutex_);
                ++queue_.serving_;
            }
            // All waiters share one condition variable. Waking just one could pick a thread with a
            // later ticket, which would go back to sleep while the thread whose turn it is never
            // hears of it.
            queue_.turnChanged_.notify_all();
        }
        // A copy would raise serving_ a second time for the same ticket. The skipped ticket's
        // owner would then wait for ever.
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        SaveQueue& queue_;
    };

private:
    std::mutex mutex_;
    std::condition_variable turnChanged_;
    // Both counters are guarded by mutex_. They are equal when no save holds or awaits a turn.
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
};

// One queue for all settings objects, because they write the same keys. The static is created on
// the first call, and the language makes that safe across threads.
SaveQueue& saveQueue()
{
    static SaveQueue queue;
    return queue;
}

// Encodes byte by byte in the form style: letters, digits and - . _ ~ stay, a space becomes '+',
// and other bytes become %XX. "a@b c" gives "a%40b+c", and a UTF-8 character of two bytes gives
// two such groups.
void appendQueryComponent(std::string& out, std::string_view value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : value) {
        // Where char is signed, a byte above 0x7F would be negative and index kHex out of bounds.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += c;
        } else if (byte == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
}

} // namespace

// Built once on first use, so the returned reference stays valid and load can read its fallbacks
// from it.
const BillingPrinterSettings& BillingPrinterSettings::defaults()
{
    static const BillingPrinterSettings kDefaults;
    return kDefaults;
}

BillingPrinterSettings BillingPrinterSettings::load(const std::optional<std::string>& storeName)
{
    SettingsReader read(*PreferenceStore::instance());
    const std::string storePayee = storeName ? text_utils::trim(*storeName) : std::string();
    const BillingPrinterSettings& fallback = defaults();

    BillingPrinterSettings settings;
    settings.upiId = read.trimmedText(keys::upiId);
    settings.payeeName = read.trimmedText(keys::payeeName);
    // The payee is the stored name, else the trimmed store name, else kPayeeFallback.
    if (settings.payeeName.empty())
        settings.payeeName = storePayee.empty() ? std::string(kPayeeFallback) : storePayee;
    settings.qrOnEstimate = read.flag(keys::qrOnEstimate, fallback.qrOnEstimate);
    settings.paperSize = paperRule(read.trimmedText(keys::paperSize));
    settings.windowsPrintMode = read.choice(keys::windowsPrintMode, kPrintModes);
    settings.shopName = read.trimmedText(keys::shopName);
    settings.address = read.trimmedText(keys::address);
    settings.mobile = read.trimmedText(keys::mobile);
    settings.logoPath = read.trimmedText(keys::logoPath);
    settings.logoEnabled = read.flag(keys::logoEnabled, fallback.logoEnabled);
    settings.logoWidth = read.wholeNumber(keys::logoWidth, fallback.logoWidth, 40, 420);
    const std::optional<std::string> footer = read.text(keys::footerText);
    // A footer stored blank stays blank here; only an absent key gives the default. Save, however,
    // writes "Thank you" for a blank one.
    settings.footerText = footer ? text_utils::trim(*footer) : fallback.footerText;
    settings.showStoreUid = read.flag(keys::showStoreUid, fallback.showStoreUid);
    settings.showTaxBreakup = read.flag(keys::showTaxBreakup, fallback.showTaxBreakup);
    settings.templateStyle = read.choice(keys::templateStyle, kTemplateStyles);
    settings.showBillNumber = read.flag(keys::showBillNumber, fallback.showBillNumber);
    settings.showSlotLabel = read.flag(keys::showSlotLabel, fallback.showSlotLabel);
    settings.showBillDateTime = read.flag(keys::showBillDateTime, fallback.showBillDateTime);
    settings.showPartyName = read.flag(keys::showPartyName, fallback.showPartyName);
    settings.showPaymentStatus = read.flag(keys::showPaymentStatus, fallback.showPaymentStatus);
    settings.showItemSerial = read.flag(keys::showItemSerial, fallback.showItemSerial);
    settings.showItemRate = read.flag(keys::showItemRate, fallback.showItemRate);
    settings.showItemTotal = read.flag(keys::showItemTotal, fallback.showItemTotal);
    const std::optional<std::string> customTemplate = read.text(keys::customReceiptTemplate);
    settings.customReceiptTemplate =
        customTemplate ? text_utils::trimRight(*customTemplate) : fallback.customReceiptTemplate;
    // Each layout key goes with its own Kind, and the same pairs appear in save and printProfile.
    // A new layout needs all three.
    settings.designerReceiptTemplate = read.layout(keys::designerReceiptTemplate, Kind::billReceipt);
    settings.estimateReceiptTemplate = read.layout(keys::estimateReceiptTemplate, Kind::estimate);
    settings.salesReturnTemplate = read.layout(keys::salesReturnTemplate, Kind::salesReturn);
    settings.stockReportTemplate = read.layout(keys::stockReportTemplate, Kind::stockReport);
    settings.kotTemplate = read.layout(keys::kotTemplate, Kind::kot);
    settings.gtcTemplate = read.layout(keys::gtcTemplate, Kind::gtc);
    settings.tokenReceiptTemplate = read.layout(keys::tokenReceiptTemplate, Kind::tokenReceipt);
    settings.tokenSummaryTemplate = read.layout(keys::tokenSummaryTemplate, Kind::tokenSummary);
    settings.uppercaseItemNames = read.flag(keys::uppercaseItemNames, fallback.uppercaseItemNames);
    settings.kotLargeItems = read.flag(keys::kotLargeItems, fallback.kotLargeItems);
    settings.lineWidthChars = read.wholeNumber(keys::lineWidthChars, fallback.lineWidthChars, 0, 80);
    settings.thermalAutoCut = read.flag(keys::thermalAutoCut, fallback.thermalAutoCut);
    settings.thermalLeftOffsetChars =
        read.wholeNumber(keys::thermalLeftOffsetChars, fallback.thermalLeftOffsetChars, 0, 12);
    settings.windowsFontSize = fontSizeRule(
        readDecimal(*PreferenceStore::instance(), keys::windowsFontSize).value_or(fallback.windowsFontSize));
    settings.marginLeft = read.wholeNumber(keys::marginLeft, fallback.marginLeft, 0, 80);
    settings.marginRight = read.wholeNumber(keys::marginRight, fallback.marginRight, 0, 80);
    settings.marginTop = read.wholeNumber(keys::marginTop, fallback.marginTop, 0, 80);
    settings.marginBottom = read.wholeNumber(keys::marginBottom, fallback.marginBottom, 0, 80);
    return settings;
}

// Normalises only the values it writes and leaves the object's own fields as they are, so the two
// can differ until the settings are loaded again. Returns the result of the store's write.
bool BillingPrinterSettings::save() const
{
    // Taken before the first value is gathered and named so that it lives to the end of the
    // function. An unnamed temporary would give up the turn at the end of this statement.
    const SaveQueue::Turn turn(saveQueue());
    SettingsWriter write;
    write.text(keys::upiId, text_utils::trim(upiId));
    const std::string payee = text_utils::trim(payeeName);
    // The store name is not known here, so unlike load this goes straight to kPayeeFallback.
    write.text(keys::payeeName, payee.empty() ? std::string(kPayeeFallback) : payee);
    write.flag(keys::qrOnEstimate, qrOnEstimate);
    write.text(keys::paperSize, paperRule(paperSize));
    write.text(keys::windowsPrintMode, choiceRule(windowsPrintMode, kPrintModes));
    write.text(keys::shopName, text_utils::trim(shopName));
    write.text(keys::address, text_utils::trim(address));
    write.text(keys::mobile, text_utils::trim(mobile));
    write.text(keys::logoPath, text_utils::trim(logoPath));
    write.flag(keys::logoEnabled, logoEnabled);
    write.wholeNumber(keys::logoWidth, logoWidth, 40, 420);
    const std::string footer = text_utils::trim(footerText);
    write.text(keys::footerText, footer.empty() ? std::string("Thank you") : footer);
    write.flag(keys::showStoreUid, showStoreUid);
    write.flag(keys::showTaxBreakup, showTaxBreakup);
    write.text(keys::templateStyle, choiceRule(templateStyle, kTemplateStyles));
    write.flag(keys::showBillNumber, showBillNumber);
    write.flag(keys::showSlotLabel, showSlotLabel);
    write.flag(keys::showBillDateTime, showBillDateTime);
    write.flag(keys::showPartyName, showPartyName);
    write.flag(keys::showPaymentStatus, showPaymentStatus);
    write.flag(keys::showItemSerial, showItemSerial);
    write.flag(keys::showItemRate, showItemRate);
    write.flag(keys::showItemTotal, showItemTotal);
    write.text(keys::customReceiptTemplate, templateRule(customReceiptTemplate));
    write.text(keys::designerReceiptTemplate, layoutRule(designerReceiptTemplate, Kind::billReceipt));
    write.text(keys::estimateReceiptTemplate, layoutRule(estimateReceiptTemplate, Kind::estimate));
    write.text(keys::salesReturnTemplate, layoutRule(salesReturnTemplate, Kind::salesReturn));
    write.text(keys::stockReportTemplate, layoutRule(stockReportTemplate, Kind::stockReport));
    write.text(keys::kotTemplate, layoutRule(kotTemplate, Kind::kot));
    write.text(keys::gtcTemplate, layoutRule(gtcTemplate, Kind::gtc));
    write.text(keys::tokenReceiptTemplate, layoutRule(tokenReceiptTemplate, Kind::tokenReceipt));
    write.text(keys::tokenSummaryTemplate, layoutRule(tokenSummaryTemplate, Kind::tokenSummary));
    write.flag(keys::uppercaseItemNames, uppercaseItemNames);
    write.flag(keys::kotLargeItems, kotLargeItems);
    write.wholeNumber(keys::lineWidthChars, lineWidthChars, 0, 80);
    write.flag(keys::thermalAutoCut, thermalAutoCut);
    write.wholeNumber(keys::thermalLeftOffsetChars, thermalLeftOffsetChars, 0, 12);
    write.decimal(keys::windowsFontSize, fontSizeRule(windowsFontSize));
    write.wholeNumber(keys::marginLeft, marginLeft, 0, 80);
    write.wholeNumber(keys::marginRight, marginRight, 0, 80);
    write.wholeNumber(keys::marginTop, marginTop, 0, 80);
    write.wholeNumber(keys::marginBottom, marginBottom, 0, 80);
    // One write for all 42 keys: a failure leaves every one of them as it
    // was, never a setting of which half is new.
    return PreferenceStore::instance()->setValues(write.entries());
}

// Works on a copy, so filling in blank templates does not alter the settings. The remaining values
// are handed over as they stand, without the clamping that load and save do.
BillingPrintProfile BillingPrinterSettings::printProfile() const
{
    BillingPrintProfile profile = *this;
    profile.customReceiptTemplate = templateRule(customReceiptTemplate);
    profile.designerReceiptTemplate = layoutRule(designerReceiptTemplate, Kind::billReceipt);
    profile.estimateReceiptTemplate = layoutRule(estimateReceiptTemplate, Kind::estimate);
    profile.salesReturnTemplate = layoutRule(salesReturnTemplate, Kind::salesReturn);
    profile.stockReportTemplate = layoutRule(stockReportTemplate, Kind::stockReport);
    profile.kotTemplate = layoutRule(kotTemplate, Kind::kot);
    profile.gtcTemplate = layoutRule(gtcTemplate, Kind::gtc);
    profile.tokenReceiptTemplate = layoutRule(tokenReceiptTemplate, Kind::tokenReceipt);
    profile.tokenSummaryTemplate = layoutRule(tokenSummaryTemplate, Kind::tokenSummary);
    return profile;
}

std::string BillingPrinterSettings::buildUpiUri(std::string_view note, double amount) const
{
    const std::string payee = text_utils::trim(upiId);
    const std::string name = text_utils::trim(payeeName);
    // NaN is caught first because std::max would return it here. A negative amount becomes 0.
    const double payable = std::isnan(amount) ? 0.0 : std::max(amount, 0.0);
    const std::pair<std::string_view, std::string> parameters[] = {
        {"pa", payee.empty() ? std::string(kPlaceholderUpiId) : payee},
        {"pn", name.empty() ? std::string(kPayeeFallback) : name},
        {"am", billing_formatters::formatTwoDecimals(payable)},
        {"cu", "INR"},
        {"tn", std::string(note)},
    };
    std::string uri = "upi://pay?";
    bool first = true;
    for (const auto& [key, value] : parameters) {
        if (!first)
            uri += '&';
        first = false;
        appendQueryComponent(uri, key);
        // An empty value leaves the bare key without '=', so an empty note makes the URI end in
        // "&tn".
        if (!value.empty()) {
            uri += '=';
            appendQueryComponent(uri, value);
        }
    }
    return uri;
}

// The placeholder counts as no ID, because buildUpiUri puts it in when the field is blank.
bool BillingPrinterSettings::hasPayableUpiId() const
{
    const std::string id = text_utils::trim(upiId);
    return !id.empty() && id != kPlaceholderUpiId;
}
