// The window shown to the user when another start in the same folder asked for it.
#pragma once

#include <SDL.h>

// Restores the window if it is minimised, raises it and gives it the focus, as far as
// the window manager lets a program do that (on X11 by _NET_ACTIVE_WINDOW).
void bring_to_front(SDL_Window* window);
