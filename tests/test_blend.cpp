/*
 * Holds the text blend to SDL's own blit, word for word: the same image goes onto two equal
 * destinations, one through each, and the results must not differ. Images and backgrounds come
 * from generators with fixed seeds or from formulas, so a failure repeats on the next run. The
 * blend path is a setting shared by the tests; those that loop over paths choose one before each
 * blend and have the earlier one restored when they end. Other tests cover the surfaces that must
 * be refused and the blending of a row from coverage bytes.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "app/logic/frame.h"
#include "app/sdl/blend.h"

namespace {

// Owns its SDL surface and frees it on destruction, so it is passed by reference: a copy would
// free the same surface twice.
struct Surface {
    SDL_Surface* s;
    Surface(int w, int h, Uint32 format) : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)) {}
    Surface(SDL_Surface* taken) : s(taken) {}
    ~Surface() { SDL_FreeSurface(s); }
    // The pitch counts bytes, so the row offset is added before the cast to 32-bit words. Only
    // surfaces with four bytes per pixel may be read this way.
    Uint32& at(int x, int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x]; }
};

// A text-like image: SDL_ttf's blended output is one colour with alpha coverage, mostly
// fully transparent, with opaque cores and antialiased edges; `colourful` varies the
// colour too, so that every channel meets every alpha.
void paint_glyphs(Surface& img, std::mt19937& rng, bool colourful)
{
    SDL_SetSurfaceBlendMode(img.s, SDL_BLENDMODE_BLEND);
    const Uint32 colour = rng() & 0xffffff;
    for (int y = 0; y < img.s->h; ++y)
        for (int x = 0; x < img.s->w; ++x) {
            // Half the pixels (0 to 3) are transparent, one in eight (4) is opaque, and the rest
            // take a random alpha.
            const unsigned pick = rng() % 8;
            const Uint32 a = pick < 4 ? 0 : pick == 4 ? 255 : rng() % 256;
            img.at(x, y) = (a << 24) | (colourful ? rng() & 0xffffff : colour);
        }
}

void paint_noise(Surface& dst, std::mt19937& rng)
{
    // The top byte is random too, so a blend that treats the unused byte of an XRGB window
    // differently from SDL is caught.
    for (int y = 0; y < dst.s->h; ++y)
        for (int x = 0; x < dst.s->w; ++x) dst.at(x, y) = rng();
}

// Every 32-bit word of the two surfaces, the bytes SDL leaves in the unused alpha
// byte of an XRGB window included.
int differing_words(Surface& a, Surface& b)
{
    // The loops follow the size of a, so b must be at least as large.
    int n = 0;
    for (int y = 0; y < a.s->h; ++y)
        for (int x = 0; x < a.s->w; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

struct Placement {
    const char* what;
    int w, h;    // image size
    int x, y;    // where its top-left corner goes on the 64 x 40 destination
    SDL_Rect clip;
};

// Widths are chosen for the runs they leave: 23 is two eights, a four and three single pixels. The
// clip case shows columns 11 to 31 and rows 7 to 19, so drawing starts 6 columns and 5 rows into
// the image.
const Placement placements[] = {
    {"inside", 23, 17, 9, 6, {0, 0, 64, 40}},
    {"width a multiple of eight", 32, 8, 4, 4, {0, 0, 64, 40}},
    {"eight and four and three", 15, 5, 1, 2, {0, 0, 64, 40}},
    {"eight and five", 13, 6, 40, 30, {0, 0, 64, 40}},
    {"six", 6, 9, 20, 20, {0, 0, 64, 40}},
    {"one pixel", 1, 1, 63, 39, {0, 0, 64, 40}},
    {"past the left and top edges", 30, 20, -7, -5, {0, 0, 64, 40}},
    {"past the right and bottom edges", 30, 20, 45, 27, {0, 0, 64, 40}},
    {"larger than the destination", 90, 60, -13, -11, {0, 0, 64, 40}},
    {"wholly outside", 10, 10, 70, 3, {0, 0, 64, 40}},
    {"cut by a clip rectangle", 40, 30, 5, 2, {11, 7, 21, 13}},
};

// Every way of blending this processor has, each tried in turn; the best one is put
// back at the end.
struct EachPath {
    std::vector<BlendPath> paths;
    // Read before the constructor's body runs, and so before the trials below change the path.
    BlendPath before = blend_path();
    EachPath()
    {
        // A path that is refused is left out. The last one accepted stays in force after the loop,
        // so a test must select its path itself.
        for (BlendPath p : {BlendPath::Scalar, BlendPath::Sse2, BlendPath::Avx2})
            if (use_blend_path(p)) paths.push_back(p);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests do not inherit a trial
    // path.
    ~EachPath() { use_blend_path(before); }
};

const char* name_of(BlendPath p) { return p == BlendPath::Scalar ? "scalar" : p == BlendPath::Sse2 ? "SSE2" : "AVX2"; }

}  // namespace

namespace {

// A failed ASSERT here returns from this helper only; the caller's loops go on with the next case.
void blend_matches_sdl(BlendPath path, Uint32 format, const Placement& p, int round, std::mt19937& rng)
{
    SCOPED_TRACE(testing::Message() << name_of(path) << ", " << SDL_GetPixelFormatName(format) << ", " << p.what
                                    << ", round " << round);
    Surface img(p.w, p.h, SDL_PIXELFORMAT_ARGB8888);
    paint_glyphs(img, rng, round % 2 == 1);
    Surface ours(64, 40, format), sdl(64, 40, format);
    paint_noise(ours, rng);
    // Both surfaces have the same size and format, hence the same pitch, so one copy covers all
    // the rows.
    std::memcpy(sdl.s->pixels, ours.s->pixels, static_cast<size_t>(ours.s->pitch) * ours.s->h);
    SDL_SetClipRect(ours.s, &p.clip);
    SDL_SetClipRect(sdl.s, &p.clip);

    ASSERT_TRUE(can_blend_text(img.s, ours.s));
    blend_text(img.s, ours.s, p.x, p.y);
    // SDL takes only the position from this rectangle and writes the clipped area back into it, so
    // it cannot be const.
    SDL_Rect at{p.x, p.y, 0, 0};
    ASSERT_EQ(SDL_BlitSurface(img.s, nullptr, sdl.s, &at), 0) << SDL_GetError();
    // The whole destination is compared, so a pixel written outside the clip rectangle counts as a
    // difference too.
    EXPECT_EQ(differing_words(ours, sdl), 0);
}

}  // namespace

TEST(TextBlend, EqualsSdlBlitOverRandomImagesPlacementsAndFormats)
{
    // One generator runs through all the cases, so each path meets different images; adding a case
    // changes those after it.
    std::mt19937 rng(20261218);
    EachPath each;
    ASSERT_GE(each.paths.size(), 2u) << "the scalar way and at least one vector way";
    for (BlendPath path : each.paths) {
        ASSERT_TRUE(use_blend_path(path));
        for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888})
            for (const Placement& p : placements)
                for (int round = 0; round < 20; ++round) blend_matches_sdl(path, format, p, round, rng);
    }
}

// Each alpha value over each destination value, so that no rounding case is left to chance.
TEST(TextBlend, EqualsSdlBlitForEveryAlphaOverEveryChannelValue)
{
    Surface img(256, 256, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(img.s, SDL_BLENDMODE_BLEND);
    Surface ours(256, 256, SDL_PIXELFORMAT_RGB888), sdl(256, 256, SDL_PIXELFORMAT_RGB888);
    for (Uint32 y = 0; y < 256; ++y)
        for (Uint32 x = 0; x < 256; ++x) {
            // Alpha is the row and the colours follow the column: x = 10, y = 128 gives 0x800AF546
            // over 0x0A820AF5. Since 7 and 13 are odd, their multiples modulo 256 still take each
            // value once.
            img.at(x, y) = (y << 24) | (x << 16) | ((255 - x) << 8) | ((x * 7) & 0xff);
            ours.at(x, y) = sdl.at(x, y) = (x << 24) | (((x * 13) & 0xff) << 16) | (x << 8) | (255 - x);
        }
    SDL_BlitSurface(img.s, nullptr, sdl.s, nullptr);
    EachPath each;
    for (BlendPath path : each.paths) {
        SCOPED_TRACE(name_of(path));
        ASSERT_TRUE(use_blend_path(path));
        // Blending overwrites its destination, so each path starts from a fresh copy and ours
        // keeps the untouched background.
        Surface mine(256, 256, SDL_PIXELFORMAT_RGB888);
        std::memcpy(mine.s->pixels, ours.s->pixels, static_cast<size_t>(ours.s->pitch) * ours.s->h);
        blend_text(img.s, mine.s, 0, 0);
        EXPECT_EQ(differing_words(mine, sdl), 0);
    }
}

// Runs only on the path in force at the time, with real glyph coverage in place of random alpha.
TEST(TextBlend, EqualsSdlBlitForRenderedText)
{
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(LUNEDRA_FONT, font_sizes[static_cast<int>(FontId::Font4)]);
    ASSERT_TRUE(font) << TTF_GetError();
    Surface text(TTF_RenderUTF8_Blended(font, "おはようございます。カーテン", SDL_Color{35, 38, 53, 255}));
    ASSERT_TRUE(text.s);
    Surface ours(200, 40, SDL_PIXELFORMAT_RGB888), sdl(200, 40, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(ours.s, nullptr, SDL_MapRGB(ours.s->format, 151, 132, 99));
    SDL_FillRect(sdl.s, nullptr, SDL_MapRGB(sdl.s->format, 151, 132, 99));
    ASSERT_TRUE(can_blend_text(text.s, ours.s));
    blend_text(text.s, ours.s, 3, 5);
    SDL_Rect at{3, 5, 0, 0};
    SDL_BlitSurface(text.s, nullptr, sdl.s, &at);
    EXPECT_EQ(differing_words(ours, sdl), 0);
    TTF_CloseFont(font);
    TTF_Quit();
}

// Where the arithmetic would differ, the caller must leave the blit to SDL.
TEST(TextBlend, RefusesSurfacesItCannotMatch)
{
    // This pair is accepted first, so the refusals below come from what each surface changes.
    Surface screen(8, 8, SDL_PIXELFORMAT_RGB888);
    Surface plain(4, 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(plain.s, SDL_BLENDMODE_BLEND);
    EXPECT_TRUE(can_blend_text(plain.s, screen.s));

    Surface swapped(4, 4, SDL_PIXELFORMAT_ABGR8888);
    SDL_SetSurfaceBlendMode(swapped.s, SDL_BLENDMODE_BLEND);
    EXPECT_FALSE(can_blend_text(swapped.s, screen.s));
    Surface opaque(4, 4, SDL_PIXELFORMAT_RGB888);
    EXPECT_FALSE(can_blend_text(opaque.s, screen.s));
    Surface modulated(4, 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(modulated.s, SDL_BLENDMODE_BLEND);
    // The modulation would scale each pixel's alpha once more during SDL's blit.
    SDL_SetSurfaceAlphaMod(modulated.s, 128);
    EXPECT_FALSE(can_blend_text(modulated.s, screen.s));
    Surface unblended(4, 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(unblended.s, SDL_BLENDMODE_NONE);
    EXPECT_FALSE(can_blend_text(unblended.s, screen.s));
    Surface rgb565(8, 8, SDL_PIXELFORMAT_RGB565);
    EXPECT_FALSE(can_blend_text(plain.s, rgb565.s));
}

// A text's row blended from its coverage bytes in one colour gives what the composed
// row of ARGB pixels (colour | coverage << 24) gives, on every path and at every length
// (runs of eight and four and the rest), from any offset.
TEST(TextBlend, ACoverageRowEqualsItsComposedRow)
{
    EachPath each;
    std::mt19937 rng(20261219);
    for (BlendPath path : each.paths) {
        ASSERT_TRUE(use_blend_path(path));
        // Lengths run from an empty row to 41, five eights and one pixel, so each possible
        // remainder after the eights occurs.
        for (int n = 0; n <= 41; ++n)
            for (int offset : {0, 1, 3}) {
                SCOPED_TRACE(testing::Message() << name_of(path) << ", " << n << " pixels from " << offset);
                std::vector<std::uint8_t> cover(static_cast<std::size_t>(n + offset));
                for (std::uint8_t& c : cover) {
                    const unsigned pick = rng() % 8;
                    c = static_cast<std::uint8_t>(pick < 4 ? 0 : pick == 4 ? 255 : rng() % 256);
                }
                const std::uint32_t rgb = rng() & 0xffffff;
                std::vector<std::uint32_t> composed(cover.size()), ours(cover.size()), theirs(cover.size());
                for (std::size_t i = 0; i < cover.size(); ++i) {
                    // The coverage byte is widened before the shift; as a plain int, 255 << 24
                    // would not fit.
                    composed[i] = rgb | std::uint32_t{cover[i]} << 24;
                    ours[i] = theirs[i] = rng();
                }
                blend_coverage_row(cover.data() + offset, rgb, ours.data() + offset, n);
                blend_argb_row(composed.data() + offset, theirs.data() + offset, n);
                // Whole vectors are compared, so a write into the pixels before the offset shows
                // as well.
                EXPECT_EQ(ours, theirs);
            }
    }
}
