/*
 * Checks how a display scale is chosen and then applied to lengths, art paths and pointer
 * positions. The choice comes from three text settings or from a monitor's DPI, and the tests pass
 * these in as plain values. The later tests take a scale as given: lengths are multiplied and
 * rounded, art paths gain a folder, and a pointer position is turned back into a layout column.
 * That last step must undo the rounding of the lengths, so its test derives the expected columns
 * from scaled() itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/logic/scale.h"

namespace {

using Text = std::optional<std::string>;

struct ScaleCase {
    const char* what;
    // An empty optional means the setting is absent, which is not the same input as an empty
    // string.
    Text lunedra_scale, gdk_scale, resources;
    double scale;
    // Concerns lunedra_scale alone: an unusable gdk_scale or resources text is passed over without
    // being reported.
    bool refused;
};

// What the desktops set on dense screens, what users type, and what they mistype.
const ScaleCase scale_cases[] = {
    {"nothing set", {}, {}, {}, 1, false},
    {"every listed scale by hand: 1.25", "1.25", {}, {}, 1.25, false},
    {"every listed scale by hand: 1.75", "1.75", "2", {}, 1.75, false},
    {"every listed scale by hand: 2.5", "2.5", {}, {}, 2.5, false},
    {"every listed scale by hand: 3", "3", {}, {}, 3, false},
    {"by hand beats both others", "1", "2", "Xft.dpi:\t192\n", 1, false},
    {"trailing zero and blanks", " 2.00 ", {}, {}, 2, false},
    {"not a listed scale: GDK_SCALE then", "1.3", "2", {}, 2, true},
    {"above the largest", "4", {}, {}, 1, true},
    {"a decimal comma", "1,5", {}, "Xft.dpi:\t144\n", 1.5, true},
    {"a word", "big", {}, {}, 1, true},
    {"set but empty: as if unset", "", "2", {}, 2, false},
    {"GDK_SCALE 2 (GNOME on 4K)", {}, "2", "Xft.dpi:\t96\n", 2, false},
    {"GDK_SCALE above the largest", {}, "4", {}, 3, false},
    {"GDK_SCALE not whole: Xft.dpi then", {}, "1.5", "Xft.dpi:\t120\n", 1.25, false},
    {"GDK_SCALE 0: Xft.dpi then", {}, "0", "Xft.dpi:\t192\n", 2, false},
    {"Xft.dpi 192", {}, {}, "Xcursor.size:\t48\nXft.dpi:\t192\nXft.hinting:\t1\n", 2, false},
    {"Xft.dpi 144, no newline at the end", {}, {}, "Xft.dpi:\t144", 1.5, false},
    {"Xft.dpi 168 is 1.75", {}, {}, "Xft.dpi: 168\n", 1.75, false},
    {"Xft.dpi 110 rounds to 1.25", {}, {}, "Xft.dpi:\t110\n", 1.25, false},
    {"Xft.dpi 100 rounds to 1", {}, {}, "Xft.dpi:\t100\n", 1, false},
    {"Xft.dpi 72: never below 1", {}, {}, "Xft.dpi:\t72\n", 1, false},
    {"Xft.dpi 216 (2.25): the smaller art", {}, {}, "Xft.dpi:\t216\n", 2, false},
    {"Xft.dpi 264 (2.75): the smaller art", {}, {}, "Xft.dpi:\t264\n", 2.5, false},
    {"Xft.dpi 480: the largest", {}, {}, "Xft.dpi:\t480\n", 3, false},
    {"Xft.dpi as a decimal", {}, {}, "Xft.dpi:\t192.0\n", 2, false},
    {"the last Xft.dpi holds", {}, {}, "Xft.dpi:\t96\nXft.dpi:\t144\n", 1.5, false},
    {"a name that only ends so", {}, {}, "MyXft.dpi:\t192\n", 1, false},
    {"no Xft.dpi at all", {}, {}, "Xft.antialias:\t1\n", 1, false},
    {"an Xft.dpi that is no number", {}, {}, "Xft.dpi:\thigh\n", 1, false},
};

// Each source is tried only when the one before gives nothing usable. With "1,5" by hand, no
// GDK_SCALE and Xft.dpi 144, the first is refused, the second is absent, and 144 / 96 gives 1.5.
// With nothing left the scale is 1.
TEST(Scale, IsChosenFromTheDesktopInOrder)
{
    for (const ScaleCase& c : scale_cases) {
        const ScaleChoice choice = choose_scale(ScaleSources{c.lunedra_scale, c.gdk_scale, c.resources});
        // Exact comparison of doubles holds because every expected scale is a multiple of a
        // quarter, which binary stores exactly.
        EXPECT_EQ(choice.scale, c.scale) << c.what;
        EXPECT_EQ(choice.refused.has_value(), c.refused) << c.what;
        if (c.refused) {
            // The refused text comes back just as it was given, even when a later source then
            // supplies the scale.
            EXPECT_EQ(choice.refused, c.lunedra_scale) << c.what;
        }
    }
}

TEST(Scale, WindowsDpiGivesTheMonitorsScale)
{
    // 96 DPI is scale 1. 216 / 96 = 2.25 lies midway between 2 and 2.5 and takes the smaller; 384
    // / 96 = 4 is capped at 3.
    const struct {
        double dpi, scale;
    } cases[] = {{96, 1}, {120, 1.25}, {144, 1.5}, {168, 1.75}, {192, 2}, {240, 2.5}, {288, 3},
                 {72, 1},  {216, 2},     {384, 3}};
    for (const auto& c : cases) EXPECT_EQ(scale_for_dpi(c.dpi), c.scale) << c.dpi;
}

TEST(Scale, LengthsAndTheWindowRound)
{
    // Halves round away from zero: 17 * 1.5 = 25.5 gives 26, and -7 * 1.5 = -10.5 gives -11.
    const struct {
        int length;
        double s;
        int px;
    } cases[] = {{434, 1, 434}, {614, 1, 614}, {434, 1.5, 651}, {614, 1.5, 921}, {434, 2, 868},
                 {614, 1.25, 768}, {434, 1.75, 760}, {17, 1.25, 21}, {17, 1.5, 26}, {7, 2.5, 18},
                 {-7, 1.5, -11}, {1, 1.25, 1}};
    for (const auto& c : cases) EXPECT_EQ(scaled(c.length, c.s), c.px) << c.length << " at " << c.s;
}

TEST(Scale, ArtOfEachScaleHasItsFolder)
{
    // Scale 1 keeps the plain path; other scales with art put their folder directly after
    // "image/".
    EXPECT_EQ(art_path("image/anime/anime3_2_4.png", 1), "image/anime/anime3_2_4.png");
    EXPECT_EQ(art_path("image/anime/anime3_2_4.png", 2), "image/2x/anime/anime3_2_4.png");
    EXPECT_EQ(art_path("image/button_sound_stop_on2.png", 1.25), "image/1.25x/button_sound_stop_on2.png");
    EXPECT_EQ(art_path("image/icon/眠.png", 3), "image/3x/icon/眠.png");
    EXPECT_EQ(art_path("image/icon/眠.png", 2.25), "image/icon/眠.png");   // no art: never asked for
    for (int i = 0; i < art_scale_count; ++i) EXPECT_EQ(scale_near(art_scales[i]), art_scales[i]);
}

// The pointer at every pixel of the window lands in the layout pixel that pixel shows,
// so that a click hits what is drawn under it at every scale, also where the window
// system counts in points (Wayland, Windows with SDL's scaling) rather than in pixels.
TEST(Scale, PointerLandsOnWhatIsDrawnUnderIt)
{
    for (double s : art_scales) {
        const int pixels = scaled(434, s);
        // The pointer range is tried once in pixels and once in points, where the window stays 434
        // wide at any scale.
        for (int units : {pixels, 434}) {
            for (int layout = 0; layout < 434; ++layout) {
                // The window pixels that the layout's column `layout` covers, drawn
                // from its edges at scaled(layout) .. scaled(layout + 1).
                for (int px = scaled(layout, s); px < scaled(layout + 1, s); ++px) {
                    // At scale 1.5 the window has 651 pixels for 434 points, so only every third
                    // pixel has a whole point: pixel 3 is point 2, in column 2, which covers
                    // pixels 3 and 4.
                    if (units != pixels && px * units % pixels != 0) continue;   // no point on that pixel
                    const int in_window = px * units / pixels;
                    ASSERT_EQ(layout_coordinate(in_window, units, pixels, s), layout)
                        << "scale " << s << ", pixel " << px << ", " << units << " units across";
                }
            }
        }
    }
    EXPECT_EQ(layout_coordinate(300, 434, 434, 1), 300);
    // Truncating -1 / 2 toward zero would give column 0, which is inside the window.
    EXPECT_EQ(layout_coordinate(-1, 868, 868, 2), -1);   // left of the window stays outside
}

}  // namespace
