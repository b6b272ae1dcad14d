#include "messages.h"

#include <clocale>
#include <libintl.h>
#include <string>
#include <sys/stat.h>

#include "paths.h"

namespace {

constexpr const char* domain = "lunedra";

bool is_directory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void start_messages()
{
    // Only the language of messages: numbers in the reminder file are read with a
    // period and times are formatted by the program itself, so the numeric and time
    // categories stay "C" whatever the user's locale says. The character type stays
    // "C" as well: every text the program writes is UTF-8 anyway (the catalogues are
    // bound to UTF-8 below), and with a UTF-8 character type Xlib writes the window's
    // WM_NAME in a form that xdotool and older window managers do not read.
    std::setlocale(LC_MESSAGES, "");
    // The catalogue lies beside the program like its other resources, so that a moved
    // install tree still finds it: PREFIX/bin -> PREFIX/share/locale, a helper in
    // PREFIX/libexec/lunedra -> the same, and the build tree makes build/share/locale.
    const std::string own = executable_folder();
    if (!own.empty()) {
        for (const char* up : {"/../share/locale", "/../../share/locale"}) {
            const std::string dir = own + up;
            if (is_directory(dir)) {
                bindtextdomain(domain, dir.c_str());
                break;
            }
        }
    }
    // The program's other text (file names, cells of the reminder file) is UTF-8, so its
    // messages are too, and so is the system's error text that some of them end with.
    bind_textdomain_codeset(domain, "UTF-8");
    bind_textdomain_codeset("libc", "UTF-8");
    textdomain(domain);
}

const char* translate(const char* message) { return dgettext(domain, message); }
