/*
 * Picks one scale out of art_scales from the desktop's density settings, and converts lengths,
 * image paths and pointer positions with it. choose_scale tries its sources in order and returns
 * at the first usable one; numbers go through decimal, and a DPI goes on through scale_for_dpi to
 * scale_near. Scales are matched with ==, so art_path finds a folder only for a value exactly
 * equal to an entry of art_scales.
 */
#include "scale.h"

#include <cmath>
#include <cstddef>

namespace {

// A plain decimal number ("2", "1.75", " 192.0"), read without the C library so that
// the user's locale (a decimal comma) cannot change what it means.
std::optional<double> decimal(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Digits gathered as a whole number and divided once, so that "1.75" is exactly 1.75.
    double whole = 0, divisor = 1;
    int digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) whole = whole * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, divisor *= 10)
            whole = whole * 10 + (text[i] - '0');
    const double value = whole / divisor;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    // Digits on both sides of the point count, so ".5" and "2." pass and "." does not. Twelve
    // digits keep the gathered number exact in a double. Text left over, as in "2x", refuses the
    // whole.
    if (digits == 0 || digits > 12 || i != text.size()) return std::nullopt;
    return value;
}

bool listed(double s)
{
    for (double listed_scale : art_scales)
        if (s == listed_scale) return true;
    return false;
}

}  // namespace

double scale_near(double wanted)
{
    double best = art_scales[0];
    // A later scale must be nearer by more than 1e-9, so a tie keeps the earlier entry, which is
    // the smaller one only while art_scales ascends.
    for (double s : art_scales)
        if (std::fabs(s - wanted) < std::fabs(best - wanted) - 1e-9) best = s;
    return best;
}

// 110 DPI is 4.58 quarters, which round to 5, so scale_near is asked for 1.25.
double scale_for_dpi(double dpi) { return scale_near(std::round(dpi / 96 * 4) / 4); }

int scaled(int length, double s) { return static_cast<int>(std::lround(length * s)); }

std::optional<double> xft_dpi(const std::string& resources)
{
    // One resource a line, "name:\tvalue"; the last one of a name is the one that holds.
    std::optional<double> found;
    std::size_t at = 0;
    while (at < resources.size()) {
        std::size_t end = resources.find('\n', at);
        if (end == std::string::npos) end = resources.size();
        const std::string line = resources.substr(at, end - at);
        at = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        if (name != "Xft.dpi") continue;
        // A malformed or zero value leaves an earlier good one standing.
        if (std::optional<double> v = decimal(line.substr(colon + 1)); v && *v > 0) found = v;
    }
    return found;
}

ScaleChoice choose_scale(const ScaleSources& sources)
{
    ScaleChoice choice;
    if (sources.lunedra_scale && !sources.lunedra_scale->empty()) {
        std::optional<double> s = decimal(*sources.lunedra_scale);
        if (s && listed(*s)) {
            choice.scale = *s;
            return choice;
        }
        // Kept even when a later source then sets the scale.
        choice.refused = *sources.lunedra_scale;
    }
    if (sources.gdk_scale) {
        std::optional<double> s = decimal(*sources.gdk_scale);
        // "1.5" is not whole and falls through to Xft.dpi.
        if (s && *s >= 1 && *s == std::floor(*s)) {
            choice.scale = scale_near(*s);
            return choice;
        }
    }
    if (sources.resource_manager)
        if (std::optional<double> dpi = xft_dpi(*sources.resource_manager)) {
            choice.scale = scale_for_dpi(*dpi);
            return choice;
        }
    return choice;
}

std::string art_path(const std::string& path, double s)
{
    const std::string root = "image/";
    for (int i = 0; i < art_scale_count; ++i)
        if (s == art_scales[i] && *art_scale_folders[i] && path.compare(0, root.size(), root) == 0)
            return root + art_scale_folders[i] + "/" + path.substr(root.size());
    return path;
}

int layout_coordinate(int in_window, int window_size, int pixel_size, double s)
{
    if (window_size <= 0 || pixel_size <= 0 || s <= 0) return in_window;
    if (window_size == pixel_size && s == 1) return in_window;
    // At s = 1.5, pixels 3 and 4 both give column 2, since scaled(2) is 3 and scaled(3) is 5. The
    // 1e-9 below keeps a rounding error in 4.5 / 1.5 from lifting the result to the next column.
    const double pixel = std::floor(static_cast<double>(in_window) * pixel_size / window_size);
    // The layout column whose scaled edges hold the pixel: the last L with
    // scaled(L, s) <= pixel, scaled rounding halves up.
    return static_cast<int>(std::ceil((pixel + 0.5) / s - 1e-9)) - 1;
}
