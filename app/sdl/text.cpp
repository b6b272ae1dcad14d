#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/characters.h"
#include "blend.h"

namespace {

// FreeType's 26.6 fixed point, as SDL_ttf rounds it.
constexpr int floor6(long v) { return static_cast<int>((v & -64) / 64); }
constexpr int ceil6(long v) { return floor6(v + 63); }

// Hinted, as SDL_ttf loads them (TTF_HINTING_NORMAL); rendered in 256 levels of grey.
constexpr FT_Int32 load_flags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;

// The glyph cache's budget: the glyphs of every text of a pass at the largest scale
// stay in it with room to spare.
constexpr FT_ULong cache_bytes = 2u << 20;

// What laying out a text needs of a glyph, from its hinted outline: SDL_ttf's
// metrics. Its image comes from the cache when it is drawn.
struct Metrics {
    long advance = 0;                  // 26.6
    long lsb_delta = 0, rsb_delta = 0; // 26.6, what hinting moved the side bearings by
    int left = 0, top = 0, width = 0, rows = 0;
};

// Texts of a pass use a few hundred glyphs; past this many, the table starts over.
constexpr std::size_t max_metrics = 4096;

struct Size {
    int px = 0;
    FTC_ScalerRec scaler{};
    int ascent = 0, height = 0;
    bool kerning = false;
    std::unordered_map<FT_UInt, Metrics> metrics;
};

// A glyph of the text being laid out: its index and its pen position (26.6).
struct Placed {
    FT_UInt index;
    long x;
};

}  // namespace

struct TextFace {
    FT_MemoryRec_ memory{};
    FT_Library library = nullptr;
    FTC_Manager manager = nullptr;
    FTC_CMapCache cmaps = nullptr;
    FTC_ImageCache images = nullptr;
    const void* bytes = nullptr;
    std::size_t size = 0;
    std::deque<Size> sizes;
    // Scratch of one text at a time, kept only for its memory.
    std::vector<Placed> placed;
    std::vector<std::uint8_t> row;
};

