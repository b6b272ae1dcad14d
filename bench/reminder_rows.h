// Generated reminder files for the load benchmark and for scripts/bench-load, which
// reads the very same files with Python: rows as a person keeps them in a spreadsheet
// (times, periods, the wake-up and bedtime markers on two rows, Japanese messages of
// varied length, some quoted because of a comma or a quote), written with CRLF line
// ends and in Shift_JIS. Deterministic: the same row count gives the same bytes.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace bench {

// A small fixed generator, so that the bytes do not depend on the library's
// distributions.
struct Rng {
    std::uint64_t state;
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

inline std::string reminder_csv_utf8(int rows)
{
    static const char* const pieces[] = {
        "水を一杯飲む", "肩と首のストレッチ", "メールを確認する", "会議の資料を準備する", "薬を飲む",
        "洗濯物を取り込む", "少し休憩しましょう", "明日の予定を確認", "窓を開けて換気", "目を休める",
        "日報を書く", "植物に水をやる", "夕食の買い物リストを見直す", "歯みがき", "読書の時間",
        "スマートフォンを置いて", "深呼吸を三回", "背筋を伸ばす", "ゴミ出しの準備", "家計簿をつける",
    };
    constexpr int n_pieces = sizeof pieces / sizeof pieces[0];
    static const char* const joins[] = {"、", "。", "　", "", ", "};   // the last one needs quotes

    Rng rng(20261218);
    std::string out = "時間,お知らせ期間(分),起床・入眠,アクション\r\n";
    out.reserve(static_cast<std::size_t>(rows) * 70 + 64);
    for (int r = 0; r < rows; ++r) {
        int minute = rng.below(1440);
        if (r == 0) minute = 6 * 60 + 30;   // the wake-up row
        if (r == 1) minute = 23 * 60;       // the bedtime row
        out += std::to_string(minute / 60) + ":" + (minute % 60 < 10 ? "0" : "") + std::to_string(minute % 60) + ",";
        const int p = rng.below(8);
        out += p == 0 ? "7.5" : p == 1 ? "1440" : std::to_string(5 + rng.below(120));
        out += ",";
        if (r == 0) out += "起床";
        if (r == 1) out += "入眠";
        out += ",";
        std::string message;
        bool needs_quotes = false;
        const int n = 1 + rng.below(4);
        for (int k = 0; k < n; ++k) {
            if (k > 0) {
                const int j = rng.below(5);
                needs_quotes |= j == 4;
                message += joins[j];
            }
            message += pieces[rng.below(n_pieces)];
        }
        if (rng.below(50) == 0) {
            message += " \"\"大事\"\"";
            needs_quotes = true;
        }
        out += needs_quotes ? "\"" + message + "\"" : message;
        out += "\r\n";
    }
    return out;
}

inline std::string to_shift_jis(const std::string& utf8)
{
    iconv_t cd = iconv_open("SHIFT_JIS", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
    std::string out(utf8.size() + 16, '\0');   // Shift_JIS is never longer than UTF-8
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char* o = out.data();
    std::size_t out_left = out.size();
    const std::size_t rc = iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) throw std::runtime_error("text not in Shift_JIS");
    out.resize(out.size() - out_left);
    return out;
}

inline std::string reminder_csv_shift_jis(int rows) { return to_shift_jis(reminder_csv_utf8(rows)); }

}  // namespace bench
