#include "font_spread.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "blend.h"

// At most this many instances of a size; each costs about 0.5 MiB of FreeType's tables.
// A build with -DLUNEDRA_FONT_INSTANCES=1 draws as before the spreading, to measure it.
#ifndef LUNEDRA_FONT_INSTANCES
#define LUNEDRA_FONT_INSTANCES 4
#endif

// Further instances of each font size, what each instance's glyph slots hold, and how
// the texts whose own glyphs share a slot are cut.
struct FontSpread {
    int max_instances = LUNEDRA_FONT_INSTANCES;
    bool cut_texts = true;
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
    struct Cut {
        bool parts = false;               // false: the parts did not give the whole's pixels
        std::vector<std::size_t> starts;  // byte offset of each part, the first 0
        std::vector<SDL_Point> at;        // each part's corner from the whole text's
    };
    std::vector<Instance> sizes[3];
    std::unordered_map<std::string, Cut> cuts[3];
    std::uint32_t pass = 0;
    int shared_slots = 0;
    // This frame's texts, in its order: each drawn as one or more parts.
    struct Part {
        std::size_t from = 0, to = 0;   // bytes of the text
        SDL_Point at{0, 0};             // from the text's corner
        FontId id = FontId::Font4;
        std::vector<std::int32_t> glyphs;   // distinct
        TTF_Font* font = nullptr;
        int meets = 0;                  // parts of this frame it shares a slot with
    };
    std::vector<std::vector<Part>> plan;
    std::size_t next = 0;               // the next text to draw
    std::vector<std::pair<std::size_t, std::size_t>> order;   // scratch: (text, part) by meets
    std::vector<Part*> parts;                                 // scratch: every part of the frame
    std::vector<std::pair<std::int32_t, std::size_t>> by_slot[3 * 256];   // scratch: (glyph, part)
    std::vector<int> used_slots;                              // scratch: the by_slot lists to clear
    std::vector<std::size_t> met_by;                          // scratch: last part counted meeting each
    std::vector<std::pair<std::int32_t, std::size_t>> chars;  // scratch: glyph and byte offset
};

namespace {

constexpr std::size_t max_cuts = 256;   // texts remembered per size before starting over

TTF_Font* font_of(const Media& media, FontId id)
{
    switch (id) {
    case FontId::Font1: return media.Font1;
    case FontId::Font3: return media.Font3;
    default: return media.Font4;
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

// The glyph of each character, as the font's character map gives it: what SDL_ttf
// caches them by. Shaping could substitute a few; a wrong guess costs a reload, no pixel.
void chars_of(TTF_Font* font, const std::string& text, std::vector<std::pair<std::int32_t, std::size_t>>& out)
{
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        Uint32 c = static_cast<unsigned char>(text[i++]);
        int more = c < 0x80 ? 0 : c < 0xe0 ? 1 : c < 0xf0 ? 2 : 3;
        c &= more == 0 ? 0x7f : more == 1 ? 0x1f : more == 2 ? 0x0f : 0x07;
        for (; more > 0 && i < text.size(); --more) c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3f);
        out.push_back({TTF_GlyphIsProvided32(font, c), start});
    }
}

void distinct_glyphs(const std::vector<std::pair<std::int32_t, std::size_t>>& chars, std::size_t from,
                     std::size_t to, std::vector<std::int32_t>& out)
{
    for (std::size_t i = from; i < to; ++i) {
        const std::int32_t g = chars[i].first;
        if (g > 0 && std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
    }
}

// Where a text is cut: when a character's glyph would meet a different glyph in the same
// slot within the part so far, the part ends just after the last character of that
// other glyph. Cutting as early as that leaves the next part as few glyphs as it can,
// so that it meets the other texts' glyphs less often: on the demo's morning board the
// lines then fit three instances, cut just before the character they need four.
// One part when the text's glyphs all have slots of their own. Indexes into chars.
std::vector<std::size_t> part_starts(const std::vector<std::pair<std::int32_t, std::size_t>>& chars)
{
    std::vector<std::size_t> starts{0};
    std::array<std::int32_t, 256> glyph;
    std::array<std::size_t, 256> last;   // the part's last character with that slot's glyph
    glyph.fill(-1);
    for (std::size_t j = 0; j < chars.size(); ++j) {
        const std::int32_t g = chars[j].first;
        if (g <= 0) continue;
        if (glyph[g & 0xff] >= 0 && glyph[g & 0xff] != g) {
            const std::size_t cut = last[g & 0xff] + 1;
            starts.push_back(cut);
            glyph.fill(-1);
            for (std::size_t k = cut; k < j; ++k)
                if (chars[k].first > 0) {
                    glyph[chars[k].first & 0xff] = chars[k].first;
                    last[chars[k].first & 0xff] = k;
                }
        }
        glyph[g & 0xff] = g;
        last[g & 0xff] = j;
    }
    return starts;
}

// The instance for one text: one where none of its glyphs meets a different glyph that
// another text of this pass put in the same slot, preferring the one that holds most of
// them already, so that a text keeps its instance from pass to pass. When none is free
// of such meetings a further instance is opened, up to max_instances; past that, the
// one with fewest meetings is taken.
TTF_Font* instance_for(Media& media, FontId id, const std::vector<std::int32_t>& glyphs)
{
    FontSpread& sp = spread_of(media);
    std::vector<FontSpread::Instance>& all = sp.sizes[static_cast<int>(id)];
    int best = -1, best_meets = 0, best_held = -1;
    for (int k = 0; k < static_cast<int>(all.size()); ++k) {
        const FontSpread::Instance& in = all[k];
        int meets = 0, held = 0;
        for (std::int32_t g : glyphs) {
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
        if (TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, media.font_px[static_cast<int>(id)]) : nullptr) {
            all.emplace_back();
            all.back().font = font;
            all.back().owned = true;
            best = static_cast<int>(all.size()) - 1;
            best_meets = 0;
        }
    }
    FontSpread::Instance& in = all[best];
    sp.shared_slots += best_meets;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const std::int32_t g = glyphs[i];
        const int slot = g & 0xff;
        // Two glyphs of one text in one slot take turns inside that text (a text that
        // could not be cut).
        for (std::size_t j = 0; j < i; ++j) sp.shared_slots += (glyphs[j] & 0xff) == slot;
        in.claimed[slot] = g;
        in.claimed_in[slot] = sp.pass;
        in.held[slot] = g;
    }
    return in.font;
}

SDL_Surface* render(TTF_Font* font, const std::string& text, Rgb color)
{
    return TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255});
}

