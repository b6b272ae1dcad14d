/*
 * Passes the text on in one call, inner line feeds included.
 */
#include "command_line_output.h"

#include "standard_streams.h"

void show_command_line_text(const std::string& text, bool refusal)
{
    if (refusal) print_error_line(text);
    else print_line(text);
}
