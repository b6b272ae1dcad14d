#include "media.h"

#include <SDL_image.h>

#include "../../platform/errors.h"
#include "../../platform/files.h"
#include "../../platform/memory.h"
#include "../../platform/paths.h"
#include "../logic/animation.h"

namespace {

constexpr const char* font_file_name = "mplus-1p-light.ttf";

// The font file is mapped once, so that FreeType reads its glyphs from memory instead
// of seeking and reading the file at every render pass.
TTF_Font* open_font(const MappedFile& file, int size)
{
    SDL_RWops* rw = SDL_RWFromConstMem(file.data, static_cast<int>(file.size));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!font) die("%s: cannot load: %s", font_file_name, TTF_GetError());
    return font;
}

}  // namespace

SDL_Surface* load_image(const std::string& relative_path)
{
    SDL_Surface* image = IMG_Load(resource_path(relative_path).c_str());
    if (!image) die("%s: cannot load: %s", relative_path.c_str(), IMG_GetError());
    // Run-length encoded, the mostly transparent sprites take less memory and blit faster.
    SDL_SetSurfaceRLE(image, 1);
    return image;
}

void load_images(Media& media)
{
    for (int i = 0; i < sprite_images; ++i) media.images[i] = load_image(sprite_files[i].path);
    media.images[button1_sound_stop_on] = load_image("image/button_sound_stop_on2.png");
    media.images[button1_sound_stop_off] = load_image("image/button_sound_stop_off2.png");
}

void open_fonts(Media& media, const std::string& font_path)
{
    Result<MappedFile> file = map_file(font_path);
    if (!file.ok) die("%s: cannot load: %s", font_file_name, file.error.c_str());
    media.Font1 = open_font(file.value, font_sizes[static_cast<int>(FontId::Font1)]);
    media.Font3 = open_font(file.value, font_sizes[static_cast<int>(FontId::Font3)]);
    media.Font4 = open_font(file.value, font_sizes[static_cast<int>(FontId::Font4)]);
    media.font_data = file.value.data;
    media.font_size = file.value.size;
}

void prepare_images_for(SDL_Surface* screen, const Media& media)
{
    // A first blit encodes each image for the window surface and frees its plain pixels,
    // so the sprites that may not show for hours do not keep their full copies. Nothing of
    // this is ever shown: every frame starts by filling the window.
    for (SDL_Surface* image : media.images) SDL_BlitSurface(image, nullptr, screen, nullptr);
    release_free_memory();
}
