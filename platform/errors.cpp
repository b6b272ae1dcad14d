#include "errors.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

#include "messages.h"
#include "standard_streams.h"

namespace {

std::string translated_line(const char* format, va_list ap)
{
    const char* message = translate(format);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, message, ap);
    std::string line(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, message, again);
    va_end(again);
    return line;
}

void say_error(const char* format, va_list ap)
{
    const int saved_errno = errno;   // the formatting may change it
    std::string line = translated_line(format, ap);
    const std::size_t length = std::strlen(format);
    if (length > 0 && format[length - 1] == ':') line += std::string(" ") + std::strerror(saved_errno);
    print_error_line(line);
}

}  // namespace

void die(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    say_error(format, ap);
    va_end(ap);
    std::exit(1);
}

void warn(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    say_error(format, ap);
    va_end(ap);
}

std::string translated(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = translated_line(format, ap);
    va_end(ap);
    return text;
}
