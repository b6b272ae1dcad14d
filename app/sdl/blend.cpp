#include "blend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#define LUNEDRA_BLEND_SSE2 1
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define LUNEDRA_BLEND_AVX2 1   // built with a target attribute, taken when the processor has it
#endif
#endif

namespace {

// One pixel as SDL's blitter does it: a fully transparent pixel leaves the destination
// alone, an opaque one is copied (alpha byte included), and the rest take, channel by
// channel, (s * f >> 8) + (d * (255 - a) >> 8), where f is the pixel's alpha a for the
// colours and 255 for the alpha channel itself. The two halves are truncated apart, so
// this is not the textbook (s - d) * a / 255 and must not be "simplified" into it.
inline std::uint32_t blend_pixel(std::uint32_t s, std::uint32_t d, int ashift)
{
    const std::uint32_t a = (s >> ashift) & 0xff;
    if (a == 0) return d;
    if (a == 0xff) return s;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        const std::uint32_t f = shift == ashift ? 0xff : a;
        out |= (((sc * f) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
    }
    return out;
}

// Where a row's source pixels come from: a composed row of 32-bit pixels with their
// alpha at `ashift`, or a row of coverage bytes in one colour, which stands for the
// ARGB8888 pixels colour | coverage << 24 without their being written out.
struct PixelRow {
    const std::uint32_t* p;
    std::uint32_t at(int i) const { return p[i]; }
};
struct CoverageRow {
    const std::uint8_t* a;
    std::uint32_t rgb;
    std::uint32_t at(int i) const { return rgb | std::uint32_t{a[i]} << 24; }
};

inline PixelRow advanced(PixelRow r, int i) { return {r.p + i}; }
inline CoverageRow advanced(CoverageRow r, int i) { return {r.a + i, r.rgb}; }

template <class Row>
void blend_row_scalar(Row src, std::uint32_t* dst, int n, int ashift)
{
    for (int i = 0; i < n; ++i) dst[i] = blend_pixel(src.at(i), dst[i], ashift);
}

// The vector rows below work on 16-bit lanes, two pixels to 128 bits: the same products,
// then the transparent and opaque pixels put back as the scalar rule has them. Five of
// six pixels of a text's box are transparent, so a group of them is passed over by one
// test (eight pixels; sixteen at a time was slower, too few runs are that long).

#ifdef LUNEDRA_BLEND_SSE2
struct Lanes128 {
    __m128i zero, byte, ff16, alpha_factor;
    int ashift;
    explicit Lanes128(int shift) : ashift(shift)
    {
        zero = _mm_setzero_si128();
        byte = _mm_set1_epi32(0xff);
        ff16 = _mm_set1_epi16(0xff);
        // 0xff in the alpha channel's 16-bit lane of each of the two pixels a register holds.
        alignas(16) std::uint16_t lanes[8] = {};
        lanes[shift / 8] = lanes[4 + shift / 8] = 0xff;
        alpha_factor = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
    }
};

inline __m128i four(PixelRow r, int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.p + i)); }
inline __m128i four(CoverageRow r, int i)
{
    int bytes;
    std::memcpy(&bytes, r.a + i, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    return _mm_or_si128(_mm_set1_epi32(static_cast<int>(r.rgb)), _mm_slli_epi32(a, 24));
}

// Whether eight source pixels from i are all transparent.
inline bool clear_eight(PixelRow r, int i, __m128i alpha_bytes)
{
    const auto* p = reinterpret_cast<const __m128i*>(r.p + i);
    const __m128i any = _mm_and_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)), alpha_bytes);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xffff;
}
inline bool clear_eight(CoverageRow r, int i, __m128i)
{
    std::uint64_t bytes;
    std::memcpy(&bytes, r.a + i, 8);
    return bytes == 0;
}

