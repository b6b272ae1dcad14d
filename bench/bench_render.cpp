// One render pass's drawing onto an offscreen surface the size of the window, with what
// the program itself uses: its media loading (load_images, open_fonts), the demo's own
// reminder file through its loader, and frames built by its frame pass. No window and
// no video driver: only the pixels.
//
//   demo   the demo folder at 07:05, a minute of frames: 9 texts, 3 cards (5 board lines)
//   busy   the same plus three all-day reminders, 14 texts (their glyphs shared SDL_ttf
//          2.20's cache slots with the others', which made them the costly case then)
//
// The demo folder is LUNEDRA_DEMO, else the build's demo/.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/frame_pass.h"
#include "app/logic/reminder_file.h"
#include "app/sdl/draw.h"
#include "app/sdl/media.h"
#include "app/sdl/op_box.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "reminder_rows.h"

#ifndef LUNEDRA_BENCH_DEMO
#define LUNEDRA_BENCH_DEMO "demo"
#endif

namespace {

std::string demo_folder()
{
    const char* env = std::getenv("LUNEDRA_DEMO");
    return env && *env ? env : LUNEDRA_BENCH_DEMO;
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "bench_render: %s\n", what.c_str());
    std::exit(1);
}

// A frame pass's world in which a second passes between passes, so that every pass
// renders, and the frames shown are kept.
struct CapturingWorld : FrameWorld {
    LocalTime now;
    std::int64_t ms = 1'797'000'000'000;
    std::vector<Frame> shown;
    bool take_quit_event() override { return false; }
    MouseState mouse() override { return {}; }
    LocalTime local_time() override { return now; }
    std::int64_t steady_milliseconds() override { return ms; }
    void say(const std::string&) override {}
    void warn(const std::string&) override {}
    void kill_pid(const std::string&) override {}
    bool start_companion() override { return true; }
    bool companion_running() override { return false; }
    void show(const Frame& frame) override { shown.push_back(frame); }
    void sound1() override {}
    void sound2() override {}
    void sleep(double) override {}
};

// A minute of frames from 07:05:00, one a second, from the reminder file's bytes.
std::vector<Frame> minute_of_frames(const std::string& reminder_bytes)
{
    LoadResult loaded = load_reminder_file(reminder_bytes);
    if (!loaded.ok) fail("reminder file: " + loaded.error);
    Lunedra app = make_lunedra(std::move(loaded.value));
    CapturingWorld world;
    world.now.year = 2026;
    world.now.month = 12;
    world.now.day = 18;
    world.now.weekday = 4;
    world.now.hour = 7;
    world.now.minute = 5;
    EngineRandom random(7);
    for (int s = 0; s < 60; ++s) {
        world.now.second = s;
        frame_pass(app, world, random);
        world.ms += 1000;
    }
    if (world.shown.size() != 60) fail("expected a render pass a second");
    return world.shown;
}

int texts_in(const Frame& f)
{
    int n = 0;
    for (const DrawOp& op : f.ops) n += op.kind == DrawOp::Text;
    return n;
}

struct Fixture {
    SDL_Surface* screen = nullptr;
    Media media;
    std::vector<Frame> demo, busy;
    Fixture()
    {
        if (SDL_Init(0) != 0) fail(SDL_GetError());
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) fail(IMG_GetError());
        // The resource root of a build tree is the working directory, as for the program.
        if (chdir(demo_folder().c_str()) != 0) fail("cannot enter " + demo_folder());
        screen = SDL_CreateRGBSurfaceWithFormat(0, screen_x, screen_y, 32, SDL_PIXELFORMAT_RGB888);
        if (!screen) fail(SDL_GetError());
        load_images(media);
        open_fonts(media, resource_path(font_file_name));
        prepare_images_for(screen, media);

        Result<std::string> bytes = read_whole_file(reminder_file_name);
        if (!bytes.ok) fail(bytes.error);
        demo = minute_of_frames(bytes.value);
        busy = minute_of_frames(bytes.value + bench::to_shift_jis("0:00,1440,,夕食の買い物リストを見直す\r\n"
                                                                  "0:00,1440,,ひと休みして肩と首のストレッチをしましょう\r\n"
                                                                  "0:00,1440,,スマートフォンを置いて、読書の時間にしませんか\r\n"));
    }
    const std::vector<Frame>& frames(int which) const { return which == 0 ? demo : busy; }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

const char* const case_names[] = {"demo", "busy"};

// A minute of frames in turn, as the clock shows them: the time changes every frame.
void BM_draw_frame(benchmark::State& state)
{
    Fixture& f = fixture();
    Media& media = f.media;
    const std::vector<Frame>& frames = f.frames(static_cast<int>(state.range(0)));
    for (const Frame& frame : frames) draw_frame(f.screen, media, frame);   // settle the caches
    std::size_t i = 0;
    for (auto _ : state) {
        draw_frame(f.screen, media, frames[i]);
        benchmark::ClobberMemory();
        i = (i + 1) % frames.size();
    }
    state.counters["texts"] = texts_in(frames[0]);
    state.SetLabel(case_names[state.range(0)]);
}

