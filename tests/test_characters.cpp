// What a character is in UTF-8 and in Shift_JIS: the one definition that the loader,
// the card lines, the font and the tools step with.
#include <gtest/gtest.h>

#include <string>

#include "app/logic/characters.h"
#include "app/logic/line_table.h"

namespace {

struct Utf8Case {
    std::string bytes;
    char32_t code;
    std::size_t length;   // 0: not a well-formed character
};

TEST(Characters, DecodeUtf8TakesTheShortestFormOfAUnicodeScalarOnly)
{
    const Utf8Case cases[] = {
        {"a", U'a', 1},
        {std::string(1, '\0'), 0, 1},
        {"\x7F", 0x7F, 1},
        {"\xC2\x80", 0x80, 2},                  // the first two-byte character
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},             // the first three-byte character
        {"あいう", 0x3042, 3},                  // the front character only
        {"\xED\x9F\xBF", 0xD7FF, 3},            // just below the surrogates
        {"\xEE\x80\x80", 0xE000, 3},            // just above them
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},      // the last code point
        // Overlong forms: the NUL of modified UTF-8, a slash, the last two-byte and
        // the last three-byte character written longer than needed.
        {"\xC0\x80", 0, 0},
        {"\xC1\xBF", 0, 0},
        {"\xE0\x80\xAF", 0, 0},
        {"\xE0\x9F\xBF", 0, 0},
        {"\xF0\x8F\xBF\xBF", 0, 0},
        // Surrogates, first and last.
        {"\xED\xA0\x80", 0, 0},
        {"\xED\xBF\xBF", 0, 0},
        // Beyond U+10FFFF, in a valid lead byte and in one that can only begin such.
        {"\xF4\x90\x80\x80", 0, 0},
        {"\xF5\x80\x80\x80", 0, 0},
        {"\xFF", 0, 0},
        // Cut off by the end of the text, or by a byte that continues nothing.
        {"\xC3", 0, 0},
        {"\xE3\x81", 0, 0},
        {"\xF0\x9F\x98", 0, 0},
        {"\xE3\x41\x82", 0, 0},
        {"\xE3\x81\xC2\x80", 0, 0},
        // A continuation byte begins nothing; and nothing is no character.
        {"\x80", 0, 0},
        {"\xBF\x80", 0, 0},
        {"", 0, 0},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const Decoded d = decode_utf8(c.bytes);
        EXPECT_EQ(d.length, c.length);
        if (c.length) {
            EXPECT_EQ(static_cast<unsigned long>(d.code), static_cast<unsigned long>(c.code));
        }
        if (c.bytes.empty()) continue;
        // A walk steps over the character whole, or over one byte where none begins.
        EXPECT_EQ(utf8_step(c.bytes), c.length ? c.length : 1);
        // A text of one character is UTF-8 when that character is.
        if (c.bytes.size() == c.length || c.length == 0) {
            EXPECT_EQ(is_utf8(c.bytes), c.length != 0);
        }
    }
}

// Every code point, written as the standard writes it, reads back as itself, and each
// surrogate reads as nothing.
TEST(Characters, EveryCodePointReadsBackFromItsUtf8)
{
    auto encode = [](char32_t c) {
        std::string s;
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | c >> 6);
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | c >> 12);
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | c >> 18);
            s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
        return s;
    };
    int wrong = 0;
    for (char32_t c = 0; c <= 0x10FFFF && wrong < 5; ++c) {
        const std::string s = encode(c);
        const Decoded d = decode_utf8(s);
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (surrogate ? d.length != 0 : d.length != s.size() || d.code != c) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned long>(c);
            ++wrong;
        }
    }
}

TEST(Characters, IsUtf8ReadsTheWholeText)
{
    EXPECT_TRUE(is_utf8(""));
    EXPECT_TRUE(is_utf8("時間,アクション\r\n7:00,おはよう😀\n"));
    EXPECT_TRUE(is_utf8("\xEF\xBB\xBF" "a"));   // a byte-order mark is a character like any
    // A fault anywhere, at the end too, makes the whole text no UTF-8.
    EXPECT_FALSE(is_utf8("時間,アクション\n7:00,a\xC0\x80\n"));
    EXPECT_FALSE(is_utf8("abc\xE3\x81"));
    EXPECT_FALSE(is_utf8("\x82\xa0\x82\xa2"));   // Shift_JIS
}

struct ShiftJisCase {
    std::string bytes;
    std::size_t length;
};

TEST(Characters, ShiftJisLengthTakesALeadByteWithTheByteAfterIt)
{
    const ShiftJisCase cases[] = {
        {"a", 1},
        {"\x5C", 1},
        {"\x82\xA0", 2},        // あ
        {"\x83\x5C", 2},        // ソ: its second byte is the ASCII backslash
        {"\x81\x40", 2},        // the first lead byte
        {"\x9F\xFC", 2},        // the last of the first range
        {"\xE0\x40", 2},        // the first of the second range
        {"\xFC\xFC", 2},        // the last lead byte
        {"\x88\x9F" "a", 2},    // the front character only
        {"\xA1", 1},            // half-width katakana, first and last
        {"\xB1\xB1", 1},
        {"\xDF", 1},
        {"\x80", 1},            // bytes no character uses stand alone
        {"\xA0", 1},
        {"\xFD\x40", 1},
        {"\x82", 0},            // cut off after its lead byte
        {"", 0},
    };
    for (const ShiftJisCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(shift_jis_length(c.bytes), c.length);
    }
}

// A text too long for a card line is cut after its last whole character that fits.
TEST(Characters, ALineTextTooLongIsCutBetweenCharacters)
{
    struct Case { std::string text; std::size_t kept; };
    const Case cases[] = {
        {std::string(LineText::capacity, 'a'), LineText::capacity},
        {std::string(LineText::capacity + 1, 'a'), LineText::capacity},
        {[] { std::string s; for (int i = 0; i < 16; ++i) s += "あ"; return s; }(), 45},     // 48 bytes
        {[] { std::string s; for (int i = 0; i < 12; ++i) s += "😀"; return s; }(), 44},    // 48 bytes
        {"a" + [] { std::string s; for (int i = 0; i < 16; ++i) s += "あ"; return s; }(), 46},
        {std::string(LineText::capacity + 5, '\x80'), LineText::capacity},   // no characters: bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LineText t(c.text);
        EXPECT_EQ(t.view(), std::string_view(c.text).substr(0, c.kept));
    }
}

}  // namespace
