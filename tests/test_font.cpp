// The built font: every character a reminder file can hold has a glyph in it, and
// every character that M+ 1 Light already drew is drawn with the very same pixels.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/logic/frame.h"
#include "app/logic/shift_jis.h"

namespace {

// The three sizes the window uses at scale 1: the time, date texts, board lines.
const int (&sizes)[3] = font_sizes;

struct Ttf {
    Ttf()
    {
        SDL_SetMainReady();
        if (TTF_Init() != 0) throw std::runtime_error(TTF_GetError());
    }
    ~Ttf() { TTF_Quit(); }
};

struct Font {
    TTF_Font* font;
    Font(const char* path, int size) : font(TTF_OpenFont(path, size))
    {
        if (!font) throw std::runtime_error(std::string(path) + ": " + TTF_GetError());
    }
    ~Font() { TTF_CloseFont(font); }
};

// UTF-8 to the code points it holds.
std::vector<std::uint32_t> code_points(const std::string& s)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::uint32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (std::size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Every character that Shift_JIS can encode, decoded by the program's own decoder:
// ASCII and the half-width katakana in one byte, JIS X 0208 in two.
std::vector<std::uint32_t> shift_jis_repertoire()
{
    std::vector<std::uint32_t> out;
    auto take = [&](const std::string& bytes) {
        const ShiftJisResult r = decode_shift_jis(bytes);
        if (!r.ok) return;
        const std::vector<std::uint32_t> decoded = code_points(r.text);
        if (decoded.size() == 1) out.push_back(decoded[0]);
    };
    for (int b = 0x20; b < 0x7F; ++b) take(std::string(1, static_cast<char>(b)));
    for (int b = 0xA1; b < 0xE0; ++b) take(std::string(1, static_cast<char>(b)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0) continue;   // single bytes
        for (int trail = 0x40; trail <= 0xFC; ++trail) take({static_cast<char>(lead), static_cast<char>(trail)});
    }
    return out;
}

// The pixels of one rendering, with its size; empty for a glyph that draws nothing.
std::vector<std::uint32_t> pixels(SDL_Surface* s, int& w, int& h)
{
    std::vector<std::uint32_t> out;
    w = h = 0;
    if (!s) return out;
    w = s->w;
    h = s->h;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return out;
}

const SDL_Color ink{35, 38, 53, 255};

}  // namespace

TEST(Font, EveryShiftJisCharacterHasAGlyph)
{
    Ttf ttf;
    Font font(LUNEDRA_FONT, font_sizes[static_cast<int>(FontId::Font4)]);
    const std::vector<std::uint32_t> all = shift_jis_repertoire();
    // 95 ASCII, 63 half-width katakana and the 6 879 characters of JIS X 0208.
    ASSERT_EQ(all.size(), 95u + 63u + 6879u);
    std::string missing;
    int count = 0;
    for (std::uint32_t cp : all)
        if (!TTF_GlyphIsProvided32(font.font, cp) && ++count <= 20) {
            char buf[16];
            std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(cp));
            missing += buf;
        }
    EXPECT_EQ(count, 0) << "code points without a glyph:" << missing;
}

TEST(Font, WhatMPlusDrewKeepsItsPixels)
{
    Ttf ttf;
    for (int size : sizes) {
        SCOPED_TRACE(size);
        Font before(LUNEDRA_MPLUS_FONT, size);
        Font after(LUNEDRA_FONT, size);
        int compared = 0, differing = 0;
        std::string first;
        for (std::uint32_t cp = 0x20; cp <= 0xFFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            if (!TTF_GlyphIsProvided32(before.font, cp)) continue;
            ASSERT_TRUE(TTF_GlyphIsProvided32(after.font, cp)) << cp;
            int wa, ha, wb, hb;
            const auto a = pixels(TTF_RenderGlyph32_Blended(before.font, cp, ink), wa, ha);
            const auto b = pixels(TTF_RenderGlyph32_Blended(after.font, cp, ink), wb, hb);
            ++compared;
            if (wa != wb || ha != hb || a != b) {
                if (differing++ == 0) first = std::to_string(cp);   // decimal, as TTF takes it
            }
        }
        EXPECT_GT(compared, 6000);
        EXPECT_EQ(differing, 0) << "first differing code point: " << first;
    }
}

TEST(Font, TextsOfThePanelAndTheBoardKeepTheirPixels)
{
    // Whole texts, so that the spacing between glyphs is compared too.
    const char* texts[] = {"2026 12/21", "月曜日", "AM", "09:07:03", "起床時間", "おはようございます。カーテン",
                           "水を一杯, 深呼吸を一回", "Lunedra 0123456789 AVAWAY To."};
    Ttf ttf;
    for (int size : sizes) {
        Font before(LUNEDRA_MPLUS_FONT, size);
        Font after(LUNEDRA_FONT, size);
        for (const char* text : texts) {
            SCOPED_TRACE(std::to_string(size) + " " + text);
            int wa, ha, wb, hb;
            const auto a = pixels(TTF_RenderUTF8_Blended(before.font, text, ink), wa, ha);
            const auto b = pixels(TTF_RenderUTF8_Blended(after.font, text, ink), wb, hb);
            ASSERT_FALSE(a.empty());
            EXPECT_EQ(wa, wb);
            EXPECT_EQ(ha, hb);
            EXPECT_TRUE(a == b);
        }
    }
}
