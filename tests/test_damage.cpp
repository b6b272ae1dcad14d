#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "app/logic/damage.h"

namespace {

constexpr Box bounds{0, 0, 64, 48};

// Images and texts get boxes from their fields, as the drawing side would measure them.
std::optional<Box> test_box(const DrawOp& op)
{
    if (op.kind == DrawOp::Image) return Box{op.x, op.y, 5 + op.image, 4 + op.image};
    if (op.kind == DrawOp::Text) return Box{op.x, op.y, 3 * static_cast<int>(op.text.size()), 6};
    return shape_box(op);
}

// What the drawing of an operation depends on: an image's pixels do not depend on the
// colour field, a text's not on the size fields.
std::uint64_t digest(const DrawOp& op)
{
    std::uint64_t d = static_cast<std::uint64_t>(op.kind) * 1000003u + static_cast<std::uint64_t>(op.x) * 7919u +
                      static_cast<std::uint64_t>(op.y) * 104729u;
    if (op.kind == DrawOp::Image) return (d * 131u + static_cast<std::uint64_t>(op.image)) | 1;
    d = d * 131u + op.color.r * 31u + op.color.g * 37u + op.color.b;
    if (op.kind == DrawOp::Text) {
        d = d * 131u + static_cast<std::uint64_t>(op.font);
        for (char c : op.text) d = d * 257u + static_cast<unsigned char>(c);
    } else {
        d = d * 131u + static_cast<std::uint64_t>(op.w) * 17u + static_cast<std::uint64_t>(op.h);
    }
    return d | 1;
}

// A painter in which every operation changes every pixel of its box, depending on what was
// there before: two frames give the same pixel only where the same operations covered it
// in the same order.
std::vector<std::uint64_t> paint(const Frame& f)
{
    std::vector<std::uint64_t> px(static_cast<std::size_t>(bounds.w * bounds.h), 0);
    for (const DrawOp& op : f.ops) {
        const Box b = *test_box(op);
        for (int y = std::max(b.y, 0); y < std::min(b.y + b.h, bounds.h); ++y)
            for (int x = std::max(b.x, 0); x < std::min(b.x + b.w, bounds.w); ++x)
                px[y * bounds.w + x] = px[y * bounds.w + x] * 6364136223846793005u + digest(op);
    }
    return px;
}

bool inside(const std::vector<Box>& rects, int x, int y)
{
    for (const Box& b : rects)
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
    return false;
}

DrawOp random_op(std::mt19937& g)
{
    auto n = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
    const Rgb c{static_cast<std::uint8_t>(n(0, 2)), 0, 0};
    switch (n(0, 4)) {
    case 0: return rect_op(DrawOp::Fill, n(-5, 60), n(-5, 44), n(0, 20), n(0, 20), c);
    case 1: return rect_op(DrawOp::Outline, n(0, 60), n(0, 44), n(0, 12), n(0, 12), c);
    case 2: return rect_op(DrawOp::Card, n(0, 60), n(0, 44), n(0, 12), n(0, 12), c);
    case 3: return image_op(n(0, 3), n(-3, 62), n(-3, 46));
    default: return text_op(FontId::Font4, c, n(-3, 62), n(-3, 46), std::string(static_cast<std::size_t>(n(0, 5)), 'a' + n(0, 2)));
    }
}

// The frames a render pass may follow another with: one field changed, an operation
// put in, taken out or moved, or several of these at once.
Frame mutated(Frame f, std::mt19937& g)
{
    auto n = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
    for (int k = n(1, 3); k > 0; --k) {
        const int at = f.ops.empty() ? 0 : n(0, static_cast<int>(f.ops.size()) - 1);
        switch (n(0, 4)) {
        case 0: f.ops.insert(f.ops.begin() + at, random_op(g)); break;
        case 1:
            if (!f.ops.empty()) f.ops.erase(f.ops.begin() + at);
            break;
        case 2:
            if (!f.ops.empty()) f.ops[at].x += n(-2, 2);
            break;
        case 3:
            if (!f.ops.empty() && f.ops[at].kind == DrawOp::Text) f.ops[at].text += "b";
            else if (!f.ops.empty()) f.ops[at].color.r ^= 1;
            break;
        default:
            if (f.ops.size() > 1) std::swap(f.ops[at], f.ops[static_cast<std::size_t>(n(0, static_cast<int>(f.ops.size()) - 1))]);
            break;
        }
    }
    return f;
}

std::string describe(const Frame& f)
{
    std::string s;
    for (const DrawOp& op : f.ops)
        s += " [" + std::to_string(op.kind) + " " + std::to_string(op.x) + "," + std::to_string(op.y) + " " +
             std::to_string(op.w) + "x" + std::to_string(op.h) + " " + op.text + "]";
    return s;
}

}  // namespace