namespace {

// The character map SDL_ttf takes: full Unicode, else the BMP or a symbol map.
void choose_charmap(FT_Face face)
{
    FT_CharMap found = nullptr;
    for (int i = 0; i < face->num_charmaps && !found; ++i) {
        const FT_CharMap m = face->charmaps[i];
        if (m->platform_id == 3 && m->encoding_id == 10) found = m;
    }
    for (int i = 0; i < face->num_charmaps && !found; ++i) {
        const FT_CharMap m = face->charmaps[i];
        if ((m->platform_id == 3 && (m->encoding_id == 1 || m->encoding_id == 0)) ||
            (m->platform_id == 2 && m->encoding_id == 1) || m->platform_id == 0)
            found = m;
    }
    if (found) FT_Set_Charmap(face, found);
}

// The cache opens the face from the bytes in memory: FreeType reads the font's tables
// where they lie instead of copying them.
FT_Error request_face(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face)
{
    const TextFace* f = static_cast<const TextFace*>(id);
    const FT_Error error =
        FT_New_Memory_Face(library, static_cast<const FT_Byte*>(f->bytes), static_cast<FT_Long>(f->size), 0, face);
    if (!error) choose_charmap(*face);
    return error;
}

// FreeType's own allocation, except that every block starts zeroed: FreeType 2.12.1's
// cache manager leaves its byte count uninitialised (FT_QNEW), and with a recycled
// block holding garbage there it takes itself for full and throws out every glyph at
// every new one. With zeroed blocks the count starts at 0, as FreeType 2.13 sets it.
void* zeroed_block(FT_Memory, long size) { return std::calloc(1, static_cast<std::size_t>(size)); }
void free_block(FT_Memory, void* block) { std::free(block); }
void* resized_block(FT_Memory, long, long size, void* block) { return std::realloc(block, static_cast<std::size_t>(size)); }

std::string error_text(FT_Error error)
{
    const char* s = FT_Error_String(error);
    return s ? s : "FreeType error " + std::to_string(error);
}

Size* size_of(TextFace& f, int px)
{
    for (Size& s : f.sizes)
        if (s.px == px) return &s;
    Size s;
    s.px = px;
    s.scaler.face_id = &f;
    s.scaler.width = 0;   // as tall as it is wide
    s.scaler.height = static_cast<FT_UInt>(px) * 64;
    s.scaler.pixel = 0;   // FT_Set_Char_Size at 72 dpi, as SDL_ttf sets it
    FT_Size size = nullptr;
    if (px <= 0 || FTC_Manager_LookupSize(f.manager, &s.scaler, &size) != 0) return nullptr;
    const FT_Face face = size->face;
    const FT_Fixed y_scale = size->metrics.y_scale;
    s.ascent = ceil6(FT_MulFix(face->ascender, y_scale));
    s.height = ceil6(FT_MulFix(face->ascender - face->descender, y_scale));
    s.kerning = FT_HAS_KERNING(face);
    f.sizes.push_back(std::move(s));
    return &f.sizes.back();
}

// The size made the face's current one, for loading and for kerning.
FT_Face activate(TextFace& f, Size& s)
{
    FT_Size size = nullptr;
    return FTC_Manager_LookupSize(f.manager, &s.scaler, &size) == 0 ? size->face : nullptr;
}

const Metrics* metrics_of(TextFace& f, Size& s, FT_UInt index)
{
    const auto known = s.metrics.find(index);
    if (known != s.metrics.end()) return &known->second;
    const FT_Face face = activate(f, s);
    if (!face || FT_Load_Glyph(face, index, load_flags) != 0) return nullptr;
    const FT_GlyphSlot slot = face->glyph;
    Metrics m;
    m.left = slot->bitmap_left;
    m.top = slot->bitmap_top;
    m.width = static_cast<int>(slot->bitmap.width);
    m.rows = static_cast<int>(slot->bitmap.rows);
    if (m.left == 0 && m.top == 0 && m.width == 0 && m.rows == 0) {
        // No outline to preset a bitmap from (a space): its box from the metrics.
        const FT_Glyph_Metrics& g = slot->metrics;
        const int minx = floor6(g.horiBearingX), maxx = ceil6(g.horiBearingX + g.width);
        const int maxy = floor6(g.horiBearingY), miny = maxy - ceil6(g.height);
        m = Metrics{0, 0, 0, minx, maxy, maxx - minx, maxy - miny};
    }
    m.advance = slot->metrics.horiAdvance;
    m.lsb_delta = slot->lsb_delta;
    m.rsb_delta = slot->rsb_delta;
    if (s.metrics.size() >= max_metrics) s.metrics.clear();
    return &s.metrics.emplace(index, m).first->second;
}

// The text up to a NUL, as a C string ends.
std::string_view c_string(std::string_view text) { return text.substr(0, text.find('\0')); }

// Places the glyphs as SDL_ttf's TTF_Size_Internal does without HarfBuzz: pen positions
// from the hinted advances and the kerning table, nudged by the hinting's side bearing
// changes and rounded to whole pixels; the box from the glyphs' bitmaps, at least the
// font's height, and where a glyph reaches left of or above the pen's start (xstart,
// ystart), the glyphs move right or down by as much.
bool lay_out(TextFace& f, Size& s, std::string_view text, TextBox& box, int& xstart, int& ystart)
{
    f.placed.clear();
    const FT_Face face = activate(f, s);
    if (!face) return false;
    long x = 0, prev_advance = 0, prev_delta = 0;
    int minx = 0, maxx = 0, miny = 0, maxy = s.height;
    bool first = true;
    FT_UInt prev_index = 0;
    text = c_string(text);
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decode_utf8(text.substr(i));
        char32_t c = d.length ? d.code : 0xFFFD;
        i += d.length ? d.length : 1;
        if (c == 0xFFFE || c == 0xFFFF) c = 0xFFFD;
        if (c == 0xFEFF) continue;   // a byte order mark draws nothing and takes no room
        const FT_UInt index = FTC_CMapCache_Lookup(f.cmaps, &f, -1, c);
        const Metrics* g = metrics_of(f, s, index);
        if (!g) return false;
        x += prev_advance;
        prev_advance = g->advance;
        if (s.kerning) {
            if (prev_index && index) {
                FT_Vector delta{0, 0};
                FT_Get_Kerning(activate(f, s), prev_index, index, FT_KERNING_UNFITTED, &delta);
                x += delta.x;
            }
            prev_index = index;
        }
        if (first) {
            first = false;
        } else if (prev_delta - g->lsb_delta > 32) {
            x -= 64;
        } else if (prev_delta - g->lsb_delta < -31) {
            x += 64;
        }
        prev_delta = g->rsb_delta;
        x = (x + 32) & -64;
        f.placed.push_back({index, x});
        const int gx = floor6(x) + g->left, gy = s.ascent - g->top;
        minx = std::min(minx, gx);
        maxx = std::max(maxx, gx + g->width);
        miny = std::min(miny, gy);
        maxy = std::max(maxy, gy + g->rows);
    }
    maxx = std::max(maxx, floor6(x + prev_advance));   // a text of spaces still has its width
    xstart = minx < 0 ? -minx : 0;
    ystart = miny < 0 ? -miny : 0;
    box = TextBox{maxx - minx, maxy - miny};
    return true;
}

