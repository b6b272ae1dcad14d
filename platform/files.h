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

// The whole of a regular file of at most max_bytes, or the reason why it cannot be
// read ("Is a directory", "not a regular file but a FIFO", "larger than 64 MiB").
// The file is opened without blocking and checked on the open descriptor, so a FIFO
// or a device behind the name (or behind a link) is refused at once instead of
// waited on, and the read stops past the limit, so a file that grows or misstates its
// size cannot make memory grow with it.
Result<std::string> read_whole_file(const std::string& path, std::size_t max_bytes);
