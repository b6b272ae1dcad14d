#include "shift_jis.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "characters.h"
#include "shift_jis_table.h"

namespace {

std::uint32_t two_byte_code(unsigned char lead, unsigned char trail)
{
    if (trail < 0x40 || trail > 0xFC) return 0;
    const int row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
    return shift_jis_two_bytes[row * shift_jis_trail_count + (trail - 0x40)];
}

std::string cp932_reading(unsigned code)
{
    const Cp932Char* end = cp932_only + cp932_only_count;
    const Cp932Char* at =
        std::lower_bound(cp932_only, end, code, [](const Cp932Char& c, unsigned v) { return c.code < v; });
    return at != end && at->code == code ? std::string(at->utf8) : std::string();
}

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
        // shift_jis_length's rule, on the byte itself: this loop is the load's hottest.
        const bool two = is_shift_jis_lead(b);
        if (two && i + 1 >= n) {   // the file ends inside a two-byte character
            r.offset = i;
            r.bad_bytes.assign(1, static_cast<char>(b));
            r.truncated = true;
            out.clear();
            return r;
        }
        const std::uint32_t known = two ? two_byte_code(b, in[i + 1]) : shift_jis_single_bytes[b];
        if (known == 0) {
            r.offset = i;
            r.bad_bytes.assign(reinterpret_cast<const char*>(in + i), two ? 2 : 1);
            r.cp932_char = cp932_reading(two ? (b << 8 | in[i + 1]) : b);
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
