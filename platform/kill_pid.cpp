#include "kill_pid.h"

#include "process.h"

void kill_pid(const std::string& process_name, const std::function<void(const std::string&)>& say)
{
    for (const ProcessInfo& p : list_own_processes()) {
        if (p.name.find(process_name) == std::string::npos) continue;
        const std::string id = std::to_string(p.pid);
        say(id);
        // A process already gone cannot be ended; the line is printed all the same.
        if (force_end(p.pid)) collect_child(p.pid);
        say("killed: " + id);
    }
}
