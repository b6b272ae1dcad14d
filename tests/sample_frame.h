// A frame with every kind of operation, and the comparison of two drawn surfaces, for
// the drawing tests.
#pragma once

#include <SDL.h>

#include <cstring>

#include "app/logic/clock_face.h"
#include "app/logic/frame.h"
#include "app/logic/layout.h"
#include "app/sdl/media.h"

// A frame with every kind of operation: the panel, the clock at 13:05 and `second`, a
// card with its line, the character in pose `sprite`, the stop button.
inline Frame sample_frame(int second = 9, int sprite = 0)
{
    Frame f;
    f.ops.push_back(rect_op(DrawOp::Fill, 0, 0, screen_x, screen_y, backcolor));
    f.ops.push_back(rect_op(DrawOp::Outline, Pos_x_clock_back, Pos_y_clock_back, W_clock_back, H_clock_back, color1));
    LocalTime t{};
    t.year = 2026;
    t.month = 12;
    t.day = 18;
    t.weekday = 5;
    t.hour = 13;
    t.minute = 5;
    t.second = second;
    draw_clock(t, f);
    f.ops.push_back(rect_op(DrawOp::Card, Pos_x_comment, Pos_y_comment - 3, picture_frame_width, 24 + 11, color1));
    f.ops.push_back(text_op(FontId::Font4, backcolor, Pos_x_comment, Pos_y_comment, "朝の薬を飲む"));
    f.ops.push_back(image_op(sprite, Pos_x_anime, Pos_y_anime));
    f.ops.push_back(image_op(button1_sound_stop_on, Pos_x_soundstopB, Pos_y_soundstopB));
    return f;
}

// Pixel for pixel, the padding at the rows' ends left out.
inline bool same_pixels(const SDL_Surface* a, const SDL_Surface* b)
{
    if (a->w != b->w || a->h != b->h) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch,
                        static_cast<std::size_t>(a->w) * a->format->BytesPerPixel) != 0)
            return false;
    return true;
}
