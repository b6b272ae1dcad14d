// Reading a checked regular file, whole or in pieces, the same on every system; the
// system's part is in descriptor.h.
#include "files.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "descriptor.h"
#include "errors.h"

std::string larger_than(std::size_t max_bytes)
{
    if (max_bytes % (std::size_t{1} << 20) == 0)
        return translated("larger than %lu MiB", static_cast<unsigned long>(max_bytes >> 20));
    return translated("larger than %lu bytes", static_cast<unsigned long>(max_bytes));
}

Result<std::string> read_whole_file(const std::string& path, std::size_t max_bytes)
{
    std::size_t size = 0;
    Result<int> opened = open_regular(path, max_bytes, size);
    if (!opened.ok) return failure(opened.error);
    const int fd = opened.value;
    // Sized once from the file's size and read straight into place: no second copy, and
    // no doubling growth that would leave the peak at twice the file. A file that grows
    // meanwhile is read on, up to one byte past the limit.
    std::string bytes(size, '\0');
    std::size_t have = 0;
    char more[65536];
    for (;;) {
        const bool in_place = have < bytes.size();
        const long n = in_place ? read_descriptor(fd, &bytes[have], bytes.size() - have)
                                : read_descriptor(fd, more, sizeof more);
        if (n > 0) {
            if (!in_place) bytes.append(more, static_cast<std::size_t>(n));
            have += static_cast<std::size_t>(n);
            if (have > max_bytes) {
                close_descriptor(fd);
                return failure(larger_than(max_bytes));
            }
        } else if (n == 0) {
            break;
        } else {
            const int e = errno;
            close_descriptor(fd);
            return failure(std::strerror(e));
        }
    }
    close_descriptor(fd);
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
        if (fd_ >= 0) close_descriptor(fd_);
        fd_ = std::exchange(other.fd_, -1);
        max_bytes_ = other.max_bytes_;
        at_ = other.at_;
        error_ = std::move(other.error_);
    }
    return *this;
}

FileSource::~FileSource()
{
    if (fd_ >= 0) close_descriptor(fd_);
}

bool FileSource::rewind()
{
    error_.clear();
    if (!rewind_descriptor(fd_)) {
        error_ = std::strerror(errno);
        return false;
    }
    at_ = 0;
    return true;
}

std::size_t FileSource::read(char* into, std::size_t room)
{
    const long n = read_descriptor(fd_, into, room);
    if (n < 0) {
        error_ = std::strerror(errno);
        return 0;
    }
    at_ += static_cast<std::size_t>(n);
    if (at_ > max_bytes_) {
        error_ = larger_than(max_bytes_);
        return 0;
    }
    return static_cast<std::size_t>(n);
}