void release(TextFace& f, std::vector<GlyphInk>& inks)
{
    for (const GlyphInk& ink : inks) FTC_Node_Unref(static_cast<FTC_Node>(ink.node), f.manager);
    inks.clear();
}

// Every glyph's image from the cache and its place in the text's box; false (and none
// held) when one cannot be had.
bool find_inks(TextFace& f, Size& s, int xstart, int ystart, std::vector<GlyphInk>& inks)
{
    for (const Placed& p : f.placed) {
        FT_Glyph glyph = nullptr;
        FTC_Node node = nullptr;
        if (FTC_ImageCache_LookupScaler(f.images, &s.scaler, load_flags | FT_LOAD_RENDER, p.index, &glyph, &node) !=
                0 ||
            glyph->format != FT_GLYPH_FORMAT_BITMAP) {
            if (node) FTC_Node_Unref(node, f.manager);
            release(f, inks);
            return false;
        }
        const auto* image = reinterpret_cast<const FT_BitmapGlyphRec*>(glyph);
        const FT_Bitmap& b = image->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_GRAY) {   // an outline font's grey levels, nothing else
            FTC_Node_Unref(node, f.manager);
            release(f, inks);
            return false;
        }
        const int width = static_cast<int>(b.width);
        inks.push_back({node, b.buffer, b.pitch, xstart + floor6(p.x) + image->left, ystart + s.ascent - image->top,
                        width, width == 0 ? 0 : static_cast<int>(b.rows)});
    }
    return true;
}

// Row `ty` of the text's box, between columns `from` and `to`: the coverage of every
// glyph there combined as SDL_ttf combines them (a bitwise or), which is the alpha of
// the text's pixels in its colour. Only the columns from the first glyph's ink to the
// last one's are written, from out[lo - from]; [lo, hi) is returned, empty where no
// glyph reaches.
std::pair<int, int> compose_row(const std::vector<GlyphInk>& inks, int ty, int from, int to, std::uint8_t* out)
{
    int lo = to, hi = from;
    for (const GlyphInk& ink : inks)
        if (ty >= ink.y && ty < ink.y + ink.rows) {
            lo = std::min(lo, std::max(ink.x, from));
            hi = std::max(hi, std::min(ink.x + ink.width, to));
        }
    if (lo >= hi) return {lo, lo};
    std::memset(out + (lo - from), 0, static_cast<std::size_t>(hi - lo));
    for (const GlyphInk& ink : inks) {
        if (ty < ink.y || ty >= ink.y + ink.rows) continue;
        const int x0 = std::max(ink.x, from), x1 = std::min(ink.x + ink.width, to);
        const unsigned char* cover = ink.cover + static_cast<long>(ty - ink.y) * ink.pitch + (x0 - ink.x);
        std::uint8_t* at = out + (x0 - from);
        for (int i = 0; i < x1 - x0; ++i) at[i] |= cover[i];
    }
    return {lo, hi};
}

}  // namespace

