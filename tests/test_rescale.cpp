#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstring>

#include "app/logic/scale.h"
#include "app/sdl/draw.h"
#include "app/sdl/media.h"
#include "platform/paths.h"
#include "sample_frame.h"

namespace {

SDL_Surface* drawn(Media& media, const Frame& f)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, scaled(screen_x, media.scale), scaled(screen_y, media.scale),
                                                    32, SDL_PIXELFORMAT_RGB888);
    draw_frame(s, media, f);
    return s;
}

void close_media(Media& media)
{
    close_fonts(media);
    for (SDL_Surface* image : media.images) SDL_FreeSurface(image);
}

}  // namespace

// A window that goes to a monitor of another DPI has its media made again at the new
// scale (set_media_scale): what it then draws is exactly what a start at that scale
// draws, and going back gives the first frame again. With the demo's own art and font.
TEST(Rescale, MediaMadeAgainDrawAsAtAStartAtThatScale)
{
    ASSERT_EQ(chdir(LUNEDRA_DEMO), 0);
    const Frame f = sample_frame();
    Media moving;
    load_images(moving);
    open_fonts(moving, font_file_name);
    SDL_Surface* first = drawn(moving, f);
    for (double s : {1.5, 2.0, 1.25, 1.0}) {
        set_media_scale(moving, s);
        EXPECT_EQ(font_px(moving, FontId::Font4), scaled(font_sizes[static_cast<int>(FontId::Font4)], s));
        Media fresh;
        fresh.scale = s;
        load_images(fresh);
        open_fonts(fresh, font_file_name);
        ASSERT_EQ(moving.images[0]->w, fresh.images[0]->w) << s;
        SDL_Surface* a = drawn(moving, f);
        SDL_Surface* b = drawn(fresh, f);
        EXPECT_EQ(a->w, scaled(434, s));
        EXPECT_TRUE(same_pixels(a, b)) << "at " << s;
        if (s == 1.0) {
            EXPECT_TRUE(same_pixels(a, first));
        }
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        close_media(fresh);
    }
    SDL_FreeSurface(first);
    close_media(moving);
}
