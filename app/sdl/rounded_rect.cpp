#include "rounded_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

// n copies of one 32-bit pixel. GCC leaves a plain loop of word stores as it is; where
// wchar_t is 32 bits wide, the C library's wmemset stores a vector register at a time
// (glibc picks an AVX2 or SSE2 version for the processor), elsewhere the same by hand.
void fill_pixels(Uint32* p, int n, Uint32 color)
{
#if WCHAR_MAX > 0xffff
    static_assert(sizeof(wchar_t) == sizeof(Uint32), "wmemset stores 32-bit words");
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(color), static_cast<std::size_t>(n));
#elif defined(__SSE2__) || defined(_M_X64)
    const __m128i four = _mm_set1_epi32(static_cast<int>(color));
    int i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), four);
    for (; i < n; ++i) p[i] = color;
#else
    std::fill(p, p + n, color);
#endif
}

// Stores into 32-bit surfaces, not SDL_FillRect: that one streams past the cache, so
// the blits that follow each fill would read the pixels back from memory.
void span(SDL_Surface* s, int x, int y, int w, Uint32 color)
{
    if (y < 0 || y >= s->h) return;
    const int from = std::max(x, 0), to = std::min(x + w, s->w);
    if (from >= to) return;
    if (s->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(s)) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        fill_pixels(row + from, to - from, color);
        return;
    }
    SDL_Rect r{from, y, to - from, 1};
    SDL_FillRect(s, &r, color);
}

void dot(SDL_Surface* s, int x, int y, Uint32 color) { span(s, x, y, 1, color); }

}  // namespace

void fill_rect(SDL_Surface* surface, int x, int y, int w, int h, Uint32 color)
{
    // The whole surface, rows without padding, is one run of pixels: one call.
    if (x == 0 && y == 0 && w == surface->w && h == surface->h && surface->pitch == 4 * w &&
        surface->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(surface)) {
        fill_pixels(static_cast<Uint32*>(surface->pixels), w * h, color);
        return;
    }
    for (int row = std::max(y, 0); row < std::min(y + h, surface->h); ++row) span(surface, x, row, w, color);
}

namespace {

// How far row `row` of a filled rounded rectangle h rows high with radius r stands in
// from its sides: how far the row's pixel centres lie inside a corner's circle.
int corner_inset(int row, int h, int r)
{
    const int from_edge = std::min(row, h - 1 - row);
    if (from_edge >= r) return 0;
    const double dy = r - from_edge - 0.5;
    return r - static_cast<int>(std::floor(std::sqrt(r * r - dy * dy) + 0.5));
}

// The rows of a shape at y, h rows high, that lie on the surface: drawn in bands, most
// of a shape lies above or below the band.
int first_row(int y) { return std::max(0, -y); }
int end_row(const SDL_Surface* s, int y, int h) { return std::min(h, s->h - y); }

}  // namespace

void fill_rounded_rect(SDL_Surface* surface, int x, int y, int w, int h, int radius, Uint32 color)
{
    const int r = std::max(0, std::min({radius, w / 2, h / 2}));
    for (int row = first_row(y); row < end_row(surface, y, h); ++row) {
        const int inset = corner_inset(row, h, r);
        span(surface, x + inset, y + row, w - 2 * inset, color);
    }
}

void ring_rounded_rect(SDL_Surface* surface, int x, int y, int w, int h, int radius, int width, Uint32 color)
{
    const int r = std::max(0, std::min({radius, w / 2, h / 2}));
    const int iw = w - 2 * width, ih = h - 2 * width;
    if (width <= 0) return;
    if (iw <= 0 || ih <= 0) {
        fill_rounded_rect(surface, x, y, w, h, radius, color);
        return;
    }
    const int ir = std::max(0, std::min({r - width, iw / 2, ih / 2}));
    for (int row = first_row(y); row < end_row(surface, y, h); ++row) {
        const int outer = corner_inset(row, h, r);
        const int inner_row = row - width;
        if (inner_row < 0 || inner_row >= ih) {
            span(surface, x + outer, y + row, w - 2 * outer, color);
            continue;
        }
        // Between the outer edge and the inner one, on either side.
        const int inner = width + corner_inset(inner_row, ih, ir);
        span(surface, x + outer, y + row, inner - outer, color);
        span(surface, x + w - inner, y + row, inner - outer, color);
    }
}

void outline_rounded_rect(SDL_Surface* surface, int x, int y, int w, int h, int radius, Uint32 color)
{
    const int r = std::max(0, std::min({radius, (w - 1) / 2, (h - 1) / 2}));
    const int x0 = x + r, x1 = x + w - 1 - r;   // corner centres
    const int y0 = y + r, y1 = y + h - 1 - r;
    span(surface, x0, y, x1 - x0 + 1, color);
    span(surface, x0, y + h - 1, x1 - x0 + 1, color);
    for (int row = std::max(y0, 0); row <= std::min(y1, surface->h - 1); ++row) {
        dot(surface, x, row, color);
        dot(surface, x + w - 1, row, color);
    }
    // Midpoint circle, one octant mirrored into the four corners.
    int dx = r, dy = 0, err = 1 - r;
    while (dx >= dy) {
        const int pts[2][2] = {{dx, dy}, {dy, dx}};
        for (const auto& p : pts) {
            dot(surface, x1 + p[0], y1 + p[1], color);
            dot(surface, x0 - p[0], y1 + p[1], color);
            dot(surface, x1 + p[0], y0 - p[1], color);
            dot(surface, x0 - p[0], y0 - p[1], color);
        }
        ++dy;
        if (err < 0) {
            err += 2 * dy + 1;
        } else {
            --dx;
            err += 2 * (dy - dx) + 1;
        }
    }
}
