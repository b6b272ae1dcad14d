// Standard input, output and error as a desktop program needs them.
#pragma once

#include <string>

// Opens /dev/null on any of descriptors 0 to 2 that a launcher left closed, so that no
// file or connection opened later takes that number: a printed line would otherwise
// land in the X connection. Call it before anything else opens a file. On Windows, a
// program started from a console without its own standard output writes to that
// console instead.
void keep_standard_streams_open();

// A closed pipe on standard output is nothing to stop for: SIGPIPE is ignored and the
// failed write is simply dropped.
void ignore_closed_pipes();

// One line of UTF-8 text, written at once: on standard output (the program's
// interface) or on standard error. A console shows the characters themselves, a file
// or pipe receives the UTF-8 bytes.
void print_line(const std::string& line);
void print_error_line(const std::string& line);

// The line of a failure that ends the program, on standard error. A Windows program
// started from Explorer or the Start menu has neither standard error nor a console:
// there the line is shown in a message box, and the call returns once it is closed, so
// that a refused reminder file does not look like a program that never started.
void print_fatal_line(const std::string& line);

// While one lives, standard error goes nowhere: ALSA writes a screenful while SDL probes
// a machine without sound, and mpg123 a "Note:" or "error:" for every stretch of junk in
// a clip. The caller says what went wrong itself, in one line, after restore(). Windows
// has neither, and there it does nothing.
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr() { restore(); }
    void restore();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// Standard error back where it was, whatever QuietStderr lives on another thread: for the
// line of a failure that ends the program there and then.
void unquiet_stderr();
