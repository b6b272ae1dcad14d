// The events Lunedra takes from the window system: SDL's queue is filled from the
// display connection only when the connection has something to say, a close request,
// by the window or by a signal, is seen in the next frame pass, and no input method
// is opened, since Lunedra takes no text.
#pragma once

#include <SDL.h>

// SDL_Init for the video and its events, with the X input method's compose table left
// unread, and text input stopped: nothing in Lunedra reads keys or text. False, with
// SDL's reason left in SDL_GetError, when SDL cannot start.
bool start_sdl_video();

// From here on SIGTERM and SIGINT are a close request like the window's (Linux). Call
// it before start_sdl_video, which would otherwise leave them to SDL's own handler,
// and that is heard only when the queue is filled.
void catch_close_signals();

// Where the events come from: the display connection of the window, under X11.
void watch_display(SDL_Window* window);

// Fills SDL's queue from the window system when there may be something to read (X11:
// the connection can be read, or Xlib holds events already read from it) and, whatever
// it looks like, at least every few passes; everywhere else every time. Then the
// caller takes the events out of the queue with SDL_PeepEvents.
void pump_events();

// True once a close signal has come (catch_close_signals).
bool close_signalled();
