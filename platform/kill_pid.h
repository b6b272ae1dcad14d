// Ending the companion: every process of ours whose name holds the text is ended by force.
#pragma once

#include <functional>
#include <string>

void kill_pid(const std::string& process_name, const std::function<void(const std::string&)>& say);
