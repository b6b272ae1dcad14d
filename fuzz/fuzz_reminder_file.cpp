// libFuzzer target: reminder file bytes in. A file that loads must give a line table
// that the rest of the program can rely on, and the board step over it must agree
// with the reference board step in tests/board_oracle.h.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/board.h"
#include "app/logic/characters.h"
#include "app/logic/layout.h"
#include "app/logic/reminder_file.h"
#include "tests/board_oracle.h"

namespace {

// The condition, then up to two values that help to read a failure.
void check(const char* what, bool holds, long a = 0, long b = 0)
{
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s (%ld, %ld)\n", what, a, b);
    std::abort();
}

#define CHECK(...) check(#__VA_ARGS__, __VA_ARGS__)

// Counts code points, or -1 when the text is not well-formed UTF-8.
int utf8_length(std::string_view s)
{
    int count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        const std::size_t n = decode_utf8(s.substr(i)).length;
        if (n == 0) return -1;
        i += n;
    }
    return count;
}

// Every column of every line alike.
bool same_table(const LineTable& a, const LineTable& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Line &x = a[i], &y = b[i];
        if (x.時間 != y.時間 || x.区分1 != y.区分1 || x.区分2 != y.区分2 || x.区分3 != y.区分3 || x.区分4 != y.区分4 ||
            x.お知らせ期間_分 != y.お知らせ期間_分 || !(x.アクション == y.アクション))
            return false;
    }
    return true;
}

// line_breaks_possible: the file has a quoted cell or a lone CR, where a line break inside
// a cell ends a card line early.
void check_table(const LineTable& t, bool line_breaks_possible)
{
    CHECK(!t.empty());
    const Line p = placeholder_line();
    const bool placeholder = t.size() == 1 && t[0].アクション == p.アクション && t[0].区分4 == p.区分4;
    int previous_entry = -1;
    for (std::size_t first = 0; first < t.size();) {
        const Line& head = t[first];
        const int n = head.区分2;
        CHECK(n >= 1, static_cast<long>(first), n);
        CHECK(first + n <= t.size(), static_cast<long>(first), n);
        CHECK(head.区分1 > previous_entry, head.区分1, previous_entry);
        if (first > 0) CHECK(t[first - 1].時間 <= head.時間, static_cast<long>(first));
        previous_entry = head.区分1;
        for (std::size_t l = first; l < first + n; ++l) {
            const Line& line = t[l];
            if (l > first) CHECK(line.区分2 == 0, static_cast<long>(l), line.区分2);
            CHECK(line.区分1 == head.区分1 && line.時間 == head.時間, static_cast<long>(l));
            CHECK(line.お知らせ期間_分 == head.お知らせ期間_分, static_cast<long>(l));
            CHECK(line.区分3 == 0, static_cast<long>(l), line.区分3);
            CHECK(line.区分4 == (placeholder ? 0 : 1), static_cast<long>(l), line.区分4);
            const int chars = utf8_length(line.アクション);
            CHECK(chars >= 1 && chars <= Text_line, static_cast<long>(l), chars);
            // Only a group's last line may be short, unless a line break in its cell ended one.
            if (!line_breaks_possible && l + 1 < first + n) CHECK(chars == Text_line, static_cast<long>(l), chars);
        }
        first += n;
    }
}

// The reference step is quadratic; beyond this many lines only the cheap checks run.
constexpr std::size_t oracle_limit = 400;

struct Step {
    std::int64_t m, s;
    bool click;
    int mouse_y;
};

