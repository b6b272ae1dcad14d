/*
 * Answers path questions through the wide Windows calls, with widen and narrow converting at the
 * border so that callers handle only std::string. Nothing is cached: resource_path runs
 * resource_root again, which looks for the font in the executable's folder before settling for the
 * working directory.
 */
#include "paths.h"

#include <windows.h>

#include "wide_windows.h"

namespace {

bool is_file(const std::string& path)
{
    const DWORD a = GetFileAttributesW(widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string working_directory()
{
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring dir(n, L'\0');
    const DWORD got = GetCurrentDirectoryW(n, dir.data());
    // The first call counts the terminator, a successful second one does not: for C:\a, n is 5 and
    // got is 4. A got of n or more means the directory's path grew in between.
    if (got == 0 || got >= n) return ".";
    dir.resize(got);
    return narrow(dir);
}

std::string resource_root()
{
    // A Windows install keeps the images and the font beside the programs; the build
    // tree's bin folder has neither, and runs from the working directory instead.
    const std::string own = executable_folder();
    if (!own.empty() && is_file(own + "\\" + font_file_name)) return own;
    return working_directory();
}

std::string resource_path(const std::string& relative_path)
{
    return resource_root() + "\\" + relative_path;
}

bool entry_exists(const std::string& path)
{
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result<std::vector<std::string>> list_directory(const std::string& path)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW(widen(path + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND) return success(std::move(names));   // not even "." and ".."
        return failure(system_message(e));
    }
    // FindFirstFileW has already filled in one entry, so it is handled before the next is
    // requested.
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(narrow(name));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return success(std::move(names));
}

std::string executable_folder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A truncated path returns the whole buffer size, so only a smaller count is complete;
        // otherwise the buffer doubles, 260 to 520, and the call is repeated.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::string() : narrow(path.substr(0, slash));
}
