// The frame drawn a band of rows at a time, as the window draws it, against the same
// frame drawn onto the whole surface at once: every band height, from one row to more
// than the frame, gives the same pixels, at the scales and in the pixel layouts a window
// can have (a 16-bit one takes SDL's own blit for the texts).
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstring>

#include "app/logic/scale.h"
#include "app/sdl/draw.h"
#include "app/sdl/media.h"
#include "app/sdl/op_box.h"
#include "platform/paths.h"
#include "sample_frame.h"

TEST(Bands, EveryBandHeightGivesTheWholeFramesPixels)
{
    ASSERT_EQ(chdir(LUNEDRA_DEMO), 0);
    Media media;
    load_images(media);
    open_fonts(media, font_file_name);
    const Frame frame = sample_frame();
    for (double scale : {1.0, 1.5, 2.0}) {
        set_media_scale(media, scale);
        const int w = scaled(screen_x, scale), h = scaled(screen_y, scale);
        for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565}) {
            SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
            draw_frame(whole, media, frame);
            for (int rows : {1, 5, band_rows, 61, h - 1, h, h + 40}) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << SDL_GetPixelFormatName(format) << ", bands of "
                                                << rows << " rows");
                SDL_Surface* band = SDL_CreateRGBSurfaceWithFormat(0, w, rows, 32, format);
                SDL_Surface* put_together = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
                int next_top = 0;
                draw_frame_in_bands(band, h, media, frame, [&](const SDL_Surface* b, int top, int n) {
                    EXPECT_EQ(top, next_top);
                    EXPECT_EQ(n, std::min(rows, h - top));
                    next_top = top + n;
                    copy_band(b, top, n, put_together, std::nullopt);
                });
                EXPECT_EQ(next_top, h);
                EXPECT_TRUE(same_pixels(put_together, whole));
                SDL_FreeSurface(put_together);
                SDL_FreeSurface(band);
            }
            SDL_FreeSurface(whole);
        }
    }
    close_fonts(media);
    for (SDL_Surface* image : media.images) SDL_FreeSurface(image);
}

// The window keeps what it was sent: a band copies into it only the rectangles that
// changed since the last frame, and the window then holds the new frame whole.
TEST(Bands, CopyingTheChangedRectanglesGivesTheNewFrame)
{
    ASSERT_EQ(chdir(LUNEDRA_DEMO), 0);
    Media media;
    load_images(media);
    open_fonts(media, font_file_name);
    const Frame before = sample_frame(9, 0), after = sample_frame(10, 1);
    const Box all{0, 0, screen_x, screen_y};
    const std::optional<std::vector<Box>> rects =
        changed_rects(before, after, [&](const DrawOp& op) { return op_box(media, op); }, all);
    ASSERT_TRUE(rects);
    ASSERT_FALSE(rects->empty());
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, screen_x, screen_y, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, screen_x, screen_y, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* band = SDL_CreateRGBSurfaceWithFormat(0, screen_x, band_rows, 32, SDL_PIXELFORMAT_RGB888);
    draw_frame(window, media, before);
    draw_frame(expected, media, after);
    ASSERT_FALSE(same_pixels(window, expected));
    int copied = 0;
    draw_frame_in_bands(band, screen_y, media, after, [&](const SDL_Surface* b, int top, int n) {
        copy_band(b, top, n, window, rects);
        for (const Box& r : *rects) copied += std::max(0, std::min(r.y + r.h, top + n) - std::max(r.y, top)) * r.w;
    });
    EXPECT_TRUE(same_pixels(window, expected));
    EXPECT_LT(copied, screen_x * screen_y / 4) << "the rectangles are the changes, not the window";
    SDL_FreeSurface(band);
    SDL_FreeSurface(expected);
    SDL_FreeSurface(window);
    close_fonts(media);
    for (SDL_Surface* image : media.images) SDL_FreeSurface(image);
}
