#include "instance.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "errors.h"
#include "paths.h"
#include "standard_streams.h"

namespace {

const char* const lock_name = ".lunedra.lock";

volatile std::sig_atomic_t asked_to_show = 0;
void on_show_request(int) { asked_to_show = 1; }

// The lock lives as long as this descriptor: never closed, and not passed on to the
// programs Lunedra starts.
int lock_fd = -1;

std::string read_link(const std::string& path)
{
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

// The process id the file holds, or 0.
pid_t pid_in(int fd)
{
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\n' || pid <= 0 || pid > 0x3fffffff) return 0;
    return static_cast<pid_t>(pid);
}

// A Lunedra of this user that runs in this very folder: the only kind of process that
// is sent the request, since to anything else SIGUSR1 is the end.
bool is_lunedra_here(pid_t pid)
{
    if (pid == getpid()) return false;
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat owner {};
    if (stat(proc.c_str(), &owner) != 0 || owner.st_uid != getuid()) return false;
    std::string exe = read_link(proc + "/exe");
    const std::string deleted = " (deleted)";   // an update replaced the program meanwhile
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.resize(exe.size() - deleted.size());
    const std::size_t slash = exe.rfind('/');
    if (exe.substr(slash == std::string::npos ? 0 : slash + 1) != "lunedra") return false;
    struct stat theirs {}, ours {};
    return stat((proc + "/cwd").c_str(), &theirs) == 0 && stat(".", &ours) == 0 && theirs.st_dev == ours.st_dev &&
           theirs.st_ino == ours.st_ino;
}

[[noreturn]] void already_running()
{
    print_line(translated("Lunedra is already running in %s", working_directory().c_str()));
    std::exit(0);
}

}  // namespace

void claim_working_folder()
{
    // Before the id is written: a request that comes at once must find the handler,
    // since SIGUSR1's default is to end the process.
    struct sigaction action {};
    action.sa_handler = on_show_request;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);

    // No link is followed and nothing but a regular file is written: whoever can write
    // in the folder must not make Lunedra truncate some other file, or wait on a FIFO.
    const int fd = open(lock_name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return;
    }
    // A holder that has not written its id yet, or a launcher that only looks whether
    // the lock is taken (flock -n), holds it for a moment: that is waited out, up to a
    // second, before the folder counts as taken by something that is not a Lunedra.
    for (int attempt = 0;; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Without the id the claim still holds; only a launcher could not tell who.
            const std::string pid = std::to_string(getpid()) + "\n";
            if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, pid.data(), pid.size(), 0);
            lock_fd = fd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            close(fd);
            return;
        }
        const pid_t holder = pid_in(fd);
        if (holder && is_lunedra_here(holder)) {
            kill(holder, SIGUSR1);
            already_running();
        }
        if (attempt == 20) already_running();
        const timespec pause{0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

bool window_wanted()
{
    if (!asked_to_show) return false;
    asked_to_show = 0;
    return true;
}
