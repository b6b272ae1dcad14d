// The clock panel's four texts and where they are drawn.
#pragma once

#include <string>

#include "base/local_time.h"
#include "frame.h"

struct ClockTexts {
    std::string date;      // "%Y %m/%d"
    std::string weekday;   // from days, Monday first
    std::string marker;    // "AM" or "PM"
    std::string time;      // 12-hour "hh:mm:ss"
};

extern const char* const days[7];

ClockTexts clock_texts(const LocalTime& t);

// Clock drawing: the four texts, in the order date, weekday, marker, time.
void draw_clock(const LocalTime& t, Frame& frame);
