// Lunedra's process-wide state, in one place: what the reminder file gave, the board's
// display lists and the loop state of the frame passes. Created at start, kept until
// the process ends, never saved.
#pragma once

#include <cstdint>
#include <limits>

#include "alarm.h"
#include "board.h"
#include "reminder_file.h"

struct Lunedra {
    ReminderFile file;          // wakeup_time, sleep_time and the line table
    Board board;                // order_list, order_list_now, order_list_old

    std::int64_t real_befor_time = 0;   // minute of day of the previous frame pass
    // Stamps of the last render pass and animation tick, on the steady clock. They start
    // far back, so that the first pass renders and ticks whatever that clock reads.
    std::int64_t time_di_ms = std::numeric_limits<std::int64_t>::min() / 2;
    std::int64_t time_di_ms2 = std::numeric_limits<std::int64_t>::min() / 2;
    ClickLatch latch;                   // click_status and mouse_y
    bool click_used = false;            // the board took the press the button still holds
    int sound_flg1 = 0;                 // chime requested
    int sound_flg2 = 0;                 // acknowledge sound requested
    int animation_flg1 = 0;             // the character's state
    int alarm_flg = 0;                  // a companion was started and may still run
    StopLatch stop;                     // sound_stop_button_flg and _count
    WakeUpWatch wake;                   // when the melody last started, the previous pass
};

Lunedra make_lunedra(ReminderFile file);
