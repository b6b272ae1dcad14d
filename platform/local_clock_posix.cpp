/*
 * Wall time and steady time come from separate clocks, both cut down to whole milliseconds, so a
 * reading of one must not be compared with the other.
 */
#include "local_clock.h"

#include <cerrno>
#include <ctime>

LocalTime read_local_time()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return local_time_of(tm);
}

std::int64_t unix_milliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::int64_t steady_milliseconds()
{
    // CLOCK_BOOTTIME counts a suspend too, CLOCK_MONOTONIC does not; either never goes back.
#ifdef CLOCK_BOOTTIME
    const clockid_t clock = CLOCK_BOOTTIME;
#else
    const clockid_t clock = CLOCK_MONOTONIC;
#endif
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void sleep_seconds(double seconds)
{
    if (seconds <= 0) return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(seconds);
    // The fraction left after the whole seconds: 1.25 gives tv_sec 1 and tv_nsec 250000000.
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    // A signal ends nanosleep early with the unslept time left in ts, so the loop sleeps just that
    // remainder.
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}