inline void blend_four(__m128i s, std::uint32_t* dst, const Lanes128& k)
{
    const __m128i a = _mm_and_si128(_mm_srli_epi32(s, k.ashift), k.byte);
    const __m128i clear = _mm_cmpeq_epi32(a, k.zero);
    if (_mm_movemask_epi8(clear) == 0xffff) return;
    __m128i* const at = reinterpret_cast<__m128i*>(dst);
    const __m128i opaque = _mm_cmpeq_epi32(a, k.byte);
    if (_mm_movemask_epi8(opaque) == 0xffff) {
        _mm_storeu_si128(at, s);
        return;
    }
    const __m128i d = _mm_loadu_si128(at);
    const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));   // a in both halves of each pixel
    const __m128i a_lo = _mm_unpacklo_epi32(a2, a2), a_hi = _mm_unpackhi_epi32(a2, a2);
    const __m128i sf_lo = _mm_or_si128(a_lo, k.alpha_factor), sf_hi = _mm_or_si128(a_hi, k.alpha_factor);
    const __m128i df_lo = _mm_xor_si128(a_lo, k.ff16), df_hi = _mm_xor_si128(a_hi, k.ff16);
    const __m128i s_lo = _mm_unpacklo_epi8(s, k.zero), s_hi = _mm_unpackhi_epi8(s, k.zero);
    const __m128i d_lo = _mm_unpacklo_epi8(d, k.zero), d_hi = _mm_unpackhi_epi8(d, k.zero);
    const __m128i r_lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s_lo, sf_lo), 8),
                                       _mm_srli_epi16(_mm_mullo_epi16(d_lo, df_lo), 8));
    const __m128i r_hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s_hi, sf_hi), 8),
                                       _mm_srli_epi16(_mm_mullo_epi16(d_hi, df_hi), 8));
    __m128i out = _mm_packus_epi16(r_lo, r_hi);
    out = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, opaque), out),
                       _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(opaque, s)));
    _mm_storeu_si128(at, out);
}

template <class Row>
void blend_row_sse2(Row src, std::uint32_t* dst, int n, int ashift)
{
    const Lanes128 k(ashift);
    const __m128i alpha_bytes = _mm_set1_epi32(static_cast<int>(0xffu << ashift));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        if (clear_eight(src, i, alpha_bytes)) continue;
        blend_four(four(src, i), dst + i, k);
        blend_four(four(src, i + 4), dst + i + 4, k);
    }
    if (i + 4 <= n) {
        blend_four(four(src, i), dst + i, k);
        i += 4;
    }
    blend_row_scalar(advanced(src, i), dst + i, n - i, ashift);
}
#endif

#ifdef LUNEDRA_BLEND_AVX2
// Eight pixels a register. AVX2 unpacks and packs within each 128-bit half, so every
// step is the 128-bit one done on two halves at once, and the pixels keep their order.
__attribute__((target("avx2"))) inline __m256i eight(PixelRow r, int i)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.p + i));
}
__attribute__((target("avx2"))) inline __m256i eight(CoverageRow r, int i)
{
    const __m256i a = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.a + i)));
    return _mm256_or_si256(_mm256_set1_epi32(static_cast<int>(r.rgb)), _mm256_slli_epi32(a, 24));
}

template <class Row>
__attribute__((target("avx2"))) void blend_row_avx2(Row src, std::uint32_t* dst, int n, int ashift)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i byte = _mm256_set1_epi32(0xff);
    const __m256i ff16 = _mm256_set1_epi16(0xff);
    alignas(32) std::uint16_t lanes[16] = {};
    for (int half = 0; half < 16; half += 4) lanes[half + ashift / 8] = 0xff;
    const __m256i alpha_factor = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = eight(src, i);
        const __m256i a = _mm256_and_si256(_mm256_srli_epi32(s, ashift), byte);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        const int clear_bits = _mm256_movemask_epi8(clear);
        if (clear_bits == -1) continue;
        __m256i* const at = reinterpret_cast<__m256i*>(dst + i);
        const __m256i opaque = _mm256_cmpeq_epi32(a, byte);
        if (_mm256_movemask_epi8(opaque) == -1) {
            _mm256_storeu_si256(at, s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(at);
        const __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        const __m256i a_lo = _mm256_unpacklo_epi32(a2, a2), a_hi = _mm256_unpackhi_epi32(a2, a2);
        const __m256i sf_lo = _mm256_or_si256(a_lo, alpha_factor), sf_hi = _mm256_or_si256(a_hi, alpha_factor);
        const __m256i df_lo = _mm256_xor_si256(a_lo, ff16), df_hi = _mm256_xor_si256(a_hi, ff16);
        const __m256i s_lo = _mm256_unpacklo_epi8(s, zero), s_hi = _mm256_unpackhi_epi8(s, zero);
        const __m256i d_lo = _mm256_unpacklo_epi8(d, zero), d_hi = _mm256_unpackhi_epi8(d, zero);
        const __m256i r_lo = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s_lo, sf_lo), 8),
                                              _mm256_srli_epi16(_mm256_mullo_epi16(d_lo, df_lo), 8));
        const __m256i r_hi = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s_hi, sf_hi), 8),
                                              _mm256_srli_epi16(_mm256_mullo_epi16(d_hi, df_hi), 8));
        __m256i out = _mm256_packus_epi16(r_lo, r_hi);
        out = _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(clear, opaque), out),
                              _mm256_or_si256(_mm256_and_si256(clear, d), _mm256_and_si256(opaque, s)));
        _mm256_storeu_si256(at, out);
    }
    if (i + 4 <= n) {
        blend_four(four(src, i), dst + i, Lanes128(ashift));
        i += 4;
    }
    blend_row_scalar(advanced(src, i), dst + i, n - i, ashift);
}
#endif

