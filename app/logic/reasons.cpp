#include "reasons.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The one piece of process-wide state of the loader: set once by the program's start.
Translation current_translation = nullptr;

}  // namespace

void use_translation(Translation translation) { current_translation = translation; }

std::string reason(const char* format, ...)
{
    const char* wording = current_translation ? current_translation(format) : format;
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, wording, ap);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, wording, again);
    va_end(again);
    va_end(ap);
    return text;
}
