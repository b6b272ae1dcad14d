#include "draw.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "blend.h"
#include "rounded_rect.h"

// Further instances of each font size, and what each instance's glyph slots hold.
struct FontSpread {
    int max_instances = 4;   // of one size; each costs about 0.5 MiB
    struct Instance {
        TTF_Font* font = nullptr;
        bool owned = false;             // opened here, not one of the Media's own
        std::int32_t held[256];         // glyph believed in each slot, -1 for none
        std::int32_t claimed[256];      // glyph a text of this pass put there
        std::uint32_t claimed_in[256];  // the pass of that claim
        Instance()
        {
            std::fill(std::begin(held), std::end(held), -1);
            std::fill(std::begin(claimed_in), std::end(claimed_in), 0u);
        }
    };
    std::vector<Instance> sizes[3];
    std::uint32_t pass = 0;
    int shared_slots = 0;
    std::vector<std::int32_t> glyphs;   // scratch: the glyphs of one text
};

namespace {

constexpr int R = 7;

Uint32 map(SDL_Surface* s, Rgb c) { return SDL_MapRGB(s->format, c.r, c.g, c.b); }

TTF_Font* font_of(const Media& media, FontId id)
{
    switch (id) {
    case FontId::Font1: return media.Font1;
    case FontId::Font3: return media.Font3;
    default: return media.Font4;
    }
}

// The glyph of each character, as the font's character map gives it: what SDL_ttf
// caches them by. Shaping could substitute a few; a wrong guess costs a reload, no pixel.
void glyphs_of(TTF_Font* font, const std::string& text, std::vector<std::int32_t>& out)
{
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        Uint32 c = *p++;
        int more = c < 0x80 ? 0 : c < 0xe0 ? 1 : c < 0xf0 ? 2 : 3;
        c &= more == 0 ? 0x7f : more == 1 ? 0x1f : more == 2 ? 0x0f : 0x07;
        for (; more > 0 && p < end; --more) c = (c << 6) | (*p++ & 0x3f);
        const std::int32_t g = TTF_GlyphIsProvided32(font, c);
        if (g > 0 && std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
    }
}

FontSpread& spread_of(Media& media)
{
    if (!media.spread) {
        media.spread = new FontSpread;
        for (FontId id : {FontId::Font1, FontId::Font3, FontId::Font4}) {
            media.spread->sizes[static_cast<int>(id)].emplace_back();
            media.spread->sizes[static_cast<int>(id)].back().font = font_of(media, id);
        }
    }
    return *media.spread;
}

// The instance for one text: one where none of its glyphs meets a different glyph that
// another text of this pass put in the same slot, preferring the one that holds most of
// them already, so that a text keeps its instance from pass to pass. When none is free
// of such meetings a further instance is opened, up to max_instances; past that, the
// one with fewest meetings is taken.
TTF_Font* instance_for(Media& media, FontId id, const std::string& text)
{
    FontSpread& sp = spread_of(media);
    std::vector<FontSpread::Instance>& all = sp.sizes[static_cast<int>(id)];
    glyphs_of(all.front().font, text, sp.glyphs);
    int best = -1, best_meets = 0, best_held = -1;
    for (int k = 0; k < static_cast<int>(all.size()); ++k) {
        const FontSpread::Instance& in = all[k];
        int meets = 0, held = 0;
        for (std::int32_t g : sp.glyphs) {
            const int slot = g & 0xff;
            meets += in.claimed_in[slot] == sp.pass && in.claimed[slot] != g;
            held += in.held[slot] == g;
        }
        if (best < 0 || meets < best_meets || (meets == best_meets && held > best_held)) {
            best = k;
            best_meets = meets;
            best_held = held;
        }
    }
    if (best_meets > 0 && static_cast<int>(all.size()) < sp.max_instances && media.font_data) {
        SDL_RWops* rw = SDL_RWFromConstMem(media.font_data, static_cast<int>(media.font_size));
        if (TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, font_sizes[static_cast<int>(id)]) : nullptr) {
            all.emplace_back();
            all.back().font = font;
            all.back().owned = true;
            best = static_cast<int>(all.size()) - 1;
            best_meets = 0;
        }
    }
    FontSpread::Instance& in = all[best];
    sp.shared_slots += best_meets;
    for (std::size_t i = 0; i < sp.glyphs.size(); ++i) {
        const std::int32_t g = sp.glyphs[i];
        const int slot = g & 0xff;
        // Two glyphs of one text in one slot take turns inside that text; no instance helps.
        for (std::size_t j = 0; j < i; ++j) sp.shared_slots += (sp.glyphs[j] & 0xff) == slot;
        in.claimed[slot] = g;
        in.claimed_in[slot] = sp.pass;
        in.held[slot] = g;
    }
    return in.font;
}

void draw_text(SDL_Surface* screen, TTF_Font* font, Rgb color, int x, int y, const std::string& text)
{
    if (!font || text.empty()) return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255});
    if (!rendered) return;
    if (can_blend_text(rendered, screen)) {
        blend_text(rendered, screen, x, y);
    } else {
        SDL_Rect at{x, y, 0, 0};
        SDL_BlitSurface(rendered, nullptr, screen, &at);
    }
    SDL_FreeSurface(rendered);
}

}  // namespace

void picture_frame(SDL_Surface* screen, Rgb color, int x, int y, int w, int h)
{
    fill_rounded_rect(screen, x - R, y, w + 1 + 2 * R, h, R, map(screen, color));
}

void picture_frame2(SDL_Surface* screen, Rgb color, int x, int y, int w, int h)
{
    outline_rounded_rect(screen, x - R, y - R, w + 2 * R, h + 2 * R, R, map(screen, color));
}

void draw_frame(SDL_Surface* screen, Media& media, const Frame& frame)
{
    FontSpread& sp = spread_of(media);
    ++sp.pass;
    sp.shared_slots = 0;
    for (const DrawOp& op : frame.ops) {
        switch (op.kind) {
        case DrawOp::Fill: fill_rect(screen, op.x, op.y, op.w, op.h, map(screen, op.color)); break;
        case DrawOp::Outline: picture_frame2(screen, op.color, op.x, op.y, op.w, op.h); break;
        case DrawOp::Card: picture_frame(screen, op.color, op.x, op.y, op.w, op.h); break;
        case DrawOp::Image:
            if (op.image >= 0 && op.image < image_count && media.images[op.image]) {
                SDL_Rect at{op.x, op.y, 0, 0};
                SDL_BlitSurface(media.images[op.image], nullptr, screen, &at);
            }
            break;
        case DrawOp::Text:
            if (font_of(media, op.font) && !op.text.empty())
                draw_text(screen, instance_for(media, op.font, op.text), op.color, op.x, op.y, op.text);
            break;
        }
    }
}

void close_font_spread(Media& media)
{
    if (!media.spread) return;
    for (auto& size : media.spread->sizes)
        for (FontSpread::Instance& in : size)
            if (in.owned) TTF_CloseFont(in.font);
    delete media.spread;
    media.spread = nullptr;
}

void limit_font_spread(Media& media, int instances) { spread_of(media).max_instances = std::max(1, instances); }

SpreadFigures spread_figures(const Media& media)
{
    SpreadFigures f;
    if (!media.spread) return f;
    for (int i = 0; i < 3; ++i) f.instances[i] = static_cast<int>(media.spread->sizes[i].size());
    f.shared_slots = media.spread->shared_slots;
    return f;
}
