// Where the program finds its images and font.
#pragma once

#include <string>

// The resource root: the bundle directory when the program runs installed (its images
// and font in ../share/lunedra beside its bin folder), else the working directory.
std::string resource_root();

// The resource root and the relative path joined by "/"; the relative path is used as it is.
std::string resource_path(const std::string& relative_path);

std::string working_directory();
