#include "standard_streams.h"

#include <cstdio>
#include <windows.h>

#include "messages.h"
#include "wide_windows.h"

namespace {

bool usable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

void put_line(DWORD which, const std::string& line)
{
    HANDLE h = GetStdHandle(which);
    if (!usable(h)) return;
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(h, &mode)) {
        // The console takes UTF-16 whatever its code page; narrow writes of UTF-8 come
        // out garbled in a Japanese console.
        const std::wstring wide = widen(line) + L"\r\n";
        WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        // A file or a pipe: the UTF-8 bytes, with the line ending Windows text files use.
        // A pipe whose reader has gone fails the write, and the line is dropped.
        const std::string bytes = line + "\r\n";
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

}  // namespace

void keep_standard_streams_open()
{
    // Lunedra is a window program and Windows gives it no standard output of its own;
    // started from a console, it borrows that console so that its lines can be read.
    const bool has_out = usable(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool has_err = usable(GetStdHandle(STD_ERROR_HANDLE));
    if ((has_out && has_err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (!usable(console)) return;
    if (!has_out) SetStdHandle(STD_OUTPUT_HANDLE, console);
    if (!has_err) SetStdHandle(STD_ERROR_HANDLE, console);
}

// Windows raises no signal for a closed pipe; the failed write is dropped by put_line.
void ignore_closed_pipes() {}

void print_line(const std::string& line) { put_line(STD_OUTPUT_HANDLE, line); }
void print_error_line(const std::string& line) { put_line(STD_ERROR_HANDLE, line); }

void print_fatal_line(const std::string& line)
{
    if (usable(GetStdHandle(STD_ERROR_HANDLE))) return put_line(STD_ERROR_HANDLE, line);
    MessageBoxW(nullptr, widen(line).c_str(), widen(translate("Lunedra could not start")).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

QuietStderr::QuietStderr() {}
void QuietStderr::restore() {}
void unquiet_stderr() {}
