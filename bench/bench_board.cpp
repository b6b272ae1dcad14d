// The board step on large line tables, beside the reference board step it is
// checked against. The board's first step reads every window; the steps measured here
// come after it, and cost what opens, closes or shows, whatever the table's size. The tables are built so that most groups are in their notice window at the
// same time: the fit test then has to push nearly all of them off, which is the
// expensive case for both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "app/logic/board.h"
#include "tests/board_oracle.h"

namespace {

// Groups of 1 to 3 lines, times spread over the day in table (time) order, periods of
// 10 to 24 hours, so that about two thirds of the groups are in window at any minute.
LineTable make_table(int n_lines)
{
    std::mt19937 rng(12345);
    std::vector<std::int64_t> times;
    LineTable t;
    t.reserve(n_lines);
    int entry = 0;
    while (static_cast<int>(t.size()) < n_lines) {
        const int n = std::min<int>(1 + static_cast<int>(rng() % 3), n_lines - static_cast<int>(t.size()));
        times.push_back(static_cast<std::int64_t>(rng() % 1440));
        for (int k = 0; k < n; ++k) {
            Line l;
            l.区分1 = entry;
            l.区分2 = k == 0 ? n : 0;
            l.お知らせ期間_分 = 600 + static_cast<double>(rng() % 841);
            l.アクション = k + 1 < n ? "十四文字ちょうどの行があります" : "最後の行";
            t.push_back(l);
        }
        ++entry;
    }
    std::sort(times.begin(), times.end());
    // Times and periods are shared within a group, as the loader makes them.
    for (std::size_t first = 0, g = 0; first < t.size(); first += t[first].区分2, ++g)
        for (int k = 0; k < t[first].区分2; ++k) {
            t[first + k].時間 = times[g];
            t[first + k].お知らせ期間_分 = t[first].お知らせ期間_分;
        }
    return t;
}

constexpr std::int64_t noon = 720;

void BM_board_step(benchmark::State& state)
{
    LineTable lines = make_table(static_cast<int>(state.range(0)));
    Board board = make_board(lines);
    ClickLatch latch;
    Frame frame;
    board_step(lines, board, 0, noon, noon * 60, latch, frame);
    std::int64_t s = noon * 60 + 1;
    for (auto _ : state) {
        frame.ops.clear();
        board_step(lines, board, 0, noon, s, latch, frame);
        benchmark::DoNotOptimize(frame.ops.data());
        s = s == noon * 60 + 59 ? noon * 60 + 1 : s + 1;
    }
    std::size_t in_window = 0;
    for (const Line& l : lines) in_window += l.区分3 != 0;
    state.counters["lines_in_window"] = static_cast<double>(in_window);
    state.counters["lines_shown"] = static_cast<double>(board.order_list_now.size());
}

// Every step a new minute: lines join and leave, and the reorder has work to do.
void BM_board_step_new_minute(benchmark::State& state)
{
    LineTable lines = make_table(static_cast<int>(state.range(0)));
    Board board = make_board(lines);
    ClickLatch latch;
    Frame frame;
    std::int64_t m = 0, day = 0;
    for (auto _ : state) {
        frame.ops.clear();
        board_step(lines, board, day, m, m * 60, latch, frame);
        benchmark::DoNotOptimize(frame.ops.data());
        if (++m == 1440) {
            m = 0;
            ++day;
        }
    }
}

void BM_oracle_board_step(benchmark::State& state)
{
    LineTable lines = make_table(static_cast<int>(state.range(0)));
    OracleBoard board(static_cast<int>(lines.size()));
    std::int64_t s = noon * 60 + 1;
    for (auto _ : state) {
        bool click = false;
        OracleOutcome out = oracle_board_step(lines, board, 0, noon, s, click, 0);
        benchmark::DoNotOptimize(out.texts.data());
        s = s == noon * 60 + 59 ? noon * 60 + 1 : s + 1;
    }
}

}  // namespace

BENCHMARK(BM_board_step)->Arg(100)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_board_step_new_minute)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
// The reference is quadratic in the groups pushed off: one step at 100 000 lines takes
// seconds, so that size runs once.
BENCHMARK(BM_oracle_board_step)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_oracle_board_step)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
