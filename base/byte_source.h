// Bytes read piece by piece from their start, as often as the reader needs: a file
// is read this way instead of whole, so that it never has to be held in memory at
// once next to what is made of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Back to the first byte. False, with error() set, when that fails.
    virtual bool rewind() = 0;
    // Up to `room` further bytes into `into`; 0 at the end, and 0 with error() set on
    // a failure.
    virtual std::size_t read(char* into, std::size_t room) = 0;
    // Why the last rewind() or read() failed, worded to follow "cannot be read: ".
    virtual const std::string& error() const = 0;
};

// The most a reader asks for at a time: large enough that reading costs nothing, small
// enough to be nothing beside a table.
constexpr std::size_t read_piece = std::size_t{256} << 10;

// Appends the next read to `buffer` and gives the count of bytes added; 0 at the end,
// and 0 with source.error() set on a failure. A read asks for at least as much as the
// buffer holds, so that a record parsed again after each read is parsed only as often
// as the buffer doubles; and reads start at next_read and double up to read_piece, so
// that a small file costs little. A read is filled whole, since a source may give less
// at a time.
inline std::size_t append_next_read(ByteSource& source, std::string& buffer, std::size_t& next_read)
{
    const std::size_t old = buffer.size();
    const std::size_t want = std::max(next_read, old);
    next_read = std::min(2 * next_read, read_piece);
    buffer.resize(old + want);
    std::size_t n = 0;
    for (std::size_t got; n < want && (got = source.read(&buffer[old + n], want - n)) != 0;) n += got;
    buffer.resize(old + n);
    return n;
}

// Bytes already in memory, handed out at most `piece` bytes at a time.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes, std::size_t piece = read_piece)
        : bytes_(bytes), piece_(piece ? piece : 1)
    {
    }
    bool rewind() override
    {
        at_ = 0;
        return true;
    }
    std::size_t read(char* into, std::size_t room) override
    {
        const std::size_t n = std::min({room, piece_, bytes_.size() - at_});
        std::memcpy(into, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    const std::string& error() const override { return error_; }

private:
    std::string_view bytes_;
    std::size_t piece_;
    std::size_t at_ = 0;
    std::string error_;
};