TEST(ChangedRects, OutsideTheRectanglesEveryPixelStaysTheSame)
{
    std::mt19937 g(12345);
    int empty = 0, partial = 0;
    for (int round = 0; round < 3000; ++round) {
        Frame shown;
        shown.ops.push_back(rect_op(DrawOp::Fill, 0, 0, bounds.w, bounds.h, Rgb{9, 9, 9}));
        for (int i = std::uniform_int_distribution<int>(0, 12)(g); i > 0; --i) shown.ops.push_back(random_op(g));
        const Frame now = round % 5 == 0 ? shown : mutated(shown, g);
        const std::optional<std::vector<Box>> rects = changed_rects(shown, now, test_box, bounds, 4);
        ASSERT_TRUE(rects);
        ASSERT_LE(rects->size(), 4u);
        const std::vector<std::uint64_t> a = paint(shown), b = paint(now);
        for (const Box& r : *rects) {
            ASSERT_TRUE(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= bounds.w && r.y + r.h <= bounds.h)
                << "round " << round << ": a rectangle outside the window";
        }
        for (int y = 0; y < bounds.h; ++y)
            for (int x = 0; x < bounds.w; ++x)
                if (!inside(*rects, x, y)) {
                    ASSERT_EQ(a[y * bounds.w + x], b[y * bounds.w + x]) << "round " << round << " at " << x << "," << y << describe(shown) << " / " << describe(now);
                }
        if (rects->empty()) ++empty;
        else if (rects->size() > 1 || (*rects)[0].w * (*rects)[0].h < bounds.w * bounds.h) ++partial;
    }
    // Not all of the window every time: the comparison finds small rectangles and nothing at all.
    EXPECT_GT(empty, 500);
    EXPECT_GT(partial, 1000);
}

TEST(ChangedRects, TheSameFrameSendsNothing)
{
    Frame f;
    f.ops.push_back(rect_op(DrawOp::Fill, 0, 0, 64, 48, Rgb{1, 2, 3}));
    f.ops.push_back(text_op(FontId::Font1, Rgb{4, 5, 6}, 10, 10, "09:07:03"));
    f.ops.push_back(image_op(2, 30, 30));
    EXPECT_EQ(changed_rects(f, f, test_box, bounds), std::vector<Box>{});
}

TEST(ChangedRects, AChangedTextSendsTheOldAndTheNewBox)
{
    Frame a, b;
    a.ops.push_back(rect_op(DrawOp::Fill, 0, 0, 64, 48, Rgb{1, 2, 3}));
    a.ops.push_back(text_op(FontId::Font1, Rgb{4, 5, 6}, 2, 2, "ab"));        // 6 x 6
    a.ops.push_back(text_op(FontId::Font1, Rgb{4, 5, 6}, 40, 30, "abc"));
    b = a;
    b.ops[2].text = "abcd";   // 12 wide instead of 9
    EXPECT_EQ(changed_rects(a, b, test_box, bounds), (std::vector<Box>{{40, 30, 12, 6}}));
    // Another font or colour at the same place and text is another drawing too.
    b = a;
    b.ops[1].font = FontId::Font3;
    EXPECT_EQ(changed_rects(a, b, test_box, bounds), (std::vector<Box>{{2, 2, 6, 6}}));
    b = a;
    b.ops[1].color.g = 99;
    EXPECT_EQ(changed_rects(a, b, test_box, bounds), (std::vector<Box>{{2, 2, 6, 6}}));
}

TEST(ChangedRects, AnUnknownBoxMeansTheWholeFrame)
{
    Frame a, b;
    a.ops.push_back(text_op(FontId::Font4, Rgb{0, 0, 0}, 1, 1, "x"));
    b.ops.push_back(text_op(FontId::Font4, Rgb{0, 0, 0}, 1, 1, "y"));
    const BoxOf unknown_texts = [](const DrawOp& op) -> std::optional<Box> {
        if (op.kind == DrawOp::Text) return std::nullopt;
        return shape_box(op);
    };
    EXPECT_FALSE(changed_rects(a, b, unknown_texts, bounds));
    // Unchanged, an unmeasurable text needs no box.
    EXPECT_EQ(changed_rects(a, a, unknown_texts, bounds), std::vector<Box>{});
}

TEST(ChangedRects, ManyRectanglesBecomeTheirBoundingBox)
{
    Frame a, b;
    for (int i = 0; i < 6; ++i) a.ops.push_back(text_op(FontId::Font4, Rgb{0, 0, 0}, 10 * i, 4 * i, "a"));
    b = a;
    for (DrawOp& op : b.ops) op.text = "b";
    EXPECT_EQ(changed_rects(a, b, test_box, bounds, 6)->size(), 6u);
    EXPECT_EQ(changed_rects(a, b, test_box, bounds, 5), (std::vector<Box>{{0, 0, 53, 26}}));
}

TEST(ShapeBox, OutlinesAndCardsReachBeyondTheirArguments)
{
    // With one pixel to spare around what the drawing covers.
    EXPECT_EQ(shape_box(rect_op(DrawOp::Outline, 17, 478, 400, 120, Rgb{})), (Box{9, 470, 416, 136}));
    EXPECT_EQ(shape_box(rect_op(DrawOp::Card, 176, 10, 240, 31, Rgb{})), (Box{168, 9, 257, 33}));
    EXPECT_EQ(shape_box(rect_op(DrawOp::Fill, 0, 0, 434, 614, Rgb{})), (Box{-1, -1, 436, 616}));
    EXPECT_FALSE(shape_box(image_op(0, 1, 1)));
}
