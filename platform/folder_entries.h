// What a folder holds, as a user sees it in a file manager.
#pragma once

#include <string>

// Whether the entry `name` of `folder` is a file that was put there to be seen: a regular
// file (a link to one counts), whose name does not begin with "." and, on Windows, that
// has neither the hidden nor the system attribute. Explorer writes a hidden desktop.ini
// into a folder it has customised, macOS a .DS_Store into every folder it opened; neither
// is anyone's clip.
bool is_visible_regular_file(const std::string& folder, const std::string& name);
