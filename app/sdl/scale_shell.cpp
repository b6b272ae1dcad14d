#include "scale_shell.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#ifdef LUNEDRA_X11
#include <X11/Xlib.h>
#endif

#include "app/logic/layout.h"
#include "app/logic/scale.h"
#include "platform/errors.h"

namespace {

std::optional<std::string> environment(const char* name)
{
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

// The resource database the desktop put on the root window (xrdb, the settings daemons
// of GNOME, XFCE and KDE write Xft.dpi there), as Xlib reads it when it connects.
std::optional<std::string> x_resources()
{
#ifdef LUNEDRA_X11
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    std::optional<std::string> found;
    if (const char* text = XResourceManagerString(display)) found = std::string(text);
    XCloseDisplay(display);
    return found;
#else
    return std::nullopt;
#endif
}

}  // namespace

void ask_for_screen_density()
{
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    // Sizes stay in pixels: with SDL's own scaling the window would be sized in points,
    // but SDL 2.26 keeps the window surface at the size in points, and a 651 x 921
    // window would show a 434 x 614 corner of its frame.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "0");
}

namespace {

// The scale of a monitor, by the DPI Windows gives a program aware of each monitor's.
std::optional<double> monitor_scale(int display)
{
    float diagonal = 0, horizontal = 0, vertical = 0;
    if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, &horizontal, &vertical) != 0 || horizontal <= 0)
        return std::nullopt;
    return scale_for_dpi(horizontal);
}

void want_size_for(ShownWindow& w, double s)
{
    w.desktop_scale = s;
    w.want_w = scaled(screen_x, s);
    w.want_h = scaled(screen_y, s);
}

}  // namespace

double desktop_scale(ShownWindow& w, const char* driver)
{
    double s = 1;
    if (driver && SDL_strcasecmp(driver, "x11") == 0) {
        ScaleSources sources;
        sources.lunedra_scale = environment("LUNEDRA_SCALE");
        sources.gdk_scale = environment("GDK_SCALE");
        sources.resource_manager = x_resources();
        const ScaleChoice choice = choose_scale(sources);
        if (choice.refused) {
            std::string scales;
            for (int i = 0; i < art_scale_count; ++i) {
                // Written out by hand: the user's locale would give 1,25.
                const long hundredths = std::lround(art_scales[i] * 100);
                std::string one = std::to_string(hundredths / 100);
                if (hundredths % 100) {
                    one += "." + std::to_string(hundredths % 100 / 10);
                    if (hundredths % 10) one += std::to_string(hundredths % 10);
                }
                scales += (i ? ", " : "") + one;
            }
            warn("LUNEDRA_SCALE=%s is not a scale Lunedra draws at (%s); it is ignored", choice.refused->c_str(),
                 scales.c_str());
        }
        s = choice.scale;
    } else if (driver && SDL_strcasecmp(driver, "windows") == 0) {
        // The window opens on the primary monitor; follow_monitor moves it on from there.
        w.follows_monitor = true;
        s = monitor_scale(0).value_or(1);
    }
    want_size_for(w, s);
    return s;
}

void follow_monitor(ShownWindow& w)
{
    if (!w.follows_monitor || !w.window) return;
    const std::optional<double> s = monitor_scale(SDL_GetWindowDisplayIndex(w.window));
    if (!s || *s == w.desktop_scale) return;
    want_size_for(w, *s);
    // Windows has usually given the window the new monitor's size already; when it has
    // not, it is asked for, and its answer is not refused as someone else's size.
    w.refused_w = w.refused_h = -1;
    int now_w = 0, now_h = 0;
    SDL_GetWindowSize(w.window, &now_w, &now_h);
    if (now_w != w.want_w || now_h != w.want_h) SDL_SetWindowSize(w.window, w.want_w, w.want_h);
    w.show_whole = true;
}

int window_width(const ShownWindow& w) { return w.want_w; }
int window_height(const ShownWindow& w) { return w.want_h; }

void follow_density(ShownWindow& w, Media& media)
{
    if (!w.window) return;
    follow_monitor(w);
    const double s = w.desktop_scale;
    if (s == media.scale) return;
    set_media_scale(media, s);
    w.show_whole = true;
    // The band is made again for the new frame's width, and the new images prepared for it.
    SDL_FreeSurface(w.band);
    w.band = nullptr;
}

MouseState layout_mouse(const ShownWindow& w, const Media& media, MouseState m)
{
    int units_w = 0, units_h = 0, pixels_w = 0, pixels_h = 0;
    if (w.window) {
        SDL_GetWindowSize(w.window, &units_w, &units_h);
        SDL_GetWindowSizeInPixels(w.window, &pixels_w, &pixels_h);
    }
    m.x = layout_coordinate(m.x, units_w, pixels_w, media.scale);
    m.y = layout_coordinate(m.y, units_h, pixels_h, media.scale);
    m.press_x = layout_coordinate(m.press_x, units_w, pixels_w, media.scale);
    m.press_y = layout_coordinate(m.press_y, units_h, pixels_h, media.scale);
    return m;
}
