/*
 * Wraps the loader for a path or for bytes in memory, with one size limit for both.
 */
#include "read.h"

#include "platform/files.h"
#include "platform/memory.h"

LoadResult read_reminder_file(const std::string& path)
{
    LoadResult loaded;
    {
        // The block ends the source's life before the memory is given back; loaded stands outside
        // it to survive.
        Result<FileSource> file = open_file_source(path, reminder_file_max_bytes);
        if (!file.ok) return failure(unreadable_line(file.error));
        loaded = load_reminder_file(file.value);
    }
    release_free_memory();   // what the load used beside the table, the file closed
    return loaded;
}

Result<std::string> read_reminder_bytes(const std::string& path)
{
    Result<std::string> bytes = read_whole_file(path, reminder_file_max_bytes);
    if (!bytes.ok) return failure(unreadable_line(bytes.error));
    return bytes;
}

LoadResult load_reminder_bytes(std::string_view bytes)
{
    // Bytes in memory skip the opening that is given the limit, so it is checked here; exactly the
    // maximum still passes.
    if (bytes.size() > reminder_file_max_bytes) return failure(unreadable_line(larger_than(reminder_file_max_bytes)));
    return load_reminder_file(bytes);
}
