// Reading files whole, or mapping them into memory.
#pragma once

#include <cstddef>
#include <string>

#include "result.h"

// A file mapped read-only into memory for the rest of the run.
struct MappedFile {
    const void* data = nullptr;
    std::size_t size = 0;
};
Result<MappedFile> map_file(const std::string& path);

// The whole file, or the system's reason why it cannot be read.
Result<std::string> read_whole_file(const std::string& path);
