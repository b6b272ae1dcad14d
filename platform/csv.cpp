/*
 * Splits the text into records and cells in one forward pass over a single index. The outer loop
 * takes a record each turn and the middle loop a cell, whose text is a quoted part, an unquoted
 * part or the one followed by the other. An unclosed quote ends the parse with ok still false,
 * while the records finished before it stay in the result.
 */
#include "csv.h"

CsvResult parse_csv(std::string_view text)
{
    CsvResult r;
    std::size_t i = 0;
    const std::size_t n = text.size();
    int line = 1;
    while (i < n) {
        CsvRecord rec;
        rec.line = line;
        std::string cell;
        bool record_done = false;
        while (!record_done) {
            cell.clear();
            if (i < n && text[i] == '"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    char ch = text[i];
                    if (ch == '"') {
                        // A doubled quote stands for one: `"a""b"` gives the cell a"b.
                        if (i + 1 < n && text[i + 1] == '"') {
                            cell += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (ch == '\n')
                        ++line;
                    cell += ch;
                    ++i;
                }
                if (!closed) {
                    r.error_line = rec.line;
                    r.error = "a quoted cell is not closed";
                    return r;
                }
            }
            // Unquoted text, or whatever follows a closing quote, runs to the next
            // separator or line end and is kept as it stands.
            while (i < n && text[i] != ',' && text[i] != '\n' &&
                   !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n'))
                cell += text[i++];
            // Stored before the end is tested, so `a,` at the end of the text gives two cells, the
            // second empty.
            rec.cells.push_back(cell);
            if (i >= n) {
                record_done = true;
            } else if (text[i] == ',') {
                ++i;
            } else {
                i += (text[i] == '\r') ? 2 : 1;
                ++line;
                record_done = true;
            }
        }
        r.records.push_back(std::move(rec));
    }
    r.ok = true;
    return r;
}
