#include "window.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/logic/damage.h"
#include "app/logic/layout.h"
#include "app/logic/scale.h"
#include "draw.h"
#include "op_box.h"
#include "platform/errors.h"
#include "platform/out_of_memory.h"
#include "scale_shell.h"

void window_event(ShownWindow& w, const SDL_WindowEvent& e)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: follow_monitor(w); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        // Windows resizes a window that reached a monitor of another DPI before anything
        // else is told: the size for the new scale is what it is asked to keep.
        follow_monitor(w);
        w.show_whole = true;
        if ((e.data1 != w.want_w || e.data2 != w.want_h) && (e.data1 != w.refused_w || e.data2 != w.refused_h)) {
            w.refused_w = e.data1;
            w.refused_h = e.data2;
            SDL_SetWindowSize(w.window, w.want_w, w.want_h);
        }
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: w.show_whole = true; break;
    default: break;
    }
}

namespace {

// Drivers whose window surface SDL can copy to the display by itself (under X11 by shared
// memory). Everywhere else, Wayland first of all, SDL has no plain framebuffer and the
// window surface has to go through its accelerated path.
bool has_plain_framebuffer(const char* driver)
{
    for (const char* name : {"x11", "windows", "offscreen", "dummy"})
        if (SDL_strcasecmp(driver, name) == 0) return true;
    return false;
}

}  // namespace

void open_window_surface(ShownWindow& w, const char* driver)
{
    // Where it can, the window surface is copied to the display plainly; SDL's default
    // would push it through an OpenGL texture, which costs several times the CPU and
    // memory (under X without a GPU, a software OpenGL with a thread for each core).
    // SDL's plain path under X knows only the usual pixel layouts: on a screen of
    // another depth (30 bits) it finds no format for the window, and only the
    // accelerated path can draw there. The choice is the program's, whatever the
    // environment says: SDL reads the hint once, when the surface is first fetched.
    const bool plain = has_plain_framebuffer(driver) && SDL_GetWindowPixelFormat(w.window) != SDL_PIXELFORMAT_UNKNOWN;
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, plain ? "0" : "1", SDL_HINT_OVERRIDE);
    if (window_surface(w)) return;
    const char* why = SDL_GetError();
    end_if_out_of_memory(why);
    die("cannot draw in the window: %s", *why ? why : "SDL has no window surface for this display");
}

SDL_Surface* window_surface(ShownWindow& w)
{
    SDL_Surface* now = SDL_GetWindowSurface(w.window);
    if (now != w.screen || (now && (now->w != w.shown_w || now->h != w.shown_h))) w.show_whole = true;
    w.screen = now;
    if (w.screen) {
        w.shown_w = w.screen->w;
        w.shown_h = w.screen->h;
    }
    return w.screen;
}

namespace {

// The band surface for the window surface as it is now, made again when that changed
// its width or pixel format; nothing if it cannot be made (the frame is then drawn
// straight onto the window surface).
SDL_Surface* band_for(ShownWindow& w, Media& media, int frame_w)
{
    const int width = std::min(w.screen->w, frame_w);
    if (w.band && w.band->w == width && w.band->format->format == w.screen->format->format) return w.band;
    SDL_FreeSurface(w.band);
    w.band = SDL_CreateRGBSurfaceWithFormat(0, width, band_rows, w.screen->format->BitsPerPixel,
                                            w.screen->format->format);
    if (w.band) prepare_images_for(w.band, media);
    return w.band;
}

#ifdef LUNEDRA_CHECK_PRESENTED
// A debug check: what the window has been sent, kept apart rectangle by rectangle, must
// equal the whole frame as the bands drew it. Any difference is a rectangle that should
// have gone out and did not.
struct PresentedCheck {
    int w = 0, h = 0;
    std::vector<Uint32> drawn, sent;
} check;

void start_check(int w, int h)
{
    if (check.w != w || check.h != h) check = PresentedCheck{w, h, {}, {}};
    check.drawn.assign(static_cast<std::size_t>(w) * h, 0);
}

void check_band(const SDL_Surface* band, int top, int n)
{
    if (band->format->BytesPerPixel != 4) return;
    for (int y = top; y < top + n; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(band->pixels) + (y - top) * band->pitch);
        std::copy(row, row + std::min(band->w, check.w), check.drawn.begin() + static_cast<std::ptrdiff_t>(y) * check.w);
    }
}

