#include "files.h"

#include <algorithm>

#include "descriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <utility>
#include <windows.h>

#include "errors.h"
#include "wide_windows.h"

// Files are opened by their wide-character names and then read through the C runtime's
// descriptors. A file that cannot be opened is told in Windows' own words, in the
// user's language, as Explorer would tell it.

namespace {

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

// Why a file cannot be opened. Excel keeps an open CSV locked against every other
// program, so the user is told where to look.
std::string open_failure(DWORD error)
{
    std::string why = system_message(error);
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        why += translated("; the file is open in another program, such as Excel: close it there and start Lunedra again");
    return why;
}

}  // namespace

Result<int> open_regular(const std::string& path, std::size_t max_bytes, std::size_t& size)
{
    const std::wstring wide = widen(path);
    if (is_folder(wide)) return failure(translated("Is a directory"));
    // Shared for every kind of access, so that Lunedra never keeps a program out of
    // the file; not inherited by dawnbell.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failure(open_failure(GetLastError()));
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return failure(std::strerror(errno));
    }
    struct _stat64 st {};
    if (_fstat64(fd, &st) != 0) {
        const int e = errno;
        _close(fd);
        return failure(std::strerror(e));
    }
    if (!is_disk_file(fd) || !(st.st_mode & _S_IFREG)) {
        _close(fd);
        return failure(translated("not a regular file but a device"));
    }
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        _close(fd);
        return failure(larger_than(max_bytes));
    }
    size = static_cast<std::size_t>(st.st_size);
    return success(fd);
}

// The C runtime reads at most INT_MAX bytes at a time.
long read_descriptor(int fd, char* into, std::size_t room)
{
    return _read(fd, into, static_cast<unsigned>(std::min<std::size_t>(room, 1u << 30)));
}

bool rewind_descriptor(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

void close_descriptor(int fd) { _close(fd); }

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
