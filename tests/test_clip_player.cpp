#include <gtest/gtest.h>

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "audio/clip_player.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::vector<char> file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Default output: 44.1 kHz, 16-bit, stereo. The 10 ms blocks of a disk-driver capture
// that carry sound.
int loud_blocks(const fs::path& capture)
{
    std::vector<char> bytes = file_bytes(capture);
    const std::size_t n = bytes.size() / 2;
    const int16_t* s = reinterpret_cast<const int16_t*>(bytes.data());
    const std::size_t block = 441 * 2;
    int loud = 0;
    for (std::size_t b = 0; b + block <= n; b += block) {
        double energy = 0;
        for (std::size_t i = b; i < b + block; ++i) energy += double(s[i]) * s[i];
        loud += std::sqrt(energy / block) > 500;
    }
    return loud;
}

// What a play writes on standard error, line by line.
class StderrCapture {
public:
    explicit StderrCapture(const fs::path& file) : file_(file)
    {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrCapture() { stop(); }
    std::vector<std::string> lines()
    {
        stop();
        std::ifstream in(file_);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

private:
    void stop()
    {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    fs::path file_;
    int saved_ = -1;
};

// Plays with the driver named, and the disk driver's capture going to `capture`.
void use_driver(const char* driver, const fs::path& capture = {})
{
    setenv("SDL_AUDIODRIVER", driver, 1);
    if (!capture.empty()) setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
}

// A piece of the two-second clip, `keep` bytes from `from` on, padded with zeros to
// `size`. From 0 the piece starts with the header frame, which still says two seconds.
void write_truncated_clip(const fs::path& path, std::size_t keep, off_t size, std::size_t from = 0)
{
    std::vector<char> whole = file_bytes(LUNEDRA_TWO_SECOND_CLIP);
    ASSERT_LT(from, whole.size());
    std::vector<char> clip(whole.begin() + static_cast<std::ptrdiff_t>(from),
                           whole.begin() + static_cast<std::ptrdiff_t>(std::min(whole.size(), from + keep)));
    std::ofstream(path, std::ios::binary).write(clip.data(), static_cast<std::streamsize>(clip.size()));
    ASSERT_EQ(truncate(path.c_str(), size), 0);
}

// A plain 16-bit PCM WAV of a tone, which SDL_mixer could play but which is no MP3.
void write_wav(const fs::path& path)
{
    const uint32_t rate = 44100, samples = 44100;
    std::vector<int16_t> pcm(samples);
    for (uint32_t i = 0; i < samples; ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate));
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    u32(o, 36 + samples * 2);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, samples * 2);
    o.write(reinterpret_cast<const char*>(pcm.data()), samples * 2);
}

}  // namespace

// The clip is the first visible regular file in code-point order of the name, whatever
// order the file system lists the folder in: the entries are made in the given order,
// and each case is also made in the reverse order. A trailing "/" makes a folder, "->"
// a symbolic link.
TEST(ClipPlayer, FindClipTakesTheFirstVisibleFileInCodePointOrder)
{
    struct Case {
        const char* what;
        std::vector<std::string> entries;
        const char* clip;   // nullptr: no clip
    };
    const Case cases[] = {
        {"dot files and folders are passed over", {".DS_Store", ".a-hidden.mp3", "a-folder/", "b.mp3", "c.txt"}, "b.mp3"},
        {"capitals come before small letters", {"apple.mp3", "Zebra.mp3"}, "Zebra.mp3"},
        {"code points, not a locale's collation", {"z.mp3", "\xC3\xA9t\xC3\xA9.mp3", "\xE3\x81\x82.mp3"}, "z.mp3"},
        {"a link to a folder is no file, one to a file is", {"a->inner/", "b->real.mp3", "real.mp3", "inner/"}, "b"},
        {"a dangling link is no file", {"a->gone", "m.mp3"}, "m.mp3"},
        {"only hidden files and folders", {".DS_Store", "folder/"}, nullptr},
    };
    for (const Case& c : cases)
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", made in reverse" : ""));
            TempDir dir;
            dir.enter();
            fs::create_directories("sound1");
            std::vector<std::string> entries = c.entries;
            if (reversed) std::reverse(entries.begin(), entries.end());
            for (const std::string& e : entries) {
                const std::size_t arrow = e.find("->");
                if (arrow != std::string::npos) fs::create_symlink(e.substr(arrow + 2), "sound1/" + e.substr(0, arrow));
                else if (e.back() == '/') fs::create_directories("sound1/" + e);
                else std::ofstream("sound1/" + e) << "x";
            }
            Result<std::string> clip = find_clip("sound1");
            if (c.clip) {
                ASSERT_TRUE(clip.ok) << clip.error;
                EXPECT_EQ(clip.value, std::string("sound1/") + c.clip);
            } else {
                ASSERT_FALSE(clip.ok);
                EXPECT_EQ(clip.error, "sound folder \"sound1\" holds no visible file in " + fs::current_path().string());
            }
        }
}