TextFace* open_text_face(const void* bytes, std::size_t size, std::string& error)
{
    auto* f = new TextFace;
    f->bytes = bytes;
    f->size = size;
    f->memory.alloc = zeroed_block;
    f->memory.free = free_block;
    f->memory.realloc = resized_block;
    // FT_Init_FreeType's three steps, with that allocation.
    FT_Error e = FT_New_Library(&f->memory, &f->library);
    if (!e) {
        FT_Add_Default_Modules(f->library);
        FT_Set_Default_Properties(f->library);
    }
    if (!e) e = FTC_Manager_New(f->library, 1, 8, cache_bytes, request_face, nullptr, &f->manager);
    if (!e) e = FTC_CMapCache_New(f->manager, &f->cmaps);
    if (!e) e = FTC_ImageCache_New(f->manager, &f->images);
    FT_Face face = nullptr;
    if (!e) e = FTC_Manager_LookupFace(f->manager, f, &face);
    if (!e && !FT_IS_SCALABLE(face)) e = FT_Err_Invalid_File_Format;
    if (e) {
        error = error_text(e);
        close_text_face(f);
        return nullptr;
    }
    return f;
}

void close_text_face(TextFace* f)
{
    if (!f) return;
    if (f->manager) FTC_Manager_Done(f->manager);
    if (f->library) FT_Done_Library(f->library);
    delete f;
}

void forget_text_sizes(TextFace& f)
{
    f.sizes.clear();
    FTC_Manager_Reset(f.manager);
}

bool measure_text(TextFace& f, int px, std::string_view text, TextBox& box)
{
    Size* s = size_of(f, px);
    int xstart = 0, ystart = 0;
    return s && lay_out(f, *s, text, box, xstart, ystart);
}

bool lay_text(TextFace& f, int px, std::string_view text, Rgb color, LaidText& laid)
{
    release(f, laid.inks);
    Size* s = size_of(f, px);
    int xstart = 0, ystart = 0;
    laid.box = TextBox{};
    laid.rgb = std::uint32_t{color.r} << 16 | std::uint32_t{color.g} << 8 | color.b;   // ARGB8888
    return s && lay_out(f, *s, text, laid.box, xstart, ystart) && find_inks(f, *s, xstart, ystart, laid.inks);
}

void let_go(TextFace& f, LaidText& laid) { release(f, laid.inks); }

void draw_laid_text(SDL_Surface* screen, TextFace& f, const LaidText& laid, int x, int y)
{
    const TextBox& box = laid.box;
    if (box.w == 0 || laid.inks.empty()) return;
    if (can_blend_argb_onto(screen)) {
        // Straight onto the surface, row by row, where its clip lets it.
        const SDL_Rect& clip = screen->clip_rect;
        const int x0 = std::max(x, clip.x), x1 = std::min(x + box.w, clip.x + clip.w);
        const int y0 = std::max(y, clip.y), y1 = std::min(y + box.h, clip.y + clip.h);
        if (x0 >= x1) return;
        f.row.resize(static_cast<std::size_t>(x1 - x0));
        for (int row = y0; row < y1; ++row) {
            const auto [lo, hi] = compose_row(laid.inks, row - y, x0 - x, x1 - x, f.row.data());
            if (lo == hi) continue;   // no glyph on this row: the text leaves it alone
            auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(screen->pixels) + row * screen->pitch);
            blend_coverage_row(f.row.data() + (lo - (x0 - x)), laid.rgb, dst + x + lo, hi - lo);
        }
    } else if (SDL_Surface* rendered = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_ARGB8888)) {
        // A surface of another pixel layout: the text as SDL_ttf would hand it over, put
        // on by SDL's own blit.
        f.row.resize(static_cast<std::size_t>(box.w));
        for (int row = 0; row < box.h; ++row) {
            auto* line = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(rendered->pixels) + row * rendered->pitch);
            std::fill(line, line + box.w, laid.rgb);
            const auto [lo, hi] = compose_row(laid.inks, row, 0, box.w, f.row.data());
            for (int i = lo; i < hi; ++i) line[i] |= std::uint32_t{f.row[i]} << 24;
        }
        put_text(rendered, screen, x, y);
        SDL_FreeSurface(rendered);
    }
}

void draw_text(SDL_Surface* screen, TextFace& f, int px, std::string_view text, Rgb color, int x, int y)
{
    LaidText laid;
    if (lay_text(f, px, text, color, laid)) draw_laid_text(screen, f, laid, x, y);
    let_go(f, laid);
}
