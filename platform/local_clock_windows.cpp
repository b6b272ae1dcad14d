#include "local_clock.h"

#include <windows.h>

LocalTime read_local_time()
{
    // GetLocalTime, not localtime(): Windows' own idea of the local time zone and its
    // daylight-saving rules, as the taskbar clock shows it.
    SYSTEMTIME st{};
    GetLocalTime(&st);
    LocalTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    t.weekday = (st.wDayOfWeek + 6) % 7;   // Windows counts from Sunday
    return t;
}

std::int64_t unix_milliseconds()
{
    // FILETIME counts 100 ns steps from 1601-01-01; Unix time starts 11644473600 s later.
    FILETIME ft{};
    GetSystemTimePreciseAsFileTime(&ft);
    const std::int64_t ticks = static_cast<std::int64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
    return ticks / 10000 - 11644473600000LL;
}

std::int64_t steady_milliseconds()
{
    // Counts from the system's start, time asleep included, in the timer's 15.6 ms steps:
    // fine enough for a cadence of 100 ms renders and 1 s ticks.
    return static_cast<std::int64_t>(GetTickCount64());
}

void sleep_seconds(double seconds)
{
    if (seconds <= 0) return;
    // Sleep() rounds up to the system timer's tick, 15.6 ms by default: a 50 ms sleep
    // lasts about 62 ms. The timer is left as it is: raising its resolution costs power
    // for the whole system, and the frame pass needs no closer cadence than this.
    Sleep(static_cast<DWORD>(seconds * 1000.0 + 0.5));
}
