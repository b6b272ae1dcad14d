#include "draw.h"

#include "font_spread.h"
#include "rounded_rect.h"

namespace {

constexpr int R = 7;

Uint32 map(SDL_Surface* s, Rgb c) { return SDL_MapRGB(s->format, c.r, c.g, c.b); }

}  // namespace

void picture_frame(SDL_Surface* screen, Rgb color, int x, int y, int w, int h)
{
    fill_rounded_rect(screen, x - R, y, w + 1 + 2 * R, h, R, map(screen, color));
}

void picture_frame2(SDL_Surface* screen, Rgb color, int x, int y, int w, int h)
{
    outline_rounded_rect(screen, x - R, y - R, w + 2 * R, h + 2 * R, R, map(screen, color));
}

void draw_frame(SDL_Surface* screen, Media& media, const Frame& frame)
{
    plan_texts(media, frame);
    for (const DrawOp& op : frame.ops) {
        switch (op.kind) {
        case DrawOp::Fill: fill_rect(screen, op.x, op.y, op.w, op.h, map(screen, op.color)); break;
        case DrawOp::Outline: picture_frame2(screen, op.color, op.x, op.y, op.w, op.h); break;
        case DrawOp::Card: picture_frame(screen, op.color, op.x, op.y, op.w, op.h); break;
        case DrawOp::Image:
            if (op.image >= 0 && op.image < image_count && media.images[op.image]) {
                SDL_Rect at{op.x, op.y, 0, 0};
                SDL_BlitSurface(media.images[op.image], nullptr, screen, &at);
            }
            break;
        case DrawOp::Text: draw_planned_text(screen, media, op); break;
        }
    }
}

