// The Shift_JIS decoder, whose table the build generates from glibc's iconv.
#include <gtest/gtest.h>

#include <string>

#include "app/logic/shift_jis.h"

namespace {

struct Decoded {
    const char* bytes;
    const char* utf8;
};

// Strict Shift_JIS where Windows' code page 932 reads otherwise, the single bytes that
// stay ASCII, and half-width katakana.
const Decoded decoded[] = {
    {"\x82\xa0", "あ"},
    {"\x5c", "\\"},            // iconv's YEN SIGN, ASCII here
    {"\x7e", "~"},             // iconv's OVERLINE, ASCII here
    {"\x83\x5c", "ソ"},        // a trail byte 0x5C stays part of its character
    {"\xb1", "ｱ"},
    {"\x81\x60", "〜"},        // WAVE DASH, where code page 932 reads FULLWIDTH TILDE
    {"\x81\x50", "￣"},
    {"\x88\x9f", "亜"},        // the first kanji of level 1
    {"\xea\xa4", "熙"},        // the last kanji of level 2
};

TEST(ShiftJis, DecodesTheStrictRepertoire)
{
    for (const Decoded& c : decoded) {
        const ShiftJisResult r = decode_shift_jis(c.bytes);
        ASSERT_TRUE(r.ok) << c.utf8;
        EXPECT_EQ(r.text, c.utf8);
    }
    EXPECT_EQ(decode_shift_jis("a\x82\xa0\x5c\xb1z").text, "aあ\\ｱz");
}

struct Refused {
    std::string bytes;
    std::size_t offset;
    std::string bad;
    const char* windows_reads;   // "" where code page 932 has no character either
};

TEST(ShiftJis, RefusesWhatOnlyWindowsOrNobodyReads)
{
    const Refused refused[] = {
        {"ab\x87\x40", 2, "\x87\x40", "①"},   // NEC special characters
        {"\xed\x40", 0, "\xed\x40", "纊"},     // NEC-selected IBM extensions
        {"\xfa\x40", 0, "\xfa\x40", "ⅰ"},     // IBM extensions
        {"\x82\x7f", 0, "\x82\x7f", ""},       // 0x7F is no trail byte
        {std::string("x\x80", 2), 1, "\x80", ""},
        {"\xa0", 0, "\xa0", ""},
        {"\xfd", 0, "\xfd", ""},
    };
    for (const Refused& c : refused) {
        const ShiftJisResult r = decode_shift_jis(c.bytes);
        ASSERT_FALSE(r.ok) << testing::PrintToString(c.bytes);
        EXPECT_EQ(r.offset, c.offset);
        EXPECT_EQ(r.bad_bytes, c.bad);
        EXPECT_EQ(r.cp932_char, c.windows_reads) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(r.truncated);
        EXPECT_TRUE(r.text.empty());
    }
    const ShiftJisResult cut = decode_shift_jis("ab\x82");
    EXPECT_FALSE(cut.ok);
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.offset, 2u);
}

}  // namespace

#ifndef _WIN32
#include <iconv.h>

namespace {

// What glibc reads for one whole character; "" when it refuses it.
std::string iconv_reads(const char* charset, const std::string& bytes)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    char out[16];
    char* in = const_cast<char*>(bytes.data());
    char* o = out;
    std::size_t in_left = bytes.size(), out_left = sizeof out;
    const bool ok = iconv(cd, &in, &in_left, &o, &out_left) != static_cast<std::size_t>(-1) && in_left == 0;
    iconv_close(cd);
    return ok ? std::string(out, sizeof out - out_left) : std::string();
}

bool is_lead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Every code, against the iconv that the table was made from: a fault in the generator
// or in the decoder's indexing shows here as a named code.
TEST(ShiftJis, AgreesWithGlibcOnEveryCode)
{
    int characters = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        if (!is_lead(lead)) {
            const std::string b(1, static_cast<char>(lead));
            const ShiftJisResult r = decode_shift_jis(b);
            EXPECT_EQ(r.ok ? r.text : "", iconv_reads("SHIFT_JIS", b)) << "byte " << lead;
            continue;
        }
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            const std::string b{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string strict = iconv_reads("SHIFT_JIS", b);
            const ShiftJisResult r = decode_shift_jis(b);
            EXPECT_EQ(r.ok ? r.text : "", strict) << "code " << std::hex << (lead << 8 | trail);
            if (r.ok) ++characters;
            else EXPECT_EQ(r.cp932_char, iconv_reads("CP932", b)) << "code " << std::hex << (lead << 8 | trail);
        }
    }
    EXPECT_EQ(characters, 6879);   // JIS X 0208 has 6879 characters
}

}  // namespace
#endif
