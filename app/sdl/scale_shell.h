// The scale in the shell: what the desktop says about the screen's density, the window's
// size for it, the drawing following the window to a screen of another density, and the
// pointer brought back to the layout's units.
#pragma once

#include <SDL.h>

#include "app/logic/input.h"
#include "media.h"
#include "window.h"

// Before SDL_Init: on Windows the program declares itself aware of each monitor's DPI
// (per monitor, version 2), so that the system does not stretch its window as a bitmap.
void ask_for_screen_density();

// The scale the desktop asks for, read once at start with the video driver up: under
// X11 LUNEDRA_SCALE, GDK_SCALE and the X resource database's Xft.dpi (scale.h); on
// Windows the primary monitor's DPI / 96. On Wayland 1: SDL 2.26 keeps a window surface
// at the window's size in points, so a window asking for the output's density would get
// a quarter of its frame at 2; the compositor enlarges it instead, as before.
// Remembered in `w`, which also learns the window size to ask for.
double desktop_scale(ShownWindow& w, const char* driver);

// On Windows, when the window has gone to a monitor of another DPI: the new scale and
// the window size for it. Called on the window's size and monitor events.
void follow_monitor(ShownWindow& w);

// The window's size in the window system's units: what SDL_CreateWindow is asked for.
int window_width(const ShownWindow& w);
int window_height(const ShownWindow& w);

// Whether the window's scale changed (on Windows, a monitor of another DPI): then the
// media are made again at the new scale and the next frame goes out whole.
void follow_density(ShownWindow& w, Media& media);

// The pointer in the layout's units, as the logic reads it, and so the place of the
// press it may carry: from the window system's units to the window's pixels, then
// divided by the scale.
MouseState layout_mouse(const ShownWindow& w, const Media& media, MouseState in_window);
