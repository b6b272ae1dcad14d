#include "alarm.h"

#include <cstdio>

#include "reasons.h"

void sound_stop_button1(StopLatch& latch)
{
    latch.sound_stop_button_flg = 1;
    latch.sound_stop_button_count = 5;
}

bool serve_stop_latch(StopLatch& latch, int& alarm_flg)
{
    if (latch.sound_stop_button_flg != 1) return false;
    bool end_companion = false;
    if (alarm_flg == 1) {
        alarm_flg = 0;
        end_companion = true;
    }
    if (latch.sound_stop_button_count == 0) latch.sound_stop_button_flg = 0;
    // Counted down also in the pass that clears the latch, so the count rests at -1.
    --latch.sound_stop_button_count;
    return end_companion;
}

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t y;
    int m, d;
};

Civil civil_from_days(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// "07:00", or with its date in front when `dated`.
std::string moment(std::int64_t local_s, bool dated)
{
    const std::int64_t day = floor_div(local_s, 86400);
    const std::int64_t s = local_s - day * 86400;
    char buf[48];
    if (!dated) {
        std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60));
    } else {
        const Civil c = civil_from_days(day);
        std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d:%02d", static_cast<long long>(c.y), c.m, c.d,
                      static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60));
    }
    return buf;
}

}  // namespace

std::int64_t local_seconds(const LocalTime& t)
{
    return days_from_civil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

WakeUpDecision wake_up_step(WakeUpWatch& watch, std::int64_t wakeup_time, const LocalTime& now,
                            std::int64_t steady_ms, bool minute_edge)
{
    WakeUpDecision d;
    const std::int64_t now_s = local_seconds(now);
    const std::int64_t today = floor_div(now_s, 86400);
    d.from_local_s = watch.last_local_s;
    const bool seen = watch.seen;
    d.loop_stood = seen && 2 * (steady_ms - watch.last_steady_ms) >= 1000 * (now_s - watch.last_local_s);
    watch.seen = true;
    watch.last_local_s = now_s;
    watch.last_steady_ms = steady_ms;
    if (wakeup_time < 0 || wakeup_time >= 1440) return d;   // a time no clock shows

    // The latest start of the wake-up minute at or before now, on today's date or yesterday's.
    std::int64_t start = today * 86400 + wakeup_time * 60;
    if (start > now_s) start -= 86400;
    d.day = floor_div(start, 86400);
    const bool passed = seen && d.from_local_s < start;
    if (minute_edge && now.hour * 60 + now.minute == wakeup_time) {
        d.action = WakeUpAction::Launch;
    } else if (passed) {
        d.action = now_s - start <= wakeup_catch_up_s ? WakeUpAction::Launch : WakeUpAction::Missed;
    } else {
        return d;
    }

    // Once a date: the hour repeated in autumn and a clock set back over the wake-up
    // minute find the date taken. A date that comes round again a day later, after the
    // clock was set back by a day, is a new morning.
    const bool date_taken =
        watch.rung && watch.rung_day == d.day && steady_ms - watch.rung_steady_ms < wakeup_same_date_ms;
    if (date_taken) d.action = WakeUpAction::None;
    return d;
}

void wake_up_started(WakeUpWatch& watch, std::int64_t day, std::int64_t steady_ms)
{
    watch.rung = true;
    watch.rung_day = day;
    watch.rung_steady_ms = steady_ms;
}

void wake_up_watch_start(WakeUpWatch& watch, const LocalTime& now, std::int64_t steady_ms)
{
    watch.seen = true;
    watch.last_local_s = local_seconds(now);
    watch.last_steady_ms = steady_ms;
}

std::string wake_up_missed_line(std::int64_t wakeup_time, const WakeUpDecision& missed, const LocalTime& now)
{
    const std::int64_t now_s = local_seconds(now);
    const std::int64_t today = floor_div(now_s, 86400);
    // Times alone when the whole gap lies in today; else both with their dates, so that a
    // jump of a day and four minutes never reads as one of four minutes.
    const bool dated = floor_div(missed.from_local_s, 86400) != today;
    const std::string from = moment(missed.from_local_s, dated), to = moment(now_s, dated);
    const int h = static_cast<int>(wakeup_time / 60), m = static_cast<int>(wakeup_time % 60);
    if (missed.loop_stood)
        return reason("the wake-up time %02d:%02d passed while Lunedra stood still or the computer slept, from %s "
                      "to %s: more than 60 minutes late, the wake-up melody did not play",
                      h, m, from.c_str(), to.c_str());
    return reason("the wake-up time %02d:%02d passed while the clock jumped from %s to %s: more than 60 minutes "
                  "late, the wake-up melody did not play",
                  h, m, from.c_str(), to.c_str());
}
