// The pointer as a frame pass sees it, and the stop button's hit test.
#pragma once

struct MouseState {
    int x = 0, y = 0;
    bool left = false;   // the left button is down as polled; the others do not matter here
    // A left press that reached the event queue since the previous pass, where it was
    // made. A tap of a touchpad goes down and up between two polls: the press is all
    // that is left of it.
    bool pressed = false;
    int press_x = 0, press_y = 0;
};

// What a pass acts on: a press since the previous pass counts as the button down where
// it was pressed, even if it is up again; otherwise the polled state.
inline MouseState as_seen(const MouseState& mouse)
{
    if (!mouse.pressed) return mouse;
    MouseState seen = mouse;
    seen.x = mouse.press_x;
    seen.y = mouse.press_y;
    seen.left = true;
    return seen;
}

// Strictly inside on both axes: the edge rows and columns are outside.
inline bool over_button(const MouseState& mouse, int x, int y, int w, int h)
{
    return x < mouse.x && mouse.x < x + w && y < mouse.y && mouse.y < y + h;
}
