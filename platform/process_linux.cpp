#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "errors.h"
#include "paths.h"

extern char** environ;

namespace {

// Set by start_program in the child's environment only: the id of the process that
// started it, for end_with_parent. A child that reads its parent only once it runs
// could already see the reaper that took it over.
const char* const parent_variable = "LUNEDRA_PARENT_PID";

std::string base_name(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string read_link(const std::string& path)
{
    char buf[4096];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

bool is_executable_file(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

namespace {

// A process that has ended but that its parent has not collected yet (a zombie, for
// instance an orphan whose new parent is slow to collect it) runs no more: ending it would
// only print a "killed" line for nothing.
bool has_ended(const std::string& dir)
{
    std::ifstream stat_file(dir + "/stat");
    std::string stat;
    if (!std::getline(stat_file, stat)) return true;   // gone while we looked
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat.size()) return true;
    const char state = stat[name_end + 2];
    return state == 'Z' || state == 'X';
}

}  // namespace

std::vector<ProcessInfo> list_own_processes()
{
    std::vector<ProcessInfo> out;
    DIR* proc = opendir("/proc");
    if (!proc) return out;
    const uid_t me = getuid();
    const pid_t self = getpid();
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        if (*e->d_name == '\0' || *end != '\0' || pid <= 0 || pid == self) continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        struct stat st {};
        if (stat(dir.c_str(), &st) != 0 || st.st_uid != me || has_ended(dir)) continue;
        std::string exe = read_link(dir + "/exe");
        // A deleted executable reads as "path (deleted)"; the name is still its file name.
        const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
            exe.resize(exe.size() - deleted.size());
        std::string name = base_name(exe);
        if (name.empty()) {
            std::ifstream comm(dir + "/comm");
            if (!std::getline(comm, name)) continue;  // gone while we looked
        }
        out.push_back({static_cast<int>(pid), name});
    }
    closedir(proc);
    return out;
}

bool force_end(int pid)
{
    if (pid <= 0 || pid == getpid()) return false;
    return kill(pid, SIGKILL) == 0;
}

Result<int> start_program(const std::string& bare_name)
{
    std::vector<std::string> candidates;
    const std::string own = executable_folder();
    if (!own.empty()) candidates.push_back(own + "/" + bare_name);
    candidates.push_back("./" + bare_name);
    if (const char* path = std::getenv("PATH")) {
        std::string p = path;
        for (std::size_t at = 0;;) {
            std::size_t colon = p.find(':', at);
            std::string dir = p.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
            if (!dir.empty()) candidates.push_back(dir + "/" + bare_name);
            if (colon == std::string::npos) break;
            at = colon + 1;
        }
    }
    std::string program;
    for (const std::string& c : candidates)
        if (is_executable_file(c)) {
            program = c;
            break;
        }
    if (program.empty())
        return failure(own.empty() ? translated("cannot start %s: not found beside this program, in the working "
                                                "directory or on PATH",
                                                bare_name.c_str())
                                   : translated("cannot start %s: not found beside %s, in the working directory or on PATH",
                                                bare_name.c_str(), own.c_str()));
    char* argv[] = {const_cast<char*>(bare_name.c_str()), nullptr};
    const std::string prefix = std::string(parent_variable) + "=";
    std::string parent = prefix + std::to_string(getpid());
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.push_back(*e);
    env.push_back(parent.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.data());
    if (rc != 0) return failure(translated("cannot start %s: %s", program.c_str(), std::strerror(rc)));
    return success(static_cast<int>(pid));
}

void collect_child(int pid)
{
    while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
    }
}

bool child_running(int pid)
{
    if (pid <= 0) return false;
    // WNOWAIT: an ended child stays to be collected, with its status, by collect_ended_children.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid == 0;
}

namespace {

// Set by SIGCHLD: a child may have ended since the last collection. Set from the start,
// for children that ended before anyone listened (a launcher's, inherited by exec).
volatile std::sig_atomic_t child_may_have_ended = 1;

void on_child_signal(int) { child_may_have_ended = 1; }

void listen_for_child_ends()
{
    struct sigaction action {};
    action.sa_handler = on_child_signal;
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
}

}  // namespace

std::vector<ChildEnd> collect_ended_children()
{
    // The main loop calls this every frame pass; the system is asked only after a
    // SIGCHLD, which an idle Lunedra never gets. The flag is cleared before asking: an
    // end that comes meanwhile is collected now or at the next call.
    static const bool listening = (listen_for_child_ends(), true);
    (void)listening;
    std::vector<ChildEnd> ended;
    if (!child_may_have_ended) return ended;
    child_may_have_ended = 0;
    int status = 0;
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
        ChildEnd end;
        end.pid = static_cast<int>(pid);
        end.exited = WIFEXITED(status);
        if (end.exited) end.status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
        ended.push_back(end);
    }
    return ended;
}

void end_with_parent()
{
    // Started by start_program: the parent named there; started by hand: whoever it is
    // now (a shell), since nothing else can say.
    pid_t parent = getppid();
    if (const char* named = std::getenv(parent_variable)) parent = static_cast<pid_t>(std::atol(named));
    unsetenv(parent_variable);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that ended before the request can no longer send the signal.
    if (getppid() != parent) _exit(1);
}

std::string program_file_name(const std::string& name) { return name; }
