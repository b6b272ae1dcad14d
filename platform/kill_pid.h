// Ending the companion: every process of this user whose executable's name contains
// process_name is ended by force. For each one, say is given its id and then "killed: ID".
#pragma once

#include <functional>
#include <string>

void kill_pid(const std::string& process_name, const std::function<void(const std::string&)>& say);
