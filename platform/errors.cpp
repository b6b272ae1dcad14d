/*
 * Formats printf-style messages in the user's language and delivers them. die and warn both build
 * their line with error_line; die then ends the process with status 1, while warn also notifies
 * the desktop and returns. translated hands its text back to the caller and leaves errno out of
 * it.
 */
#include "errors.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

#include "base/vformat.h"
#include "messages.h"
#include "notices.h"
#include "standard_streams.h"

namespace {

// The line in the user's language, with the system's error text after a format that
// ends in ':'.
std::string error_line(const char* format, va_list ap)
{
    const int saved_errno = errno;   // the formatting may change it
    std::string line = vformat(translate(format), ap);
    const std::size_t length = std::strlen(format);
    // The untranslated format decides, so a translation that ends differently still gets the error
    // text.
    if (length > 0 && format[length - 1] == ':') line += std::string(" ") + std::strerror(saved_errno);
    return line;
}

}  // namespace

void die(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const std::string line = error_line(format, ap);
    va_end(ap);
    print_fatal_line(line);
    std::exit(1);
}

void warn(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const std::string line = error_line(format, ap);
    va_end(ap);
    print_error_line(line);
    notify_desktop(format, line);
}

std::string translated(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(translate(format), ap);
    va_end(ap);
    return text;
}
