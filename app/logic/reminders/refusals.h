// Every line that refuses the reminder file or warns of it: the file's name first, then
// where and what, in the user's language (reasons.h). The loader's other files say
// what they found; the words are all here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/logic/shift_jis.h"

class CsvReader;

namespace reminders {

// Where a fault is, as the user finds it: the file's line, and the spreadsheet's row
// as well once a cell with a line break above has made the two differ (0: not known).
std::string at_line(int line, int row, const std::string& what);

// A cell as it stands in a refusal, kept to one line.
std::string quoted(std::string_view cell);

std::string nul_byte(int line, int row);
// utf8: the file looks like UTF-8 rather than Shift_JIS, and the line says how to save it.
std::string not_shift_jis(int line, int row, const ShiftJisResult& decoded, bool utf8);
std::string empty_file();
std::string beyond_the_last_column(int line, int row, std::size_t cell, std::string_view text);
std::string missing_column(const char* name, bool utf8 = false);
std::string not_a_time(int line, int row, const char* column, std::string_view cell);
std::string not_a_number(int line, int row, const char* column, std::string_view cell);
// The file is read more than once; a file that a later reading finds different is
// refused rather than half believed.
std::string changed();
// The reader's fault: a source that failed, or a quoted cell never closed.
std::string csv_fault(const CsvReader& csv);
// One warning for all messages too long for the board, naming the first, so that a
// file full of them does not flood standard error.
std::string too_long(int line, int row, std::size_t lines, std::size_t messages);

}  // namespace reminders
