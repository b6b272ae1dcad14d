// Texts drawn so that their glyphs stay in SDL_ttf's caches from one render pass to the
// next, while every text is still rendered from the font at every pass.
//
// SDL_ttf 2.20 keeps the glyphs it has loaded, and HarfBuzz their advances, in 256 slots
// per font instance, chosen by the glyph's index modulo 256. Two glyphs of one pass in
// one slot evict each other, and FreeType loads, hints and renders them again at every
// pass. So:
//   - the texts of a size are spread over several instances of it (opened from the
//     font's bytes as needed), each text to an instance where its glyphs meet no other
//     glyph of this pass;
//   - a text whose own glyphs share a slot is rendered in parts, cut where the next
//     character would meet one already in its part, each part like a text of its own;
//     but only once the parts, put side by side, have been found to give exactly the
//     whole text's pixels (no glyph's ink reaching across a cut, the same advances).
//     That finding, the cuts and the offsets, is what is kept; never a rendered text.
// The instances are the same font at the same size: which one renders changes no pixel.
#pragma once

#include <SDL.h>

#include <string>

#include "app/logic/frame.h"
#include "media.h"

// Chooses, for every text of the frame, its parts and the instance of each part, before
// any is drawn: at the start of every render pass.
void plan_texts(Media& media, const Frame& frame);

// Renders the frame's next text (texts in the frame's order) as planned and blends it
// onto `screen` at (op.x, op.y): the pixels of TTF_RenderUTF8_Blended and SDL_BlitSurface.
void draw_planned_text(SDL_Surface* screen, Media& media, const DrawOp& op);
// The same with its corner at (x, y) of the screen instead (the op's place at a scale).
void draw_planned_text(SDL_Surface* screen, Media& media, const DrawOp& op, int x, int y);

// Closes the instances that were opened; before TTF_Quit.
void close_font_spread(Media& media);

// At most this many instances of a size (4 unless set), and whether texts may be cut
// into parts; 1 and false draw every text whole with the Media's own font, as the
// benchmarks do to show what the spreading saves.
void limit_font_spread(Media& media, int instances, bool cut_texts);

// How many instances of each size are in use, how many texts are drawn in parts, and
// how many glyphs of the last pass had to share a slot with another of their instance.
struct SpreadFigures {
    int instances[3] = {1, 1, 1};   // FontId's order
    int texts_in_parts = 0;
    int shared_slots = 0;
};
SpreadFigures spread_figures(const Media& media);
