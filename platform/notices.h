// Warnings on the desktop. Started from a menu, at login or from Explorer, nobody reads
// a program's standard error; so while it is not a terminal, every warning (warn()) is
// also shown on the desktop, the first of each kind on each day (notice_diary.h):
//   Linux: a notification of the desktop's notification service, by notify-send where
//   it is installed, else gdbus, started without a shell and without waiting for it;
//   Windows: a message box on a thread of its own, so that the clock goes on.
// Start-up failures (die()) are not among them: the launcher, or on Windows the failure
// box, shows those.
#pragma once

#include <string>

enum class NoticeSender {
    lunedra,    // shows its own warnings, and those of the dawnbell it started
    dawnbell,   // shows its own only when started by hand: Lunedra tells of its end
};

// From now on, warnings go to the desktop as well, when standard error is no terminal.
void start_desktop_notices(NoticeSender sender);

// Called by warn() with its format and the line it printed.
void notify_desktop(const char* format, const std::string& line);
