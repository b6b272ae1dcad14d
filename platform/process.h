// Processes: starting the companion without a shell, walking the running processes,
// ending one by force, collecting children that have ended.
#pragma once

#include <string>
#include <vector>

#include "result.h"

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
// directory, then PATH. The child inherits the working directory. Gives its id.
Result<int> start_program(const std::string& bare_name);

// Waits for a child that was just ended by force; returns at once for any other process.
void collect_child(int pid);

// Collects every child that has ended, so that none is left as a zombie.
void collect_ended_children();
