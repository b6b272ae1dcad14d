// Lunedra's process-wide state, in one place: what the reminder file gave, the board's
// display lists and the loop state of the frame passes. Created at start, kept until
// the process ends, never saved.
#pragma once

#include <cstdint>

#include "alarm.h"
#include "board.h"
#include "reminder_file.h"

struct Lunedra {
    ReminderFile file;          // wakeup_time, sleep_time and the line table
    Board board;                // order_list, order_list_now, order_list_old

    std::int64_t real_befor_time = 0;   // minute of day of the previous frame pass
    std::int64_t time_di_ms = 0;        // stamp of the last render pass
    std::int64_t time_di_ms2 = 0;       // stamp of the last animation tick
    ClickLatch latch;                   // click_status and mouse_y
    int sound_flg1 = 0;                 // chime requested
    int sound_flg2 = 0;                 // acknowledge sound requested
    int animation_flg1 = 0;             // the character's state
    int alarm_flg = 0;                  // a companion was started and may still run
    StopLatch stop;                     // sound_stop_button_flg and _count
};

Lunedra make_lunedra(ReminderFile file);
