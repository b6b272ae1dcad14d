// The scale the window is drawn at: how many of the screen's pixels one unit of the
// layout takes. It is chosen once at start from what the desktop says about the screen's
// density; the layout and the logic keep their own units, and the drawing multiplies.
#pragma once

#include <optional>
#include <string>

#include "scales.h"   // made by the build: the scales the art is rendered for

// What the desktop tells about the density, as read by the shell. Nothing for a setting
// that is not there.
struct ScaleSources {
    std::optional<std::string> lunedra_scale;      // LUNEDRA_SCALE, the user's own choice
    std::optional<std::string> gdk_scale;          // GDK_SCALE, whole numbers
    std::optional<std::string> resource_manager;   // the X resource database (Xft.dpi)
};

struct ScaleChoice {
    double scale = 1;
    // LUNEDRA_SCALE's text when it was set to something that is not one of the scales:
    // it is then passed over, and the shell says so.
    std::optional<std::string> refused;
};

// LUNEDRA_SCALE when it names one of the scales; else GDK_SCALE; else Xft.dpi / 96
// rounded to the nearest quarter; else 1. Never below 1 nor above the largest scale,
// and always one the art is rendered for (scale_near).
ScaleChoice choose_scale(const ScaleSources& sources);

// The value of Xft.dpi in an X resource database ("Xft.dpi:\t192\n..."), if it has one.
std::optional<double> xft_dpi(const std::string& resources);

// The scale the art exists for that is nearest to a wanted one, the smaller on a tie:
// 2.25 draws at 2, 4 at 3, 0.75 at 1. A window system that sizes the window by itself
// (Windows' 225 %) then shows the frame at that scale in its top-left corner.
double scale_near(double wanted);

// A monitor's DPI as a scale (Windows: 96 DPI is 100 %).
double scale_for_dpi(double dpi);

// A length of the layout in pixels at scale s.
int scaled(int length, double s);

// Where an image's art stands for scale s: "image/anime/a.png" at 2 is
// "image/2x/anime/a.png"; at 1, and for a scale with no art, the path itself.
std::string art_path(const std::string& path, double s);

// A coordinate of the pointer in the layout's units: from the window system's units
// (window_size of them across the window) to the window's pixels (pixel_size across),
// then to the layout's pixel that is drawn there (the one whose scaled edges hold it).
int layout_coordinate(int in_window, int window_size, int pixel_size, double s);
