/*
 * Turns the signed distance between two moments into whole units of one size and lets ICU word it
 * in the user's locale. The sign carries the direction all the way through, negative for the past.
 */
#include "RelativeTime.h"

#include <QLocale>

#include <unicode/ureldatefmt.h>

#include <array>
#include <cstdlib>
#include <memory>

// With a moment 10,800 seconds before now, seconds is -10800, the hour branch sets per to 3600,
// whole is -3 and the text reads "3 hours ago". An invalid date gives a distance of 0.
QString relativeTime(const QDateTime& moment, const QDateTime& now)
{
    const qint64 seconds = now.secsTo(moment);
    const qint64 distance = std::llabs(seconds);
    // Months and years are fixed lengths, not calendar ones: 29 days read as 4 weeks, 360 days as
    // 12 months.
    constexpr qint64 minute = 60, hour = 60 * minute, day = 24 * hour, week = 7 * day, month = 30 * day,
                     year = 365 * day;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    qint64 per = 1;
    if (distance >= year) {
        unit = UDAT_REL_UNIT_YEAR;
        per = year;
    } else if (distance >= month) {
        unit = UDAT_REL_UNIT_MONTH;
        per = month;
    } else if (distance >= week) {
        unit = UDAT_REL_UNIT_WEEK;
        per = week;
    } else if (distance >= day) {
        unit = UDAT_REL_UNIT_DAY;
        per = day;
    } else if (distance >= hour) {
        unit = UDAT_REL_UNIT_HOUR;
        per = hour;
    } else if (distance >= minute) {
        unit = UDAT_REL_UNIT_MINUTE;
        per = minute;
    }
    // Whole units, towards zero, keeping the direction. The formatter reads a plain zero forwards ("in 0
    // seconds"); no distance at all is a moment just gone.
    const qint64 whole = seconds / per;
    const double offset = whole == 0 ? -0.0 : double(whole);

    UErrorCode status = U_ZERO_ERROR;
    // The C locale is ICU's POSIX English.
    const QByteArray locale =
        QLocale().language() == QLocale::C ? QByteArrayLiteral("en_US_POSIX") : QLocale().name().toUtf8();
    const std::unique_ptr<URelativeDateTimeFormatter, decltype(&ureldatefmt_close)> formatter(
        ureldatefmt_open(locale.constData(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, &status),
        &ureldatefmt_close);
    if (U_FAILURE(status) || !formatter)
        return QString::number(seconds);
    // Text longer than the buffer makes ICU report an overflow, which takes the fallback below
    // rather than cutting the text.
    std::array<UChar, 256> buffer{};
    const int32_t length = ureldatefmt_formatNumeric(formatter.get(), offset, unit, buffer.data(),
                                                     int32_t(buffer.size()), &status);
    if (U_FAILURE(status))
        return QString::number(seconds);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), length);
}
