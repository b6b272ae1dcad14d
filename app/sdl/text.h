// Texts drawn straight from FreeType: the font opened once from its bytes in memory,
// one size object for each pixel size, and the glyphs loaded and rendered through
// FreeType's cache, which keeps glyphs, never a rendered text. Every text is laid out
// and blended onto the window at every render pass.
//
// The pixels are those of SDL_ttf 2.20 (without HarfBuzz, as the Windows build has it)
// rendering the text with TTF_RenderUTF8_Blended and SDL_BlitSurface putting it on the
// window: the same box, the same glyph positions (hinted advances, its rounding, the
// font's kerning table), the glyphs' coverage combined as it combines them, and the
// blit's own arithmetic (blend.h). This font needs nothing from shaping.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/layout.h"

struct TextFace;

// The font in `bytes`, which must stay where they are for as long as the face is open.
// Nothing, and the reason in `error`, when FreeType cannot open it.
TextFace* open_text_face(const void* bytes, std::size_t size, std::string& error);
void close_text_face(TextFace* face);

// Lets go of the glyphs kept for sizes no longer drawn (after a change of scale).
void forget_text_sizes(TextFace& face);

// The box a text is drawn in at `px` pixels, its top-left corner where the text is
// placed: what TTF_SizeUTF8 gives. False when a glyph cannot be loaded (the text is
// then not drawn at all).
struct TextBox {
    int w = 0, h = 0;
};
bool measure_text(TextFace& face, int px, std::string_view text, TextBox& box);

// A text laid out in its colour, its glyphs' images held in the cache until it is let
// go: one layout, drawn in as many pieces as the frame is drawn in.
struct GlyphInk {
    void* node;                    // the cache's hold on the image
    const unsigned char* cover;    // its grey levels, `pitch` bytes a row
    int pitch;
    int x, y, width, rows;         // its place in the text's box
};
struct LaidText {
    TextBox box;
    std::uint32_t rgb = 0;   // the colour as ARGB8888, alpha 0
    std::vector<GlyphInk> inks;
};

// False, and nothing held, when a glyph cannot be loaded or has no grey image: the text
// is then not drawn at all, as SDL_ttf draws none.
bool lay_text(TextFace& face, int px, std::string_view text, Rgb color, LaidText& laid);
void let_go(TextFace& face, LaidText& laid);

// Blends the laid text with its box's top-left corner at (x, y) of `screen`, clipped to
// the screen's clip rectangle.
void draw_laid_text(SDL_Surface* screen, TextFace& face, const LaidText& laid, int x, int y);

// The three above in one: the text, in `color`, at (x, y) of `screen`.
void draw_text(SDL_Surface* screen, TextFace& face, int px, std::string_view text, Rgb color, int x, int y);
