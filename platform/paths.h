// Where the program finds its images and font, and what is in its working directory.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"

// The resource root: the bundle directory when the program runs installed (on Linux its
// images and font in ../share/lunedra beside its bin folder, on Windows beside the
// program itself), else the working directory.
std::string resource_root();

// The font's file name in the resource root; a bundle directory is known by it.
constexpr const char* font_file_name = "mplus-1p-light.ttf";

// The resource root and the relative path joined by the system's separator ("/", or "\\"
// on Windows); the relative path is used as it is.
std::string resource_path(const std::string& relative_path);

std::string working_directory();

// The folder that holds this program's executable, or "" when it cannot be found.
std::string executable_folder();

// Whether a directory entry of that name exists, of any kind.
bool entry_exists(const std::string& path);

// The names of a directory's entries, in the order the system lists them, without the
// entries for the directory itself and its parent; or the system's reason why not.
Result<std::vector<std::string>> list_directory(const std::string& path);
