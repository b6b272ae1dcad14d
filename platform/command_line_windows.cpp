#include "command_line_output.h"

#include "standard_streams.h"
#include "wide_windows.h"

void show_command_line_text(const std::string& text, bool refusal)
{
    HANDLE out = GetStdHandle(refusal ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
        // print_line writes a line at a time with Windows' line ends, so the text is
        // split here rather than written with bare line feeds.
        std::size_t at = 0;
        for (;;) {
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (refusal) print_error_line(line);
            else print_line(line);
            if (end == std::string::npos) return;
            at = end + 1;
        }
    }
    MessageBoxW(nullptr, widen(text).c_str(), L"Lunedra", MB_OK | MB_SETFOREGROUND | (refusal ? MB_ICONERROR : MB_ICONINFORMATION));
}
