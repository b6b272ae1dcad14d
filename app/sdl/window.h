// The window as frames are shown in it: its surface, fetched again whenever SDL replaces
// it, and of each frame only what differs from the last one sent on.
#pragma once

#include <SDL.h>

#include "app/logic/frame.h"
#include "app/logic/layout.h"
#include "media.h"

struct ShownWindow {
    SDL_Window* window = nullptr;
    SDL_Surface* screen = nullptr;   // the window surface
    // The frame is drawn a band of rows at a time into this surface of the window's pixel
    // format, and of each band only what changed is copied to the window surface.
    SDL_Surface* band = nullptr;
    int shown_w = 0, shown_h = 0;    // the size of `screen` when the last frame went out
    // What the window was last sent, as drawing operations: the next frame is compared
    // with it, and only what differs is sent again. Nothing of the pixels is kept.
    Frame shown_frame;
    // The window may not hold what it was sent (the first frame, uncovered, restored,
    // resized): the next frame goes out whole.
    bool show_whole = true;
    // A size that someone else gave the window and that it was asked to leave once
    // already; a window manager that insists keeps it, and the frame stands top left.
    int refused_w = -1, refused_h = -1;
    // The scale the desktop asked for at start and the window's size for it, in the
    // window system's units (scale_shell.h): 434 x 614 times the scale under X11, and
    // 434 x 614 where the system scales the window itself.
    double desktop_scale = 1;
    int want_w = screen_x, want_h = screen_y;
    bool follows_monitor = false;   // Windows: the scale is the window's monitor's
};

// A window event: size changes are answered by asking for the fixed size again, and
// anything that may have spoilt what the window shows makes the next frame go out whole.
void window_event(ShownWindow& w, const SDL_WindowEvent& e);

// The window surface for the first time, on the way that the display driver and the
// window's pixel format allow; a start-up failure, with SDL's reason, where there is
// none.
void open_window_surface(ShownWindow& w, const char* driver);

// The window surface, fetched again whenever SDL has replaced it (after a size change).
// Nothing when SDL cannot give one; that pass then shows nothing.
SDL_Surface* window_surface(ShownWindow& w);

// Draws the whole frame band by band, copies what changed into the window surface and
// sends the window just that.
void show_frame(ShownWindow& w, Media& media, const Frame& frame);
