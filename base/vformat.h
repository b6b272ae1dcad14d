// printf into a string: the one formatter of the error lines and of the reasons that go
// into them. Plain C++, so that the logic may use it too.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

inline std::string vformat(const char* format, va_list ap)
{
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}
