#include "messages.h"

#include <libintl.h>
#include <string>

#include "paths.h"
#include "wide_windows.h"

namespace {

constexpr const char* domain = "lunedra";

bool is_directory(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void start_messages()
{
    // libintl takes the language from LANGUAGE, LC_ALL, LC_MESSAGES or LANG when one is
    // set, and from the user's Windows display language otherwise; no C locale category
    // is touched, so numbers and times stay the program's own on Windows as on Linux.
    // The catalogue lies beside the program: in its folder's "locale" in the zip and the
    // installed folder, in ../share/locale in the build tree. Its path is passed wide, as
    // every path here is: the user's folder name may be Japanese.
    const std::wstring own = widen(executable_folder());
    if (!own.empty()) {
        for (const wchar_t* below : {L"\\locale", L"\\..\\share\\locale"}) {
            const std::wstring dir = own + below;
            if (is_directory(dir)) {
                wbindtextdomain(domain, dir.c_str());
                break;
            }
        }
    }
    bind_textdomain_codeset(domain, "UTF-8");
    textdomain(domain);
}

const char* translate(const char* message) { return dgettext(domain, message); }
