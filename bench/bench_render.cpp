// One render pass's drawing: a typical frame drawn by draw_frame onto an offscreen
// surface the size of the window, with the media loaded as the program loads them.
// No window and no video driver: only the pixels.
//
// The demo folder is LUNEDRA_DEMO, else the build's demo/.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/animation.h"
#include "app/logic/board.h"
#include "app/logic/clock_face.h"
#include "app/sdl/draw.h"
#include "app/logic/layout.h"

#ifndef LUNEDRA_BENCH_DEMO
#define LUNEDRA_BENCH_DEMO "demo"
#endif

namespace {

std::string demo_folder()
{
    const char* env = std::getenv("LUNEDRA_DEMO");
    return env && *env ? env : LUNEDRA_BENCH_DEMO;
}

[[noreturn]] void die(const std::string& what)
{
    std::fprintf(stderr, "bench_render: %s\n", what.c_str());
    std::exit(1);
}

enum class FontSource { File, Memory };

// FontSource::File opens the font as the program does, by path: FreeType then reads
// glyph data from the file with a seek and a read per access. Memory hands it the
// whole font once, to show what those system calls cost.
Media load_media(FontSource source = FontSource::File)
{
    static bool started = false;
    if (!started) {
        if (SDL_Init(0) != 0) die(SDL_GetError());
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) die(IMG_GetError());
        if (TTF_Init() != 0) die(TTF_GetError());
        started = true;
    }
    const std::string root = demo_folder() + "/";
    Media media;
    auto image = [&](const std::string& path) {
        SDL_Surface* s = IMG_Load((root + path).c_str());
        if (!s) die(path + ": " + IMG_GetError());
        SDL_SetSurfaceRLE(s, 1);   // as the program loads them
        return s;
    };
    for (int i = 0; i < sprite_images; ++i) media.images[i] = image(sprite_table[i].path);
    media.images[button1_sound_stop_on] = image("image/button_sound_stop_on2.png");
    media.images[button1_sound_stop_off] = image("image/button_sound_stop_off2.png");
    const std::string font = root + "mplus-1p-light.ttf";
    auto open = [&](int size) -> TTF_Font* {
        if (source == FontSource::File) return TTF_OpenFont(font.c_str(), size);
        static std::string bytes;
        if (bytes.empty()) {
            std::ifstream in(font, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, size);
    };
    media.Font1 = open(70);
    media.Font3 = open(30);
    media.Font4 = open(17);
    if (!media.Font1 || !media.Font3 || !media.Font4) die(font + ": " + TTF_GetError());
    return media;
}

// Five board lines in three cards, all in window at noon.
LineTable five_lines()
{
    LineTable t;
    auto add = [&](int entry, std::initializer_list<const char*> texts) {
        int k = 0;
        for (const char* text : texts) {
            Line l;
            l.時間 = 700;
            l.お知らせ期間_分 = 60;
            l.区分1 = entry;
            l.区分2 = k++ == 0 ? static_cast<int>(texts.size()) : 0;
            l.アクション = text;
            t.push_back(l);
        }
    };
    add(0, {"おはようございます。カーテンを", "開けて、朝の光をたっぷり浴びま", "しょう。"});
    add(1, {"メールを確認する"});
    add(2, {"お昼ごはんの時間です"});
    return t;
}

// The operations frame_pass gives a render pass, in its order.
Frame typical_frame(LineTable& lines, Board& board, int second)
{
    Frame f;
    f.ops.push_back(rect_op(DrawOp::Fill, 0, 0, screen_x, screen_y, backcolor));
    f.ops.push_back(rect_op(DrawOp::Outline, Pos_x_clock_back, Pos_y_clock_back, W_clock_back, H_clock_back, color1));
    f.ops.push_back(image_op(button1_sound_stop_on, Pos_x_soundstopB, Pos_y_soundstopB));
    LocalTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 18;
    t.weekday = 4;
    t.hour = 12;
    t.minute = 0;
    t.second = second;
    draw_clock(t, f);
    ClickLatch latch;
    board_step(lines, board, 720, 720 * 60 + second, latch, f);
    f.ops.push_back(image_op(sprite_of(0), Pos_x_anime, Pos_y_anime));
    return f;
}

struct Fixture {
    Media media = load_media();
    Media media_font_in_memory = load_media(FontSource::Memory);
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, screen_x, screen_y, 32, SDL_PIXELFORMAT_RGB888);
    LineTable lines = five_lines();
    Board board = make_board(lines);
    Frame frames[60];
    Fixture()
    {
        if (!screen) die(SDL_GetError());
        for (int s = 0; s < 60; ++s) frames[s] = typical_frame(lines, board, s);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// A different second each frame, as the clock shows it.
void BM_draw_frame(benchmark::State& state)
{
    Fixture& f = fixture();
    int s = 0;
    for (auto _ : state) {
        draw_frame(f.screen, f.media, f.frames[s]);
        benchmark::ClobberMemory();
        s = (s + 1) % 60;
    }
    state.counters["ops"] = static_cast<double>(f.frames[0].ops.size());
}

// What-if runs, to size the possible savings: the font read from memory, and every
// text already rendered (what a cache of rendered texts would leave: only the time
// changes, once a second, and the frame is drawn ten times a second).
void BM_draw_frame_font_in_memory(benchmark::State& state)
{
    Fixture& f = fixture();
    int s = 0;
    for (auto _ : state) {
        draw_frame(f.screen, f.media_font_in_memory, f.frames[s]);
        benchmark::ClobberMemory();
        s = (s + 1) % 60;
    }
}

void BM_texts_prerendered(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<std::pair<SDL_Surface*, SDL_Rect>> texts;
    for (const DrawOp& op : f.frames[7].ops) {
        if (op.kind != DrawOp::Text) continue;
        TTF_Font* font = op.font == FontId::Font1 ? f.media.Font1 : op.font == FontId::Font3 ? f.media.Font3 : f.media.Font4;
        SDL_Surface* r = TTF_RenderUTF8_Blended(font, op.text.c_str(), SDL_Color{op.color.r, op.color.g, op.color.b, 255});
        texts.push_back({r, SDL_Rect{op.x, op.y, 0, 0}});
    }
    for (auto _ : state) {
        for (auto& [surface, at] : texts) {
            SDL_Rect r = at;
            SDL_BlitSurface(surface, nullptr, f.screen, &r);
        }
        benchmark::ClobberMemory();
    }
    for (auto& t : texts) SDL_FreeSurface(t.first);
}

// The same frame split by kind of operation, to see where a frame's time goes.
void BM_draw_frame_part(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto kind = static_cast<DrawOp::Kind>(state.range(0));
    Frame part;
    for (const DrawOp& op : f.frames[7].ops)
        if (op.kind == kind) part.ops.push_back(op);
    for (auto _ : state) {
        draw_frame(f.screen, f.media, part);
        benchmark::ClobberMemory();
    }
    static const char* names[] = {"fill", "outline", "cards", "images", "texts"};
    state.SetLabel(names[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_draw_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_draw_frame_font_in_memory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_texts_prerendered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_draw_frame_part)->DenseRange(DrawOp::Fill, DrawOp::Text)->Unit(benchmark::kMicrosecond);

#ifdef LUNEDRA_RENDER_FRAMES_ONLY
// Kept out of line so that callgrind can tell their costs apart.
__attribute__((noinline)) void cold_frame(Fixture& f) { draw_frame(f.screen, f.media, f.frames[7]); }
__attribute__((noinline)) void warm_frame(Fixture& f) { draw_frame(f.screen, f.media, f.frames[8]); }

// render_frames draws the first frame after loading (glyph caches cold), a minute of
// frames, then one more: scripts/bench-render reads the inclusive instruction counts
// of cold_frame and warm_frame from callgrind.
int main()
{
    Fixture& f = fixture();
    cold_frame(f);
    for (const Frame& frame : f.frames) draw_frame(f.screen, f.media, frame);
    warm_frame(f);
    return 0;
}
#else
BENCHMARK_MAIN();
#endif
