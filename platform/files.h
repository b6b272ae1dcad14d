// Reading files: a regular file, checked as such on the opened file, read whole or
// piece by piece within a limit; and a regular file opened as a C stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/byte_source.h"
#include "base/result.h"

// The whole of a regular file of at most max_bytes, or the reason why it cannot be
// read ("Is a directory", "not a regular file but a FIFO", "larger than 64 MiB").
// The file is opened without blocking and checked on the open descriptor, so a FIFO
// or a device behind the name (or behind a link) is refused at once instead of
// waited on, and the read stops past the limit, so a file that grows or misstates its
// size cannot make memory grow with it.
Result<std::string> read_whole_file(const std::string& path, std::size_t max_bytes = SIZE_MAX);

// A regular file of at most max_bytes, opened and checked as read_whole_file does, to
// be read piece by piece (ByteSource) instead of whole. Reading past the limit (a
// file that grows meanwhile) fails.
class FileSource : public ByteSource {
public:
    FileSource() = default;
    FileSource(FileSource&& other) noexcept;
    FileSource& operator=(FileSource&& other) noexcept;
    ~FileSource() override;
    bool rewind() override;
    std::size_t read(char* into, std::size_t room) override;
    const std::string& error() const override { return error_; }

private:
    friend Result<FileSource> open_file_source(const std::string& path, std::size_t max_bytes);
    int fd_ = -1;
    std::size_t max_bytes_ = 0;
    std::size_t at_ = 0;
    std::string error_;
};
Result<FileSource> open_file_source(const std::string& path, std::size_t max_bytes);

// "larger than 64 MiB", or than a count of bytes: why a file over its limit is not read.
std::string larger_than(std::size_t max_bytes);

// A file opened for reading as a C stream, if it is a regular file. Checked on the
// opened file: a FIFO would block a plain open for good, a device or a folder is no
// file to read, and a check by name could be fooled by a rename in between.
struct RegularStream {
    std::FILE* file = nullptr;
    bool not_regular = false;   // when file is null: a FIFO, a device, a folder
    int error = 0;              // else errno of the failed open
};
RegularStream open_regular_stream(const std::string& path);
