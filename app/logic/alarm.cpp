#include "alarm.h"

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
