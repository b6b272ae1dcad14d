// A frame as a list of drawing operations, bottom to top. The logic builds it; the
// shell turns it into pixels on the window surface when the frame is shown.
#pragma once

#include <string>
#include <vector>

#include "layout.h"
#include "sprite_table.h"

enum class FontId { Font1, Font3, Font4 };
// Each font's pixel size in the layout's units, in FontId's order.
constexpr int font_sizes[3] = {70, 30, 17};

// The images loaded at start: the character's sprites, then the stop button's two.
enum ImageId : int {
    sprite_images = sprite_count,
    // The names read backwards, but are the images' own: "_on" is the muted image shown
    // while the pointer is away, "_off" the bright one shown while it is over the button.
    button1_sound_stop_on = sprite_images,
    button1_sound_stop_off,
    image_count
};

struct DrawOp {
    enum Kind { Fill, Outline, Card, Image, Text } kind = Fill;
    int x = 0, y = 0, w = 0, h = 0;   // Outline and Card: the arguments of picture_frame2 and picture_frame
    Rgb color{0, 0, 0};
    int image = 0;                     // Image
    FontId font = FontId::Font4;       // Text
    std::string text;                  // Text
};

struct Frame {
    std::vector<DrawOp> ops;
};

inline DrawOp rect_op(DrawOp::Kind kind, int x, int y, int w, int h, Rgb color)
{
    DrawOp op;
    op.kind = kind;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    op.color = color;
    return op;
}

inline DrawOp image_op(int image, int x, int y)
{
    DrawOp op;
    op.kind = DrawOp::Image;
    op.image = image;
    op.x = x;
    op.y = y;
    return op;
}

inline DrawOp text_op(FontId font, Rgb color, int x, int y, std::string text)
{
    DrawOp op;
    op.kind = DrawOp::Text;
    op.font = font;
    op.color = color;
    op.x = x;
    op.y = y;
    op.text = std::move(text);
    return op;
}
