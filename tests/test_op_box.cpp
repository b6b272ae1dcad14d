#include <gtest/gtest.h>

#include <SDL.h>

#include "app/sdl/draw.h"
#include "app/logic/scale.h"
#include "app/sdl/op_box.h"

namespace {

// Every pixel an operation draws lies in the box the window is sent for it: a pixel
// outside would be left stale on the screen.
struct Boxes : ::testing::Test {
    SDL_Surface* screen = nullptr;
    Media media;
    void SetUp() override
    {
        screen = SDL_CreateRGBSurfaceWithFormat(0, screen_x, screen_y, 32, SDL_PIXELFORMAT_RGB888);
        open_fonts(media, LUNEDRA_FONT);
        // An opaque image and one with a transparent border, of different sizes.
        media.images[0] = SDL_CreateRGBSurfaceWithFormat(0, 20, 30, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(media.images[0], nullptr, 0xff808080);
        media.images[1] = SDL_CreateRGBSurfaceWithFormat(0, 56, 33, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(media.images[1], nullptr, 0x00000000);
        SDL_Rect inner{5, 5, 46, 23};
        SDL_FillRect(media.images[1], &inner, 0xc0ff0000);
    }
    void TearDown() override
    {
        close_fonts(media);
        SDL_FreeSurface(media.images[0]);
        SDL_FreeSurface(media.images[1]);
        SDL_FreeSurface(screen);
    }
    // The pixels the operation changed outside its box, and how many it changed at all.
    std::pair<int, int> drawn(const DrawOp& op, const Box& box)
    {
        const Uint32 sentinel = SDL_MapRGB(screen->format, 1, 2, 3);
        SDL_FillRect(screen, nullptr, sentinel);
        Frame f;
        f.ops.push_back(op);
        draw_frame(screen, media, f);
        int outside = 0, changed = 0;
        for (int y = 0; y < screen->h; ++y)
            for (int x = 0; x < screen->w; ++x) {
                if (static_cast<Uint32*>(screen->pixels)[y * screen->pitch / 4 + x] == sentinel) continue;
                ++changed;
                outside += !(x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h);
            }
        return {outside, changed};
    }
};

}  // namespace

TEST_F(Boxes, EveryDrawnPixelLiesInItsOperationsBox)
{
    const Rgb c{151, 132, 99};
    const std::vector<DrawOp> ops = {
        rect_op(DrawOp::Fill, 30, 40, 50, 60, c),
        rect_op(DrawOp::Outline, Pos_x_clock_back, Pos_y_clock_back, W_clock_back, H_clock_back, c),
        rect_op(DrawOp::Card, 176, 10, 240, 31, c),
        rect_op(DrawOp::Card, 176, 400, 240, 300, c),   // running off the bottom
        image_op(0, 10, 10),
        image_op(1, Pos_x_soundstopB, Pos_y_soundstopB),
        text_op(FontId::Font1, c, 94, 507, "12:59:58"),
        text_op(FontId::Font3, c, 44, 482, "2026 12/18"),
        text_op(FontId::Font3, c, 309, 482, "金曜日"),
        text_op(FontId::Font3, c, 44, 547, "PM"),
        text_op(FontId::Font4, Rgb{35, 38, 53}, 176, 13, "おはようございます。カーテン"),
        text_op(FontId::Font4, c, 176, 37, "gjpqy ÅÉÇ «»¿ 【重要】※→♪"),
        text_op(FontId::Font4, c, 420, 600, "runs off the window"),
    };
    for (const DrawOp& op : ops) {
        const std::optional<Box> box = op_box(media, op);
        ASSERT_TRUE(box) << op.text;
        const auto [outside, changed] = drawn(op, *box);
        EXPECT_GT(changed, 0) << "kind " << op.kind << " " << op.text;
        EXPECT_EQ(outside, 0) << "kind " << op.kind << " " << op.text;
    }
}

// The same at every scale, on a window of that scale with the fonts at its sizes; and
// the shapes reach the edges the scale puts them at, the outline as thick as the scale.
TEST_F(Boxes, AtEveryScaleEveryDrawnPixelLiesInItsOperationsBox)
{
    const Rgb c{151, 132, 99};
    const std::vector<DrawOp> ops = {
        rect_op(DrawOp::Fill, 30, 40, 50, 60, c),
        rect_op(DrawOp::Outline, Pos_x_clock_back, Pos_y_clock_back, W_clock_back, H_clock_back, c),
        rect_op(DrawOp::Card, 176, 10, 240, 31, c),
        rect_op(DrawOp::Card, 176, 400, 240, 300, c),
        image_op(1, Pos_x_soundstopB, Pos_y_soundstopB),
        text_op(FontId::Font1, c, 94, 507, "12:59:58"),
        text_op(FontId::Font4, c, 176, 37, "gjpqy ÅÉÇ «»¿ 【重要】※→♪"),
    };
    for (double s : art_scales) {
        SDL_FreeSurface(screen);
        screen = SDL_CreateRGBSurfaceWithFormat(0, scaled(screen_x, s), scaled(screen_y, s), 32,
                                                SDL_PIXELFORMAT_RGB888);
        media.scale = s;
        for (int i = 0; i < 3; ++i) media.font_px[i] = scaled(font_sizes[i], s);
        for (const DrawOp& op : ops) {
            const std::optional<Box> box = op_box(media, op);
            ASSERT_TRUE(box) << op.text;
            const auto [outside, changed] = drawn(op, *box);
            EXPECT_GT(changed, 0) << "scale " << s << ", kind " << op.kind << " " << op.text;
            EXPECT_EQ(outside, 0) << "scale " << s << ", kind " << op.kind << " " << op.text;
        }
        // The card's first row in the middle runs from its scaled left edge to its right.
        const Uint32 sentinel = SDL_MapRGB(screen->format, 1, 2, 3);
        auto at = [&](int x, int y) { return static_cast<Uint32*>(screen->pixels)[y * screen->pitch / 4 + x]; };
        drawn(ops[2], *op_box(media, ops[2]));
        const int mid_y = scaled(10 + 15, s);
        EXPECT_NE(at(scaled(176 - 7, s), mid_y), sentinel) << s;
        EXPECT_EQ(at(scaled(176 - 7, s) - 1, mid_y), sentinel) << s;
        EXPECT_NE(at(scaled(176 - 7 + 240 + 15, s) - 1, mid_y), sentinel) << s;
        EXPECT_EQ(at(scaled(176 - 7 + 240 + 15, s), mid_y), sentinel) << s;
        // The outline's top edge, halfway along: as many rows as one pixel of the layout.
        drawn(ops[1], *op_box(media, ops[1]));
        const int mid_x = scaled(Pos_x_clock_back + W_clock_back / 2, s);
        int rows = 0;
        for (int y = 0; y < screen->h; ++y) rows += at(mid_x, y) != sentinel;
        EXPECT_EQ(rows, 2 * std::max(1, scaled(1, s))) << s;   // top and bottom edges
        EXPECT_NE(at(mid_x, scaled(Pos_y_clock_back - 7, s)), sentinel) << s;
    }
    media.scale = 1;
    for (int i = 0; i < 3; ++i) media.font_px[i] = font_sizes[i];
}

TEST_F(Boxes, NothingDrawnHasAnEmptyBox)
{
    const Box empty_text = *op_box(media, text_op(FontId::Font4, Rgb{}, 5, 5, ""));
    EXPECT_EQ(empty_text.w * empty_text.h, 0);
    const Box no_image = *op_box(media, image_op(image_count - 1, 5, 5));   // not loaded here
    EXPECT_EQ(no_image.w * no_image.h, 0);
}
