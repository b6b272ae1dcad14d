#include "draw.h"

#include <algorithm>

#include "app/logic/damage.h"
#include "app/logic/scale.h"
#include "rounded_rect.h"
#include "text.h"

namespace {

Uint32 map(SDL_Surface* s, Rgb c) { return SDL_MapRGB(s->format, c.r, c.g, c.b); }

}  // namespace

void picture_frame(SDL_Surface* screen, Rgb color, int x, int y, int w, int h)
{
    const Box b = shape_extent(rect_op(DrawOp::Card, x, y, w, h, color));
    fill_rounded_rect(screen, b.x, b.y, b.w, b.h, shape_radius, map(screen, color));
}

void picture_frame2(SDL_Surface* screen, Rgb color, int x, int y, int w, int h)
{
    const Box b = shape_extent(rect_op(DrawOp::Outline, x, y, w, h, color));
    outline_rounded_rect(screen, b.x, b.y, b.w, b.h, shape_radius, map(screen, color));
}

// At a scale, every edge of the layout goes where the scale puts it, so that shapes that
// meet at scale 1 still meet; radii and line widths are scaled as lengths. At scale 1
// this is exactly the drawing of the layout's own numbers.
void draw_frame(SDL_Surface* screen, Media& media, const Frame& frame)
{
    const double s = media.scale;
    auto at = [s](int v) { return scaled(v, s); };
    for (const DrawOp& op : frame.ops) {
        switch (op.kind) {
        case DrawOp::Fill:
            fill_rect(screen, at(op.x), at(op.y), at(op.x + op.w) - at(op.x), at(op.y + op.h) - at(op.y),
                      map(screen, op.color));
            break;
        case DrawOp::Outline:
            if (s == 1) {
                picture_frame2(screen, op.color, op.x, op.y, op.w, op.h);
            } else {
                const Box b = shape_extent(op);
                const int x0 = at(b.x), y0 = at(b.y);
                ring_rounded_rect(screen, x0, y0, at(b.x + b.w) - x0, at(b.y + b.h) - y0, at(shape_radius),
                                  std::max(1, at(1)), map(screen, op.color));
            }
            break;
        case DrawOp::Card: {
            const Box b = shape_extent(op);
            const int x0 = at(b.x), y0 = at(b.y);
            fill_rounded_rect(screen, x0, y0, at(b.x + b.w) - x0, at(b.y + b.h) - y0, at(shape_radius),
                              map(screen, op.color));
            break;
        }
        case DrawOp::Image:
            if (op.image >= 0 && op.image < image_count && media.images[op.image]) {
                SDL_Rect where{at(op.x), at(op.y), 0, 0};
                SDL_BlitSurface(media.images[op.image], nullptr, screen, &where);
            }
            break;
        case DrawOp::Text:
            if (media.text) draw_text(screen, *media.text, font_px(media, op.font), op.text, op.color, at(op.x), at(op.y));
            break;
        }
    }
}
