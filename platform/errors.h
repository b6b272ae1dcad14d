// Start-up failures and warnings: one line on standard error each (a failure of a
// Windows program that has no standard error is shown in a message box; a warning goes
// to the desktop as well, see notices.h). A format that
// ends in ':' gets the system's error text (errno) appended, as "name: cannot be read:
// No such file or directory". The format is looked up in the message catalogue first.
#pragma once

#include <string>

[[noreturn]] void die(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A reason for a caller to print later, as in "cannot be played: %s": the format in
// the user's language, filled in like printf. Nothing is appended.
std::string translated(const char* format, ...) __attribute__((format(printf, 1, 2)));
