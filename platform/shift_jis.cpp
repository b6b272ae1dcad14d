#include "shift_jis.h"

#include <cerrno>
#include <iconv.h>

namespace {

// iconv with glibc's "SHIFT_JIS" takes exactly the strict repertoire, but reads the
// single bytes 0x5C and 0x7E as YEN SIGN and OVERLINE. No two-byte code yields those
// two characters, so mapping them back afterwards restores ASCII "\" and "~" safely.
void restore_ascii(std::string& text)
{
    static const std::string yen = "\xC2\xA5";        // U+00A5
    static const std::string overline = "\xE2\x80\xBE"; // U+203E
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, yen.size(), yen) == 0) {
            out += '\\';
            i += yen.size();
        } else if (text.compare(i, overline.size(), overline) == 0) {
            out += '~';
            i += overline.size();
        } else {
            out += text[i++];
        }
    }
    text.swap(out);
}

// Converts as much as it can; returns the number of input bytes consumed and errno 0,
// or the position of the failure and its errno.
struct Conversion {
    std::string out;
    std::size_t consumed = 0;
    int error = 0;
};

Conversion convert(const char* from, std::string_view bytes)
{
    Conversion c;
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        c.error = errno;
        return c;
    }
    c.out.resize(bytes.size() * 3 + 16);  // one input byte never gives more than 3 UTF-8 bytes
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* out = c.out.data();
    std::size_t out_left = c.out.size();
    if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1))
        c.error = errno;
    c.consumed = bytes.size() - in_left;
    c.out.resize(c.out.size() - out_left);
    iconv_close(cd);
    return c;
}

bool is_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

ShiftJisResult decode_shift_jis(std::string_view bytes)
{
    ShiftJisResult r;
    Conversion c = convert("SHIFT_JIS", bytes);
    if (c.error == 0) {
        r.ok = true;
        r.text = std::move(c.out);
        restore_ascii(r.text);
        return r;
    }
    r.offset = c.consumed;
    std::size_t len = 1;
    if (r.offset < bytes.size() && is_lead_byte(static_cast<unsigned char>(bytes[r.offset])) &&
        r.offset + 1 < bytes.size())
        len = 2;
    r.bad_bytes = std::string(bytes.substr(r.offset, len));
    Conversion windows = convert("CP932", r.bad_bytes);
    if (windows.error == 0 && windows.consumed == r.bad_bytes.size())
        r.cp932_char = windows.out;
    return r;
}
