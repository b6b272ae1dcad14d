// Every frame of a simulated day, as the real frame pass builds it and the real drawing
// puts it on a surface of the window's pixel format band by band, hashed and compared with the hashes
// recorded in frame_hashes.txt. A change to the drawing that moves a single pixel of any
// frame of the day shows here, with the time of the first frame it changed.
//
// The day runs from noon to noon, across midnight, on the demo's reminder file and on a
// busy board (three more all-day reminders, 14 texts), one render pass every 31 s of the
// wall clock: every minute of the day (so every board state), every second's digits and
// the character's poses are among the frames. At the HiDPI scales every fourth frame.
//
// After a deliberate change of the pixels, record the file again with
//   LUNEDRA_RECORD_FRAME_HASHES=1 build/tests/frame_hash_tests
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/reminder_file.h"
#include "app/logic/scale.h"
#include "app/sdl/draw.h"
#include "app/sdl/media.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sim_world.h"
#include "sjis.h"

namespace {

// Draws that depend on nothing but their seed, on every system and standard library.
struct FixedRandom : RandomSource {
    std::uint64_t state = 20261218;
    int uniform(int lo, int hi) override
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + static_cast<int>((state >> 33) % static_cast<std::uint64_t>(hi - lo + 1));
    }
};

// FNV-1a over the pixels' 64-bit words, row by row (the padding at a row's end left out).
std::uint64_t frame_hash(const SDL_Surface* s)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
        int x = 0;
        for (; x + 2 <= s->w; x += 2) h = (h ^ (std::uint64_t{row[x + 1]} << 32 | row[x])) * 1099511628211ULL;
        if (x < s->w) h = (h ^ row[x]) * 1099511628211ULL;
    }
    return h;
}

struct DayBoard {
    const char* name;
    std::string extra_rows;   // UTF-8, added to the demo's file in Shift_JIS
};

const DayBoard boards[] = {
    {"demo", ""},
    // Texts whose glyphs share SDL_ttf's cache slots with the demo's (bench_render's busy case).
    {"busy",
     "0:00,1440,,夕食の買い物リストを見直す\r\n"
     "0:00,1440,,ひと休みして肩と首のストレッチをしましょう\r\n"
     "0:00,1440,,スマートフォンを置いて、読書の時間にしませんか\r\n"},
};

struct Series {
    double scale;
    int every;   // every n-th frame of the day
};
const Series series[] = {{1, 1}, {1.5, 4}, {2, 4}};

constexpr int step_s = 31;   // prime to 60: every second of the minute, every minute of the day
constexpr int day_s = 24 * 3600;