Uint32 pixel(const SDL_Surface* s, int x, int y)
{
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

bool inked(const SDL_Surface* s, int x, int y) { return ((pixel(s, x, y) >> s->format->Ashift) & 0xff) != 0; }

// Whether every inked pixel of `part`, moved by (dx, dy), lands inside `whole` on the
// very same pixel value.
bool part_matches(const SDL_Surface* part, const SDL_Surface* whole, int dx, int dy)
{
    for (int y = 0; y < part->h; ++y)
        for (int x = 0; x < part->w; ++x) {
            if (!inked(part, x, y)) continue;
            const int wx = x + dx, wy = y + dy;
            if (wx < 0 || wy < 0 || wx >= whole->w || wy >= whole->h) return false;
            if (pixel(whole, wx, wy) != pixel(part, x, y)) return false;
        }
    return true;
}

// Finds where each part stands in the whole text, near where its prefix ends, and then
// checks that the parts together ink exactly the whole's pixels, none of them twice.
// Blending is per pixel and a pixel without ink leaves the window alone, so such parts,
// blended one after another, give the very pixels of the whole.
FontSpread::Cut find_cut(TTF_Font* font, const std::string& text, Rgb color, std::vector<std::size_t> starts)
{
    FontSpread::Cut cut;
    SDL_Surface* whole = render(font, text, color);
    if (!whole || SDL_MUSTLOCK(whole) || whole->format->BytesPerPixel != 4) {
        SDL_FreeSurface(whole);
        return cut;
    }
    std::vector<int> owner(static_cast<std::size_t>(whole->w) * whole->h, -1);   // part inking each pixel
    bool ok = true;
    for (std::size_t k = 0; k < starts.size() && ok; ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
        SDL_Surface* part = render(font, text.substr(starts[k], end - starts[k]), color);
        int guess = 0;
        if (k > 0) TTF_SizeUTF8(font, text.substr(0, starts[k]).c_str(), &guess, nullptr);
        ok = part != nullptr;
        bool found = false;
        for (int d = 0; ok && !found && d <= 8; ++d)
            for (int dx : {guess - d, guess + d})
                for (int dy : {0, -1, 1, -2, 2})
                    if (!found && part_matches(part, whole, dx, dy)) {
                        found = true;
                        cut.at.push_back({dx, dy});
                    }
        ok = ok && found;
        for (int y = 0; ok && y < part->h; ++y)
            for (int x = 0; ok && x < part->w; ++x) {
                if (!inked(part, x, y)) continue;
                int& o = owner[static_cast<std::size_t>(y + cut.at.back().y) * whole->w + x + cut.at.back().x];
                ok = o < 0;
                o = static_cast<int>(k);
            }
        SDL_FreeSurface(part);
    }
    for (int y = 0; ok && y < whole->h; ++y)
        for (int x = 0; ok && x < whole->w; ++x)
            ok = inked(whole, x, y) == (owner[static_cast<std::size_t>(y) * whole->w + x] >= 0);
    SDL_FreeSurface(whole);
    cut.parts = ok;
    cut.starts = std::move(starts);
    return cut;
}

void draw_whole(SDL_Surface* screen, TTF_Font* font, Rgb color, int x, int y, const std::string& text)
{
    if (SDL_Surface* rendered = render(font, text, color)) {
        put_text(rendered, screen, x, y);
        SDL_FreeSurface(rendered);
    }
}

}  // namespace

