// The lines Lunedra prints on standard output once the reminder file is read: the
// wake-up time and the bedtime, and the line table, as a record of what it loaded.
#pragma once

#include <string>

#include "app/logic/reminder_file.h"

std::string wake_sleep_line(const ReminderFile& file);
// Long tables are shortened to their first and last rows, so that a large file does
// not flood the terminal at every start.
std::string format_line_table(const LineTable& lines);
