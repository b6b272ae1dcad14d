// Where the program finds its images and font.
#pragma once

#include <cstddef>
#include <string>

// The resource root: the bundle directory when the program runs installed (its images
// and font in ../share/lunedra beside its bin folder), else the working directory.
std::string resource_root();

// The resource root and the relative path joined by "/"; the relative path is used as it is.
std::string resource_path(const std::string& relative_path);

std::string working_directory();

// Whether a directory entry of that name exists, of any kind.
bool entry_exists(const std::string& path);

// A file mapped read-only into memory for the rest of the run.
struct MappedFile {
    const void* data = nullptr;
    std::size_t size = 0;
};
bool map_file(const std::string& path, MappedFile& file, std::string& error);

// The whole file; false with the system's reason when it cannot be read.
bool read_whole_file(const std::string& path, std::string& bytes, std::string& error);
