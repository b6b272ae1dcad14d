#include "notices_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const left_to_parent = "LUNEDRA_SHOWS_NOTICES";

std::string on_path(const char* name)
{
    const char* path = std::getenv("PATH");
    if (!path) return {};
    const std::string p = path;
    for (std::size_t at = 0;;) {
        const std::size_t colon = p.find(':', at);
        const std::string dir = p.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        if (!dir.empty() && dir[0] == '/') {   // a relative entry would depend on the folder
            const std::string candidate = dir + "/" + name;
            struct stat st {};
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string::npos) return {};
        at = colon + 1;
    }
}

// Notification bodies are read as markup.
std::string markup_escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// A string in GVariant's text form, as gdbus reads its arguments.
std::string gvariant_string(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Starts the program in a grandchild that nobody waits for: a notification service that
// hangs holds up neither the clock nor the collection of dawnbell's end, and the
// notifier holds none of this process's files (the lock of its folder among them).
// Between fork and exec only calls that are safe after a fork of a threaded process are
// made, so everything is prepared before. No process waits for the notifier to try
// another one: while it waited it would still be a "lunedra" or a "dawnbell" by its
// executable, and a press of the stop button ends every "dawnbell".
void start_detached(std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (std::string& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t helper = fork();
    if (helper == 0) {
        if (fork() != 0) _exit(0);
        setsid();
        if (null_fd >= 0) {
            dup2(null_fd, 0);
            dup2(null_fd, 1);
            dup2(null_fd, 2);   // a failing notifier's complaint is no line of ours
        }
        if (close_range(3, ~0U, 0) != 0)
            for (int fd = 3; fd < 4096; ++fd) close(fd);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    if (null_fd >= 0) close(null_fd);
    if (helper > 0)
        while (waitpid(helper, nullptr, 0) == -1 && errno == EINTR) {
        }
}

}  // namespace

bool standard_error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

void leave_notices_to_this_process() { setenv(left_to_parent, "1", 1); }

bool notices_left_to_parent()
{
    const bool left = std::getenv(left_to_parent) != nullptr;
    unsetenv(left_to_parent);
    return left;
}

void post_desktop_notice(const std::string& title, const std::string& line)
{
    // notify-send where it is installed, else gdbus, which every GLib desktop has.
    const std::string body = markup_escaped(line);
    std::vector<std::string> command;
    const std::string notify_send = on_path("notify-send");
    const std::string gdbus = notify_send.empty() ? on_path("gdbus") : std::string();
    if (!notify_send.empty())
        command = {notify_send, "--app-name=Lunedra", "--icon=lunedra", "--urgency=critical", "--", title, body};
    else if (!gdbus.empty())
        command = {gdbus, "call", "--session", "--dest=org.freedesktop.Notifications",
                   "--object-path=/org/freedesktop/Notifications", "--method=org.freedesktop.Notifications.Notify",
                   "Lunedra", "0", "lunedra", gvariant_string(title), gvariant_string(body), "[]",
                   "{\"urgency\": <byte 2>}", "0"};
    if (!command.empty()) start_detached(command);
}

// The notifier outlives the program by itself.
void keep_notices_until_seen() {}
