#include "models/billing_date_time.h"

#include <algorithm>
#include <array>
#include <optional>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;

// Microseconds since 1970 in 64 bits reach about 292,000 years either way.
// A read instant must lie within 290,000 years of 1970 (about the years
// -288,000 to 292,000), which leaves room for adding days or years to it;
// anything further reads as unreadable. Every instant in range writes a text
// that reads back as the same instant.
constexpr std::int64_t kMaxReadableSeconds = std::int64_t(290000) * 31556952;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Proleptic Gregorian calendar arithmetic on 64-bit day counts: exact for
// every year the parser accepts, on every system. (The Windows C library's
// UTC conversions stop at 1970 and 3000.)
std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    const std::int64_t carry = floorDiv(month - 1, 12);
    year += carry;
    month = int(month - 1 - carry * 12) + 1;
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * ((month + 9) % 12) + 2) / 5; // from 1 March
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

std::int64_t utcSeconds(std::int64_t year, int month, int day, int hour, int minute, std::int64_t second)
{
    return daysFromCivil(year, month, day) * 86400 + std::int64_t(hour) * 3600 + std::int64_t(minute) * 60
           + second;
}

std::tm utcBrokenDown(std::int64_t seconds)
{
    const std::int64_t days = floorDiv(seconds, 86400);
    const std::int64_t ofDay = seconds - days * 86400;
    const std::int64_t shifted = days + 719468;
    const std::int64_t era = floorDiv(shifted, 146097);
    const std::int64_t dayOfEra = shifted - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    std::tm tm{};
    tm.tm_year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0) - 1900);
    tm.tm_mon = month - 1;
    tm.tm_mday = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    tm.tm_hour = int(ofDay / 3600);
    tm.tm_min = int(ofDay / 60 % 60);
    tm.tm_sec = int(ofDay % 60);
    tm.tm_wday = int(days + 4 - floorDiv(days + 4, 7) * 7); // 1 January 1970 was a Thursday
    return tm;
}

#if defined(_WIN32)
// The Windows C library converts local times between 1970 and 3000 only.
// Outside that range a moment takes the offset from UTC of the nearest moment
// inside it; a day of margin keeps every zone's offset within range.
constexpr std::int64_t kFirstLocalSecond = 86400;
constexpr std::int64_t kLastLocalSecond = 32535215999 - 86400;

bool localTimeConvertible(std::int64_t seconds)
{
    return seconds >= kFirstLocalSecond && seconds <= kLastLocalSecond;
}

std::int64_t localOffsetNear(std::int64_t seconds)
{
    const std::time_t inside =
        std::time_t(seconds < kFirstLocalSecond ? kFirstLocalSecond : kLastLocalSecond);
    std::tm tm{};
    localtime_s(&tm, &inside);
    return utcSeconds(std::int64_t(tm.tm_year) + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                      tm.tm_sec)
           - inside;
}
#endif

std::tm brokenDown(std::int64_t seconds, bool utc)
{
    if (utc)
        return utcBrokenDown(seconds);
    std::tm tm{};
    const std::time_t time = static_cast<std::time_t>(seconds);
#if defined(_WIN32)
    if (!localTimeConvertible(seconds))
        return utcBrokenDown(seconds + localOffsetNear(seconds));
    localtime_s(&tm, &time);
#else
    localtime_r(&time, &tm);
#endif
    return tm;
}

struct SplitTime
{
    std::int64_t seconds;
    std::int64_t micros; // 0 to 999,999
};

// The hours of local time whose offset is known on this thread, while a
// CachedZoneOffsets lives on it.
struct ZoneOffsetCache
{
    int users = 0;
    struct Hour
    {
        std::int64_t hour = 0;
        std::int64_t offset = 0;
        bool known = false;
    };
    std::array<Hour, 4> hours{};
    std::size_t next = 0;
};

thread_local ZoneOffsetCache zoneOffsets;