std::string scale_name(double s)
{
    std::ostringstream o;
    o << s;
    return o.str();
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One line per frame: board, scale, the shown day and time, and the hash.
std::vector<std::string> day_of_frames(Media& media, const DayBoard& board, const Series& each,
                                       std::set<int>& sprites_seen, std::set<std::string>& texts_seen)
{
    Result<std::string> demo_file = read_whole_file(reminder_file_name);
    EXPECT_TRUE(demo_file.ok) << demo_file.error;
    LoadResult loaded = load_reminder_file(demo_file.value + sjis(board.extra_rows));
    EXPECT_TRUE(loaded.ok) << loaded.error;
    Lunedra app = make_lunedra(std::move(loaded.value));
    SimWorld world;
    world.keep_frames = false;
    world.set_local(12, 0, 0);
    FixedRandom random;
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, scaled(screen_x, each.scale), scaled(screen_y, each.scale),
                                                         32, SDL_PIXELFORMAT_RGB888);
    // Drawn as the window draws it, a band at a time, each band copied out whole.
    SDL_Surface* band = SDL_CreateRGBSurfaceWithFormat(0, screen->w, band_rows, 32, SDL_PIXELFORMAT_RGB888);
    prepare_images_for(band, media);
    const auto copy_out = [screen](const SDL_Surface* b, int top, int n) { copy_band(b, top, n, screen, std::nullopt); };
    const std::int64_t start = world.now_ms;
    std::vector<std::string> lines;
    for (int k = 0; k * step_s <= day_s; ++k) {
        const std::int64_t target = start + std::int64_t{k} * step_s * 1000;
        if (world.now_ms < target) world.advance(target - world.now_ms);   // as if asleep till then
        // A dawnbell plays for a minute or so.
        if (world.companion_runs && world.events.size() > 1 && k % 3 == 0) world.companion_runs = false;
        const int shown_before = static_cast<int>(std::count(world.events.begin(), world.events.end(), "show"));
        for (int pass = 0; pass < 4; ++pass) {
            world.pass(app, random);
            if (std::count(world.events.begin(), world.events.end(), "show") > shown_before) break;
        }
        world.events.clear();
        if (k % each.every != 0) continue;
        const Frame& frame = world.last_shown;
        for (const DrawOp& op : frame.ops) {
            if (op.kind == DrawOp::Image) sprites_seen.insert(op.image);
            if (op.kind == DrawOp::Text) texts_seen.insert(op.text);
        }
        draw_frame_in_bands(band, screen->h, media, frame, copy_out);
        const LocalTime t = world.local_time();
        char line[96];
        std::snprintf(line, sizeof line, "%s %s %02d %02d:%02d:%02d %016llx", board.name,
                      scale_name(each.scale).c_str(), t.day, t.hour, t.minute, t.second,
                      static_cast<unsigned long long>(frame_hash(screen)));
        lines.push_back(line);
    }
    SDL_FreeSurface(band);
    SDL_FreeSurface(screen);
    return lines;
}

}  // namespace

TEST(FrameHashes, EveryFrameOfTheDayKeepsItsPixels)
{
    ASSERT_EQ(chdir(LUNEDRA_DEMO), 0);
    std::vector<std::string> lines;
    Media media;
    load_images(media);
    open_fonts(media, font_file_name);
    std::set<int> sprites;
    std::set<std::string> texts;
    for (const Series& each : series) {
        set_media_scale(media, each.scale);
        for (const DayBoard& board : boards) {
            const std::vector<std::string> day = day_of_frames(media, board, each, sprites, texts);
            lines.insert(lines.end(), day.begin(), day.end());
        }
    }
    set_media_scale(media, 1);

    // What the day shows: every sprite of the character and the stop button, every
    // second of the minute, every hour on the clock.
    EXPECT_EQ(sprites.size(), static_cast<std::size_t>(image_count - 1));   // the button's "active" image needs the pointer
    for (int s = 0; s < 60; ++s) {
        char end[8];
        std::snprintf(end, sizeof end, ":%02d", s);
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return t.size() == 8 && t.compare(5, 3, end) == 0;
        })) << end;
    }
    for (int h = 1; h <= 12; ++h) {
        char start[8];
        std::snprintf(start, sizeof start, "%02d:", h);
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return t.size() == 8 && t.compare(0, 3, start) == 0;
        })) << start;
    }

    const char* out = std::getenv("LUNEDRA_RECORD_FRAME_HASHES");
    if (out && *out) {
        std::ofstream file(LUNEDRA_FRAME_HASHES, std::ios::binary);
        file << "# board scale day hh:mm:ss hash: tests/test_frame_hashes.cpp\n";
        for (const std::string& line : lines) file << line << '\n';
        ASSERT_TRUE(file.good());
        GTEST_SKIP() << "recorded " << lines.size() << " frames in " << LUNEDRA_FRAME_HASHES;
    }
    std::vector<std::string> expected;
    {
        std::istringstream in(read_file(LUNEDRA_FRAME_HASHES));
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') expected.push_back(line);
    }
    ASSERT_EQ(lines.size(), expected.size()) << "frames in " << LUNEDRA_FRAME_HASHES;
    int differing = 0;
    std::string first;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] != expected[i] && differing++ < 5) first += "\n  now " + lines[i] + ", recorded " + expected[i];
    EXPECT_EQ(differing, 0) << "frames that changed, the first:" << first;
    close_fonts(media);
}
