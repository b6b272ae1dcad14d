#include "op_box.h"

#include <cmath>

#include "app/logic/scale.h"
#include "text.h"

std::optional<Box> op_box(const Media& media, const DrawOp& op)
{
    const double s = media.scale;
    const int x = scaled(op.x, s), y = scaled(op.y, s);
    switch (op.kind) {
    case DrawOp::Image: {
        if (op.image < 0 || op.image >= image_count || !media.images[op.image]) return Box{x, y, 0, 0};
        const SDL_Surface* image = media.images[op.image];
        return Box{x, y, image->w, image->h};
    }
    case DrawOp::Text: {
        if (!media.text || op.text.empty()) return Box{x, y, 0, 0};
        // The text's glyphs are drawn inside its box, whose top-left corner is the text's place.
        TextBox box;
        if (!measure_text(*media.text, font_px(media, op.font), op.text, box)) return std::nullopt;
        return Box{x, y, box.w, box.h};
    }
    default: {
        std::optional<Box> b = shape_box(op);
        if (!b || s == 1) return b;
        // The layout's box, already a pixel larger than the shape, taken outwards to
        // whole pixels of the screen: it holds every edge the scaled drawing rounds to.
        const int x0 = static_cast<int>(std::floor(b->x * s)), y0 = static_cast<int>(std::floor(b->y * s));
        const int x1 = static_cast<int>(std::ceil((b->x + b->w) * s)), y1 = static_cast<int>(std::ceil((b->y + b->h) * s));
        return Box{x0, y0, x1 - x0, y1 - y0};
    }
    }
}
