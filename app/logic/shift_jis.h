// Decoding of Shift_JIS in its strict sense: JIS X 0208 in two bytes, ASCII and
// half-width katakana in one. The Windows code page 932 extensions are refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct ShiftJisResult {
    bool ok = false;
    std::string text;         // UTF-8, when ok
    std::size_t offset = 0;   // where the bad bytes start, when not ok
    std::string bad_bytes;    // the offending bytes (one or two), when not ok
    bool truncated = false;   // the input ends after the first byte of a two-byte character
    std::string cp932_char;   // the character Windows would read there, if any (UTF-8)
};

ShiftJisResult decode_shift_jis(std::string_view bytes);
