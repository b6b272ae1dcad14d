#include "op_box.h"

#include <cmath>

#include "app/logic/scale.h"

namespace {

TTF_Font* font_of(const Media& media, FontId id)
{
    switch (id) {
    case FontId::Font1: return media.Font1;
    case FontId::Font3: return media.Font3;
    default: return media.Font4;
    }
}

}  // namespace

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
        TTF_Font* font = font_of(media, op.font);
        if (!font || op.text.empty()) return Box{x, y, 0, 0};
        // The text is blitted as one surface of exactly this size at its top-left corner.
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, op.text.c_str(), &w, &h) != 0) return std::nullopt;
        return Box{x, y, w, h};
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
