// The latch that silences the wake-up sound when the stop button is pressed.
#pragma once

struct StopLatch {
    int sound_stop_button_flg = 0;
    int sound_stop_button_count = 0;
};

// The stop action: sets the latch for five more frame passes.
void sound_stop_button1(StopLatch& latch);

// The latch service of one frame pass. Returns true when the companion is to be
// ended now; the alarm flag is cleared first, so holding the button ends it once.
bool serve_stop_latch(StopLatch& latch, int& alarm_flg);
