/*
 * Judges an entry by its name, then by its attributes; one whose attributes cannot be read counts
 * as not visible.
 */
#include "folder_entries.h"

#include "wide_windows.h"

bool is_visible_regular_file(const std::string& folder, const std::string& name)
{
    if (name.empty() || name[0] == '.') return false;
    const DWORD a = GetFileAttributesW(widen(folder + "\\" + name).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    return (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}
