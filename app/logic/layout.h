// Where things stand in the window, and its two colours. Derived positions are
// written from their bases so that moving the panel or the board moves what hangs on it.
#pragma once

#include <cstdint>

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb backcolor{35, 38, 53};   // window background and the board's text
constexpr Rgb color1{151, 132, 99};    // clock texts, panel outline and cards

constexpr int screen_x = 434;
constexpr int screen_y = 614;

constexpr int Pos_x_clock_back = 17;
constexpr int Pos_y_clock_back = 478;
constexpr int W_clock_back = 400;
constexpr int H_clock_back = 120;

constexpr int Pos_x_comment = 176;
constexpr int Pos_y_comment = 13;
constexpr int Pos_y_comment_limit = 428;
constexpr int comment_gap = 24;
constexpr int commentgroup_gap = 20;
// Room below the board's last line, which its card reaches into, above the limit.
constexpr int comment_bottom_room = 20;
constexpr int picture_frame_width = 240;

constexpr int Pos_x_anime = Pos_x_clock_back - 7;
constexpr int Pos_y_anime = Pos_y_comment - 3;

constexpr int Pos_x_soundstopB = Pos_x_clock_back + 351;
constexpr int Pos_y_soundstopB = Pos_y_clock_back - 50;
constexpr int button_soundstop_w = 56;
constexpr int button_soundstop_h = 33;

constexpr int Pos_x_day = 44;
constexpr int Pos_y_day = 482;
constexpr int Pos_x_week = Pos_x_day + 265;
constexpr int Pos_x_24clockEX = Pos_x_day;
constexpr int Pos_y_24clockEX = Pos_y_day + 65;
constexpr int Pos_x_24clock = Pos_x_24clockEX + 50;
constexpr int Pos_y_24clock = Pos_y_day + 25;
