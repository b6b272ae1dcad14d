#include "reasons.h"

#include <cstdarg>

#include "base/vformat.h"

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
    std::string text = vformat(wording, ap);
    va_end(ap);
    return text;
}