void check_board(const ReminderFile& file, std::size_t seed)
{
    LineTable lines = file.lines;
    LineTable oracle_lines = file.lines;
    Board board = make_board(lines);
    const int n = static_cast<int>(lines.size());
    OracleBoard oracle(n);
    const bool compare = lines.size() <= oracle_limit;

    // Times taken from the table itself, so that windows open, overlap and close.
    std::vector<Step> steps;
    auto minute = [](std::int64_t v) { return ((v % 1440) + 1440) % 1440; };
    steps.push_back({minute(lines.front().時間), minute(lines.front().時間) * 60, false, 0});
    steps.push_back({minute(lines.front().時間), minute(lines.front().時間) * 60 + 1, true, Pos_y_comment + 1});
    steps.push_back({minute(lines.back().時間), minute(lines.back().時間) * 60, false, 0});
    steps.push_back({minute(lines.back().時間 + 1), minute(lines.back().時間 + 1) * 60 + 59, true, 60});
    steps.push_back({minute(file.wakeup_time), minute(file.wakeup_time) * 60, false, 0});
    steps.push_back({0, 0, false, 0});
    steps.push_back({1439, 1439 * 60 + 59, true, 200});

    // A click lands on an edge of a card of the previous step, just inside or just
    // outside, where an off-by-one in the hit test shows.
    std::vector<std::pair<int, int>> cards;   // (top, height)
    std::int64_t day = 20000, last_second = -1;   // an earlier second is on the next day
    for (std::size_t k = 0; k < steps.size(); ++k) {
        Step st = steps[k];
        if (st.s < last_second) ++day;
        last_second = st.s;
        if (st.click && !cards.empty()) {
            const auto [top, height] = cards[(seed + k) % cards.size()];
            const int edges[4] = {top - 1, top, top + height, top + height + 1};
            st.mouse_y = edges[(seed / 7 + k) % 4];
        }
        ClickLatch latch{st.click, st.mouse_y};
        Frame frame;
        const BoardRequests req = board_step(lines, board, day, st.m, st.s, latch, frame);
        CHECK(!latch.click_status);
        cards.clear();
        for (const DrawOp& op : frame.ops)
            if (op.kind == DrawOp::Card) cards.emplace_back(op.y, op.h);

        // The board itself: every line shown once, on the board, and the stack fits.
        std::vector<char> seen(n, 0);
        int groups = 0;
        for (std::size_t i = 0; i < board.order_list_now.size(); ++i) {
            const int l = board.order_list_now[i];
            CHECK(l >= 0 && l < n, l);
            CHECK(!seen[l], l);
            seen[l] = 1;
            CHECK(lines[l].区分3 == 1, l, lines[l].区分3);
            if (i == 0 || lines[board.order_list_now[i - 1]].区分1 != lines[l].区分1) ++groups;
        }
        const long shown = static_cast<long>(board.order_list_now.size());
        CHECK(shown == 0 || oracle_fits(static_cast<int>(shown), groups), shown, groups);

        if (!compare) continue;
        bool oracle_click = st.click;
        const OracleOutcome want = oracle_board_step(oracle_lines, oracle, day, st.m, st.s, oracle_click, st.mouse_y);
        CHECK(req.chime == want.sound_flg1, req.chime, want.sound_flg1);
        CHECK(req.acknowledge == want.sound_flg2, req.acknowledge, want.sound_flg2);
        std::size_t card = 0, text = 0;
        for (const DrawOp& op : frame.ops) {
            if (op.kind == DrawOp::Card) {
                CHECK(card < want.cards.size(), static_cast<long>(card));
                CHECK(op.y == want.cards[card].top && op.h == want.cards[card].height, op.y, want.cards[card].top);
                ++card;
            } else if (op.kind == DrawOp::Text) {
                CHECK(text < want.texts.size(), static_cast<long>(text));
                const auto [line, y] = want.texts[text];
                CHECK(op.y == y, op.y, y);
                CHECK(op.text == oracle_lines[line].アクション, static_cast<long>(text), line);
                ++text;
            }
        }
        CHECK(card == want.cards.size() && text == want.texts.size(), static_cast<long>(card),
              static_cast<long>(text));
        for (int l = 0; l < n; ++l) {
            CHECK(lines[l].区分3 == oracle_lines[l].区分3, l, lines[l].区分3);
            CHECK(lines[l].区分4 == oracle_lines[l].区分4, l, lines[l].区分4);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LoadResult r = load_reminder_file(bytes);
    // Read in small pieces, chosen by the input, the file must give the same.
    {
        MemorySource source(bytes, 1 + (size ? data[size - 1] % 17 : 0));
        const LoadResult pieces = load_reminder_file(source);
        CHECK(pieces.ok == r.ok);
        CHECK(pieces.error == r.error);
        if (r.ok) {
            CHECK(same_table(pieces.value.lines, r.value.lines));
            CHECK(pieces.value.wakeup_time == r.value.wakeup_time && pieces.value.sleep_time == r.value.sleep_time);
            CHECK(pieces.value.warnings == r.value.warnings);
        }
    }
    // A NUL byte is refused wherever it stands, so no cell can hold one.
    if (bytes.find('\0') != std::string_view::npos) CHECK(!r.ok);
    if (!r.ok) {
        // The message follows the file name on one stderr line.
        CHECK(!r.error.empty());
        CHECK(r.error.find('\n') == std::string::npos);
        return 0;
    }
    CHECK(r.error.empty());
    for (const std::string& w : r.value.warnings) CHECK(!w.empty() && w.find('\n') == std::string::npos);
    check_table(r.value.lines, bytes.find_first_of("\"\r") != std::string_view::npos);
    check_board(r.value, size);
    return 0;
}
