// The local wall clock, a steady clock and the sleep, as the shell reads them once per
// frame pass.
#pragma once

#include <cstdint>

#include "base/local_time.h"

LocalTime read_local_time();
std::int64_t unix_milliseconds();
// Milliseconds on a clock that nobody sets and that never goes back, time asleep
// included: a step of the wall clock (NTP after a resume, a user) leaves it alone.
std::int64_t steady_milliseconds();
void sleep_seconds(double seconds);
