#include "notices_system.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "wide_windows.h"

namespace {

const wchar_t* const left_to_parent = L"LUNEDRA_SHOWS_NOTICES";

struct Box {
    std::wstring title, text;
};

std::vector<HANDLE> open_boxes;

// In the bottom right corner of the screen's work area, where notifications appear:
// the clock's window opens in the middle, and stays readable beside the box.
void place_in_corner(HWND box)
{
    RECT own{};
    if (!GetWindowRect(box, &own)) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    const RECT area = monitor.rcWork;
    const LONG x = std::max(area.left, area.right - (own.right - own.left));
    const LONG y = std::max(area.top, area.bottom - (own.bottom - own.top));
    SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

thread_local HHOOK placing = nullptr;

// Moves the box once it has laid itself out (its WM_INITDIALOG), before it is shown;
// whether it is ever activated does not matter.
LRESULT CALLBACK on_box_message(int code, WPARAM wparam, LPARAM lparam)
{
    const CWPRETSTRUCT* message = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
    if (code == HC_ACTION && placing && message->message == WM_INITDIALOG) {
        place_in_corner(message->hwnd);
        UnhookWindowsHookEx(placing);
        placing = nullptr;
        return 0;
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

DWORD WINAPI show_box(void* param)
{
    Box* box = static_cast<Box*>(param);
    placing = SetWindowsHookExW(WH_CALLWNDPROCRET, on_box_message, nullptr, GetCurrentThreadId());
    MessageBoxW(nullptr, box->text.c_str(), box->title.c_str(), MB_OK | MB_ICONWARNING);
    if (placing) UnhookWindowsHookEx(placing);
    delete box;
    return 0;
}

void wait_for_boxes()
{
    for (HANDLE thread : open_boxes) WaitForSingleObject(thread, INFINITE);
}

}  // namespace

bool standard_error_is_terminal()
{
    HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// CreateProcess passes the environment on as this process has it.
void leave_notices_to_this_process() { SetEnvironmentVariableW(left_to_parent, L"1"); }

bool notices_left_to_parent()
{
    const bool left = GetEnvironmentVariableW(left_to_parent, nullptr, 0) != 0;
    SetEnvironmentVariableW(left_to_parent, nullptr);
    return left;
}

void post_desktop_notice(const std::string& title, const std::string& line)
{
    Box* box = new Box{widen(title), widen(line)};
    HANDLE thread = CreateThread(nullptr, 0, show_box, box, 0, nullptr);
    if (!thread) {
        delete box;
        return;
    }
    open_boxes.push_back(thread);
}

void keep_notices_until_seen() { std::atexit(wait_for_boxes); }
