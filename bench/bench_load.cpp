// Reading the reminder file: Shift_JIS bytes in memory to the line table, for files of
// one thousand to one million rows. Generation is outside the timed loop.
//
// `bench_load --peak FILE` instead reads FILE as Lunedra does at start (in pieces from
// the open file) and prints the memory this took: the peak resident size above
// what the process held before, and what stays resident with the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include "app/logic/reminder_file.h"
#include "app/reminder_file/read.h"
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

namespace {

// A field of /proc/self/status in KiB: VmRSS (resident now) or VmHWM (its peak).
long status_kib(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

int peak_of_load(const char* path)
{
    // Writing 5 to clear_refs starts the peak afresh from the present size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kib("VmRSS");
    std::size_t lines = 0;
    {
        // What stays with the table is measured as Lunedra keeps it: the file closed and
        // the freed memory given back, which the reading does before it returns.
        LoadResult r = read_reminder_file(path);
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", r.error.c_str());
            return 1;
        }
        lines = r.value.lines.size();
        const long peak = status_kib("VmHWM") - before;
        const long kept = status_kib("VmRSS") - before;
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const double mib = static_cast<double>(in.tellg()) / (1 << 20);
        std::printf("%.1f MiB, %zu table lines: peak %.1f MiB (%.2f x the file), kept %.1f MiB (%.2f x)\n", mib,
                    lines, peak / 1024.0, peak / 1024.0 / mib, kept / 1024.0, kept / 1024.0 / mib);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return peak_of_load(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
