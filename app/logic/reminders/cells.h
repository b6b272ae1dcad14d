// What the cells of the reminder file hold, read from their bytes: times, periods,
// text, and a message's lines on its card.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/characters.h"
#include "app/logic/line_table.h"

namespace reminders {

// A time cell, `hours:minutes`: the minute of the day, not reduced below 24:00.
// ASCII and full-width digits and spaces are taken; the colon is ASCII.
std::optional<std::int64_t> minute_of_day(std::string_view cell);

// A period cell: a plain decimal number, whole or fractional, with ASCII digits only.
std::optional<double> period_number(std::string_view cell);

// A cell as UTF-8 text: a view of the cell itself when it is ASCII, else of its decoding
// in `scratch`. None when it does not decode, which after the scan means the file
// changed meanwhile.
std::optional<std::string_view> text_of(std::string_view raw, std::string& scratch);

// The lines that cut_message makes of a message, counted on its Shift_JIS bytes.
std::size_t message_lines(std::string_view shift_jis);

// A line break typed inside a cell (Alt+Enter in Excel: CR LF or LF, and a lone CR as
// old Macs wrote it) ends a line of the card. Each piece between breaks goes to
// `piece`; an empty one, from two breaks in a row or one at the end, gives no line,
// since a line holds 1 to 14 characters. The same for Shift_JIS and UTF-8: neither has
// CR or LF inside a character.
template <class Piece>
void message_pieces(std::string_view message, Piece piece)
{
    for (std::size_t at = 0; at < message.size();) {
        std::size_t end = message.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = message.size();
        if (end > at) piece(message.substr(at, end - at));
        if (end == message.size()) break;
        at = end + (message.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

// A message, decoded to UTF-8, cut into the lines of its card: each piece cut after
// every 14th character, each slice handed to `take`.
template <class Take>
void cut_message(std::string_view message, Take take)
{
    message_pieces(message, [&](std::string_view piece) {
        for (std::size_t at = 0; at < piece.size();) {
            std::size_t end = at;
            for (int chars = 0; chars < Text_line && end < piece.size(); ++chars) end += utf8_step(piece.substr(end));
            take(piece.substr(at, end - at));
            at = end;
        }
    });
}

}  // namespace reminders