template <class Row>
using RowBlend = void (*)(Row, std::uint32_t*, int, int);

bool available(BlendPath path)
{
    switch (path) {
    case BlendPath::Scalar: return true;
#ifdef LUNEDRA_BLEND_SSE2
    case BlendPath::Sse2: return true;
#endif
#ifdef LUNEDRA_BLEND_AVX2
    case BlendPath::Avx2:
        __builtin_cpu_init();   // this may run before the constructors that would do it
        return __builtin_cpu_supports("avx2");
#endif
    default: return false;
    }
}

template <class Row>
RowBlend<Row> row_blend_for(BlendPath path)
{
    switch (path) {
#ifdef LUNEDRA_BLEND_SSE2
    case BlendPath::Sse2: return blend_row_sse2<Row>;
#endif
#ifdef LUNEDRA_BLEND_AVX2
    case BlendPath::Avx2: return blend_row_avx2<Row>;
#endif
    default: return blend_row_scalar<Row>;
    }
}

BlendPath best_path()
{
    for (BlendPath p : {BlendPath::Avx2, BlendPath::Sse2})
        if (available(p)) return p;
    return BlendPath::Scalar;
}

BlendPath current = best_path();

}  // namespace

bool use_blend_path(BlendPath path)
{
    if (!available(path)) return false;
    current = path;
    return true;
}

BlendPath blend_path() { return current; }

bool can_blend_text(SDL_Surface* text, SDL_Surface* screen)
{
    if (!text || !screen || SDL_MUSTLOCK(screen) || SDL_MUSTLOCK(text)) return false;
    const SDL_PixelFormat* sf = text->format;
    const SDL_PixelFormat* df = screen->format;
    if (sf->BytesPerPixel != 4 || df->BytesPerPixel != 4 || sf->Amask == 0 || sf->Aloss != 0) return false;
    if (sf->Rmask != df->Rmask || sf->Gmask != df->Gmask || sf->Bmask != df->Bmask) return false;
    if (sf->Rshift % 8 || sf->Gshift % 8 || sf->Bshift % 8 || sf->Ashift % 8) return false;
    SDL_BlendMode mode;
    Uint8 r, g, b, a;
    SDL_GetSurfaceBlendMode(text, &mode);
    SDL_GetSurfaceColorMod(text, &r, &g, &b);
    SDL_GetSurfaceAlphaMod(text, &a);
    return mode == SDL_BLENDMODE_BLEND && r == 255 && g == 255 && b == 255 && a == 255 && !SDL_HasColorKey(text);
}

bool can_blend_argb_onto(SDL_Surface* screen)
{
    if (!screen || SDL_MUSTLOCK(screen)) return false;
    const SDL_PixelFormat* df = screen->format;
    return df->BytesPerPixel == 4 && df->Rmask == 0x00ff0000 && df->Gmask == 0x0000ff00 && df->Bmask == 0x000000ff;
}

void blend_argb_row(const std::uint32_t* src, std::uint32_t* dst, int n)
{
    row_blend_for<PixelRow>(current)(PixelRow{src}, dst, n, 24);
}

void blend_coverage_row(const std::uint8_t* coverage, std::uint32_t rgb, std::uint32_t* dst, int n)
{
    row_blend_for<CoverageRow>(current)(CoverageRow{coverage, rgb}, dst, n, 24);
}

void blend_text(SDL_Surface* text, SDL_Surface* screen, int x, int y)
{
    // Clipped as SDL_UpperBlit clips a whole source placed at (x, y).
    const SDL_Rect& clip = screen->clip_rect;
    const int x0 = std::max(x, clip.x), y0 = std::max(y, clip.y);
    const int x1 = std::min(x + text->w, clip.x + clip.w), y1 = std::min(y + text->h, clip.y + clip.h);
    if (x0 >= x1 || y0 >= y1) return;
    const int ashift = text->format->Ashift;
    const RowBlend<PixelRow> row_blend = row_blend_for<PixelRow>(current);
    for (int row = y0; row < y1; ++row) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(text->pixels) +
                                                                 (row - y) * text->pitch) + (x0 - x);
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(screen->pixels) + row * screen->pitch) + x0;
        row_blend(PixelRow{src}, dst, x1 - x0, ashift);
    }
}

void put_text(SDL_Surface* text, SDL_Surface* screen, int x, int y)
{
    if (can_blend_text(text, screen)) {
        blend_text(text, screen, x, y);
        return;
    }
    SDL_Rect at{x, y, 0, 0};
    SDL_BlitSurface(text, nullptr, screen, &at);
}
