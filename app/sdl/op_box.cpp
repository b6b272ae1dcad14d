#include "op_box.h"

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
    switch (op.kind) {
    case DrawOp::Image: {
        if (op.image < 0 || op.image >= image_count || !media.images[op.image]) return Box{op.x, op.y, 0, 0};
        const SDL_Surface* image = media.images[op.image];
        return Box{op.x, op.y, image->w, image->h};
    }
    case DrawOp::Text: {
        TTF_Font* font = font_of(media, op.font);
        if (!font || op.text.empty()) return Box{op.x, op.y, 0, 0};
        // The text is blitted as one surface of exactly this size at its top-left corner.
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, op.text.c_str(), &w, &h) != 0) return std::nullopt;
        return Box{op.x, op.y, w, h};
    }
    default: return shape_box(op);
    }
}
