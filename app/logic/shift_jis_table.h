// The Shift_JIS table that the build generates from glibc's iconv (make_shift_jis_table.py).
// An entry packs a character's UTF-8 bytes in its low three bytes and their count in the
// top one; 0 means that strict Shift_JIS has no character there.
#pragma once

#include <cstddef>
#include <cstdint>

// Indexed by the byte; the lead bytes of two-byte codes are 0 here.
extern const std::uint32_t shift_jis_single_bytes[256];

// Lead bytes 0x81 to 0x9F and 0xE0 to 0xFC, trail bytes 0x40 to 0xFC.
constexpr int shift_jis_trail_count = 0xFC - 0x40 + 1;
extern const std::uint32_t shift_jis_two_bytes[60 * shift_jis_trail_count];

// The codes that only Windows' code page 932 reads, with what it reads there, in rising order.
struct Cp932Char {
    std::uint16_t code;   // one byte, or lead << 8 | trail
    const char* utf8;
};
extern const Cp932Char cp932_only[];
extern const std::size_t cp932_only_count;
