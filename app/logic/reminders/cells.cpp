#include "cells.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "app/logic/shift_jis.h"

namespace reminders {

namespace {

// Strips ASCII white space and the full-width space from both ends. Times are typed by
// hand in Japanese input modes, where a full-width space slips in easily; compare
// period_number, which takes what a spreadsheet writes for a number cell.
std::string_view trim(std::string_view s)
{
    auto space_at_front = [&](std::string_view v) -> std::size_t {
        if (v.empty()) return 0;
        unsigned char c = v.front();
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        if (v.substr(0, 3) == "\xE3\x80\x80") return 3;  // U+3000
        return 0;
    };
    auto space_at_back = [&](std::string_view v) -> std::size_t {
        if (v.empty()) return 0;
        unsigned char c = v.back();
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        if (v.size() >= 3 && v.substr(v.size() - 3) == "\xE3\x80\x80") return 3;
        return 0;
    };
    for (std::size_t k; (k = space_at_front(s)) != 0;) s.remove_prefix(k);
    for (std::size_t k; (k = space_at_back(s)) != 0;) s.remove_suffix(k);
    return s;
}

// A decimal whole number, optionally signed; full-width digits count as digits.
// Bounded so that minutes and seconds of day never overflow.
std::optional<std::int64_t> whole_number(std::string_view s)
{
    s = trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::int64_t value = 0;
    int digits = 0;
    while (!s.empty()) {
        int d;
        if (s.front() >= '0' && s.front() <= '9') {
            d = s.front() - '0';
            s.remove_prefix(1);
        } else if (s.size() >= 3 && s.substr(0, 2) == "\xEF\xBC" &&
                   static_cast<unsigned char>(s[2]) >= 0x90 && static_cast<unsigned char>(s[2]) <= 0x99) {
            d = static_cast<unsigned char>(s[2]) - 0x90;  // U+FF10 to U+FF19
            s.remove_prefix(3);
        } else {
            return std::nullopt;
        }
        if (++digits > 9) return std::nullopt;
        value = value * 10 + d;
    }
    return negative ? -value : value;
}

}  // namespace

std::optional<std::int64_t> minute_of_day(std::string_view cell)
{
    std::size_t colon = cell.find(':');
    if (colon == std::string_view::npos || cell.find(':', colon + 1) != std::string_view::npos)
        return std::nullopt;
    auto h = whole_number(cell.substr(0, colon));
    auto m = whole_number(cell.substr(colon + 1));
    if (!h || !m) return std::nullopt;
    return *h * 60 + *m;
}

// A plain decimal number, whole or fractional, with ASCII digits only; surrounding
// spaces and tabs are allowed, as spreadsheets sometimes write them. Narrower than
// trim(): a number cell in a spreadsheet never holds full-width characters, and a
// period written with them is more likely a mistake than a number.
std::optional<double> period_number(std::string_view cell)
{
    std::string_view s = cell;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.' || s.front() == '-'))
        return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace {

// The characters of Shift_JIS bytes that decode, counted without decoding them.
std::size_t shift_jis_characters(std::string_view s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) i += std::max<std::size_t>(shift_jis_length(s.substr(i)), 1);
    return n;
}

}  // namespace

std::size_t message_lines(std::string_view shift_jis)
{
    std::size_t lines = 0;
    message_pieces(shift_jis, [&](std::string_view piece) {
        lines += (shift_jis_characters(piece) + Text_line - 1) / Text_line;
    });
    return lines;
}

// ASCII stands for itself, which covers most times and periods; anything else goes
// through the decoder.
std::optional<std::string_view> text_of(std::string_view raw, std::string& scratch)
{
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return raw;
    ShiftJisResult d = decode_shift_jis(raw);
    if (!d.ok) return std::nullopt;
    scratch = std::move(d.text);
    return std::string_view(scratch);
}

}  // namespace reminders
