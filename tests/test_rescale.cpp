#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstring>

#include "app/logic/clock_face.h"
#include "app/logic/scale.h"
#include "app/sdl/draw.h"
#include "app/sdl/media.h"
#include "platform/paths.h"

namespace {

// A frame with every kind of operation: the panel, a card with its line, the character,
// the stop button.
Frame sample_frame()
{
    Frame f;
    f.ops.push_back(rect_op(DrawOp::Fill, 0, 0, screen_x, screen_y, backcolor));
    f.ops.push_back(rect_op(DrawOp::Outline, Pos_x_clock_back, Pos_y_clock_back, W_clock_back, H_clock_back, color1));
    LocalTime t{};
    t.year = 2026;
    t.month = 12;
    t.day = 18;
    t.weekday = 5;
    t.hour = 13;
    t.minute = 5;
    t.second = 9;
    draw_clock(t, f);
    f.ops.push_back(rect_op(DrawOp::Card, Pos_x_comment, Pos_y_comment - 3, picture_frame_width, 24 + 11, color1));
    f.ops.push_back(text_op(FontId::Font4, backcolor, Pos_x_comment, Pos_y_comment, "朝の薬を飲む"));
    f.ops.push_back(image_op(0, Pos_x_anime, Pos_y_anime));
    f.ops.push_back(image_op(button1_sound_stop_on, Pos_x_soundstopB, Pos_y_soundstopB));
    return f;
}

SDL_Surface* drawn(Media& media, const Frame& f)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, scaled(screen_x, media.scale), scaled(screen_y, media.scale),
                                                    32, SDL_PIXELFORMAT_RGB888);
    draw_frame(s, media, f);
    return s;
}

bool same_pixels(const SDL_Surface* a, const SDL_Surface* b)
{
    if (a->w != b->w || a->h != b->h) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch, static_cast<std::size_t>(a->w) * 4) != 0)
            return false;
    return true;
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
