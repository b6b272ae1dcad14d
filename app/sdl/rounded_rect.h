// Rounded rectangles on an SDL surface, filled and as a one-pixel outline. The
// rectangle (x, y, w, h) covers the columns x to x + w - 1 and the rows y to y + h - 1.
#pragma once

#include <SDL.h>

void fill_rect(SDL_Surface* surface, int x, int y, int w, int h, Uint32 color);
void fill_rounded_rect(SDL_Surface* surface, int x, int y, int w, int h, int radius, Uint32 color);
void outline_rounded_rect(SDL_Surface* surface, int x, int y, int w, int h, int radius, Uint32 color);
