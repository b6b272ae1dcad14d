// Reading a file whole or in pieces: only a regular file within its limit is read, and
// nothing behind the name (a FIFO, a device, a folder) makes the reader wait or grow.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/files.h"
#include "temp_dir.h"

namespace {

// Drains the source from its current position, taking a return of 0 as the end. Only the first n
// bytes of each piece are appended, because a short read leaves bytes of the piece before it in
// the rest of the buffer.
std::string read_in_pieces(FileSource& source, std::size_t piece)
{
    std::string out(piece, '\0');
    std::string all;
    for (std::size_t n; (n = source.read(&out[0], piece)) != 0;) all.append(out, 0, n);
    return all;
}

}  // namespace

TEST(Files, OnlyARegularFileWithinTheLimitIsRead)
{
    TempDir dir;
    const std::string file = (dir.path / "file").string(), big = (dir.path / "big").string();
    // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
    // closed before anything reads them.
    std::ofstream(file) << "時間,アクション\n7:00,a\n";
    std::ofstream(big) << std::string(1025, 'x');
    // Nothing opens the FIFO for writing, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(mkfifo((dir.path / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.path / "fifo", dir.path / "link_to_fifo");
    std::filesystem::create_symlink("/dev/zero", dir.path / "link_to_zero");
    std::filesystem::create_directory(dir.path / "folder");

    // An empty error marks the case that must succeed.
    struct Case { std::string path; std::string error; };
    const Case cases[] = {
        {file, ""},
        {(dir.path / "fifo").string(), "not a regular file but a FIFO"},
        {(dir.path / "link_to_fifo").string(), "not a regular file but a FIFO"},
        {(dir.path / "link_to_zero").string(), "not a regular file but a character device"},
        {(dir.path / "folder").string(), "Is a directory"},
        {(dir.path / "missing").string(), "No such file or directory"},
        {big, "larger than 1024 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Result<std::string> whole = read_whole_file(c.path, 1024);
        Result<FileSource> source = open_file_source(c.path, 1024);
        EXPECT_EQ(whole.error, c.error);
        EXPECT_EQ(source.error, c.error);
        if (!c.error.empty()) continue;
        EXPECT_EQ(whole.value, "時間,アクション\n7:00,a\n");
        // Read more than once from its start, in pieces of any size.
        EXPECT_EQ(read_in_pieces(source.value, 5), whole.value);
        // The 5-byte pass left the source at its end; without the rewind this pass would collect
        // an empty string.
        ASSERT_TRUE(source.value.rewind());
        EXPECT_EQ(read_in_pieces(source.value, 4096), whole.value);
    }
    EXPECT_EQ(read_whole_file(big).value.size(), 1025u);   // no limit given, none applies
}

TEST(Files, AFileThatGrowsPastTheLimitWhileReadIsRefused)
{
    TempDir dir;
    const std::string path = (dir.path / "growing").string();
    std::ofstream(path) << std::string(1000, 'x');
    Result<FileSource> source = open_file_source(path, 1024);
    ASSERT_TRUE(source.ok) << source.error;
    // Appended after the open, 1000 + 100 = 1100 bytes pass the limit of 1024, so a size taken at
    // opening cannot catch it.
    std::ofstream(path, std::ios::app) << std::string(100, 'y');
    char buf[4096];
    std::size_t total = 0;
    // A 0 ends the loop on failure as well as at the end of the file; error() tells the two apart.
    for (std::size_t n; (n = source.value.read(buf, sizeof buf)) != 0;) total += n;
    EXPECT_EQ(source.value.error(), "larger than 1024 bytes");
    EXPECT_LE(total, 1024u);
}
