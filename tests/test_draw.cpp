#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>

#include "app/logic/board.h"
#include "app/logic/clock_face.h"
#include "app/sdl/draw.h"
#include "board_fixture.h"

namespace {

// The window surface's format under X11, on an offscreen surface: no display needed.
struct Canvas : ::testing::Test {
    SDL_Surface* screen = nullptr;
    Media media;
    void SetUp() override
    {
        ASSERT_EQ(TTF_Init(), 0);   // SDL_ttf draws the references
        screen = SDL_CreateRGBSurfaceWithFormat(0, screen_x, screen_y, 32, SDL_PIXELFORMAT_RGB888);
        open_fonts(media, LUNEDRA_FONT);
    }
    void TearDown() override
    {
        close_fonts(media);
        SDL_FreeSurface(screen);
        TTF_Quit();
    }
    Rgb pixel(int x, int y) const
    {
        const Uint32 p = static_cast<const Uint32*>(screen->pixels)[y * (screen->pitch / 4) + x];
        Uint8 r, g, b;
        SDL_GetRGB(p, screen->format, &r, &g, &b);
        return {r, g, b};
    }
    bool is(int x, int y, Rgb c) const
    {
        const Rgb p = pixel(x, y);
        return p.r == c.r && p.g == c.g && p.b == c.b;
    }
    Frame background() const
    {
        Frame f;
        f.ops.push_back(rect_op(DrawOp::Fill, 0, 0, screen_x, screen_y, backcolor));
        return f;
    }
};

}  // namespace

TEST_F(Canvas, CardsCoverTheirRowsAndLeaveNineBetween)
{
    LineTable lines = table_of({{600, 30, 2}, {600, 30, 1}});
    Board board = make_board(lines);
    ClickLatch latch;
    Frame frame = background();
    board_step(lines, board, 0, 600, 600 * 60 + 5, latch, frame);
    draw_frame(screen, media, frame);
    // First card: texts at 13 and 37, rows 10..68. Second: text at 81, rows 78..112.
    for (int y = 0; y < 130; ++y) {
        const bool covered = (y >= 10 && y <= 68) || (y >= 78 && y <= 112);
        EXPECT_EQ(is(400, y, color1), covered) << "row " << y;
    }
    // Left edge 169 and right edge 423 inside the straight part of the card; corners rounded.
    EXPECT_TRUE(is(169, 40, color1));
    EXPECT_TRUE(is(423, 40, color1));
    EXPECT_TRUE(is(168, 40, backcolor));
    EXPECT_TRUE(is(424, 40, backcolor));
    EXPECT_TRUE(is(169, 10, backcolor));
    EXPECT_TRUE(is(423, 68, backcolor));
    // Text drawn in the board colour on the card somewhere right of x = 176.
    int dark = 0;
    for (int y = 13; y < 37; ++y)
        for (int x = 176; x < 300; ++x) dark += pixel(x, y).r < 100;
    EXPECT_GT(dark, 20);
}

TEST_F(Canvas, PanelOutlineRowsAndColumns)
{
    Frame frame = background();
    frame.ops.push_back(
        rect_op(DrawOp::Outline, Pos_x_clock_back, Pos_y_clock_back, W_clock_back, H_clock_back, color1));
    draw_frame(screen, media, frame);
    for (int x = 17; x <= 416; ++x) {
        EXPECT_TRUE(is(x, 471, color1)) << x;
        EXPECT_TRUE(is(x, 604, color1)) << x;
        EXPECT_TRUE(is(x, 472, backcolor)) << x;
        EXPECT_TRUE(is(x, 470, backcolor)) << x;
    }
    for (int y = 478; y <= 597; ++y) {
        EXPECT_TRUE(is(10, y, color1)) << y;
        EXPECT_TRUE(is(423, y, color1)) << y;
        EXPECT_TRUE(is(11, y, backcolor)) << y;
        EXPECT_TRUE(is(9, y, backcolor)) << y;
    }
    EXPECT_TRUE(is(10, 471, backcolor));   // rounded corners
    EXPECT_TRUE(is(423, 604, backcolor));
    int corner = 0;   // each corner arc is drawn, one pixel wide
    for (int y = 471; y < 478; ++y)
        for (int x = 10; x < 17; ++x) corner += is(x, y, color1);
    EXPECT_GE(corner, 7);
    EXPECT_LE(corner, 12);
}

TEST_F(Canvas, ClockTextsStandAtTheirAnchors)
{
    LocalTime t;
    t.hour = 13;
    t.minute = 5;
    t.second = 9;
    Frame clock;
    draw_clock(t, clock);
    Frame frame = background();
    frame.ops.push_back(clock.ops.at(3));   // the time alone: the date's glyphs reach into its box
    draw_frame(screen, media, frame);

    // The same text rendered by itself and blitted at the anchor gives the same pixels.
    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, screen_x, screen_y, 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(expected, nullptr, SDL_MapRGB(expected->format, 35, 38, 53));
    TTF_Font* time_font = TTF_OpenFont(LUNEDRA_FONT, font_sizes[static_cast<int>(FontId::Font1)]);
    ASSERT_TRUE(time_font) << TTF_GetError();
    SDL_Surface* text = TTF_RenderUTF8_Blended(time_font, "01:05:09", SDL_Color{151, 132, 99, 255});
    SDL_Rect at{94, 507, 0, 0};
    SDL_BlitSurface(text, nullptr, expected, &at);
    int differing = 0, inked = 0;
    for (int y = 507; y < 507 + text->h && y < screen_y; ++y)
        for (int x = 94; x < 94 + text->w; ++x) {
            const Uint32 a = static_cast<Uint32*>(expected->pixels)[y * expected->pitch / 4 + x];
            Uint8 r, g, b;
            SDL_GetRGB(a, expected->format, &r, &g, &b);
            differing += !is(x, y, Rgb{r, g, b});
            inked += r > 100;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 100);
    // Nothing of the time is drawn left of or above its anchor.
    for (int x = 80; x < 94; ++x) EXPECT_TRUE(is(x, 540, backcolor));
    SDL_FreeSurface(text);
    SDL_FreeSurface(expected);
    TTF_CloseFont(time_font);
}

