// Turning a frame's drawing operations into pixels on an SDL surface.
#pragma once

#include <SDL.h>

#include "app/logic/frame.h"
#include "media.h"

// A card: filled, radius 7, its left edge 7 to the left of x and 15 wider than w.
void picture_frame(SDL_Surface* screen, Rgb color, int x, int y, int w, int h);
// An outline one pixel wide, radius 7, the rectangle grown by 7 on every side.
void picture_frame2(SDL_Surface* screen, Rgb color, int x, int y, int w, int h);

// Draws every operation in order. Texts are laid out and drawn from the font's glyphs
// each time (text.h).
void draw_frame(SDL_Surface* screen, Media& media, const Frame& frame);
