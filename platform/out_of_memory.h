// Memory running out is one line and an exit status of its own, wherever it happens: the
// line says what the program was doing, so the user can tell a reminder file too large
// for the machine from a picture or a sound.
#pragma once

enum class Activity {
    starting,
    loading_pictures,
    reading_reminder_file,
    running,
    drawing,
    playing_sound,
};

// From here on, an allocation that fails ends the process with "out of memory while
// ..." for the activity at that moment, and the given status (1 for Lunedra; dawnbell
// has its own, so that Lunedra does not take it for a clip it refused). Call it first in
// main.
void end_on_out_of_memory(int status = 1);

// A C library's failed allocation, told by SDL's error text for it ("Out of memory"),
// ends the process the same way; any other error returns.
void end_if_out_of_memory(const char* error);

// What the process does from now on, for that line.
void now_doing(Activity activity);

// An activity for a scope, the one before it again afterwards.
class Doing {
public:
    explicit Doing(Activity activity);
    ~Doing();
    Doing(const Doing&) = delete;
    Doing& operator=(const Doing&) = delete;

private:
    Activity before_;
};
