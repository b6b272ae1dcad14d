// The two options every program here understands. --help and --version print on
// standard output and end the program with status 0; any other argument is refused with
// a usage line on standard error and status 2, before anything is started: a misspelt
// option must not open a second clock or ring the wake-up melody. On Windows, a program
// with no console to print on shows the same text in a message box.
#pragma once

enum class Program { lunedra, dawnbell };

// Returns only when there are no arguments.
void take_command_line(Program program, const char* version, int argc, char** argv);