std::time_t localToInstant(std::tm tm)
{
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The instant of a local time given as seconds counted as if the zone were
// UTC, when the whole hour around it has one offset; none otherwise (a zone
// change within the hour), and then the C library decides.
std::optional<std::int64_t> cachedLocalInstant(std::int64_t naive)
{
    const std::int64_t hour = floorDiv(naive, 3600);
    for (const ZoneOffsetCache::Hour& known : zoneOffsets.hours)
        if (known.known && known.hour == hour)
            return naive - known.offset;
    const std::int64_t start = hour * 3600;
    const std::time_t first = localToInstant(utcBrokenDown(start));
    const std::time_t last = localToInstant(utcBrokenDown(start + 3599));
    if (first == std::time_t(-1) || last == std::time_t(-1) || start - first != start + 3599 - last)
        return std::nullopt;
    zoneOffsets.hours[zoneOffsets.next] = {hour, start - first, true};
    zoneOffsets.next = (zoneOffsets.next + 1) % zoneOffsets.hours.size();
    return naive - (start - first);
}

SplitTime splitFromParts(bool utc, int year, int month, int day, int hour, int minute, int second,
                         std::int64_t subSecondMicros)
{
    const std::int64_t carry = floorDiv(subSecondMicros, kMicrosPerSecond);
    const std::int64_t micros = subSecondMicros - carry * kMicrosPerSecond;
    const std::int64_t asUtc = utcSeconds(year, month, day, hour, minute, second + carry);
    if (utc)
        return {asUtc, micros};
#if defined(_WIN32)
    if (!localTimeConvertible(asUtc))
        return {asUtc - localOffsetNear(asUtc), micros};
#endif
    // Parts as read from text, in the years the C library handles the same
    // way everywhere.
    const bool plainParts = year >= 1900 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
                            hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 &&
                            second <= 59 && carry == 0;
    if (plainParts && zoneOffsets.users > 0)
        if (const std::optional<std::int64_t> seconds = cachedLocalInstant(asUtc))
            return {*seconds, micros};
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = static_cast<int>(second + carry);
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    return {static_cast<std::int64_t>(seconds), micros};
}

std::int64_t fromParts(bool utc, int year, int month, int day, int hour, int minute, int second,
                       std::int64_t subSecondMicros)
{
    const SplitTime split = splitFromParts(utc, year, month, day, hour, minute, second, subSecondMicros);
    // Parts from code name sensible dates; beyond the range they are held at
    // its end rather than overflowing.
    const std::int64_t seconds = std::clamp(split.seconds, -kMaxReadableSeconds, kMaxReadableSeconds);
    return seconds * kMicrosPerSecond + split.micros;
}

// A cursor over the text being parsed; every reader consumes only on success.
struct Cursor
{
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at == text.size(); }
    char peek() const { return done() ? '\0' : text[at]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++at;
        return true;
    }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    // Exactly n digits.
    std::optional<int> digits(std::size_t n)
    {
        if (at + n > text.size())
            return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = text[at + i];
            if (!isDigit(c))
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        at += n;
        return value;
    }
};

struct ParsedTime
{
    int hour = 0, minute = 0, second = 0;
    std::int64_t micros = 0;
    bool hasZone = false;
    int zoneMinutes = 0; // offset east of UTC
};

// Parses everything after the date: the optional time with its optional
// zone. False when the rest does not follow the form.
bool parseRest(Cursor c, ParsedTime& out)
{
    if (c.done())
        return true;
    if (!c.take('T') && !c.take(' '))
        return false;
    const auto hour = c.digits(2);
    if (!hour)
        return false;
    out.hour = *hour;
    {
        Cursor save = c;
        c.take(':');
        if (const auto minute = c.digits(2)) {
            out.minute = *minute;
            Cursor save2 = c;
            c.take(':');
            if (const auto second = c.digits(2)) {
                out.second = *second;
                if (c.peek() == '.' || c.peek() == ',') {
                    Cursor save3 = c;
                    ++c.at;
                    std::size_t count = 0;
                    std::int64_t micros = 0;
                    while (Cursor::isDigit(c.peek())) {
                        if (count < 6)
                            micros = micros * 10 + (c.peek() - '0');
                        ++count;
                        ++c.at;
                    }
                    if (count == 0) {
                        c = save3;
                    } else {
                        for (std::size_t i = count; i < 6; ++i)
                            micros *= 10;
                        out.micros = micros;
                    }
                }
            } else {
                c = save2;
            }
        } else {
            c = save;
        }
    }
    if (c.done())
        return true;

    Cursor zone = c;
    zone.take(' ');
    if (zone.take('Z') || zone.take('z')) {
        out.hasZone = true;
        return zone.done();
    }
    const char sign = zone.peek();
    if (sign != '+' && sign != '-')
        return false;
    ++zone.at;
    const auto zoneHours = zone.digits(2);
    if (!zoneHours)
        return false;
    int zoneMinutes = 0;
    if (!zone.done()) {
        zone.take(':');
        const auto minutes = zone.digits(2);
        if (!minutes)
            return false;
        zoneMinutes = *minutes;
    }
    if (!zone.done())
        return false;
    out.hasZone = true;
    out.zoneMinutes = (sign == '-' ? -1 : 1) * (*zoneHours * 60 + zoneMinutes);
    return true;
}

} // namespace

