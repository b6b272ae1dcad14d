/*
 * Checks how a LocalTime becomes the clock's texts, first the strings that clock_texts returns,
 * then the four text operations that draw_clock appends to an empty frame.
 */
#include <gtest/gtest.h>

#include "app/logic/clock_face.h"

namespace {

LocalTime time_of(int h, int m, int s)
{
    // The date fields keep their defaults, so callers may expect only the time and marker to have
    // known texts.
    LocalTime t;
    t.hour = h;
    t.minute = m;
    t.second = s;
    return t;
}

}  // namespace

TEST(ClockFace, TwelveHourTimeAndMarker)
{
    struct Case { int h, m, s; const char* time; const char* marker; };
    // The hour is taken modulo 12, so midnight reads 00 but noon stays 12: 0 gives "00" AM, 12
    // gives "12" PM, 13 gives "01" PM.
    const Case cases[] = {
        {0, 0, 0, "00:00:00", "AM"},  {9, 7, 3, "09:07:03", "AM"},   {11, 59, 59, "11:59:59", "AM"},
        {12, 0, 0, "12:00:00", "PM"}, {12, 59, 59, "12:59:59", "PM"}, {13, 5, 9, "01:05:09", "PM"},
        {23, 59, 59, "11:59:59", "PM"},
    };
    for (const Case& c : cases) {
        ClockTexts t = clock_texts(time_of(c.h, c.m, c.s));
        EXPECT_EQ(t.time, c.time);
        EXPECT_EQ(t.marker, c.marker);
    }
}

TEST(ClockFace, DateAndWeekday)
{
    struct Case { int y, mo, d, weekday; const char* date; const char* day; };
    // Weekdays count from Monday as 0 to Sunday as 6, so 2 expects 水曜日.
    const Case cases[] = {
        {2025, 1, 1, 2, "2025 01/01", "水曜日"},
        {2024, 5, 7, 1, "2024 05/07", "火曜日"},
        {2024, 12, 31, 1, "2024 12/31", "火曜日"},
        {2026, 12, 14, 0, "2026 12/14", "月曜日"},
        {2026, 12, 20, 6, "2026 12/20", "日曜日"},
    };
    for (const Case& c : cases) {
        LocalTime t;
        t.year = c.y;
        t.month = c.mo;
        t.day = c.d;
        t.weekday = c.weekday;
        ClockTexts texts = clock_texts(t);
        EXPECT_EQ(texts.date, c.date);
        EXPECT_EQ(texts.weekday, c.day);
    }
}

TEST(ClockFace, TextsAreDrawnInOrderAtTheirAnchors)
{
    Frame frame;
    draw_clock(time_of(13, 5, 9), frame);
    // Must stop the test on a mismatch, since the loop indexes ops 0 to 3.
    ASSERT_EQ(frame.ops.size(), 4u);
    struct Want { FontId font; int x, y; };
    const Want want[] = {{FontId::Font3, 44, 482}, {FontId::Font3, 309, 482}, {FontId::Font3, 44, 547},
                         {FontId::Font1, 94, 507}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frame.ops[i].kind, DrawOp::Text);
        EXPECT_EQ(frame.ops[i].font, want[i].font);
        EXPECT_EQ(frame.ops[i].x, want[i].x);
        EXPECT_EQ(frame.ops[i].y, want[i].y);
        EXPECT_EQ(frame.ops[i].color.r, 151);
    }
    // Order matters: the marker precedes the time.
    EXPECT_EQ(frame.ops[2].text, "PM");
    EXPECT_EQ(frame.ops[3].text, "01:05:09");
}
