/*
 * Checks the name first, then follows links with stat; a dangling link gives false.
 */
#include "folder_entries.h"

#include <sys/stat.h>

bool is_visible_regular_file(const std::string& folder, const std::string& name)
{
    if (name.empty() || name[0] == '.') return false;
    struct stat st {};
    return stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
