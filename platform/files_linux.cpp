/*
 * Opens files for reading and lets only regular ones through, judged by fstat on the open
 * descriptor. open_regular yields a bare descriptor for the read, rewind and close wrappers,
 * whereas open_regular_stream yields a FILE. A descriptor that is refused is closed here, so the
 * caller has one to close only after success.
 */
#include "files.h"

#include "descriptor.h"
#include "errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string not_regular(mode_t mode)
{
    if (S_ISFIFO(mode)) return translated("not a regular file but a FIFO");
    if (S_ISCHR(mode)) return translated("not a regular file but a character device");
    if (S_ISBLK(mode)) return translated("not a regular file but a block device");
    if (S_ISSOCK(mode)) return translated("not a regular file but a socket");
    return translated("not a regular file but of an unknown kind");
}

}  // namespace

Result<int> open_regular(const std::string& path, std::size_t max_bytes, std::size_t& size)
{
    // O_NOCTTY keeps a terminal behind the path from becoming the controlling one before it is
    // refused.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return failure(std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        // Kept first, since close may overwrite errno.
        const int e = errno;
        close(fd);
        return failure(std::strerror(e));
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return failure(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : not_regular(st.st_mode));
    }
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        close(fd);
        return failure(larger_than(max_bytes));
    }
    size = static_cast<std::size_t>(st.st_size);
    return success(fd);
}

long read_descriptor(int fd, char* into, std::size_t room)
{
    for (;;) {
        const ssize_t n = read(fd, into, room);
        // Only an interrupted read loops; any other failure returns -1 with errno as read left it.
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

bool rewind_descriptor(int fd) { return lseek(fd, 0, SEEK_SET) == 0; }

void close_descriptor(int fd) { close(fd); }

RegularStream open_regular_stream(const std::string& path)
{
    RegularStream out;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        out.not_regular = true;
        return out;
    }
    // Non-blocking mode was needed for the open alone; the other flags are kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.file = fdopen(fd, "rb");
    // A failed fdopen leaves the descriptor open, so it must still be closed here.
    if (!out.file) {
        out.error = errno;
        close(fd);
    }
    return out;
}
