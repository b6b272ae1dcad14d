// Reading the reminder file: Shift_JIS bytes in memory to the line table, for files of
// one thousand to one million rows. Generation is outside the timed loop.
#include <benchmark/benchmark.h>

#include <map>

#include "app/logic/reminder_file.h"
#include "reminder_rows.h"

namespace {

const std::string& file_of(int rows)
{
    static std::map<int, std::string> files;
    auto it = files.find(rows);
    if (it == files.end()) it = files.emplace(rows, bench::reminder_csv_shift_jis(rows)).first;
    return it->second;
}

void BM_load_reminder_file(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const std::string& bytes = file_of(rows);
    std::size_t lines = 0;
    for (auto _ : state) {
        LoadResult r = load_reminder_file(bytes);
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            break;
        }
        lines = r.value.lines.size();
        benchmark::DoNotOptimize(r.value.lines.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.counters["table_lines"] = static_cast<double>(lines);
}

}  // namespace

BENCHMARK(BM_load_reminder_file)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
