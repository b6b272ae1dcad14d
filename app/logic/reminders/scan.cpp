#include "scan.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/logic/characters.h"
#include "app/logic/reminder_file.h"
#include "csv.h"

namespace reminders {

namespace {

int lines_in(std::string_view bytes)
{
    // 0x0A is never the second byte of a Shift_JIS character, so counting it is exact.
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
}

}  // namespace

// Read in pieces that end after a line feed, which never stands inside a Shift_JIS or
// a UTF-8 character, so each piece decodes and checks as it would within the file.
Result<Scan> scan(ByteSource& source)
{
    Scan found;
    if (!source.rewind()) return failure(unreadable_line(source.error()));
    std::string pending;
    std::size_t pending_at = 0;   // file offset of pending[0]
    int lines_before = 0;         // line feeds before pending[0]
    bool at_end = false;
    std::size_t next_read = 4096;   // small first, so that a small file costs little
    while (!at_end) {
        const std::size_t old = pending.size();
        const std::size_t n = append_next_read(source, pending, next_read);
        if (n == 0) {
            if (!source.error().empty()) return failure(unreadable_line(source.error()));
            at_end = true;
        }
        // Only the new part can hold a line feed: the old part had none, or it was cut.
        const std::size_t feed = std::string_view(pending).substr(old).rfind('\n');
        const std::size_t cut = at_end ? pending.size() : feed == std::string_view::npos ? 0 : old + feed + 1;
        if (cut == 0) continue;
        const std::string_view piece(pending.data(), cut);
        if (pending_at == 0) found.byte_order_mark = piece.substr(0, 3) == "\xEF\xBB\xBF";
        if (found.nul_line == 0) {
            const std::size_t nul = piece.find('\0');
            if (nul != std::string_view::npos) found.nul_line = lines_before + 1 + lines_in(piece.substr(0, nul));
        }
        if (!found.bad) {
            ShiftJisResult d = decode_shift_jis(piece);
            if (!d.ok) {
                found.bad_line = lines_before + 1 + lines_in(piece.substr(0, d.offset));
                d.offset += pending_at;
                d.text.clear();
                found.bad = std::move(d);
            }
        }
        if (found.utf8) found.utf8 = is_utf8(piece);
        if (!found.beyond_ascii)
            found.beyond_ascii = std::any_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        lines_before += lines_in(piece);
        pending_at += cut;
        pending.erase(0, cut);
    }
    return success(std::move(found));
}

int row_of_line(ByteSource& source, int line)
{
    if (!source.rewind()) return 0;
    CsvReader csv(source);
    int row = 0;
    while (csv.next()) {
        if (csv.line() > line) return row;
        row = csv.row();
    }
    // A quoted cell that is never closed runs to the end, the line among its own.
    if (csv.failed()) return csv.error_line() != 0 && csv.error_line() <= line ? csv.error_row() : 0;
    return row;
}

}  // namespace reminders
