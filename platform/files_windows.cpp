#include "files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <utility>
#include <windows.h>

#include "wide_windows.h"

// Files are opened by their wide-character names and then read through the C runtime's
// descriptors, so that the errors read as they do on Linux ("No such file or directory").

namespace {

std::string size_text(std::size_t bytes)
{
    if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

bool is_folder(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A disk file, not a console, a pipe or a device such as NUL.
bool is_disk_file(int fd)
{
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
}

Result<int> open_regular(const std::string& path, std::size_t max_bytes, std::size_t& size)
{
    const std::wstring wide = widen(path);
    if (is_folder(wide)) return failure(std::strerror(EISDIR));
    const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return failure(std::strerror(errno));
    struct _stat64 st {};
    if (_fstat64(fd, &st) != 0) {
        const int e = errno;
        _close(fd);
        return failure(std::strerror(e));
    }
    if (!is_disk_file(fd) || !(st.st_mode & _S_IFREG)) {
        _close(fd);
        return failure("not a regular file but a device");
    }
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        _close(fd);
        return failure("larger than " + size_text(max_bytes));
    }
    size = static_cast<std::size_t>(st.st_size);
    return success(fd);
}

// The C runtime reads at most INT_MAX bytes at a time.
int read_some(int fd, char* into, std::size_t room)
{
    return _read(fd, into, static_cast<unsigned>(std::min<std::size_t>(room, 1u << 30)));
}

}  // namespace

Result<std::string> read_whole_file(const std::string& path, std::size_t max_bytes)
{
    std::size_t size = 0;
    Result<int> opened = open_regular(path, max_bytes, size);
    if (!opened.ok) return failure(opened.error);
    const int fd = opened.value;
    std::string bytes(size, '\0');
    std::size_t have = 0;
    char more[65536];
    for (;;) {
        const bool in_place = have < bytes.size();
        const int n = in_place ? read_some(fd, &bytes[have], bytes.size() - have) : read_some(fd, more, sizeof more);
        if (n > 0) {
            if (!in_place) bytes.append(more, static_cast<std::size_t>(n));
            have += static_cast<std::size_t>(n);
            if (have > max_bytes) {
                _close(fd);
                return failure("larger than " + size_text(max_bytes));
            }
        } else if (n == 0) {
            break;
        } else {
            const int e = errno;
            _close(fd);
            return failure(std::strerror(e));
        }
    }
    _close(fd);
    bytes.resize(have);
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
        if (fd_ >= 0) _close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        max_bytes_ = other.max_bytes_;
        at_ = other.at_;
        error_ = std::move(other.error_);
    }
    return *this;
}

FileSource::~FileSource()
{
    if (fd_ >= 0) _close(fd_);
}

bool FileSource::rewind()
{
    error_.clear();
    if (_lseeki64(fd_, 0, SEEK_SET) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    at_ = 0;
    return true;
}

std::size_t FileSource::read(char* into, std::size_t room)
{
    const int n = read_some(fd_, into, room);
    if (n < 0) {
        error_ = std::strerror(errno);
        return 0;
    }
    at_ += static_cast<std::size_t>(n);
    if (at_ > max_bytes_) {
        error_ = "larger than " + size_text(max_bytes_);
        return 0;
    }
    return static_cast<std::size_t>(n);
}

Result<MappedFile> map_file(const std::string& path)
{
    const std::wstring wide = widen(path);
    if (is_folder(wide)) return failure("Is a directory");
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failure(system_message(GetLastError()));
    LARGE_INTEGER size{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) || size.QuadPart == 0) {
        CloseHandle(h);
        return failure("not a file with content");
    }
    HANDLE mapping = CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(h);   // the mapping keeps the file open
    if (!mapping) return failure(system_message(GetLastError()));
    const void* data = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    const DWORD e = GetLastError();
    CloseHandle(mapping);   // and the view keeps the mapping
    if (!data) return failure(system_message(e));
    return success(MappedFile{data, static_cast<std::size_t>(size.QuadPart)});
}

RegularStream open_regular_stream(const std::string& path)
{
    RegularStream out;
    const std::wstring wide = widen(path);
    if (is_folder(wide)) {
        out.not_regular = true;
        return out;
    }
    out.file = _wfopen(wide.c_str(), L"rb");
    if (!out.file) {
        out.error = errno;
        return out;
    }
    if (!is_disk_file(_fileno(out.file))) {
        std::fclose(out.file);
        out.file = nullptr;
        out.not_regular = true;
    }
    return out;
}
