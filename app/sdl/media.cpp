#include "media.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>

#include "app/logic/animation.h"
#include "app/logic/scale.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/out_of_memory.h"
#include "platform/paths.h"
#include "text.h"

namespace {

// The font files read at start, kept for the rest of the run: FreeType reads its glyphs
// from here, whatever happens to the file afterwards (truncated, overwritten).
std::list<std::string> font_bytes;

std::uint32_t big_endian(const unsigned char* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// What all pictures decoded so far take, as 32-bit pixels.
std::uint64_t decoded_bytes = 0;

}  // namespace

SDL_Surface* load_image(const std::string& relative_path)
{
    Doing doing(Activity::loading_pictures);
    SDL_RWops* rw = SDL_RWFromFile(resource_path(relative_path).c_str(), "rb");
    if (!rw) die("%s: cannot load: %s", relative_path.c_str(), SDL_GetError());
    // Only the header is trusted before anything is decoded: a PNG file begins with its
    // signature and its IHDR chunk (length 13, type, width, height). Whatever else a file
    // claims to be is never handed to a decoder, since other formats' decoders allocate
    // what their headers claim before they notice that the data is missing.
    unsigned char head[24];
    const bool png = SDL_RWread(rw, head, 1, sizeof head) == sizeof head &&
                     std::memcmp(head, "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) == 0;
    if (!png) {
        SDL_RWclose(rw);
        die("%s: cannot load: not a PNG image", relative_path.c_str());
    }
    const std::uint32_t w = big_endian(head + 16), h = big_endian(head + 20);
    if (w > max_image_side || h > max_image_side) {
        SDL_RWclose(rw);
        die("%s: cannot load: the image is %lu x %lu pixels, more than %lu x %lu", relative_path.c_str(),
            static_cast<unsigned long>(w), static_cast<unsigned long>(h), static_cast<unsigned long>(max_image_side),
            static_cast<unsigned long>(max_image_side));
    }
    const std::uint64_t bytes = std::uint64_t{w} * h * 4;
    if (decoded_bytes + bytes > max_decoded_image_bytes) {
        SDL_RWclose(rw);
        die("%s: cannot load: the pictures would take more than %lu MiB", relative_path.c_str(),
            static_cast<unsigned long>(max_decoded_image_bytes >> 20));
    }
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    SDL_Surface* image = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!image) {
        end_if_out_of_memory(IMG_GetError());
        die("%s: cannot load: %s", relative_path.c_str(), IMG_GetError());
    }
    decoded_bytes += bytes;
    // Run-length encoded, the mostly transparent sprites take less memory and blit faster.
    SDL_SetSurfaceRLE(image, 1);
    return image;
}

void load_images(Media& media)
{
    const double s = media.scale;
    for (int i = 0; i < sprite_images; ++i) media.images[i] = load_image(art_path(sprite_table[i].path, s));
    media.images[button1_sound_stop_on] = load_image(art_path(picture_path::button1_sound_stop_on, s));
    media.images[button1_sound_stop_off] = load_image(art_path(picture_path::button1_sound_stop_off, s));
}

namespace {

void set_font_sizes(Media& media)
{
    for (int i = 0; i < 3; ++i) media.font_px[i] = scaled(font_sizes[i], media.scale);
}

}  // namespace

void open_fonts(Media& media, const std::string& font_path)
{
    Result<std::string> file = read_whole_file(font_path);
    if (!file.ok) die("%s: cannot load: %s", font_file_name, file.error.c_str());
    const std::string& bytes = font_bytes.emplace_back(std::move(file.value));
    std::string why;
    media.text = open_text_face(bytes.data(), bytes.size(), why);
    if (!media.text) die("%s: cannot load: %s", font_file_name, why.c_str());
    set_font_sizes(media);
}

void close_fonts(Media& media)
{
    close_text_face(media.text);
    media.text = nullptr;
}

void set_media_scale(Media& media, double scale)
{
    if (scale == media.scale) return;
    for (SDL_Surface*& image : media.images) {
        // Given back to the pictures' budget: the new scale's pictures take its place.
        if (image) decoded_bytes -= std::min<std::uint64_t>(decoded_bytes, std::uint64_t(image->w) * image->h * 4);
        SDL_FreeSurface(image);
        image = nullptr;
    }
    media.scale = scale;
    load_images(media);
    set_font_sizes(media);
    if (media.text) forget_text_sizes(*media.text);
    release_free_memory();
}

void prepare_images_for(SDL_Surface* screen, const Media& media)
{
    // A first blit encodes each image for the surface it is drawn on and frees its plain
    // pixels, so the sprites that may not show for hours do not keep their full copies.
    // Nothing of this is ever shown: every frame starts by filling that surface.
    for (SDL_Surface* image : media.images) SDL_BlitSurface(image, nullptr, screen, nullptr);
    release_free_memory();
}
