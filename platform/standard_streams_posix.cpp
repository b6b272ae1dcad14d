#include "standard_streams.h"

#include <csignal>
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
