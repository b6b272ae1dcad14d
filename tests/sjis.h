// Test inputs are written in UTF-8 and turned into Shift_JIS bytes here.
#pragma once

#include <stdexcept>
#include <string>

#ifdef _WIN32
// Windows has no iconv: the inputs are encoded with the program's own table, which the
// build made from glibc's iconv. The Linux build checks that table against iconv itself.
#include <map>

#include "app/logic/characters.h"
#include "app/logic/shift_jis_table.h"

inline std::string sjis(const std::string& utf8)
{
    static const std::map<std::string, std::string> encode = [] {
        std::map<std::string, std::string> m;
        auto add = [&m](std::uint32_t packed, std::string bytes) {
            if (!packed) return;
            std::string u;
            for (unsigned i = 0; i < (packed >> 24); ++i) u += static_cast<char>((packed >> (8 * i)) & 0xFF);
            m.emplace(u, bytes);
        };
        for (int b = 0; b < 256; ++b) add(shift_jis_single_bytes[b], std::string(1, static_cast<char>(b)));
        int row = 0;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead == 0xA0) lead = 0xE0;
            for (int t = 0x40; t <= 0xFC; ++t)
                add(shift_jis_two_bytes[row * shift_jis_trail_count + (t - 0x40)],
                    std::string{static_cast<char>(lead), static_cast<char>(t)});
            ++row;
        }
        return m;
    }();
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = utf8_step(std::string_view(utf8).substr(i));
        auto at = encode.find(utf8.substr(i, n));
        if (at == encode.end()) throw std::runtime_error("not encodable in Shift_JIS: " + utf8);
        out += at->second;
        i += n;
    }
    return out;
}
#else
#include <iconv.h>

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
#endif
