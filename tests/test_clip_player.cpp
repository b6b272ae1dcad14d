#include <gtest/gtest.h>

#include <SDL.h>
#include <chrono>
#include <cmath>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/clip_player.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string first_listed(const fs::path& dir)
{
    DIR* d = opendir(dir.c_str());
    std::string first;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") {
            first = n;
            break;
        }
    }
    closedir(d);
    return first;
}

}  // namespace

TEST(ClipPlayer, FindClipTakesTheFirstListedEntryOfAnyKind)
{
    TempDir dir;
    dir.enter();
    fs::create_directories("sound1/a-folder");
    for (const char* name : {"b.mp3", ".hidden", "c.txt"}) std::ofstream("sound1/" + std::string(name)) << "x";
    Result<std::string> clip = find_clip("sound1");
    ASSERT_TRUE(clip.ok) << clip.error;
    EXPECT_EQ(clip.value, "sound1/" + first_listed("sound1"));

    fs::create_directories("only-folder/inner");
    clip = find_clip("only-folder");
    ASSERT_TRUE(clip.ok);
    EXPECT_EQ(clip.value, "only-folder/inner");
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

TEST(ClipPlayer, LengthComesFromTheMp3Header)
{
    Result<double> two = mp3_length(LUNEDRA_TWO_SECOND_CLIP);
    ASSERT_TRUE(two.ok) << two.error;
    EXPECT_NEAR(two.value, 2.0, 0.05);
    TempDir dir;
    std::ofstream(dir.path / "not.mp3") << "this is no mp3";
    EXPECT_FALSE(mp3_length((dir.path / "not.mp3").string()).ok);
    EXPECT_FALSE(mp3_length(dir.path.string()).ok);
}

// SDL's disk driver writes what is played to a file, in real time.
TEST(ClipPlayer, TwoSecondClipBlocksForItsLengthPlusAQuarterAndIsHeardOnce)
{
    TempDir dir;
    const fs::path capture = dir.path / "audio.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    ASSERT_EQ(SDL_Init(0), 0);
    Result<Done> audio = open_audio();
    ASSERT_TRUE(audio.ok) << audio.error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(play_clip(LUNEDRA_TWO_SECOND_CLIP));
    const double blocked = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close_audio();
    SDL_Quit();
    EXPECT_GE(blocked, 2.2);
    EXPECT_LT(blocked, 3.0);

    // Default output: 44.1 kHz, 16-bit, stereo. Count the 10 ms blocks that carry sound.
    std::ifstream in(capture, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t n = bytes.size() / 2;
    const int16_t* s = reinterpret_cast<const int16_t*>(bytes.data());
    const std::size_t block = 441 * 2;
    int loud_blocks = 0;
    for (std::size_t b = 0; b + block <= n; b += block) {
        double energy = 0;
        for (std::size_t i = b; i < b + block; ++i) energy += double(s[i]) * s[i];
        loud_blocks += std::sqrt(energy / block) > 500;
    }
    EXPECT_GT(loud_blocks, 180);   // about two seconds of tone...
    EXPECT_LT(loud_blocks, 215);   // ...played once, not twice
}

TEST(ClipPlayer, AClipThatCannotBeLoadedReturnsAtOnce)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(0), 0);
    Result<Done> audio = open_audio();
    ASSERT_TRUE(audio.ok) << audio.error;
    TempDir dir;
    fs::create_directories(dir.path / "a-folder");
    std::ofstream(dir.path / "text.mp3") << "no sound here";
    for (const fs::path& p : {dir.path / "gone.mp3", dir.path / "text.mp3", dir.path / "a-folder"}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(play_clip(p.string())) << p;
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.2) << p;
    }
    close_audio();
    SDL_Quit();
}

TEST(ClipPlayer, WithoutAudioOutputPlaysReturnAtOnce)
{
    EXPECT_FALSE(play_clip(LUNEDRA_TWO_SECOND_CLIP));
}
