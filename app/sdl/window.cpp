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

#ifdef LUNEDRA_CHECK_PRESENTED
// A debug check: a copy of what the window has been sent, rectangle by rectangle, must
// equal the whole frame just drawn. Any difference is a rectangle that should have gone
// out and did not.
std::vector<Uint32> sent;

void check_presented(SDL_Surface* screen, const std::optional<std::vector<Box>>& rects)
{
    if (screen->format->BytesPerPixel != 4) return;
    const int w = screen->w, h = screen->h, pitch = screen->pitch / 4;
    const Uint32* pixels = static_cast<const Uint32*>(screen->pixels);
    auto copy = [&](const Box& b) {
        for (int y = b.y; y < b.y + b.h; ++y)
            std::copy(pixels + y * pitch + b.x, pixels + y * pitch + b.x + b.w, sent.begin() + y * w + b.x);
    };
    if (!rects || sent.size() != static_cast<std::size_t>(w) * h) {
        sent.assign(static_cast<std::size_t>(w) * h, 0);
        copy(Box{0, 0, w, h});
        return;
    }
    for (const Box& b : *rects) copy(b);
    int differing = 0, first_x = 0, first_y = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (sent[y * w + x] != pixels[y * pitch + x] && differing++ == 0) {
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

// Sends the window what differs from the frame it shows, or the whole frame when it may
// not show that one any more or the difference cannot be bounded.
void present(ShownWindow& w, const Media& media, const Frame& frame)
{
    SDL_Surface* screen = w.screen;
    std::optional<std::vector<Box>> rects;
    if (!w.show_whole)
        rects = changed_rects(w.shown_frame, frame, [&](const DrawOp& op) { return op_box(media, op); },
                              Box{0, 0, screen->w, screen->h});
    if (!rects) {
        SDL_UpdateWindowSurface(w.window);
    } else if (!rects->empty()) {
        std::vector<SDL_Rect> sdl_rects;
        for (const Box& b : *rects) sdl_rects.push_back(SDL_Rect{b.x, b.y, b.w, b.h});
        SDL_UpdateWindowSurfaceRects(w.window, sdl_rects.data(), static_cast<int>(sdl_rects.size()));
    }
#ifdef LUNEDRA_CHECK_PRESENTED
    check_presented(screen, rects);
#endif
    w.show_whole = false;
    w.shown_frame = frame;
}

// A window made larger than the frame shows the background colour beyond it.
void fill_beyond_frame(SDL_Surface* screen, double scale)
{
    const Uint32 back = SDL_MapRGB(screen->format, backcolor.r, backcolor.g, backcolor.b);
    const int frame_w = scaled(screen_x, scale), frame_h = scaled(screen_y, scale);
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
    draw_frame(w.screen, media, frame);
    fill_beyond_frame(w.screen, media.scale);
    present(w, media, frame);
}