void check_presented(SDL_Surface* screen, const std::optional<std::vector<Box>>& rects)
{
    if (screen->format->BytesPerPixel != 4) return;
    const int w = check.w, h = check.h, pitch = screen->pitch / 4;
    const Uint32* pixels = static_cast<const Uint32*>(screen->pixels);
    auto copy = [&](const Box& b) {
        const int x0 = std::max(b.x, 0), x1 = std::min(b.x + b.w, w);
        for (int y = std::max(b.y, 0); y < std::min(b.y + b.h, h); ++y)
            if (x0 < x1) std::copy(pixels + y * pitch + x0, pixels + y * pitch + x1, check.sent.begin() + y * w + x0);
    };
    if (!rects || check.sent.size() != check.drawn.size()) {
        check.sent.assign(check.drawn.size(), 0);
        copy(Box{0, 0, w, h});
    } else {
        for (const Box& b : *rects) copy(b);
    }
    int differing = 0, first_x = 0, first_y = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (check.sent[y * w + x] != check.drawn[y * w + x] && differing++ == 0) {
                first_x = x;
                first_y = y;
            }
    if (differing) {
        warn("presented frame differs from the drawn one in %d pixels, the first at (%d, %d)", differing, first_x,
             first_y);
        std::abort();
    }
}
#endif

// Sends the window the rectangles that differ from the frame it shows, or the whole
// frame where there are none.
void present(ShownWindow& w, const Frame& frame, const std::optional<std::vector<Box>>& rects)
{
    if (!rects) {
        SDL_UpdateWindowSurface(w.window);
    } else if (!rects->empty()) {
        std::vector<SDL_Rect> sdl_rects;
        for (const Box& b : *rects) sdl_rects.push_back(SDL_Rect{b.x, b.y, b.w, b.h});
        SDL_UpdateWindowSurfaceRects(w.window, sdl_rects.data(), static_cast<int>(sdl_rects.size()));
    }
    w.show_whole = false;
    w.shown_frame = frame;
}

// A window made larger than the frame shows the background colour beyond it.
void fill_beyond_frame(SDL_Surface* screen, int frame_w, int frame_h)
{
    const Uint32 back = SDL_MapRGB(screen->format, backcolor.r, backcolor.g, backcolor.b);
    if (screen->w > frame_w) {
        SDL_Rect right{frame_w, 0, screen->w - frame_w, screen->h};
        SDL_FillRect(screen, &right, back);
    }
    if (screen->h > frame_h) {
        SDL_Rect below{0, frame_h, frame_w, screen->h - frame_h};
        SDL_FillRect(screen, &below, back);
    }
}

}  // namespace

void show_frame(ShownWindow& w, Media& media, const Frame& frame)
{
    Doing doing(Activity::drawing);
    follow_density(w, media);
    if (!window_surface(w)) return;
    SDL_Surface* screen = w.screen;
    const int frame_w = scaled(screen_x, media.scale), frame_h = scaled(screen_y, media.scale);
    // What differs from the frame the window shows, or nothing when it may not show that
    // one any more or the difference cannot be bounded: then the whole frame goes out.
    std::optional<std::vector<Box>> rects;
    if (!w.show_whole)
        rects = changed_rects(w.shown_frame, frame, [&](const DrawOp& op) { return op_box(media, op); },
                              Box{0, 0, screen->w, screen->h});
    const int rows = std::min(screen->h, frame_h);
#ifdef LUNEDRA_CHECK_PRESENTED
    start_check(std::min(screen->w, frame_w), rows);
#endif
    if (SDL_Surface* band = band_for(w, media, frame_w)) {
        draw_frame_in_bands(band, rows, media, frame, [&](const SDL_Surface* b, int top, int n) {
            copy_band(b, top, n, screen, rects);
#ifdef LUNEDRA_CHECK_PRESENTED
            check_band(b, top, n);
#endif
        });
    } else {
        draw_frame(screen, media, frame);
        rects.reset();
#ifdef LUNEDRA_CHECK_PRESENTED
        check_band(screen, 0, rows);
#endif
    }
    fill_beyond_frame(screen, frame_w, frame_h);
#ifdef LUNEDRA_CHECK_PRESENTED
    check_presented(screen, rects);
#endif
    present(w, frame, rects);
}
