// The latch that silences the wake-up sound when the stop button is pressed, and the
// rule that decides when the wake-up melody starts.
#pragma once

#include <cstdint>
#include <string>

#include "base/local_time.h"

struct StopLatch {
    int sound_stop_button_flg = 0;
    int sound_stop_button_count = 0;
};

// The stop action: sets the latch for five more frame passes.
void sound_stop_button1(StopLatch& latch);

// The latch service of one frame pass. Returns true when the companion is to be
// ended now; the alarm flag is cleared first, so holding the button ends it once.
bool serve_stop_latch(StopLatch& latch, int& alarm_flg);

// Local date and time as seconds on a continuous count of local days (day 0 is
// 1970-01-01): the clock as it reads, so that an hour repeated in autumn counts twice
// and the hour skipped in spring not at all.
std::int64_t local_seconds(const LocalTime& t);

// How late a melody may still start when its minute was passed unseen (a jump of the
// clock, a suspend, a long chime holding the loop): later than this it would wake
// nobody at the time they chose, and a line says that it did not ring.
constexpr std::int64_t wakeup_catch_up_s = 60 * 60;

// The same calendar date counts as a new day again once this much steady time has
// passed since the last melody: only a clock set back by about a day brings a date
// round again so late, and its morning must ring.
constexpr std::int64_t wakeup_same_date_ms = 20LL * 60 * 60 * 1000;

// What the wake-up rule remembers between frame passes.
struct WakeUpWatch {
    bool seen = false;                   // a previous pass has been looked at
    std::int64_t last_local_s = 0;       // its local_seconds
    std::int64_t last_steady_ms = 0;     // its steady clock
    bool rung = false;                   // a melody was started by this Lunedra
    std::int64_t rung_day = 0;           // the local day of that melody's wake-up time
    std::int64_t rung_steady_ms = 0;     // the steady clock when it started
};

enum class WakeUpAction { None, Launch, Missed };

struct WakeUpDecision {
    WakeUpAction action = WakeUpAction::None;
    std::int64_t day = 0;            // the local day whose wake-up time this is about
    std::int64_t from_local_s = 0;   // the previous pass's local_seconds
    bool loop_stood = false;         // the steady clock ran about as far as the local one
};

// One pass of the rule. The melody starts when the wake-up minute begins (a minute
// edge into it), or in the first pass after its start was passed unseen, up to
// wakeup_catch_up_s late; passed further back it is Missed. It starts at most once a
// calendar date. Updates the watch. The caller starts a Launch only if no melody that
// this Lunedra started still plays (a second one would play over it), and reports a
// start with wake_up_started.
WakeUpDecision wake_up_step(WakeUpWatch& watch, std::int64_t wakeup_time, const LocalTime& now,
                            std::int64_t steady_ms, bool minute_edge);

// Marks the day of a started melody.
void wake_up_started(WakeUpWatch& watch, std::int64_t day, std::int64_t steady_ms);

// The clock as the program's start read it, before it loaded its pictures and waited for
// its window: a wake-up minute that begins while the start is still held (a busy
// machine, a window manager that is slow to map the window, a suspend) has then passed
// unseen, and the first pass starts the melody late instead of never.
void wake_up_watch_start(WakeUpWatch& watch, const LocalTime& now, std::int64_t steady_ms);

// The line for a wake-up time passed too far back, in the user's language: when it was
// and what happened meanwhile, from the previous pass's local time to now's.
std::string wake_up_missed_line(std::int64_t wakeup_time, const WakeUpDecision& missed, const LocalTime& now);
