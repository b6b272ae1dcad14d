// A simulated world for frame passes: a clock that moves only when the program sleeps
// or plays a clip, a scripted mouse, and a record of everything the program did.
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
    std::int64_t now_ms = 0;            // Unix time in ms
    std::int64_t utc_offset_s = 9 * 3600;
    double chime_seconds = 1.25, ack_seconds = 0.63;
    MouseState pointer;
    bool quit_pending = false;
    bool companion_starts = true;

    std::vector<std::string> said;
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

    bool take_quit_event() override { return quit_pending; }
    MouseState mouse() override { return pointer; }
    LocalTime local_time() override
    {
        std::time_t t = static_cast<std::time_t>(now_ms / 1000 + utc_offset_s);
        std::tm tm{};
        portable_gmtime(&t, &tm);
        return local_time_of(tm);
    }
    std::int64_t milliseconds() override { return now_ms; }
    void say(const std::string& line) override { said.push_back(line); }
    void kill_pid(const std::string& name) override { events.push_back("kill " + name); }
    bool start_companion() override
    {
        events.push_back("start");
        return companion_starts;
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
        now_ms += static_cast<std::int64_t>((chime_seconds + 0.25) * 1000);
    }
    void sound2() override
    {
        events.push_back("sound2");
        now_ms += static_cast<std::int64_t>((ack_seconds + 0.25) * 1000);
    }
    void sleep(double seconds) override { now_ms += static_cast<std::int64_t>(seconds * 1000); }

    PassEnd pass(Lunedra& app, RandomSource& random)
    {
        if (before_pass) before_pass(*this);
        ++passes;
        return frame_pass(app, *this, random);
    }
};