// The demo's morning board, whose glyphs meet in many of SDL_ttf's cache slots, with
// the date's texts. Pass after pass, with the glyphs kept in FreeType's cache, the
// pixels must be those of every text rendered by SDL_ttf and put on the window by
// SDL's own fill and blit.
TEST_F(Canvas, TextsGiveThePixelsOfSdlTtfAndSdlsBlitPassAfterPass)
{
    LineTable lines = table_of({{420, 30, 3}, {0, 1440, 1}, {720, 1440, 1}});
    const char* const texts[] = {"おはようございます。カーテン", "を開けて、朝の光をたっぷり浴", "びましょう。",
                                 "今日もゆっくりいきましょう。", "水を一杯, 深呼吸を一回"};
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].アクション = texts[i];
    Board board = make_board(lines);
    TTF_Font* one = TTF_OpenFont(LUNEDRA_FONT, font_sizes[static_cast<int>(FontId::Font4)]);
    TTF_Font* one_clock = TTF_OpenFont(LUNEDRA_FONT, font_sizes[static_cast<int>(FontId::Font3)]);
    ASSERT_TRUE(one && one_clock);
    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, screen_x, screen_y, 32, SDL_PIXELFORMAT_RGB888);

    for (int second = 0; second < 4; ++second) {
        SCOPED_TRACE(testing::Message() << "pass " << second);
        LocalTime t;
        t.hour = 13;
        t.minute = 5;
        t.second = second;
        ClickLatch latch;
        Frame frame = background();
        draw_clock(t, frame);
        frame.ops.erase(frame.ops.begin() + 4);   // the time: ClockTextsStandAtTheirAnchors has it
        board_step(lines, board, 0, 425, 425 * 60 + second, latch, frame);
        draw_frame(screen, media, frame);

        SDL_FillRect(expected, nullptr, SDL_MapRGB(expected->format, backcolor.r, backcolor.g, backcolor.b));
        for (const DrawOp& op : frame.ops) {
            if (op.kind == DrawOp::Card) picture_frame(expected, op.color, op.x, op.y, op.w, op.h);
            if (op.kind != DrawOp::Text) continue;
            SDL_Surface* text = TTF_RenderUTF8_Blended(op.font == FontId::Font4 ? one : one_clock, op.text.c_str(),
                                                       SDL_Color{op.color.r, op.color.g, op.color.b, 255});
            SDL_Rect at{op.x, op.y, 0, 0};
            SDL_BlitSurface(text, nullptr, expected, &at);
            SDL_FreeSurface(text);
        }
        int differing = 0;
        for (int y = 0; y < screen_y; ++y)
            for (int x = 0; x < screen_x; ++x)
                differing += (static_cast<Uint32*>(expected->pixels)[y * expected->pitch / 4 + x] & 0xffffff) !=
                             (static_cast<Uint32*>(screen->pixels)[y * screen->pitch / 4 + x] & 0xffffff);
        EXPECT_EQ(differing, 0);
    }
    SDL_FreeSurface(expected);
    TTF_CloseFont(one);
    TTF_CloseFont(one_clock);
}

// A window whose pixels are laid out otherwise (another channel order, 16 bits) gets the
// texts through SDL's own blit, as SDL_ttf's rendering would have had them.
TEST_F(Canvas, TextsOnAWindowOfAnotherPixelLayoutAreThoseOfSdlsBlit)
{
    TTF_Font* font = TTF_OpenFont(LUNEDRA_FONT, font_sizes[static_cast<int>(FontId::Font4)]);
    ASSERT_TRUE(font) << TTF_GetError();
    const DrawOp op = text_op(FontId::Font4, color1, 20, 30, "おはようございます。カーテン");
    for (Uint32 format : {SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_RGB565}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormat(0, 300, 80, 32, format);
        SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, 300, 80, 32, format);
        SDL_FillRect(drawn, nullptr, SDL_MapRGB(drawn->format, backcolor.r, backcolor.g, backcolor.b));
        SDL_FillRect(expected, nullptr, SDL_MapRGB(expected->format, backcolor.r, backcolor.g, backcolor.b));
        Frame frame;
        frame.ops.push_back(op);
        draw_frame(drawn, media, frame);
        SDL_Surface* text = TTF_RenderUTF8_Blended(font, op.text.c_str(), SDL_Color{color1.r, color1.g, color1.b, 255});
        SDL_Rect at{op.x, op.y, 0, 0};
        SDL_BlitSurface(text, nullptr, expected, &at);
        int differing = 0;
        for (int y = 0; y < drawn->h; ++y)
            differing += std::memcmp(static_cast<Uint8*>(drawn->pixels) + y * drawn->pitch,
                                     static_cast<Uint8*>(expected->pixels) + y * expected->pitch,
                                     static_cast<std::size_t>(drawn->w) * drawn->format->BytesPerPixel) != 0;
        EXPECT_EQ(differing, 0) << "rows differing";
        SDL_FreeSurface(text);
        SDL_FreeSurface(drawn);
        SDL_FreeSurface(expected);
    }
    TTF_CloseFont(font);
}
