/*
 * Compares two frames operation by operation and collects the rectangles in which they differ. The
 * boxes of differing operations are clipped to the bounds, merged while they touch, and reduced to
 * one if too many remain. An empty list means no difference inside the bounds, which is not the
 * same as no value, the answer when a box is unknown.
 */
#include "damage.h"

#include <algorithm>

namespace {

// One pixel more on every side than the drawing covers: a rounding change in the drawing
// must not leave a stale pixel behind.
constexpr int margin = 1;

// A fill at 0, 0 of 434 by 614 becomes -1, -1, 436 by 616; clipping later takes off what lies
// beyond the bounds.
Box grown(Box b) { return Box{b.x - margin, b.y - margin, b.w + 2 * margin, b.h + 2 * margin}; }

bool empty(const Box& b) { return b.w <= 0 || b.h <= 0; }

// Boxes that do not meet give a zero or negative width or height, which empty() recognises.
Box clipped(Box b, const Box& to)
{
    const int x0 = std::max(b.x, to.x), y0 = std::max(b.y, to.y);
    const int x1 = std::min(b.x + b.w, to.x + to.w), y1 = std::min(b.y + b.h, to.y + to.h);
    return Box{x0, y0, x1 - x0, y1 - y0};
}

Box bounding(const Box& a, const Box& b)
{
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return Box{x0, y0, x1 - x0, y1 - y0};
}

// Overlapping or edge to edge: one rectangle serves both at little extra cost.
bool touch(const Box& a, const Box& b)
{
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

}  // namespace

std::optional<Box> shape_box(const DrawOp& op)
{
    switch (op.kind) {
    case DrawOp::Fill:
    case DrawOp::Outline:
    case DrawOp::Card: return grown(shape_extent(op));
    default: return std::nullopt;
    }
}

bool same_op(const DrawOp& a, const DrawOp& b)
{
    if (a.kind != b.kind || a.x != b.x || a.y != b.y) return false;
    switch (a.kind) {
    case DrawOp::Image: return a.image == b.image;
    case DrawOp::Text:
        return a.font == b.font && a.text == b.text && a.color.r == b.color.r && a.color.g == b.color.g &&
               a.color.b == b.color.b;
    default:
        return a.w == b.w && a.h == b.h && a.color.r == b.color.r && a.color.g == b.color.g &&
               a.color.b == b.color.b;
    }
}

std::optional<std::vector<Box>> changed_rects(const Frame& shown, const Frame& now, const BoxOf& box_of, Box bounds,
                                              int max_rects)
{
    std::vector<Box> boxes;
    auto add = [&](const DrawOp& op) {
        const std::optional<Box> b = box_of(op);
        if (!b) return false;
        const Box c = clipped(*b, bounds);
        // A box wholly outside the bounds is dropped but still counts as known, so the comparison
        // goes on.
        if (!empty(c)) boxes.push_back(c);
        return true;
    };
    const std::size_t n = std::max(shown.ops.size(), now.ops.size());
    for (std::size_t i = 0; i < n; ++i) {
        const DrawOp* a = i < shown.ops.size() ? &shown.ops[i] : nullptr;
        const DrawOp* b = i < now.ops.size() ? &now.ops[i] : nullptr;
        if (a && b && same_op(*a, *b)) continue;
        // The old box matters as much as the new one: a text moved from x 10 to x 50 must also
        // vanish at 10.
        if ((a && !add(*a)) || (b && !add(*b))) return std::nullopt;
    }

    // Merge until no two rectangles touch; each merge removes one, so this ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxes.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < boxes.size() && !merged; ++j)
                if (touch(boxes[i], boxes[j])) {
                    // The grown box may touch one already passed over, so the search starts again
                    // from the first pair. Columns 0 to 9 and 10 to 14 become 0 to 14.
                    boxes[i] = bounding(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
    if (static_cast<int>(boxes.size()) > max_rects) {
        Box all = boxes.front();
        for (const Box& b : boxes) all = bounding(all, b);
        boxes.assign(1, all);
    }
    return boxes;
}
