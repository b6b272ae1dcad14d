// lunedra-reminders: the reminder file as Lunedra reads it, for lunedra-setup --check
// and --edit. It goes through Lunedra's own loader and Shift_JIS decoder, so what it
// accepts Lunedra accepts and the error line it prints is the one Lunedra would print.
//
//   lunedra-reminders check FILE             the times and the day's cards, or the error
//   lunedra-reminders to-utf8 FILE OUT       FILE decoded for an editor
//   lunedra-reminders to-shift-jis FILE OUT  an edited UTF-8 copy encoded back, written
//                                            only when every character fits and
//                                            Lunedra would load the result
//
// FILE is reported under the reminder file's own name, as Lunedra names it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/logic/board.h"
#include "app/logic/characters.h"
#include "app/logic/reasons.h"
#include "app/logic/shift_jis.h"
#include "app/reminder_file/read.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/standard_streams.h"

namespace {

void write_or_die(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) die("%s: cannot be written:", path.c_str());
}

// Lunedra's own reading of the file, and its own line when it refuses it; the
// warnings Lunedra gives at start, on standard error as there.
ReminderFile loaded_or_die(LoadResult loaded)
{
    if (!loaded.ok) die("%s", loaded.error.c_str());
    for (const std::string& w : loaded.value.warnings) warn("%s", w.c_str());
    return std::move(loaded.value);
}

std::string bytes_or_die(const std::string& path)
{
    Result<std::string> bytes = read_reminder_bytes(path);
    if (!bytes.ok) die("%s", bytes.error.c_str());
    return std::move(bytes.value);
}

std::string clock_text(std::int64_t minute)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(minute / 60 % 24),
                  static_cast<long long>(minute % 60));
    return buf;
}

// The wake-up time rings only at a minute of the clock; the bedtime may lie on the next day.
std::string day_time(std::int64_t minute)
{
    if (minute >= 1440) return clock_text(minute) + translate(" (the next day)");
    return clock_text(minute);
}

// One reminder on the board: its first line's row, its whole message.
struct Card {
    const Line* first;
    std::string message;
};

// The minutes of the day, 0 to 1439, at which the board shows the card, as runs of
// [from, to); a run that goes past midnight is given as one, its end below its start.
std::vector<std::pair<int, int>> shown(const Line& line)
{
    std::vector<std::pair<int, int>> runs;
    int from = -1;
    for (int m = 0; m <= 1440; ++m) {
        const bool in = m < 1440 && in_notice_window(line, m);
        if (in && from < 0) from = m;
        if (!in && from >= 0) {
            runs.emplace_back(from, m);
            from = -1;
        }
    }
    if (runs.size() >= 2 && runs.front().first == 0 && runs.back().second == 1440) {
        runs.back().second = runs.front().second;
        runs.erase(runs.begin());
    }
    return runs;
}

// Terminal columns of a text: two for the wide characters of Japanese, one for the rest,
// so that the timeline stays aligned in every language.
int columns(const std::string& text)
{
    int n = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = utf8_step(std::string_view(text).substr(i));
        n += len >= 3 ? 2 : 1;
        i += len;
    }
    return n;
}

