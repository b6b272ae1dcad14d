// The stop button and the latch that silences the wake-up sound.
#pragma once

struct MouseState {
    int x = 0, y = 0;
    bool left = false;   // the left button is down; the others do not matter here
};

// Strictly inside on both axes: the edge rows and columns are outside.
inline bool over_button(const MouseState& mouse, int x, int y, int w, int h)
{
    return x < mouse.x && mouse.x < x + w && y < mouse.y && mouse.y < y + h;
}

struct StopLatch {
    int sound_stop_button_flg = 0;
    int sound_stop_button_count = 0;
};

// The stop action: sets the latch for five more frame passes.
void sound_stop_button1(StopLatch& latch);

// The latch service of one frame pass. Returns true when the companion is to be
// ended now; the alarm flag is cleared first, so holding the button ends it once.
bool serve_stop_latch(StopLatch& latch, int& alarm_flg);
