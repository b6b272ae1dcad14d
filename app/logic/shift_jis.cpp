#include "shift_jis.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace {

// glibc's iconv "SHIFT_JIS" is the authority on which codes exist and what they mean:
// it takes exactly the strict repertoire. Asking it byte by byte is slow, so each code's
// answer is kept the first time the code is met; a file uses few codes. An answer packs
// the UTF-8 bytes in its low three bytes and their count in the top one; 0 means not
// asked yet.
constexpr std::uint32_t refused = 0xFFFFFFFF;
std::uint32_t two_byte_codes[65536];
std::uint32_t single_bytes[256];

// Converts one whole character; false if iconv refuses it.
bool ask_iconv(const char* from, const char* in_bytes, std::size_t in_len, std::string& out)
{
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char buf[16];
    char* in = const_cast<char*>(in_bytes);
    char* o = buf;
    std::size_t in_left = in_len, out_left = sizeof buf;
    const bool ok = iconv(cd, &in, &in_left, &o, &out_left) != static_cast<std::size_t>(-1) && in_left == 0;
    iconv_close(cd);
    if (ok) out.assign(buf, sizeof buf - out_left);
    return ok;
}

std::uint32_t ask(unsigned char lead, unsigned char trail, bool two_bytes)
{
    std::string utf8;
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    if (!ask_iconv("SHIFT_JIS", bytes, two_bytes ? 2 : 1, utf8) || utf8.empty() || utf8.size() > 3) return refused;
    // iconv reads the single bytes 0x5C and 0x7E as YEN SIGN and OVERLINE; here they are
    // ASCII "\" and "~". No two-byte code yields those two characters.
    if (!two_bytes && (lead == 0x5C || lead == 0x7E)) utf8.assign(1, static_cast<char>(lead));
    std::uint32_t packed = static_cast<std::uint32_t>(utf8.size()) << 24;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * i);
    return packed;
}

bool is_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

ShiftJisResult decode_shift_jis(std::string_view bytes)
{
    ShiftJisResult r;
    std::string& out = r.text;
    out.resize(bytes.size() * 3 + 4);   // 3 UTF-8 bytes at most per input byte, and room to store 4 at once
    char* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = in[i];
        if (b < 0x80 && b != 0x5C && b != 0x7E) {   // plain ASCII, the most common byte
            *o++ = static_cast<char>(b);
            ++i;
            continue;
        }
        const bool two = is_lead_byte(b);
        if (two && i + 1 >= n) {   // the file ends inside a two-byte character
            r.offset = i;
            r.bad_bytes.assign(1, static_cast<char>(b));
            r.truncated = true;
            out.clear();
            return r;
        }
        std::uint32_t& known = two ? two_byte_codes[b << 8 | in[i + 1]] : single_bytes[b];
        if (known == 0) known = ask(b, two ? in[i + 1] : 0, two);
        if (known == refused) {
            r.offset = i;
            r.bad_bytes.assign(reinterpret_cast<const char*>(in + i), two ? 2 : 1);
            std::string windows;
            if (ask_iconv("CP932", r.bad_bytes.data(), r.bad_bytes.size(), windows)) r.cp932_char = windows;
            out.clear();
            return r;
        }
        const std::uint32_t packed = known;
        std::memcpy(o, &packed, 4);   // little-endian: the UTF-8 bytes first
        o += packed >> 24;
        i += two ? 2 : 1;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    r.ok = true;
    return r;
}