int check(const std::string& path)
{
    const ReminderFile file = loaded_or_die(read_reminder_file(path));
    std::vector<Card> cards;
    for (const Line& line : file.lines) {
        if (line.区分2 > 0) cards.push_back(Card{&line, {}});
        if (!cards.empty()) cards.back().message += line.アクション;
    }
    // A file without messages leaves only the empty placeholder line, which never shows.
    cards.erase(std::remove_if(cards.begin(), cards.end(), [](const Card& card) { return card.message.empty(); }),
                cards.end());

    std::printf(translate("%s: wake-up time %s, bedtime %s\n"), reminder_file_name,
                file.wakeup_time >= 1440 ? translate("never (after 24:00)") : clock_text(file.wakeup_time).c_str(),
                day_time(file.sleep_time).c_str());
    std::printf(translate("%zu reminders on the board during the day:\n"), cards.size());
    for (const Card& card : cards) {
        const auto runs = shown(*card.first);
        std::string when;
        if (runs.empty()) {
            when = translate("never");
        } else if (runs.size() == 1 && runs[0].first == 0 && runs[0].second == 1440) {
            when = translate("all day");
        } else {
            for (const auto& [from, to] : runs) {
                if (!when.empty()) when += ", ";
                when += clock_text(from) + "-" + clock_text(to % 1440);
            }
        }
        std::printf("  %s%*s  %s\n", when.c_str(), std::max(0, 11 - columns(when)), "", card.message.c_str());
    }
    return 0;
}

int to_utf8(const std::string& path, const std::string& out)
{
    const std::string bytes = bytes_or_die(path);
    ShiftJisResult decoded = decode_shift_jis(bytes);
    if (decoded.ok) {
        write_or_die(out, decoded.text);
        return 0;
    }
    // Saved as UTF-8 by mistake: it can be edited as it is and is written back in
    // Shift_JIS. Anything else is refused with Lunedra's own line.
    if (!is_utf8(bytes)) loaded_or_die(load_reminder_bytes(bytes));   // bytes that do not decode: refused
    warn("%s is in UTF-8, not Shift_JIS; saved, it is written in Shift_JIS", reminder_file_name);
    write_or_die(out, bytes);
    return 0;
}

// Shift_JIS for every character the decoder reads, from the decoder itself, so that a
// file written here decodes to exactly the text that was edited.
std::unordered_map<std::string, std::string> encoder()
{
    std::unordered_map<std::string, std::string> table;
    auto learn = [&](const std::string& bytes) {
        ShiftJisResult d = decode_shift_jis(bytes);
        if (d.ok && !d.text.empty()) table.emplace(d.text, bytes);
    };
    for (int b = 0; b < 256; ++b) learn(std::string(1, static_cast<char>(b)));
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            learn(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    return table;
}

int to_shift_jis(const std::string& path, const std::string& out)
{
    // An edited copy in UTF-8 takes at most three bytes for each byte of its Shift_JIS:
    // a larger one could never be written back within the limit.
    Result<std::string> read = read_whole_file(path, 3 * reminder_file_max_bytes);
    if (!read.ok) die("%s: cannot be read: %s", path.c_str(), read.error.c_str());
    std::string text = std::move(read.value);
    // Editors that mark UTF-8 files put a byte-order mark in front; it is no character.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    const auto table = encoder();
    std::string bytes;
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        // Bytes that are no character are named, never echoed to the terminal.
        const std::size_t n = decode_utf8(std::string_view(text).substr(i)).length;
        if (n == 0) die("%s line %d: the edited text is not UTF-8", reminder_file_name, line);
        const std::string ch = text.substr(i, n);
        const auto found = table.find(ch);
        if (found == table.end()) die("%s line %d: \"%s\" cannot be written in Shift_JIS", reminder_file_name, line, ch.c_str());
        bytes += found->second;
        if (ch == "\n") ++line;
        i += n;
    }
    loaded_or_die(load_reminder_bytes(bytes));
    write_or_die(out, bytes);
    return 0;
}

[[noreturn]] void usage()
{
    std::fputs(translate("usage: lunedra-reminders check FILE | to-utf8 FILE OUT | to-shift-jis FILE OUT\n"), stderr);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    keep_standard_streams_open();
    ignore_closed_pipes();
    start_messages();
    use_translation(translate);   // the loader's reasons, too
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "check" && argc == 3) return check(argv[2]);
    if (mode == "to-utf8" && argc == 4) return to_utf8(argv[2], argv[3]);
    if (mode == "to-shift-jis" && argc == 4) return to_shift_jis(argv[2], argv[3]);
    usage();
}
