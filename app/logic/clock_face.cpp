/*
 * Turns a local time into the panel's four strings, then appends them to a frame as text
 * operations, moving each string out of the temporary set.
 */
#include "clock_face.h"

#include <cstdio>

const char* const days[7] = {"月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日", "日曜日"};

ClockTexts clock_texts(const LocalTime& t)
{
    ClockTexts c;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d %02d/%02d", t.year, t.month, t.day);
    c.date = buf;
    // The second modulo keeps the index within 0 to 6 for a negative weekday: -1 gives -1, then 6,
    // Sunday.
    c.weekday = days[((t.weekday % 7) + 7) % 7];
    c.marker = t.hour < 12 ? "AM" : "PM";
    // 0 stays 0 and 12 stays 12: only the afternoon hours after noon are reduced.
    const int shown_hour = t.hour > 12 ? t.hour - 12 : t.hour;
    // The date has already been copied into its own string, so the buffer can be used again.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", shown_hour, t.minute, t.second);
    c.time = buf;
    return c;
}

void draw_clock(const LocalTime& t, Frame& frame)
{
    ClockTexts c = clock_texts(t);
    frame.ops.push_back(text_op(FontId::Font3, color1, Pos_x_day, Pos_y_day, std::move(c.date)));
    frame.ops.push_back(text_op(FontId::Font3, color1, Pos_x_week, Pos_y_day, std::move(c.weekday)));
    frame.ops.push_back(text_op(FontId::Font3, color1, Pos_x_24clockEX, Pos_y_24clockEX, std::move(c.marker)));
    frame.ops.push_back(text_op(FontId::Font1, color1, Pos_x_24clock, Pos_y_24clock, std::move(c.time)));
}
