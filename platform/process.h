// Processes: starting the companion without a shell, walking the running processes,
// ending one by force, collecting children that have ended, ending with the parent.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"

struct ProcessInfo {
    int pid = 0;
    std::string name;   // the executable's file name
};

// The processes of this user other than this one, in the order the system lists them.
// A process that ends during the walk is left out.
std::vector<ProcessInfo> list_own_processes();

// Ends the process at once, without asking it to end. False if it could not be ended.
bool force_end(int pid);

// Starts a program by its bare file name, with no arguments and without waiting.
// Looked up in the folder of this program's own executable, then the working
// directory, then PATH. The child inherits the working directory and the environment,
// with this process's id added for end_with_parent. Gives its id.
Result<int> start_program(const std::string& bare_name);

// Waits for a child that was just ended by force; returns at once for any other process.
void collect_child(int pid);

// Whether a child started by start_program still runs. False once it has ended, even
// before it is collected, and for any id that is not a child of this process.
bool child_running(int pid);

// How a child ended: by its own exit with a status, or by a signal.
struct ChildEnd {
    int pid = 0;
    bool exited = false;   // true: status holds its exit status; false: signal ended it
    int status = 0;
    int signal = 0;
};

// Collects every child that has ended, so that none is left as a zombie, and says how
// each one ended. On Linux the first call sets a handler of SIGCHLD, and a call asks the
// system only when that signal has come since the last one: a call is then cheap enough
// for every frame pass.
std::vector<ChildEnd> collect_ended_children();

// Asks the system to end this process at once when the process that started it ends,
// whatever way it ends (a forced end, a crash, a lost display). A parent that ended
// before the request was made can no longer send it, so then this process ends here.
// The parent is the one start_program named, else the one there is at the call.
void end_with_parent();

// A program's file name on this system: the name itself, or with ".exe" on Windows.
std::string program_file_name(const std::string& name);
