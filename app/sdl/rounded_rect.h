// Rounded rectangles on an SDL surface, filled and as a one-pixel outline. The
// rectangle (x, y, w, h) covers the columns x to x + w - 1 and the rows y to y + h - 1.
#pragma once

#include <SDL.h>

void fill_rect(SDL_Surface* surface, int x, int y, int w, int h, Uint32 color);
void fill_rounded_rect(SDL_Surface* surface, int x, int y, int w, int h, int radius, Uint32 color);
void outline_rounded_rect(SDL_Surface* surface, int x, int y, int w, int h, int radius, Uint32 color);
// An outline `width` pixels wide, its outer edge the rounded rectangle (x, y, w, h) with
// this radius, its inner edge the same shrunk by the width: how outlines are drawn at
// scales above 1, where one pixel of the layout is several of the screen.
void ring_rounded_rect(SDL_Surface* surface, int x, int y, int w, int h, int radius, int width, Uint32 color);
