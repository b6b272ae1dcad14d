// The pointer as a frame pass polls it, and the stop button's hit test.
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
