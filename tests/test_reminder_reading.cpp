// The reminder file read from the disk, as Lunedra's start and lunedra-reminders both
// read it: whatever stands behind the name, every way in gives the same line, and the
// limit holds for a file and for an edit to be written back alike.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/reminder_file/read.h"
#include "sjis.h"
#include "temp_dir.h"

namespace {

const std::string header = "時間,お知らせ期間(分),起床・入眠,アクション\n";

// A loadable file of `size` bytes: its padding is a long cell of a column the loader
// ignores.
std::string file_of(std::size_t size)
{
    std::string bytes = sjis("メモ," + header + "\"");
    const std::string tail = sjis("\",7:00,30,起床,a\n");
    bytes.append(size - bytes.size() - tail.size(), 'x');
    return bytes + tail;
}

}  // namespace

TEST(ReminderReading, AFileAboveTheLimitIsRefusedAndOneAtItIsRead)
{
    TempDir dir;
    const std::string at = (dir.path / "at").string(), over = (dir.path / "over").string();
    const std::string bytes = file_of(reminder_file_max_bytes);
    std::ofstream(at, std::ios::binary) << bytes;
    // Sparse: refused by its size alone, before a byte is read.
    std::ofstream(over, std::ios::binary) << bytes.substr(0, 100);
    std::filesystem::resize_file(over, reminder_file_max_bytes + 1);

    const std::string refusal = unreadable_line("larger than 64 MiB");
    EXPECT_EQ(read_reminder_file(over).error, refusal);
    EXPECT_EQ(read_reminder_bytes(over).error, refusal);
    EXPECT_EQ(load_reminder_bytes(file_of(reminder_file_max_bytes + 1)).error, refusal);

    const LoadResult read = read_reminder_file(at);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.value.wakeup_time, 7 * 60);
    EXPECT_TRUE(read_reminder_bytes(at).ok);
    EXPECT_TRUE(load_reminder_bytes(bytes).ok);
}

TEST(ReminderReading, WhatStandsBehindTheNameIsRefusedAtOnceInOneLine)
{
    TempDir dir;
    const auto path = [&](const char* name) { return (dir.path / name).string(); };
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder"));
    std::filesystem::create_symlink("/dev/zero", path("zero"));
    std::ofstream(path("good")) << sjis(header + "7:00,30,起床,おはよう\n");
    std::filesystem::create_symlink(path("good"), path("link_to_good"));
    struct Case { const char* name; const char* why; };
    const Case cases[] = {
        {"fifo", "not a regular file but a FIFO"},
        {"folder", "Is a directory"},
        {"zero", "not a regular file but a character device"},
        {"missing", "No such file or directory"},
        {"link_to_good", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult read = read_reminder_file(path(c.name));
        const Result<std::string> bytes = read_reminder_bytes(path(c.name));
        if (!c.why) {
            ASSERT_TRUE(read.ok) << read.error;
            EXPECT_EQ(read.value.lines.at(0).アクション, "おはよう");
            EXPECT_TRUE(bytes.ok) << bytes.error;
            continue;
        }
        EXPECT_EQ(read.error, unreadable_line(c.why));
        EXPECT_EQ(bytes.error, read.error);
    }
    // A refusal of the content, read from the disk, is the loader's line as it stands.
    std::ofstream(path("bad")) << sjis(header + "7:30:00,5,起床,a\n");
    EXPECT_EQ(read_reminder_file(path("bad")).error, load_reminder_file(sjis(header + "7:30:00,5,起床,a\n")).error);
}
