// Turning a frame's drawing operations into pixels on an SDL surface.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>
#include <vector>

#include "app/logic/damage.h"
#include "app/logic/frame.h"
#include "media.h"

// A card and a panel outline at scale 1, where shape_extent (damage.h) puts them.
void picture_frame(SDL_Surface* screen, Rgb color, int x, int y, int w, int h);
void picture_frame2(SDL_Surface* screen, Rgb color, int x, int y, int w, int h);

// Draws every operation in order onto the whole of `screen`. Texts are laid out and drawn
// from the font's glyphs each time (text.h).
void draw_frame(SDL_Surface* screen, Media& media, const Frame& frame);

// The same frame drawn a band of rows at a time into `band`, a surface of the target's
// pixel format as wide as the frame and a few rows high, so that a band stays in the
// processor's cache from its clearing to its last blend. The frame's rows 0 to rows - 1
// are drawn; after each band, `take(band, top, n)` gets it, holding the frame's rows top
// to top + n - 1 from its own row 0. Each text is laid out once for all bands.
using BandTaker = std::function<void(const SDL_Surface* band, int top, int n)>;
void draw_frame_in_bands(SDL_Surface* band, int rows, Media& media, const Frame& frame, const BandTaker& take);

// What a band drawn so holds of the frame's rows from `top` (n of them), copied into
// the same rows of `screen` where they lie in one of `rects`, or all of it when there
// are none. `screen` has the band's pixel format and is at least as wide.
void copy_band(const SDL_Surface* band, int top, int n, SDL_Surface* screen, const std::optional<std::vector<Box>>& rects);

// The band height the window draws in: 32 rows of a 434-pixel frame take 55 KB, which
// the second-level cache holds with the glyphs and sprites being drawn (measured with
// scripts/bench-render: BM_draw_frame_in_bands).
constexpr int band_rows = 32;
