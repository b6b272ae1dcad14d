// Ending the companion: every process of ours whose name holds the text is ended by force.
// Despite its name it takes a process name, not an id: the ids it finds are printed.
#pragma once

#include <functional>
#include <string>

void kill_pid(const std::string& process_name, const std::function<void(const std::string&)>& say);
