// A reading of the local date and time, as a frame pass receives it. The logic never
// reads a clock itself: the shell passes this in, and tests pass in any time they like.
#pragma once

#include <ctime>

struct LocalTime {
    int year = 1970, month = 1, day = 1;   // month 1 to 12
    int hour = 0, minute = 0, second = 0;
    int weekday = 3;                        // Monday = 0
};

inline LocalTime local_time_of(const std::tm& tm)
{
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.weekday = (tm.tm_wday + 6) % 7;  // tm counts from Sunday
    return t;
}
