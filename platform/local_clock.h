// The local wall clock and the sleep, as the shell reads them once per frame pass.
#pragma once

#include <cstdint>

#include "../app/logic/local_time.h"

LocalTime read_local_time();
std::int64_t unix_milliseconds();
void sleep_seconds(double seconds);
