// The Windows layer on Windows itself (run under Wine by CTest): Japanese file names
// through the wide-character functions, and the companion's start and forced end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <windows.h>

#include "audio/clip_player.h"
#include "platform/files.h"
#include "platform/kill_pid.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/wide_windows.h"

namespace {

const std::string reminder_name = "リマインダーテキスト.csv";

// A fresh folder, made the working directory for the test's life.
struct WorkingFolder {
    std::string path;
    std::wstring before;
    WorkingFolder()
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path = narrow(temp) + "lunedra-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
        CreateDirectoryW(widen(path).c_str(), nullptr);
        wchar_t cwd[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, cwd);
        before = cwd;
        SetCurrentDirectoryW(widen(path).c_str());
    }
    ~WorkingFolder()
    {
        SetCurrentDirectoryW(before.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(widen(path)), ignored);
    }
    static void write(const std::string& name, const std::string& bytes)
    {
        HANDLE h = CreateFileW(widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD n = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
        CloseHandle(h);
    }
};

TEST(WindowsFiles, JapaneseNamesReachTheFileSystemWhole)
{
    WorkingFolder folder;
    EXPECT_FALSE(entry_exists(reminder_name));
    WorkingFolder::write(reminder_name, "bytes\r\n");
    EXPECT_TRUE(entry_exists(reminder_name));
    // A narrow function would have made a file of some other name, or none.
    EXPECT_NE(GetFileAttributesW(L"リマインダーテキスト.csv"), INVALID_FILE_ATTRIBUTES);

    Result<std::string> read = read_whole_file(reminder_name);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.value, "bytes\r\n");
    EXPECT_EQ(working_directory(), folder.path);
}

TEST(WindowsFiles, FailuresSayWhy)
{
    WorkingFolder folder;
    CreateDirectoryW(L"眠", nullptr);
    EXPECT_EQ(read_whole_file("眠").error, "Is a directory");
    EXPECT_EQ(open_file_source("眠", 1 << 20).error, "Is a directory");
    const Result<std::string> missing = read_whole_file("無い.csv");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());
    EXPECT_EQ(missing.error.find('\n'), std::string::npos);
    EXPECT_FALSE(list_directory("無いフォルダー").ok);
}

