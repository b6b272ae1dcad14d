#include "notices_system.h"

#include <cstdlib>
#include <vector>

#include "wide_windows.h"

namespace {

const wchar_t* const left_to_parent = L"LUNEDRA_SHOWS_NOTICES";

struct Box {
    std::wstring title, text;
};

std::vector<HANDLE> open_boxes;

DWORD WINAPI show_box(void* param)
{
    Box* box = static_cast<Box*>(param);
    MessageBoxW(nullptr, box->text.c_str(), box->title.c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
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
