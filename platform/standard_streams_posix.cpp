#include "standard_streams.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

void keep_standard_streams_open()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        // open() takes the lowest free number, which is this one.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != -1 && opened != fd) close(opened);
    }
}

void ignore_closed_pipes() { std::signal(SIGPIPE, SIG_IGN); }

namespace {

// The line and its end in one write: standard error is unbuffered, and dawnbell writes
// to the same file as the Lunedra that started it, so two writes could let a line of
// the other come between a line and its end.
void put_line(std::FILE* stream, const std::string& line)
{
    const std::string whole = line + '\n';
    std::fwrite(whole.data(), 1, whole.size(), stream);
    std::fflush(stream);
    std::clearerr(stream);   // a closed pipe: the line is dropped, later ones are tried again
}

}  // namespace

void print_line(const std::string& line) { put_line(stdout, line); }
void print_error_line(const std::string& line) { put_line(stderr, line); }
// Started from the menu, the launcher shows what Lunedra wrote on standard error.
void print_fatal_line(const std::string& line) { put_line(stderr, line); }

namespace {

// The real standard error while a QuietStderr lives, for unquiet_stderr().
std::atomic<int> quieted{-1};

}  // namespace

QuietStderr::QuietStderr()
{
    std::fflush(stderr);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) {
        dup2(null, STDERR_FILENO);
        quieted.store(saved_);
    }
    if (null >= 0) close(null);
}

void QuietStderr::restore()
{
    if (saved_ < 0) return;
    quieted.store(-1);
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
}

void unquiet_stderr()
{
    const int real = quieted.exchange(-1);
    if (real < 0) return;
    std::fflush(stderr);
    dup2(real, STDERR_FILENO);
}
