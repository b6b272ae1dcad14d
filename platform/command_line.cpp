/*
 * Sorts a command line into one of four outcomes: return to the caller, help, version or refusal.
 * Every outcome but the first builds its text with the helpers here, hands it to
 * show_command_line_text and ends the process through std::exit. The usage line is built apart
 * because the help and the refusal both contain it.
 */
#include "command_line.h"

#include <cstdlib>
#include <string>

#include "command_line_output.h"
#include "errors.h"

namespace {

const char* name_of(Program program) { return program == Program::lunedra ? "lunedra" : "dawnbell"; }

std::string usage_line(Program program) { return translated("Usage: %s [--help | --version]", name_of(program)); }

std::string help_text(Program program)
{
    std::string about =
        program == Program::lunedra
            ? translated("A desktop clock with daily reminders. It reads the reminder file\n"
                         "リマインダーテキスト.csv and the sound folders sound1 and sound2 of the\n"
                         "folder it is started in, starts dawnbell there at the wake-up time,\n"
                         "and runs until its window is closed.")
            : translated("Plays the clip of the sound folder dawnbell of the folder it is started\n"
                         "in once, then ends. Lunedra starts it at the wake-up time.");
    return usage_line(program) + "\n\n" + about + "\n\n" +
           translated("  --help     show this help and end\n"
                      "  --version  show the version and end");
}

}  // namespace

void take_command_line(Program program, const char* version, int argc, char** argv)
{
    // argc may be 0 as well as 1; argv[1] can be read as a string only past this check.
    if (argc <= 1) return;
    const std::string first = argv[1];
    // An option counts only when it stands alone, so `--version --help` matches neither branch and
    // is refused.
    if (argc == 2 && first == "--help") {
        show_command_line_text(help_text(program), false);
        std::exit(0);
    }
    if (argc == 2 && first == "--version") {
        show_command_line_text(std::string(name_of(program)) + " " + version, false);
        std::exit(0);
    }
    // The first argument that is not an option alone: an option followed by more is
    // refused for what follows it.
    const bool option = first == "--help" || first == "--version";
    // `--help extra` names `extra`, while `extra --help` names `extra` too, as the first argument
    // is then no option.
    const std::string refused = argc > 2 && option ? argv[2] : first;
    show_command_line_text(translated("%s: unexpected argument: %s", name_of(program), refused.c_str()) + "\n" +
                               usage_line(program),
                           true);
    std::exit(2);
}
