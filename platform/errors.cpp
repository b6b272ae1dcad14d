#include "errors.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "messages.h"

namespace {

void say_error(const char* format, va_list ap)
{
    const int saved_errno = errno;   // the formatting may change it
    const char* message = translate(format);
    std::vfprintf(stderr, message, ap);
    const std::size_t n = std::strlen(format);
    if (n > 0 && format[n - 1] == ':') std::fprintf(stderr, " %s", std::strerror(saved_errno));
    std::fputc('\n', stderr);
    std::fflush(stderr);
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
