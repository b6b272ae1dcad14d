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

// Bytes already in memory, handed out at most `piece` bytes at a time.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes, std::size_t piece = std::size_t{256} << 10)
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