// Windows' own words for a file that cannot be opened, and for one that another
// program holds as Excel holds an open CSV (no sharing at all), where to look.
TEST(WindowsFiles, AFileHeldByAnotherProgramSaysSoInWindowsWords)
{
    WorkingFolder folder;
    const std::string hint = "; the file is open in another program, such as Excel: close it there and start Lunedra again";
    struct Case {
        const char* what;
        DWORD error;     // the system's text expected
        bool held;       // the file is held with no sharing
        bool hinted;
    };
    const Case cases[] = {
        {"missing", ERROR_FILE_NOT_FOUND, false, false},
        {"held as Excel holds it", ERROR_SHARING_VIOLATION, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (c.held) {
            WorkingFolder::write(reminder_name, "時間\r\n");
            holder = CreateFileW(widen(reminder_name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        }
        const std::string wanted = system_message(c.error) + (c.hinted ? hint : "");
        const Result<FileSource> source = open_file_source(reminder_name, 1 << 20);
        EXPECT_FALSE(source.ok);
        EXPECT_EQ(source.error, wanted);
        const Result<std::string> whole = read_whole_file(reminder_name);
        EXPECT_EQ(whole.error, wanted);
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    }
    // Not the C runtime's English, which _wopen would have given for both.
    EXPECT_NE(system_message(ERROR_SHARING_VIOLATION), "Permission denied");
    // Once Excel lets go, the file reads, and Lunedra's own reading keeps no one out.
    Result<FileSource> source = open_file_source(reminder_name, 1 << 20);
    ASSERT_TRUE(source.ok) << source.error;
    HANDLE writer = CreateFileW(widen(reminder_name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "Lunedra's open keeps a spreadsheet from saving";
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
}

TEST(WindowsFiles, ListingHasEveryEntryButTheFolderAndItsParent)
{
    WorkingFolder folder;
    CreateDirectoryW(L"sound1", nullptr);
    Result<std::vector<std::string>> empty = list_directory("./sound1");
    ASSERT_TRUE(empty.ok);
    EXPECT_TRUE(empty.value.empty());
    WorkingFolder::write("sound1/チャイム.mp3", "x");
    CreateDirectoryW(L"sound1\\.hidden", nullptr);
    Result<std::vector<std::string>> listed = list_directory("./sound1");
    ASSERT_TRUE(listed.ok);
    std::vector<std::string> names = listed.value;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "チャイム.mp3"}));
}

// What Explorer and other systems leave in a folder is no clip: a hidden desktop.ini (it
// sorts before the clip), a system file, a .DS_Store, a folder. Made in an order that
// puts them first in the listing, too.
TEST(WindowsFiles, TheClipIsTheFirstVisibleFileInCodePointOrder)
{
    struct Entry {
        const char* name;
        DWORD attributes;   // 0: a folder
    };
    const Entry entries[] = {
        {"desktop.ini", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {"Thumbs.db", FILE_ATTRIBUTE_HIDDEN},
        {"autorun.inf", FILE_ATTRIBUTE_SYSTEM},
        {".DS_Store", FILE_ATTRIBUTE_NORMAL},
        {"a-folder", 0},
        {"wakeup.mp3", FILE_ATTRIBUTE_NORMAL},
        {"z.mp3", FILE_ATTRIBUTE_NORMAL},
    };
    WorkingFolder folder;
    CreateDirectoryW(L"dawnbell", nullptr);
    for (const Entry& e : entries) {
        const std::string path = std::string("dawnbell/") + e.name;
        if (e.attributes == 0) {
            CreateDirectoryW(widen(path).c_str(), nullptr);
            continue;
        }
        WorkingFolder::write(path, "x");
        ASSERT_TRUE(SetFileAttributesW(widen(path).c_str(), e.attributes));
        if (e.attributes != FILE_ATTRIBUTE_NORMAL)
            ASSERT_EQ(GetFileAttributesW(widen(path).c_str()) & e.attributes, e.attributes) << e.name;
    }
    Result<std::string> clip = find_clip("dawnbell");
    ASSERT_TRUE(clip.ok) << clip.error;
    EXPECT_EQ(clip.value, "dawnbell/wakeup.mp3");

    // Without the visible file nothing is left that could be the clip.
    ASSERT_TRUE(DeleteFileW(L"dawnbell\\wakeup.mp3"));
    ASSERT_TRUE(DeleteFileW(L"dawnbell\\z.mp3"));
    Result<std::string> none = find_clip("dawnbell");
    ASSERT_FALSE(none.ok);
    EXPECT_NE(none.error.find("holds no visible file"), std::string::npos) << none.error;
}

// The companion: dawnbell.exe beside this test program, started by its bare name from a
// working folder that holds its sound folder.
struct Companion : testing::Test {
    WorkingFolder folder;
    void SetUp() override
    {
        CreateDirectoryW(L"dawnbell", nullptr);
        // A clip long enough to outlast the test; dawnbell plays it on SDL's dummy output.
        std::ifstream clip(LUNEDRA_LONG_CLIP, std::ios::binary);
        WorkingFolder::write("dawnbell/wakeup.mp3", std::string(std::istreambuf_iterator<char>(clip), {}));
        SetEnvironmentVariableW(L"SDL_AUDIODRIVER", L"dummy");
    }
    static bool running(int pid)
    {
        HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
        if (!h) return false;
        const bool alive = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
        CloseHandle(h);
        return alive;
    }
};

TEST_F(Companion, StartedByBareNameAndEndedByName)
{
    Result<int> started = start_program(program_file_name("dawnbell"));
    ASSERT_TRUE(started.ok) << started.error;
    Sleep(300);
    ASSERT_TRUE(running(started.value)) << "dawnbell.exe ended at once";

    std::vector<ProcessInfo> listed = list_own_processes();
    auto found = std::find_if(listed.begin(), listed.end(), [&](const ProcessInfo& p) { return p.pid == started.value; });
    ASSERT_NE(found, listed.end());
    EXPECT_EQ(found->name, "dawnbell.exe");

    std::vector<std::string> said;
    kill_pid("Dawnbell", [&](const std::string& line) { said.push_back(line); });   // the case must match
    EXPECT_TRUE(said.empty());
    EXPECT_TRUE(running(started.value));

    kill_pid("dawnbell", [&](const std::string& line) { said.push_back(line); });
    const std::string id = std::to_string(started.value);
    EXPECT_EQ(said, (std::vector<std::string>{id, "killed: " + id}));
    EXPECT_FALSE(running(started.value));
}

TEST_F(Companion, AProgramThatIsNowhereIsNotStarted)
{
    Result<int> started = start_program("no-such-companion.exe");
    EXPECT_FALSE(started.ok);
    EXPECT_NE(started.error.find("no-such-companion.exe"), std::string::npos);
}

}  // namespace