TEST(ClipPlayer, MissingAndEmptyFoldersFailNamingTheFolderAndDirectory)
{
    TempDir dir;
    dir.enter();
    fs::create_directories("sound2");
    const std::string cwd = fs::current_path().string();
    Result<std::string> missing = find_clip("sound1");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "sound folder \"sound1\" is missing in " + cwd);
    Result<std::string> empty = find_clip("sound2");
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.error, "sound folder \"sound2\" is empty in " + cwd);
    std::ofstream("file") << "x";
    Result<std::string> not_a_folder = find_clip("file");
    EXPECT_FALSE(not_a_folder.ok);
    EXPECT_NE(not_a_folder.error.find("cannot be listed"), std::string::npos);
}

// SDL's disk driver writes what is played to a file, in real time.
TEST(ClipPlayer, TwoSecondClipBlocksForItsLengthPlusAQuarterAndIsHeardOnce)
{
    TempDir dir;
    const fs::path capture = dir.path / "audio.raw";
    use_driver("disk", capture);
    const auto start = Clock::now();
    EXPECT_EQ(play_clip(LUNEDRA_TWO_SECOND_CLIP), PlayEnd::played);
    const double blocked = seconds_since(start);
    EXPECT_GE(blocked, 2.2);
    EXPECT_LT(blocked, 3.0);
    const int loud = loud_blocks(capture);
    EXPECT_GT(loud, 180);   // about two seconds of tone...
    EXPECT_LT(loud, 215);   // ...played once, not twice
}

// Between plays nothing is open: the disk driver stops writing and SDL's audio is down.
TEST(ClipPlayer, TheOutputIsOpenOnlyWhileAClipPlays)
{
    TempDir dir;
    const fs::path capture = dir.path / "audio.raw";
    use_driver("disk", capture);
    ASSERT_TRUE(probe_audio().ok);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    ASSERT_EQ(play_clip(LUNEDRA_TWO_SECOND_CLIP), PlayEnd::played);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    const auto after_play = fs::file_size(capture);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(fs::file_size(capture), after_play);   // no silence fed after the play
}

// Audio that arrives after start (a sound server that starts after login), and audio
// that goes away: each play looks for the device anew, and says once that it is gone.
TEST(ClipPlayer, ADeviceMissingAtStartIsFoundByTheNextPlayAndALostOneIsSaidOnce)
{
    TempDir dir;
    const fs::path capture = dir.path / "audio.raw";
    use_driver("no-such-driver");
    EXPECT_FALSE(probe_audio().ok);
    {
        StderrCapture err(dir.path / "err1");
        EXPECT_EQ(play_clip(LUNEDRA_TWO_SECOND_CLIP), PlayEnd::no_audio_output);
        EXPECT_EQ(err.lines(), std::vector<std::string>{});   // the probe's warning said it already
    }

    use_driver("disk", capture);
    EXPECT_EQ(play_clip(LUNEDRA_TWO_SECOND_CLIP), PlayEnd::played);
    EXPECT_GT(loud_blocks(capture), 180);

    use_driver("no-such-driver");
    StderrCapture err(dir.path / "err2");
    const auto start = Clock::now();
    EXPECT_EQ(play_clip(LUNEDRA_TWO_SECOND_CLIP), PlayEnd::no_audio_output);
    EXPECT_LT(seconds_since(start), 0.5);
    EXPECT_EQ(play_clip(LUNEDRA_TWO_SECOND_CLIP), PlayEnd::no_audio_output);
    const std::vector<std::string> lines = err.lines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("no audio output (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(LUNEDRA_TWO_SECOND_CLIP), std::string::npos) << lines[0];
}

// A sound server that takes the connection and then answers nothing, as a stopped or
// hung one does: a play gives up on it after 2 s with one line, and the plays after it
// return at once, silently, while SDL still waits for that server.
TEST(ClipPlayer, AServerThatNeverAnswersHoldsOnePlayForTwoSecondsAndNoneAfterIt)
{
    TempDir dir;
    const fs::path socket_path = dir.path / "native";
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);   // connections wait in the backlog, never read
    setenv("PULSE_SERVER", ("unix:" + socket_path.string()).c_str(), 1);
    use_driver("pulseaudio");

    StderrCapture err(dir.path / "err");
    auto start = Clock::now();
    EXPECT_EQ(play_clip(LUNEDRA_TWO_SECOND_CLIP), PlayEnd::no_audio_output);
    const double held = seconds_since(start);
    EXPECT_LT(held, 3.0);   // 2 s and a little; SDL alone waits over half a minute
    EXPECT_TRUE(audio_left_behind());
    start = Clock::now();
    EXPECT_EQ(play_clip(LUNEDRA_TWO_SECOND_CLIP), PlayEnd::no_audio_output);
    EXPECT_LT(seconds_since(start), 0.5);
    EXPECT_FALSE(probe_audio().ok);
    EXPECT_EQ(err.lines(), std::vector<std::string>{"no audio output (the sound server did not answer within 2 s): " +
                                                    std::string(LUNEDRA_TWO_SECOND_CLIP) + " was not played"});
    std::printf("the first play was held %.0f ms\n", held * 1000);
    close(listener);
}

