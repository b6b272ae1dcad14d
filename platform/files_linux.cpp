#include "files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string not_regular(mode_t mode)
{
    const char* kind = S_ISFIFO(mode)  ? "a FIFO"
                       : S_ISCHR(mode) ? "a character device"
                       : S_ISBLK(mode) ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "of an unknown kind";
    return std::string("not a regular file but ") + kind;
}

std::string size_text(std::size_t bytes)
{
    if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Opens a regular file of at most max_bytes without blocking, checked on the open
// descriptor; the descriptor, or why not.
Result<int> open_regular(const std::string& path, std::size_t max_bytes, std::size_t& size)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return failure(std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0) {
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
        return failure("larger than " + size_text(max_bytes));
    }
    size = static_cast<std::size_t>(st.st_size);
    return success(fd);
}

}  // namespace

Result<std::string> read_whole_file(const std::string& path, std::size_t max_bytes)
{
    std::size_t size = 0;
    Result<int> opened = open_regular(path, max_bytes, size);
    if (!opened.ok) return failure(opened.error);
    const int fd = opened.value;
    // Sized once from fstat and read straight into place: no second copy, and no
    // doubling growth that would leave the peak at twice the file. A file that grows
    // meanwhile is read on, up to one byte past the limit.
    std::string bytes(size, '\0');
    std::size_t have = 0;
    char more[65536];
    for (;;) {
        const bool in_place = have < bytes.size();
        const ssize_t n = in_place ? read(fd, &bytes[have], bytes.size() - have) : read(fd, more, sizeof more);
        if (n > 0) {
            if (!in_place) bytes.append(more, static_cast<std::size_t>(n));
            have += static_cast<std::size_t>(n);
            if (have > max_bytes) {
                close(fd);
                return failure("larger than " + size_text(max_bytes));
            }
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int e = errno;
            close(fd);
            return failure(std::strerror(e));
        }
    }
    close(fd);
    bytes.resize(have);   // a file that shrank meanwhile
    return success(std::move(bytes));
}

Result<FileSource> open_file_source(const std::string& path, std::size_t max_bytes)
{
    std::size_t size = 0;
    Result<int> opened = open_regular(path, max_bytes, size);
    if (!opened.ok) return failure(opened.error);
    FileSource source;
    source.fd_ = opened.value;
    source.max_bytes_ = max_bytes;
    return success(std::move(source));
}

FileSource::FileSource(FileSource&& other) noexcept { *this = std::move(other); }

FileSource& FileSource::operator=(FileSource&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        max_bytes_ = other.max_bytes_;
        at_ = other.at_;
        error_ = std::move(other.error_);
    }
    return *this;
}

FileSource::~FileSource()
{
    if (fd_ >= 0) close(fd_);
}

bool FileSource::rewind()
{
    error_.clear();
    if (lseek(fd_, 0, SEEK_SET) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    at_ = 0;
    return true;
}

std::size_t FileSource::read(char* into, std::size_t room)
{
    for (;;) {
        const ssize_t n = ::read(fd_, into, room);
        if (n >= 0) {
            at_ += static_cast<std::size_t>(n);
            if (at_ > max_bytes_) {
                error_ = "larger than " + size_text(max_bytes_);
                return 0;
            }
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            error_ = std::strerror(errno);
            return 0;
        }
    }
}

Result<MappedFile> map_file(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure(std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        close(fd);
        return failure(S_ISDIR(st.st_mode) ? "Is a directory" : "not a file with content");
    }
    void* data = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    const int e = errno;
    close(fd);
    if (data == MAP_FAILED) return failure(std::strerror(e));
    return success(MappedFile{data, static_cast<std::size_t>(st.st_size)});
}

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
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.file = fdopen(fd, "rb");
    if (!out.file) {
        out.error = errno;
        close(fd);
    }
    return out;
}