void plan_texts(Media& media, const Frame& frame)
{
    FontSpread& sp = spread_of(media);
    ++sp.pass;
    sp.shared_slots = 0;
    sp.next = 0;
    sp.plan.clear();
    for (const DrawOp& op : frame.ops) {
        if (op.kind != DrawOp::Text) continue;
        sp.plan.emplace_back();
        TTF_Font* base = font_of(media, op.font);
        if (!base || op.text.empty()) continue;
        std::vector<FontSpread::Part>& parts = sp.plan.back();
        chars_of(base, op.text, sp.chars);
        std::vector<std::size_t> starts = part_starts(sp.chars);
        const FontSpread::Cut* cut = nullptr;
        if (starts.size() > 1 && sp.cut_texts) {
            std::unordered_map<std::string, FontSpread::Cut>& known = sp.cuts[static_cast<int>(op.font)];
            auto it = known.find(op.text);
            if (it == known.end()) {
                if (known.size() >= max_cuts) known.clear();
                std::vector<std::size_t> bytes;
                for (std::size_t i : starts) bytes.push_back(sp.chars[i].second);
                it = known.emplace(op.text, find_cut(base, op.text, op.color, std::move(bytes))).first;
            }
            if (it->second.parts) cut = &it->second;
        }
        if (!cut) starts.assign(1, 0);
        for (std::size_t k = 0; k < starts.size(); ++k) {
            FontSpread::Part part;
            part.id = op.font;
            const std::size_t to = k + 1 < starts.size() ? starts[k + 1] : sp.chars.size();
            distinct_glyphs(sp.chars, starts[k], to, part.glyphs);
            if (cut) {
                part.from = cut->starts[k];
                part.to = k + 1 < cut->starts.size() ? cut->starts[k + 1] : op.text.size();
                part.at = cut->at[k];
            } else {
                part.to = op.text.size();
            }
            parts.push_back(std::move(part));
        }
    }
    // The parts that share slots with most others choose their instance first: a greedy
    // choice in the frame's order can leave a late part meeting every instance so far
    // (the demo's morning board needed four instances so, three this way).
    sp.order.clear();
    sp.parts.clear();
    for (std::size_t t = 0; t < sp.plan.size(); ++t)
        for (std::size_t k = 0; k < sp.plan[t].size(); ++k) {
            sp.order.push_back({t, k});
            sp.parts.push_back(&sp.plan[t][k]);
        }
    // Which parts use each slot of each size, and with which glyph.
    for (std::size_t q = 0; q < sp.parts.size(); ++q)
        for (std::int32_t g : sp.parts[q]->glyphs) {
            auto& users = sp.by_slot[static_cast<int>(sp.parts[q]->id) * 256 + (g & 0xff)];
            if (users.empty()) sp.used_slots.push_back(static_cast<int>(sp.parts[q]->id) * 256 + (g & 0xff));
            users.push_back({g, q});
        }
    sp.met_by.assign(sp.parts.size(), sp.parts.size());
    for (std::size_t p = 0; p < sp.parts.size(); ++p)
        for (std::int32_t g : sp.parts[p]->glyphs)
            for (const auto& [h, q] : sp.by_slot[static_cast<int>(sp.parts[p]->id) * 256 + (g & 0xff)])
                if (h != g && q != p && sp.met_by[q] != p) {
                    sp.met_by[q] = p;
                    ++sp.parts[p]->meets;
                }
    for (int slot : sp.used_slots) sp.by_slot[slot].clear();
    sp.used_slots.clear();
    std::stable_sort(sp.order.begin(), sp.order.end(), [&](const auto& a, const auto& b) {
        return sp.plan[a.first][a.second].meets > sp.plan[b.first][b.second].meets;
    });
    for (const auto& [t, k] : sp.order) {
        FontSpread::Part& p = sp.plan[t][k];
        p.font = instance_for(media, p.id, p.glyphs);
    }
}

void draw_planned_text(SDL_Surface* screen, Media& media, const DrawOp& op)
{
    draw_planned_text(screen, media, op, op.x, op.y);
}

void draw_planned_text(SDL_Surface* screen, Media& media, const DrawOp& op, int x, int y)
{
    FontSpread& sp = spread_of(media);
    if (sp.next >= sp.plan.size()) return;   // a text plan_texts did not see
    for (const FontSpread::Part& part : sp.plan[sp.next])
        draw_whole(screen, part.font, op.color, x + part.at.x, y + part.at.y,
                   part.from == 0 && part.to == op.text.size() ? op.text : op.text.substr(part.from, part.to - part.from));
    ++sp.next;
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

void limit_font_spread(Media& media, int instances, bool cut_texts)
{
    FontSpread& sp = spread_of(media);
    sp.max_instances = std::max(1, instances);
    sp.cut_texts = cut_texts;
}

SpreadFigures spread_figures(const Media& media)
{
    SpreadFigures f;
    if (!media.spread) return f;
    for (int i = 0; i < 3; ++i) {
        f.instances[i] = static_cast<int>(media.spread->sizes[i].size());
        for (const auto& [text, cut] : media.spread->cuts[i]) f.texts_in_parts += cut.parts;
    }
    f.shared_slots = media.spread->shared_slots;
    return f;
}
