/*
 * Walks a text one strictly decoded UTF-8 character at a time and stops at the first fault; empty
 * text passes.
 */
#include "characters.h"

bool is_utf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {   // most of any text here
            ++i;
            continue;
        }
        const std::size_t n = decode_utf8(s.substr(i)).length;
        if (n == 0) return false;
        i += n;
    }
    return true;
}
