// The local wall clock, as the program reads it once per frame pass.
#pragma once

#include <cstdint>

struct LocalTime {
    int year = 1970, month = 1, day = 1;   // month 1 to 12
    int hour = 0, minute = 0, second = 0;
    int weekday = 3;                        // Monday = 0
};

LocalTime read_local_time();
std::int64_t unix_milliseconds();
void sleep_seconds(double seconds);