// Clips that can never play: refused at once with one line that names them, whatever
// they are, and never blocking (a FIFO with no writer would block a plain open).
TEST(ClipPlayer, ClipsThatCannotBePlayedAreRefusedAtOnceInOneLine)
{
    TempDir dir;
    use_driver("dummy");
    struct Row {
        const char* name;
        const char* why;   // the end of the line
    };
    const Row rows[] = {
        {"gone.mp3", "No such file or directory"},
        {"text.mp3", nullptr},
        {"empty.mp3", nullptr},
        {"tone.wav", nullptr},
        {"a-folder", "not a regular file"},
        {"fifo.mp3", "not a regular file"},
        {"link-to-fifo.mp3", "not a regular file"},
        {"link-to-device.mp3", "not a regular file"},
    };
    std::ofstream(dir.path / "text.mp3") << "no sound here\n";
    std::ofstream(dir.path / "empty.mp3");
    write_wav(dir.path / "tone.wav");
    fs::create_directories(dir.path / "a-folder");
    ASSERT_EQ(mkfifo((dir.path / "fifo.mp3").c_str(), 0600), 0);
    fs::create_symlink(dir.path / "fifo.mp3", dir.path / "link-to-fifo.mp3");
    fs::create_symlink("/dev/zero", dir.path / "link-to-device.mp3");
    for (const Row& row : rows) {
        const std::string path = (dir.path / row.name).string();
        StderrCapture err(dir.path / "err");
        const auto start = Clock::now();
        EXPECT_EQ(play_clip(path), PlayEnd::clip_refused) << row.name;
        EXPECT_LT(seconds_since(start), 0.5) << row.name;
        const std::vector<std::string> lines = err.lines();
        ASSERT_EQ(lines.size(), 1u) << row.name << ": " << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[0].rfind(path + ": cannot be played: ", 0), 0u) << lines[0];
        if (row.why) {
            EXPECT_EQ(lines[0], path + ": cannot be played: " + row.why);
        }
    }
}

// One MP3 frame and then zeros, half a gigabyte of them (sparse): the decoder gives up
// at the first stretch of junk without reading the rest, and no header's length keeps
// the play waiting. The two-second clip's frames are 417 bytes, the first its header.
TEST(ClipPlayer, AHugeFileOfZerosBehindAFrameReturnsWithinASecond)
{
    TempDir dir;
    use_driver("dummy");
    struct Row {
        const char* name;
        std::size_t from, keep;
        PlayEnd end;
    };
    const Row rows[] = {
        {"one frame of sound", 417, 417, PlayEnd::clip_refused},   // no two frames in a row: no MP3
        {"header and one frame", 0, 2 * 417, PlayEnd::played},     // a header that says two seconds
    };
    for (const Row& row : rows) {
        const fs::path huge = dir.path / "huge.mp3";
        write_truncated_clip(huge, row.keep, 500'000'000, row.from);
        StderrCapture err(dir.path / "err");
        const auto start = Clock::now();
        EXPECT_EQ(play_clip(huge.string()), row.end) << row.name;
        EXPECT_LT(seconds_since(start), 1.0) << row.name;
        EXPECT_EQ(err.lines().size(), row.end == PlayEnd::played ? 0u : 1u) << row.name;
    }
}

// A clip whose sound ends long before its header says: the play ends a quarter second
// after the last sound, and mpg123's notes about the junk stay off standard error.
TEST(ClipPlayer, AClipWhoseSoundRunsOutEarlyEndsAQuarterSecondAfterItsLastSound)
{
    TempDir dir;
    const fs::path capture = dir.path / "audio.raw";
    use_driver("disk", capture);
    const fs::path clip = dir.path / "cut.mp3";
    write_truncated_clip(clip, 16000, 5'000'000);   // about one second of tone, then zeros
    StderrCapture err(dir.path / "err");
    const auto start = Clock::now();
    EXPECT_EQ(play_clip(clip.string()), PlayEnd::played);
    const double blocked = seconds_since(start);
    EXPECT_EQ(err.lines(), std::vector<std::string>{});
    const double heard = loud_blocks(capture) / 100.0;
    EXPECT_GT(heard, 0.8);
    EXPECT_LT(heard, 1.2);
    // The quarter second after the sound; opening, the first buffer and closing come
    // on top. The header would have kept it for 2.25 s.
    EXPECT_GT(blocked, heard + 0.2);
    EXPECT_LT(blocked, heard + 0.65);
}
