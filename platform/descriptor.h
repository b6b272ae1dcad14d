// What the portable file reading (files.cpp) needs of each system: a regular file opened
// and checked on its descriptor, and the plain descriptor calls. Not for other callers.
#pragma once

#include <cstddef>
#include <string>

#include "base/result.h"

// Opens a regular file of at most max_bytes without blocking, checked on the open
// descriptor (a FIFO or device is refused, not waited for); the descriptor and its
// size, or why not.
Result<int> open_regular(const std::string& path, std::size_t max_bytes, std::size_t& size);

// Bytes read (0 at the end), or -1 with errno set; an interrupted read is tried again.
long read_descriptor(int fd, char* into, std::size_t room);
bool rewind_descriptor(int fd);
void close_descriptor(int fd);
