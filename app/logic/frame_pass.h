// One frame pass of the main loop, with everything it needs from the outside world
// behind FrameWorld, so that tests can run passes in simulated time.
#pragma once

#include <cstdint>
#include <string>

#include "alarm.h"
#include "animation.h"
#include "base/local_time.h"
#include "frame.h"
#include "input.h"
#include "state.h"

struct FrameWorld {
    virtual ~FrameWorld() = default;
    virtual bool take_quit_event() = 0;          // drain the event queue; true on a close request
    // Polled, with the first left press that take_quit_event found in the queue.
    virtual MouseState mouse() = 0;
    virtual LocalTime local_time() = 0;          // the wall clock: what is shown, minutes, the board
    // A clock that never goes back and is not set by anyone (milliseconds): the cadence.
    virtual std::int64_t steady_milliseconds() = 0;
    virtual void say(const std::string& line) = 0;    // one line on standard output
    virtual void warn(const std::string& line) = 0;   // one line for the user, as warn() prints it
    virtual void kill_pid(const std::string& process_name) = 0;
    virtual bool start_companion() = 0;          // true when it started
    virtual bool companion_running() = 0;        // one that this Lunedra started still runs
    virtual void show(const Frame& frame) = 0;
    virtual void sound1() = 0;                   // chime, played to its end
    virtual void sound2() = 0;                   // acknowledge sound, played to its end
    virtual void sleep(double seconds) = 0;
};

enum class PassEnd { Continue, Quit };

// Runs one pass, its closing 50 ms sleep included. On Quit the caller ends the program.
PassEnd frame_pass(Lunedra& app, FrameWorld& world, RandomSource& random);
