// Turning a frame's drawing operations into pixels on an SDL surface.
#pragma once

#include <SDL.h>

#include "../logic/frame.h"
#include "media.h"

// A card: filled, radius 7, its left edge 7 to the left of x and 15 wider than w.
void picture_frame(SDL_Surface* screen, Rgb color, int x, int y, int w, int h);
// An outline one pixel wide, radius 7, the rectangle grown by 7 on every side.
void picture_frame2(SDL_Surface* screen, Rgb color, int x, int y, int w, int h);

// Draws every operation in order. Texts are rendered from the fonts each time.
//
// SDL_ttf keeps the glyphs it has loaded, and HarfBuzz their advances, in 256 slots per
// font instance, chosen by the glyph's index modulo 256. Two texts of one pass whose
// glyphs share a slot would evict each other and have FreeType load, hint and render
// those glyphs again at every pass. So the texts of a size are spread over several
// instances of it (media.spread, opened from media.font_data as needed), each text to an
// instance where its glyphs meet no other text's glyphs of this pass. The instances are
// the same font at the same size: which one renders a text changes no pixel.
void draw_frame(SDL_Surface* screen, Media& media, const Frame& frame);

// Closes the instances that draw_frame opened; before TTF_Quit.
void close_font_spread(Media& media);

// At most this many instances of a size (4 unless set); 1 draws every text of a size
// with the Media's own font, as the benchmarks do to show what the spreading saves.
void limit_font_spread(Media& media, int instances);

// How many instances of a size draw_frame has in use, and how many glyphs of the last
// frame it drew had to share a slot with another glyph of their own instance.
struct SpreadFigures {
    int instances[3] = {1, 1, 1};   // FontId's order
    int shared_slots = 0;
};
SpreadFigures spread_figures(const Media& media);