// The same with the caches emptied before every frame, as a render pass finds them after
// the loop has slept for 50 ms or more: memory traffic then counts for what it is.
void BM_draw_frame_cold_caches(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::vector<Frame>& frames = f.frames(0);
    static std::vector<char> other(64 << 20);
    for (const Frame& frame : frames) draw_frame(f.screen, f.media, frame);
    std::size_t i = 0;
    char sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t k = 0; k < other.size(); k += 64) other[k] = static_cast<char>(other[k] + 1 + sum);
        sum = other[i % other.size()];
        state.ResumeTiming();
        draw_frame(f.screen, f.media, frames[i]);
        benchmark::ClobberMemory();
        i = (i + 1) % frames.size();
    }
    state.SetLabel("demo");
}

// A render pass as the window does it: the frame drawn in bands of `rows` rows (the
// argument), and of each band the rectangles that changed since the previous frame
// copied to a surface that stands for the window's. BM_draw_frame is the same frame
// drawn straight onto the window surface. Both with the caches emptied before each frame
// as well, as after the loop's sleep.
void frame_in_bands(benchmark::State& state, bool cold)
{
    Fixture& f = fixture();
    const int rows = static_cast<int>(state.range(0));
    const std::vector<Frame>& frames = f.frames(0);
    SDL_Surface* band = SDL_CreateRGBSurfaceWithFormat(0, screen_x, rows, 32, SDL_PIXELFORMAT_RGB888);
    prepare_images_for(band, f.media);
    std::vector<std::optional<std::vector<Box>>> rects(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        rects[i] = changed_rects(frames[(i + frames.size() - 1) % frames.size()], frames[i],
                                 [&](const DrawOp& op) { return op_box(f.media, op); }, Box{0, 0, screen_x, screen_y});
    static std::vector<char> other(64 << 20);
    std::size_t i = 0;
    char sum = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (std::size_t k = 0; k < other.size(); k += 64) other[k] = static_cast<char>(other[k] + 1 + sum);
            sum = other[i % other.size()];
            state.ResumeTiming();
        }
        draw_frame_in_bands(band, screen_y, f.media, frames[i],
                            [&](const SDL_Surface* b, int top, int n) { copy_band(b, top, n, f.screen, rects[i]); });
        benchmark::ClobberMemory();
        i = (i + 1) % frames.size();
    }
    SDL_FreeSurface(band);
    prepare_images_for(f.screen, f.media);
    state.SetLabel(cold ? "demo, cold caches" : "demo");
}
void BM_draw_frame_in_bands(benchmark::State& state) { frame_in_bands(state, false); }
void BM_draw_frame_in_bands_cold_caches(benchmark::State& state) { frame_in_bands(state, true); }

// The demo frame split by kind of operation, to see where a frame's time goes.
void BM_draw_frame_part(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto kind = static_cast<DrawOp::Kind>(state.range(0));
    Frame part;
    for (const DrawOp& op : f.demo[7].ops)
        if (op.kind == kind) part.ops.push_back(op);
    for (auto _ : state) {
        draw_frame(f.screen, f.media, part);
        benchmark::ClobberMemory();
    }
    static const char* names[] = {"fill", "outline", "cards", "images", "texts"};
    state.SetLabel(names[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_draw_frame)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_draw_frame_cold_caches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_draw_frame_in_bands)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(screen_y)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_draw_frame_in_bands_cold_caches)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(screen_y)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_draw_frame_part)->DenseRange(DrawOp::Fill, DrawOp::Text)->Unit(benchmark::kMicrosecond);

#ifdef LUNEDRA_RENDER_FRAMES_ONLY
// Kept out of line so that callgrind can tell their costs apart.
__attribute__((noinline)) void cold_frame(Fixture& f, Media& m, int which) { draw_frame(f.screen, m, f.frames(which)[0]); }
__attribute__((noinline)) void warm_frame(Fixture& f, Media& m, int which) { draw_frame(f.screen, m, f.frames(which)[8]); }

// For each case: the first frame after loading (glyph caches cold), a minute of frames,
// then one more. scripts/bench-render reads the inclusive instruction counts of
// cold_frame and warm_frame from callgrind, one run per case: render_frames demo|busy
int main(int argc, char** argv)
{
    Fixture& f = fixture();
    const int which = argc > 1 && std::string(argv[1]) == "busy" ? 1 : 0;
    Media& m = f.media;
    cold_frame(f, m, which);
    for (const Frame& frame : f.frames(which)) draw_frame(f.screen, m, frame);
    warm_frame(f, m, which);
    return 0;
}
#else
BENCHMARK_MAIN();
#endif
