// What one character is, in the two encodings the program meets: UTF-8, the text it
// works in and what an editor saves, and Shift_JIS, what the reminder file holds.
// Every walk over the characters of a text steps with these, so that "well-formed" and
// "the next character" mean the same in the loader, the card lines, the font and the
// tools.
#pragma once

#include <cstddef>
#include <string_view>

struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;   // 0: no well-formed character here, or nothing at all
};

// The UTF-8 character at the front of s, strictly: the shortest form only (C0 80 is
// no NUL), no surrogates (D800 to DFFF, which are UTF-16's and stand for nothing on
// their own), nothing above U+10FFFF, and a character cut off by the end is none.
inline Decoded decode_utf8(std::string_view s)
{
    if (s.empty()) return {};
    const unsigned char c = static_cast<unsigned char>(s[0]);
    if (c < 0x80) return {c, 1};
    // C0 and C1 could only begin overlong forms, F5 and above only code points beyond
    // U+10FFFF; a byte 80 to BF continues a character and begins none.
    const std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || s.size() < length) return {};
    char32_t code = c & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = static_cast<unsigned char>(s[k]);
        if ((b & 0xC0) != 0x80) return {};
        code = code << 6 | (b & 0x3Fu);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return {code, length};
}

// Whether all of s is well-formed UTF-8, as decode_utf8 reads it.
bool is_utf8(std::string_view s);

// The bytes from the front of UTF-8 text to its next character: the character whole,
// or one byte where none begins, so that a walk over text of any origin moves on and
// never splits a well-formed character.
inline std::size_t utf8_step(std::string_view s)
{
    const std::size_t n = decode_utf8(s).length;
    return n != 0 ? n : 1;
}

// A byte that begins a two-byte Shift_JIS character; every other byte is a character
// of its own (ASCII, half-width katakana, or a byte Shift_JIS does not use).
constexpr bool is_shift_jis_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The bytes of the Shift_JIS character at the front of s: 2 for a lead byte and the
// byte after it, 1 for any other byte, 0 when s is empty or ends after a lead byte.
// Whether the pair is a character of the repertoire is the decoder's question.
inline std::size_t shift_jis_length(std::string_view s)
{
    if (s.empty()) return 0;
    if (!is_shift_jis_lead(static_cast<unsigned char>(s[0]))) return 1;
    return s.size() >= 2 ? 2 : 0;
}
