// Where the text of --help, --version or a refused argument goes on this system.
#pragma once

#include <string>

// Standard output, or standard error for a refusal. A Windows program that has neither
// (started from Explorer or a shortcut) shows the text in a message box and returns
// once it is closed.
void show_command_line_text(const std::string& text, bool refusal);
