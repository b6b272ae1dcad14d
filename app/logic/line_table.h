// The line table: every reminder's message cut into display lines, one row a line.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "characters.h"

// Characters per board line.
constexpr int Text_line = 14;

// The text of one board line, held in the line itself. 14 characters of Shift_JIS
// are at most 42 bytes of UTF-8, and a std::string would put each line's text in a
// heap block of its own: a table of a million lines is then one allocation instead
// of a million, and about half the memory. Reads as a std::string_view.
class LineText {
public:
    static constexpr std::size_t capacity = 47;   // with the length byte, a multiple of 8

    LineText() = default;
    explicit LineText(std::string_view s) { assign(s); }
    LineText& operator=(std::string_view s) { return assign(s); }
    LineText& operator=(const char* s) { return assign(s); }
    LineText& operator=(const std::string& s) { return assign(s); }

    std::string_view view() const { return {bytes_, size_}; }
    operator std::string_view() const { return view(); }            // NOLINT
    operator std::string() const { return std::string(view()); }    // NOLINT
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    friend bool operator==(const LineText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(std::string_view a, const LineText& b) { return a == b.view(); }
    friend bool operator==(const LineText& a, const LineText& b) { return a.view() == b.view(); }
    friend bool operator!=(const LineText& a, std::string_view b) { return a.view() != b; }
    friend std::string operator+(const LineText& a, const LineText& b) { return std::string(a.view()) += b.view(); }
    friend std::ostream& operator<<(std::ostream& out, const LineText& t) { return out << t.view(); }

private:
    // A longer text is cut after the last whole UTF-8 character that fits; the loader
    // never makes one.
    LineText& assign(std::string_view s)
    {
        std::size_t n = s.size();
        if (n > capacity) {
            n = 0;
            for (std::size_t next; (next = n + utf8_step(s.substr(n))) <= capacity;) n = next;
        }
        std::memcpy(bytes_, s.data(), n);
        size_ = static_cast<std::uint8_t>(n);
        return *this;
    }

    std::uint8_t size_ = 0;
    char bytes_[capacity] = {};
};

struct Line {
    std::int64_t 時間 = 0;        // minute of day of the reminder, not reduced modulo 1440
    int 区分1 = 0;                // entry index of the reminder
    int 区分2 = 0;                // lines in the group on its first line, 0 on the others
    int 区分3 = 0;                // out_of_window, on_board or pushed_off, below
    int 区分4 = 1;                // 1 unacknowledged, 0 acknowledged
    double お知らせ期間_分 = 0;   // notice period in minutes
    LineText アクション;          // 1 to 14 characters of the message
};

// The values of 区分3, which the board sets at every render pass.
enum : int {
    out_of_window = 0,   // its notice window does not cover this minute
    on_board = 1,        // in its window and on the board, unless acknowledged
    pushed_off = 2,      // in its window, but its group did not fit
};

using LineTable = std::vector<Line>;
