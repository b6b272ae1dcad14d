/*
 * Splits CSV text into records, one per call, resuming at the offset the previous call left in
 * at_. Cells are views of the text where possible; only doubled quotes, or text after a non-empty
 * quoted part, make a copy in unescaped_. A fault is final, since a set error_ turns away later
 * calls.
 */
#include "csv.h"

#include <algorithm>

bool CsvReader::next()
{
    cells_.clear();
    unescaped_.clear();
    const std::string_view text = text_;
    const std::size_t n = text.size();
    std::size_t i = at_;
    if (i >= n || failed()) return false;
    auto at_line_end = [&](std::size_t k) {
        return text[k] == '\n' || (text[k] == '\r' && k + 1 < n && text[k + 1] == '\n');
    };
    line_of_record_ = line_;
    for (;;) {
        std::size_t start = i;
        std::string_view cell;
        if (i < n && text[i] == '"') {
            // A quoted cell: a view of the text unless it holds doubled quotes.
            const std::size_t open = ++i;
            std::string* own = nullptr;
            for (;;) {
                const std::size_t quote = text.find('"', i);
                if (quote == std::string_view::npos) {
                    error_line_ = line_of_record_;
                    error_ = "a quoted cell is not closed";
                    cells_.clear();
                    return false;
                }
                // Line breaks inside the quotes are counted here, piece by piece, because the step
                // at the record's end adds only the one that ends it.
                line_ += static_cast<int>(std::count(text.begin() + i, text.begin() + quote, '\n'));
                if (quote + 1 < n && text[quote + 1] == '"') {
                    // A deque leaves its strings in place as it grows at the end, so views of
                    // earlier cells stay good. For "a""b" the copy starts as a, gains one quote,
                    // then b.
                    if (!own) own = &unescaped_.emplace_back(text.substr(open, quote - open));
                    else own->append(text.substr(i, quote - i));
                    own->push_back('"');
                    i = quote + 2;
                    continue;
                }
                if (own) own->append(text.substr(i, quote - i));
                cell = own ? std::string_view(*own) : text.substr(open, quote - open);
                i = quote + 1;
                break;
            }
            start = i;
        }
        // Unquoted text, or whatever follows a closing quote, runs to the next
        // separator or line end and is kept as it stands.
        while (i < n && text[i] != ',' && !at_line_end(i)) ++i;
        if (i > start) {
            if (cell.empty()) {
                cell = text.substr(start, i - start);
            } else {
                std::string& joined = unescaped_.emplace_back(cell);
                joined.append(text.substr(start, i - start));
                cell = joined;
            }
        }
        cells_.push_back(cell);
        // Checked after the cell is stored, so a comma at the very end of the text still yields a
        // last, empty cell.
        if (i >= n) break;
        if (text[i] == ',') {
            ++i;
            continue;
        }
        i += text[i] == '\r' ? 2 : 1;
        ++line_;
        break;
    }
    at_ = i;
    return true;
}
