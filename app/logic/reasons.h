// The reasons the loader gives for refusing a file are read by people, so their
// wording goes through the program's translation. The program hands its translation
// over once at start; until then, and in the tests, the English stands.
#pragma once

#include <string>

// The text for an English format in the user's language, or the format itself.
using Translation = const char* (*)(const char* english);

// Every later reason goes through this translation; nullptr brings back the English.
void use_translation(Translation translation);

// The format in the user's language, filled in like printf. A translation keeps the
// arguments in their order: Windows' printf cannot take them by position ("%2$s").
std::string reason(const char* format, ...) __attribute__((format(printf, 1, 2)));