BillingDateTime BillingDateTime::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return {std::chrono::duration_cast<std::chrono::microseconds>(since).count(), false};
}

BillingDateTime BillingDateTime::fromMicrosecondsSinceEpoch(std::int64_t micros, bool isUtc)
{
    return {micros, isUtc};
}

BillingDateTime BillingDateTime::local(int year, int month, int day, int hour, int minute, int second,
                                       int millisecond, int microsecond)
{
    return {fromParts(false, year, month, day, hour, minute, second,
                      std::int64_t(millisecond) * 1000 + microsecond),
            false};
}

BillingDateTime BillingDateTime::utc(int year, int month, int day, int hour, int minute, int second,
                                     int millisecond, int microsecond)
{
    return {fromParts(true, year, month, day, hour, minute, second,
                      std::int64_t(millisecond) * 1000 + microsecond),
            true};
}

std::optional<BillingDateTime> BillingDateTime::parse(std::string_view text)
{
    // The year takes four to six digits and the hyphens are optional, so
    // "20240501" is only decided by trying the longest year first.
    for (std::size_t yearDigits : {6u, 5u, 4u}) {
        Cursor c{text};
        int sign = 1;
        if (c.take('-'))
            sign = -1;
        else
            c.take('+');
        const auto year = c.digits(yearDigits);
        if (!year)
            continue;
        c.take('-');
        const auto month = c.digits(2);
        if (!month)
            continue;
        c.take('-');
        const auto day = c.digits(2);
        if (!day)
            continue;
        ParsedTime time;
        if (!parseRest(c, time))
            continue;
        const int y = sign * *year;
        const SplitTime split =
            splitFromParts(time.hasZone, y, *month, *day, time.hour, time.minute, time.second, time.micros);
        const std::int64_t seconds = split.seconds - std::int64_t(time.zoneMinutes) * 60;
        if (seconds < -kMaxReadableSeconds || seconds > kMaxReadableSeconds)
            return std::nullopt;
        return BillingDateTime(seconds * kMicrosPerSecond + split.micros, time.hasZone);
    }
    return std::nullopt;
}

BillingDateTime::Parts BillingDateTime::parts() const
{
    const std::tm tm = brokenDown(floorDiv(micros_, kMicrosPerSecond), utc_);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
            tm.tm_wday == 0 ? 7 : tm.tm_wday};
}

int BillingDateTime::year() const { return parts().year; }
int BillingDateTime::month() const { return parts().month; }
int BillingDateTime::day() const { return parts().day; }
int BillingDateTime::hour() const { return parts().hour; }
int BillingDateTime::minute() const { return parts().minute; }
int BillingDateTime::second() const { return parts().second; }
int BillingDateTime::weekday() const { return parts().weekday; }

int BillingDateTime::millisecond() const
{
    return static_cast<int>((micros_ - floorDiv(micros_, kMicrosPerSecond) * kMicrosPerSecond) / 1000);
}

int BillingDateTime::microsecond() const
{
    return static_cast<int>((micros_ - floorDiv(micros_, kMicrosPerSecond) * kMicrosPerSecond) % 1000);
}

std::string BillingDateTime::toFileStamp() const
{
    const BillingDateTime local = toLocal();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", local.year(), local.month(), local.day(),
                  local.hour(), local.minute(), local.second());
    return stamp;
}

std::string BillingDateTime::toIsoString() const
{
    const Parts p = parts();
    char year[16];
    if (p.year >= 0 && p.year <= 9999)
        std::snprintf(year, sizeof year, "%04d", p.year);
    else
        std::snprintf(year, sizeof year, "%c%06d", p.year < 0 ? '-' : '+', p.year < 0 ? -p.year : p.year);
    char text[64];
    std::snprintf(text, sizeof text, "%s-%02d-%02dT%02d:%02d:%02d.%03d", year, p.month, p.day, p.hour,
                  p.minute, p.second, millisecond());
    std::string result = text;
    if (const int us = microsecond(); us != 0) {
        char micros[8];
        std::snprintf(micros, sizeof micros, "%03d", us);
        result += micros;
    }
    if (utc_)
        result += 'Z';
    return result;
}

namespace billing_date_time::detail {

CachedZoneOffsets::CachedZoneOffsets()
{
    if (zoneOffsets.users++ == 0)
        zoneOffsets.hours = {};
}

CachedZoneOffsets::~CachedZoneOffsets()
{
    --zoneOffsets.users;
}

} // namespace billing_date_time::detail
