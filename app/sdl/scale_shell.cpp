#include "scale_shell.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#ifdef LUNEDRA_X11
#include <X11/Xlib.h>
#endif

#include "../../platform/errors.h"
#include "../logic/layout.h"
#include "../logic/scale.h"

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
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
}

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
    }
    w.desktop_scale = s;
    w.want_w = scaled(screen_x, s);
    w.want_h = scaled(screen_y, s);
    return s;
}

int window_width(const ShownWindow& w) { return w.want_w; }
int window_height(const ShownWindow& w) { return w.want_h; }

void follow_density(ShownWindow& w, Media& media)
{
    if (!w.window) return;
    int units_w = 0, units_h = 0, pixels_w = 0, pixels_h = 0;
    SDL_GetWindowSize(w.window, &units_w, &units_h);
    SDL_GetWindowSizeInPixels(w.window, &pixels_w, &pixels_h);
    if (units_w <= 0 || pixels_w <= 0) return;
    const double s = scale_near(w.desktop_scale * pixels_w / units_w);
    if (s == media.scale) return;
    set_media_scale(media, s);
    w.show_whole = true;
    if (SDL_Surface* screen = window_surface(w)) prepare_images_for(screen, media);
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
