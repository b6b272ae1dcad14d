// Test inputs are written in UTF-8 and turned into Shift_JIS bytes here.
#pragma once

#include <iconv.h>
#include <stdexcept>
#include <string>

inline std::string sjis(const std::string& utf8)
{
    iconv_t cd = iconv_open("SHIFT_JIS", "UTF-8");
    std::string out(utf8.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size(), out_left = out.size();
    char* o = out.data();
    if (iconv(cd, &in, &in_left, &o, &out_left) == static_cast<size_t>(-1)) {
        iconv_close(cd);
        throw std::runtime_error("not encodable in Shift_JIS: " + utf8);
    }
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}
