// What the window shows that is loaded once at start: the images and the font at its
// three sizes. The program, the benchmarks and the tests all load them this way.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstddef>
#include <cstdint>
#include <string>

#include "../logic/frame.h"

// The font's pixel sizes, in FontId's order: Font1, Font3, Font4.
constexpr int font_sizes[3] = {70, 30, 17};

struct Media {
    SDL_Surface* images[image_count] = {};
    TTF_Font* Font1 = nullptr;   // 70 px, the time
    TTF_Font* Font3 = nullptr;   // 30 px, date, weekday, AM/PM
    TTF_Font* Font4 = nullptr;   // 17 px, board lines
    // The font file's bytes, which stay in memory for the whole run: the drawing opens
    // further instances of a size from them (FontSpread, draw.h).
    const void* font_data = nullptr;
    std::size_t font_size = 0;
    struct FontSpread* spread = nullptr;   // made by draw_frame, closed by close_font_spread
};

// Every picture is a PNG file of at most this many pixels a side, and all of them
// together, decoded, take at most max_decoded_image_bytes: each is checked against both
// before it is decoded, so a picture whose header claims more costs nothing.
constexpr std::uint32_t max_image_side = 1024;
constexpr std::uint64_t max_decoded_image_bytes = std::uint64_t{64} << 20;

// An image below the resource root, run-length encoded; a start-up failure if it
// cannot be loaded, is no PNG or is over the limits above. Every picture of the
// program is loaded through here.
SDL_Surface* load_image(const std::string& relative_path);

// The character's sprites in their table's order, then the stop button's two images.
void load_images(Media& media);

// The font file opened at its three sizes; a start-up failure if it cannot be.
void open_fonts(Media& media, const std::string& font_path);

// Encodes every image for the window surface once, and gives the plain pixels back.
void prepare_images_for(SDL_Surface* screen, const Media& media);
