// What the window shows that is loaded once at start: the images and the font at its
// three sizes. The program, the benchmarks and the tests all load them this way.
#pragma once

#include <SDL.h>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/logic/frame.h"
#include "picture_table.h"

struct Media {
    // The scale everything below is made for (scale.h): the images are the art of that
    // scale, the fonts are open at their sizes times the scale.
    double scale = 1;
    int font_px[3] = {font_sizes[0], font_sizes[1], font_sizes[2]};   // FontId's order
    SDL_Surface* images[image_count] = {};
    // The font, opened once from its bytes in memory, drawn at font_px: 70 px at
    // scale 1 for the time (Font1), 30 for the date, weekday and AM/PM (Font3), 17 for
    // the board's lines (Font4).
    struct TextFace* text = nullptr;
};

// The pixel size a text of that font is drawn at.
inline int font_px(const Media& media, FontId id) { return media.font_px[static_cast<int>(id)]; }

// Every picture is a PNG file of at most this many pixels a side, and all of them
// together, decoded, take at most max_decoded_image_bytes: each is checked against both
// before it is decoded, so a picture whose header claims more costs nothing.
constexpr std::uint32_t max_image_side = 1024;
constexpr std::uint64_t max_decoded_image_bytes = std::uint64_t{64} << 20;

// An image below the resource root, run-length encoded; a start-up failure if it
// cannot be loaded, is no PNG or is over the limits above. Every picture of the
// program is loaded through here.
SDL_Surface* load_image(const std::string& relative_path);

// The character's sprites in their table's order, then the stop button's two images,
// each the art of media.scale.
void load_images(Media& media);

// The font file read into memory and opened, for its three sizes times media.scale; a
// start-up failure if it cannot be.
void open_fonts(Media& media, const std::string& font_path);
void close_fonts(Media& media);

// Everything made again for another scale (the window went to a screen of another
// density): the images of that scale, the fonts at its sizes, no glyph of the old.
// A failure to load is a failure as at start.
void set_media_scale(Media& media, double scale);

// Encodes every image once for the surface that frames are drawn on (the window's band,
// window.h), and gives the plain pixels back.
void prepare_images_for(SDL_Surface* screen, const Media& media);
