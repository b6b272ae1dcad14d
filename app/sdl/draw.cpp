#include "draw.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "app/logic/damage.h"
#include "app/logic/scale.h"
#include "op_box.h"
#include "rounded_rect.h"
#include "text.h"

namespace {

Uint32 map(SDL_Surface* s, Rgb c) { return SDL_MapRGB(s->format, c.r, c.g, c.b); }

// Each operation of the frame being drawn, ready for every band: the rows it reaches
// (none known: all of them) and, for a text, its layout. Kept between frames only for
// their memory; the texts' glyphs are let go when the frame is drawn.
struct ReadyOp {
    std::optional<Box> box;
    int text = -1;   // into `laid`
};
std::vector<ReadyOp> ready;
std::vector<LaidText> laid;

// At a scale, every edge of the layout goes where the scale puts it, so that shapes that
// meet at scale 1 still meet; radii and line widths are scaled as lengths. At scale 1
// this is exactly the drawing of the layout's own numbers. The surface's row 0 is the
// frame's row `top`.
void draw_op(SDL_Surface* screen, Media& media, const DrawOp& op, const ReadyOp& r, int top)
{
    const double s = media.scale;
    auto at = [s](int v) { return scaled(v, s); };
    switch (op.kind) {
    case DrawOp::Fill:
        fill_rect(screen, at(op.x), at(op.y) - top, at(op.x + op.w) - at(op.x), at(op.y + op.h) - at(op.y),
                  map(screen, op.color));
        break;
    case DrawOp::Outline:
        if (s == 1) {
            picture_frame2(screen, op.color, op.x, op.y - top, op.w, op.h);
        } else {
            const Box b = shape_extent(op);
            const int x0 = at(b.x), y0 = at(b.y);
            ring_rounded_rect(screen, x0, y0 - top, at(b.x + b.w) - x0, at(b.y + b.h) - y0, at(shape_radius),
                              std::max(1, at(1)), map(screen, op.color));
        }
        break;
    case DrawOp::Card: {
        const Box b = shape_extent(op);
        const int x0 = at(b.x), y0 = at(b.y);
        fill_rounded_rect(screen, x0, y0 - top, at(b.x + b.w) - x0, at(b.y + b.h) - y0, at(shape_radius),
                          map(screen, op.color));
        break;
    }
    case DrawOp::Image:
        if (op.image >= 0 && op.image < image_count && media.images[op.image]) {
            SDL_Rect where{at(op.x), at(op.y) - top, 0, 0};
            SDL_BlitSurface(media.images[op.image], nullptr, screen, &where);
        }
        break;
    case DrawOp::Text:
        if (r.text >= 0) draw_laid_text(screen, *media.text, laid[r.text], at(op.x), at(op.y) - top);
        break;
    }
}

void get_ready(Media& media, const Frame& frame)
{
    ready.assign(frame.ops.size(), ReadyOp{});
    std::size_t texts = 0;
    for (std::size_t i = 0; i < frame.ops.size(); ++i) {
        const DrawOp& op = frame.ops[i];
        ReadyOp& r = ready[i];
        if (op.kind != DrawOp::Text) {
            r.box = op_box(media, op);
            continue;
        }
        r.box = Box{};   // nothing drawn, unless it is laid out
        if (!media.text) continue;
        if (laid.size() <= texts) laid.resize(texts + 1);
        if (!lay_text(*media.text, font_px(media, op.font), op.text, op.color, laid[texts])) continue;
        r.text = static_cast<int>(texts++);
        r.box = Box{scaled(op.x, media.scale), scaled(op.y, media.scale), laid[r.text].box.w, laid[r.text].box.h};
    }
}

void let_go_of_texts(Media& media)
{
    if (media.text)
        for (LaidText& t : laid) let_go(*media.text, t);
}

bool reaches(const std::optional<Box>& box, int top, int n)
{
    return !box || (box->w > 0 && box->h > 0 && box->y < top + n && box->y + box->h > top);
}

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

void draw_frame_in_bands(SDL_Surface* band, int rows, Media& media, const Frame& frame, const BandTaker& take)
{
    get_ready(media, frame);
    for (int top = 0; top < rows; top += band->h) {
        const int n = std::min(band->h, rows - top);
        for (std::size_t i = 0; i < frame.ops.size(); ++i)
            if (reaches(ready[i].box, top, n)) draw_op(band, media, frame.ops[i], ready[i], top);
        take(band, top, n);
    }
    let_go_of_texts(media);
}

void copy_band(const SDL_Surface* band, int top, int n, SDL_Surface* screen, const std::optional<std::vector<Box>>& rects)
{
    const int bytes = screen->format->BytesPerPixel;
    auto copy = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(static_cast<Uint8*>(screen->pixels) + y * screen->pitch + x0 * bytes,
                        static_cast<const Uint8*>(band->pixels) + (y - top) * band->pitch + x0 * bytes,
                        static_cast<std::size_t>(x1 - x0) * bytes);
    };
    if (!rects) {
        copy(0, band->w, top, top + n);
        return;
    }
    for (const Box& b : *rects) {
        const int x0 = std::max(b.x, 0), x1 = std::min(b.x + b.w, band->w);
        const int y0 = std::max(b.y, top), y1 = std::min(b.y + b.h, top + n);
        if (x0 < x1 && y0 < y1) copy(x0, x1, y0, y1);
    }
}

void draw_frame(SDL_Surface* screen, Media& media, const Frame& frame)
{
    draw_frame_in_bands(screen, screen->h, media, frame, [](const SDL_Surface*, int, int) {});
}
