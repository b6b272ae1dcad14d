/*
 * Turns a local time into four strings and appends each to the frame as its own text operation;
 * the formatting step touches no frame, so it works without drawing.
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
    // The second remainder keeps the index within 0 to 6 for a negative weekday too: -1 gives -1,
    // then 6, the Sunday entry.
    c.weekday = days[((t.weekday % 7) + 7) % 7];
    // Decided on the unreduced hour: 13 gives PM beside a shown 01.
    c.marker = t.hour < 12 ? "AM" : "PM";
    // 0 stays 0 and 12 stays 12: only the afternoon hours after noon are reduced.
    const int shown_hour = t.hour > 12 ? t.hour - 12 : t.hour;
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", shown_hour, t.minute, t.second);
    c.time = buf;
    return c;
}

namespace {

void add_text(Frame& frame, FontId font, int x, int y, std::string text)
{
    DrawOp op;
    op.kind = DrawOp::Text;
    op.font = font;
    op.color = color1;
    op.x = x;
    op.y = y;
    op.text = std::move(text);
    frame.ops.push_back(std::move(op));
}

}  // namespace

void draw_clock(const LocalTime& t, Frame& frame)
{
    // Each string is moved out below, so c must not be read again afterwards.
    ClockTexts c = clock_texts(t);
    add_text(frame, FontId::Font3, Pos_x_day, Pos_y_day, std::move(c.date));
    add_text(frame, FontId::Font3, Pos_x_week, Pos_y_day, std::move(c.weekday));
    add_text(frame, FontId::Font3, Pos_x_24clockEX, Pos_y_24clockEX, std::move(c.marker));
    add_text(frame, FontId::Font1, Pos_x_24clock, Pos_y_24clock, std::move(c.time));
}
