#include "draw.h"

#include "rounded_rect.h"

namespace {

constexpr int R = 7;

Uint32 map(SDL_Surface* s, Rgb c) { return SDL_MapRGB(s->format, c.r, c.g, c.b); }

TTF_Font* font_of(const Media& media, FontId id)
{
    switch (id) {
    case FontId::Font1: return media.Font1;
    case FontId::Font3: return media.Font3;
    default: return media.Font4;
    }
}

void draw_text(SDL_Surface* screen, TTF_Font* font, Rgb color, int x, int y, const std::string& text)
{
    if (!font || text.empty()) return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255});
    if (!rendered) return;
    SDL_Rect at{x, y, 0, 0};
    SDL_BlitSurface(rendered, nullptr, screen, &at);
    SDL_FreeSurface(rendered);
}

}  // namespace

void picture_frame(SDL_Surface* screen, Rgb color, int x, int y, int w, int h)
{
    fill_rounded_rect(screen, x - R, y, w + 1 + 2 * R, h, R, map(screen, color));
}

void picture_frame2(SDL_Surface* screen, Rgb color, int x, int y, int w, int h)
{
    outline_rounded_rect(screen, x - R, y - R, w + 2 * R, h + 2 * R, R, map(screen, color));
}

void draw_frame(SDL_Surface* screen, const Media& media, const Frame& frame)
{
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
        case DrawOp::Text: draw_text(screen, font_of(media, op.font), op.color, op.x, op.y, op.text); break;
        }
    }
}
