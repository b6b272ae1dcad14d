// Turning a frame's drawing operations into pixels on an SDL surface.
#pragma once

#include <SDL.h>

#include "app/logic/frame.h"
#include "font_spread.h"
#include "media.h"

// A card: filled, radius 7, its left edge 7 to the left of x and 15 wider than w.
void picture_frame(SDL_Surface* screen, Rgb color, int x, int y, int w, int h);
// An outline one pixel wide, radius 7, the rectangle grown by 7 on every side.
void picture_frame2(SDL_Surface* screen, Rgb color, int x, int y, int w, int h);

// Draws every operation in order. Texts are rendered from the fonts each time, spread
// over instances of their font so that their glyphs stay cached (font_spread.h).
void draw_frame(SDL_Surface* screen, Media& media, const Frame& frame);
