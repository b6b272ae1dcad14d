// Which parts of the window a new frame changes, worked out from the drawing operations
// alone: the pixels of a shown frame are never kept. Every render pass still draws the
// whole frame; only the rectangles found here are sent to the window.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "frame.h"

struct Box {
    int x = 0, y = 0, w = 0, h = 0;   // columns x .. x + w - 1, rows y .. y + h - 1
};

inline bool operator==(const Box& a, const Box& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// The pixels an operation may touch, or nothing when that cannot be told (the caller then
// shows the whole frame). Images and texts need the media, so the drawing side answers.
using BoxOf = std::function<std::optional<Box>(const DrawOp&)>;

// Where a panel outline and a card lie around their operation's rectangle, in the
// layout's units; the drawing and the boxes below both take them from here. Both have
// corners of radius shape_radius. The outline is one pixel wide around the rectangle
// grown by the radius on every side; the card is filled, from the radius left of x and
// 2 * radius + 1 wider than w, over its own rows. Any other operation: its rectangle.
constexpr int shape_radius = 7;
inline Box shape_extent(const DrawOp& op)
{
    constexpr int r = shape_radius;
    switch (op.kind) {
    case DrawOp::Outline: return Box{op.x - r, op.y - r, op.w + 2 * r, op.h + 2 * r};
    case DrawOp::Card: return Box{op.x - r, op.y, op.w + 1 + 2 * r, op.h};
    default: return Box{op.x, op.y, op.w, op.h};
    }
}

// The box of a fill, a panel outline or a card, exactly as the drawing covers it; nothing
// for images and texts.
std::optional<Box> shape_box(const DrawOp& op);

// Two operations draw the same pixels when they are equal in every field that matters
// for their kind.
bool same_op(const DrawOp& a, const DrawOp& b);

// The rectangles, inside `bounds`, in which `now` may differ from `shown`. Operations are
// paired by their place in the list; wherever a pair differs, both of their boxes count,
// and so do the boxes of operations one list has beyond the other. A pixel outside all of
// them is covered by the same operations in the same order in both frames, so it is the
// same. Overlapping rectangles are merged, and more than `max_rects` become their
// bounding box. Nothing when the frames' differences cannot be bounded (a box unknown):
// then the whole frame has to be shown.
std::optional<std::vector<Box>> changed_rects(const Frame& shown, const Frame& now, const BoxOf& box_of, Box bounds,
                                              int max_rects = 8);
