// The system's side of the desktop notices (notices.h).
#pragma once

#include <string>

bool standard_error_is_terminal();

// Marks the environment that this process's children inherit, so that a dawnbell it
// starts leaves the desktop to it; and whether this process was started so.
void leave_notices_to_this_process();
bool notices_left_to_parent();

// Shows one notice, without waiting for it to be seen.
void post_desktop_notice(const std::string& title, const std::string& line);

// A program that ends right after its warning: its notices stay until they are seen
// (on Windows the process waits at its end for its boxes to be closed).
void keep_notices_until_seen();
