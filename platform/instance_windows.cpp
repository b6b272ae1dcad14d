#include "instance.h"

#include <cstdlib>
#include <cwchar>
#include <string>

#include "errors.h"
#include "paths.h"
#include "standard_streams.h"
#include "wide_windows.h"

namespace {

const wchar_t* const lock_name = L".lunedra.lock";

// The locked byte lies at 4 GiB, far past the id at the start of the file, which the
// lock would otherwise keep others from reading.
const DWORD locked_offset_high = 1;

// Held open, with its lock, for the rest of the run; not inherited by dawnbell.
HANDLE lock_file = INVALID_HANDLE_VALUE;

DWORD pid_in(HANDLE file)
{
    char text[32] = {};
    DWORD got = 0;
    OVERLAPPED at{};
    if (!ReadFile(file, text, sizeof text - 1, &got, &at) || got == 0) return 0;
    char* end = nullptr;
    const unsigned long pid = std::strtoul(text, &end, 10);
    if (end == text || (*end != '\n' && *end != '\r') || pid == 0 || pid > 0xfffffff0ul) return 0;
    return static_cast<DWORD>(pid);
}

bool is_lunedra(DWORD pid)
{
    if (pid == GetCurrentProcessId()) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return false;
    wchar_t path[MAX_PATH * 4];
    DWORD size = sizeof path / sizeof path[0];
    const bool named = QueryFullProcessImageNameW(process, 0, path, &size) != 0;
    CloseHandle(process);
    if (!named) return false;
    const wchar_t* base = path;
    for (const wchar_t* c = path; *c; ++c)
        if (*c == L'\\' || *c == L'/') base = c + 1;
    return _wcsicmp(base, L"lunedra.exe") == 0;
}

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK match_window(HWND window, LPARAM param)
{
    Search* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t class_name[16] = {};
    GetClassNameW(window, class_name, 16);
    if (owner != search->pid || std::wcscmp(class_name, L"Lunedra") != 0 || !IsWindowVisible(window)) return TRUE;
    search->found = window;
    return FALSE;
}

// The holder's window to the front, restored if it was minimised. A holder that has
// not opened its window yet has nothing to show, and will show it when it opens.
void show_window_of(DWORD pid)
{
    Search search{pid, nullptr};
    EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return;
    if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
    SetForegroundWindow(search.found);
    // Raised above every other window as well, also where the foreground is not given
    // to it: made topmost for a moment, which puts it above the windows of any program
    // (Wine's own foreground change leaves it where it was among them).
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(search.found, HWND_TOPMOST, 0, 0, 0, 0, keep);
    SetWindowPos(search.found, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
}

[[noreturn]] void already_running()
{
    print_line(translated("Lunedra is already running in %s", working_directory().c_str()));
    std::exit(0);
}

}  // namespace

void claim_working_folder()
{
    HANDLE file = CreateFileW(lock_name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // A link in its place is not followed, and nothing but a file on a disk is written.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        CloseHandle(file);
        return;
    }
    // A holder that has not written its id yet holds it without one for a moment.
    for (int attempt = 0;; ++attempt) {
        OVERLAPPED range{};
        range.OffsetHigh = locked_offset_high;
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
            const std::string pid = std::to_string(GetCurrentProcessId()) + "\n";
            DWORD written = 0;
            OVERLAPPED start{};
            WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, &start);
            SetFilePointer(file, static_cast<LONG>(pid.size()), nullptr, FILE_BEGIN);
            SetEndOfFile(file);
            lock_file = file;
            return;
        }
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
            CloseHandle(file);
            return;
        }
        const DWORD holder = pid_in(file);
        if (holder && is_lunedra(holder)) {
            show_window_of(holder);
            already_running();
        }
        if (attempt == 20) already_running();
        Sleep(50);
    }
}

bool window_wanted() { return false; }
