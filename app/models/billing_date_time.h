#pragma once

// Qt 6.4's moc cannot parse <compare>; it needs nothing from it.
#ifndef Q_MOC_RUN
#include <compare>
#endif
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A point in time with microseconds, either local (shown in the machine's
// time zone) or UTC. Records carry microseconds, which is why this is not a
// QDateTime.
class BillingDateTime
{
public:
    // The Unix epoch, local.
    BillingDateTime() = default;

    static BillingDateTime now();
    static BillingDateTime fromMicrosecondsSinceEpoch(std::int64_t micros, bool isUtc = false);
    // Out-of-range parts roll over (month 13 is January of the next year).
    static BillingDateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                                 int second = 0, int millisecond = 0, int microsecond = 0);
    static BillingDateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                               int second = 0, int millisecond = 0, int microsecond = 0);

    // The lenient ISO 8601 reading of stored dates: "2024-05-01",
    // "2024-05-01 13:45", "20240501T134512,5+0530". A text with a zone gives a
    // UTC value, one without a local value. Anything else gives none.
    static std::optional<BillingDateTime> parse(std::string_view text);

    std::int64_t microsecondsSinceEpoch() const { return micros_; }
    bool isUtc() const { return utc_; }
    BillingDateTime toLocal() const { return {micros_, false}; }
    BillingDateTime toUtc() const { return {micros_, true}; }

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int microsecond() const;
    // 1 = Monday .. 7 = Sunday.
    int weekday() const;

    BillingDateTime addMicroseconds(std::int64_t micros) const { return {micros_ + micros, utc_}; }

    // "2024-05-01T13:45:12.123456", "2024-05-01T09:00:00.000Z"; microseconds
    // only when they are not zero.
    std::string toIsoString() const;
    // "20240501_134512": the local time as the names of backups and kept
    // copies carry it.
    std::string toFileStamp() const;

    // Equal when the same instant with the same zone flag; ordered by instant.
    bool operator==(const BillingDateTime& other) const = default;
    std::strong_ordering operator<=>(const BillingDateTime& other) const
    {
        return micros_ <=> other.micros_;
    }
    bool isAtSameMomentAs(const BillingDateTime& other) const { return micros_ == other.micros_; }

private:
    BillingDateTime(std::int64_t micros, bool utc) : micros_(micros), utc_(utc) {}

    struct Parts
    {
        int year, month, day, hour, minute, second, weekday;
    };
    Parts parts() const;

    std::int64_t micros_ = 0;
    bool utc_ = false;
};

namespace billing_date_time::detail {

// While one lives on a thread, local times read on that thread take the
// zone's offset from a small cache of whole hours instead of asking the C
// library for each one (which reads the zone's settings anew every time and
// holds a process-wide lock meanwhile). For bulk reads, such as the store's
// load, during which the zone does not change.
class CachedZoneOffsets
{
public:
    CachedZoneOffsets();
    ~CachedZoneOffsets();
    CachedZoneOffsets(const CachedZoneOffsets&) = delete;
    CachedZoneOffsets& operator=(const CachedZoneOffsets&) = delete;
};

} // namespace billing_date_time::detail
