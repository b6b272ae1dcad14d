// make_reminder_file ROWS PATH: writes the generated Shift_JIS reminder file of
// bench/reminder_rows.h, so that scripts/bench-load times Python on the same bytes.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "reminder_rows.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_reminder_file ROWS PATH\n");
        return 2;
    }
    const std::string bytes = bench::reminder_csv_shift_jis(std::atoi(argv[1]));
    std::ofstream out(argv[2], std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 0 : 1;
}
