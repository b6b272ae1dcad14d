// Turning a frame's drawing operations into pixels on an SDL surface.
#pragma once

#include <SDL.h>

#include "app/logic/frame.h"
#include "media.h"

// A card and a panel outline at scale 1, where shape_extent (damage.h) puts them.
void picture_frame(SDL_Surface* screen, Rgb color, int x, int y, int w, int h);
void picture_frame2(SDL_Surface* screen, Rgb color, int x, int y, int w, int h);

// Draws every operation in order. Texts are laid out and drawn from the font's glyphs
// each time (text.h).
void draw_frame(SDL_Surface* screen, Media& media, const Frame& frame);
