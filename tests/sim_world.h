// A simulated world for frame passes: a wall clock and a steady clock that move only
// when the program sleeps or plays a clip (a test may set the wall clock anywhere, the
// steady one goes on), a scripted mouse with taps that come as queued presses, and a
// record of everything the program did.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/frame_pass.h"

// The C library's UTC conversions under their names on each system.
inline std::time_t portable_timegm(std::tm* tm)
{
#ifdef _WIN32
    return _mkgmtime(tm);
#else
    return timegm(tm);
#endif
}
inline void portable_gmtime(const std::time_t* t, std::tm* tm)
{
#ifdef _WIN32
    gmtime_s(tm, t);
#else
    gmtime_r(t, tm);
#endif
}

struct SimWorld : FrameWorld {
    std::int64_t now_ms = 0;            // Unix time in ms: the wall clock
    std::int64_t steady_ms = 5'000'000; // the steady clock, unmoved by setting the wall clock
    std::int64_t utc_offset_s = 9 * 3600;
    // A time zone with daylight-saving rules: the offset at a Unix second. When set, it
    // replaces utc_offset_s, so that the local clock repeats or skips an hour.
    std::function<std::int64_t(std::int64_t)> zone;
    double chime_seconds = 1.25, ack_seconds = 0.63;
    MouseState pointer;
    bool quit_pending = false;
    bool companion_starts = true;
    bool companion_runs = false;        // a started companion still plays; a test ends it
    bool tap_waiting = false;           // a press queued since the last pass...
    int tap_x = 0, tap_y = 0;           // ...made here

    std::vector<std::string> said;
    std::vector<std::string> warned;
    std::vector<std::string> events;    // "show", "sound1", "sound2", "kill", "start", in order
    std::vector<Frame> shown;
    bool keep_frames = true;             // else only the last shown frame is kept
    Frame last_shown;
    int passes = 0;
    std::function<void(SimWorld&)> before_pass;   // lets a test move the mouse per pass

    static std::int64_t unix_ms(int y, int mo, int d, int h, int mi, int s, std::int64_t offset_s)
    {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        return (static_cast<std::int64_t>(portable_timegm(&tm)) - offset_s) * 1000;
    }
    void set_local(int h, int mi, int s, int day = 18)
    {
        now_ms = unix_ms(2026, 12, day, h, mi, s, utc_offset_s);
    }

    // A press and release quicker than a pass: only its event is left for the next one.
    void tap(int x, int y)
    {
        tap_waiting = true;
        tap_x = x;
        tap_y = y;
    }

    bool take_quit_event() override
    {
        pointer.pressed = tap_waiting;
        pointer.press_x = tap_x;
        pointer.press_y = tap_y;
        tap_waiting = false;
        return quit_pending;
    }
    MouseState mouse() override { return pointer; }
    LocalTime local_time() override
    {
        const std::int64_t unix_s = now_ms / 1000;
        std::time_t t = static_cast<std::time_t>(unix_s + (zone ? zone(unix_s) : utc_offset_s));
        std::tm tm{};
        portable_gmtime(&t, &tm);
        return local_time_of(tm);
    }
    std::int64_t steady_milliseconds() override { return steady_ms; }
    void say(const std::string& line) override { said.push_back(line); }
    void warn(const std::string& line) override { warned.push_back(line); }
    void kill_pid(const std::string& name) override
    {
        events.push_back("kill " + name);
        companion_runs = false;
    }
    bool start_companion() override
    {
        events.push_back("start");
        if (companion_starts) companion_runs = true;
        return companion_starts;
    }
    bool companion_running() override { return companion_runs; }
    void advance(std::int64_t ms)
    {
        now_ms += ms;
        steady_ms += ms;
    }
    void show(const Frame& frame) override
    {
        events.push_back("show");
        if (keep_frames)
            shown.push_back(frame);
        else
            last_shown = frame;
    }
    void sound1() override
    {
        events.push_back("sound1");
        advance(static_cast<std::int64_t>((chime_seconds + 0.25) * 1000));
    }
    void sound2() override
    {
        events.push_back("sound2");
        advance(static_cast<std::int64_t>((ack_seconds + 0.25) * 1000));
    }
    void sleep(double seconds) override { advance(static_cast<std::int64_t>(seconds * 1000)); }

    PassEnd pass(Lunedra& app, RandomSource& random)
    {
        if (before_pass) before_pass(*this);
        ++passes;
        return frame_pass(app, *this, random);
    }
};
