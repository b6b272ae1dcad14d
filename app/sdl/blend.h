// Blending a rendered text onto the window surface, several pixels at a time, with the
// very arithmetic of the blit SDL 2.26 picks for it (its MMX per-pixel alpha blitter),
// so that the pixels are exactly those SDL_BlitSurface gives.
#pragma once

#include <SDL.h>

#include <cstdint>

// True when blend_text can stand in for SDL_BlitSurface: a 32-bit source with an alpha
// byte and blend mode, no colour or alpha modulation, onto an unlocked 32-bit surface
// with the same red, green and blue masks.
bool can_blend_text(SDL_Surface* text, SDL_Surface* screen);

// The processor's widest way is taken: eight pixels a step with AVX2, else four with
// SSE2, else one. The tests try each way the processor has.
enum class BlendPath { Scalar, Sse2, Avx2 };
bool use_blend_path(BlendPath path);   // false, and nothing changed, when not available
BlendPath blend_path();

// Blends all of `text` onto `screen` with its top-left corner at (x, y), clipped to the
// screen's clip rectangle as SDL_BlitSurface clips.
void blend_text(SDL_Surface* text, SDL_Surface* screen, int x, int y);

// The same for one row of a text composed in ARGB8888 (as SDL_ttf renders a blended
// text) onto a row of a screen that can_blend_argb_onto accepts: n pixels.
bool can_blend_argb_onto(SDL_Surface* screen);
void blend_argb_row(const std::uint32_t* src, std::uint32_t* dst, int n);
// The same for the row of ARGB8888 pixels rgb | coverage[i] << 24 (rgb's alpha byte 0),
// read from the coverage bytes as it goes: the pixels need not be composed first.
void blend_coverage_row(const std::uint8_t* coverage, std::uint32_t rgb, std::uint32_t* dst, int n);

// blend_text where it matches SDL_BlitSurface, else SDL_BlitSurface itself.
void put_text(SDL_Surface* text, SDL_Surface* screen, int x, int y);
