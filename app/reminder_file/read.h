// The reminder file read from the disk: the one way that Lunedra's start and
// lunedra-reminders (behind lunedra-setup --check and --edit) read it, so that both
// take the same files and refuse the others with the same line. The loader itself
// takes bytes; the opening, the checks on what stands behind the name and the limit
// are here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/logic/reminder_file.h"
#include "base/result.h"

// The largest reminder file read. Far beyond any file kept by hand (it holds about a
// million rows), and it keeps a load within a few hundred MiB whatever lies behind
// the name.
inline constexpr std::size_t reminder_file_max_bytes = std::size_t{64} << 20;

// The file at `path`, read as Lunedra reads it at start: the table, or the one line that
// refuses the file. Only a regular file (or a link to one) of at most
// reminder_file_max_bytes is read; a FIFO, a device or a folder behind the name is
// refused at once, never waited on. The file is read in pieces, never held whole, and
// the memory the load used beside the table is given back.
LoadResult read_reminder_file(const std::string& path);

// The bytes of the file at `path`, opened, checked and limited as read_reminder_file
// does, or the line that refuses it: for a copy to edit.
Result<std::string> read_reminder_bytes(const std::string& path);

// Bytes meant to become the reminder file (an edit to be written back), loaded as
// read_reminder_file would load them from the file.
LoadResult load_reminder_bytes(std::string_view bytes);
